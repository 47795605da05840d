// The program's one loading line, as the main frame keeps it after the loading-lines dialog has
// handed it over: shown or not, name, file path, thickness, colour, the decimal exponent of its
// values, and its points (whole seconds from the measurement start; the load times 10^decimals cut
// to a whole number) with the smallest and largest load.
#pragma once

#include "LocalDynamicCalc.h"

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

class CLoadingLine
{
public:
    // Takes count X values and Y values; smallest and largest Y are kept cut to whole numbers.
    void Set(uint32_t count, const int32_t* x, const double* y, const QString& path, int thickness,
             uint32_t colour, const QString& name, int shown, double decimals);
    // The report shown after a hand-over with its report flag: name, row count, smallest and
    // largest value divided by 10^decimals (the decimals cut to a whole number).
    QString ReportText() const;
    // The points and the shown flag for the local-dynamic criterion.
    SLoadingLinePoints Points() const { return SLoadingLinePoints{m_bShown, m_arrPoints}; }

    int m_bShown = 0;
    QString m_strName;
    QString m_strPath;
    int m_nThickness = 1;
    uint32_t m_crColour = 0;
    double m_dDecimals = 0;
    std::vector<std::pair<uint32_t, int32_t>> m_arrPoints;
    double m_dMin = 0;
    double m_dMax = 0;
    int32_t m_nMin = 0;
    int32_t m_nMax = 0;
};
