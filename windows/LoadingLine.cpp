#include "LoadingLine.h"

#include "WndStrings.h"

#include "common/ModuleStrings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

// A real cut toward zero into 32 bits, the ends for values beyond them (0 for NaN).
int32_t Truncate(double v)
{
    if (!(v == v))
        return 0;
    if (v >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (v <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

} // namespace

void CLoadingLine::Set(uint32_t count, const int32_t* x, const double* y, const QString& path, int thickness,
                       uint32_t colour, const QString& name, int shown, double decimals)
{
    m_bShown = shown;
    m_strName = name;
    m_strPath = path;
    m_nThickness = thickness;
    m_crColour = colour;
    m_dDecimals = decimals;
    m_arrPoints.resize(count);
    m_dMin = count ? y[0] : 0.0;
    m_dMax = m_dMin;
    for (uint32_t i = 0; i < count; ++i) {
        m_arrPoints[i] = {uint32_t(x[i]), Truncate(y[i])};
        m_dMin = std::min(m_dMin, y[i]);
        m_dMax = std::max(m_dMax, y[i]);
    }
    m_nMin = Truncate(m_dMin);
    m_nMax = Truncate(m_dMax);
}

QString CLoadingLine::ReportText() const
{
    const double scale = std::pow(10.0, double(int(m_dDecimals)));
    QString text = zk::LoadString(wnds::IDS_LINES_REPORT);
    // The numbers first, then the name, so that a '%' in the name is never taken for a field.
    text.replace(QLatin1String("%ld"), QString::number(m_arrPoints.size()));
    text.replace(QLatin1String("%.2f,"), QString::asprintf("%.2f,", m_dMin / scale));
    text.replace(QLatin1String("%.2f."), QString::asprintf("%.2f.", m_dMax / scale));
    return text.replace(QLatin1String("%s"), m_strName);
}
