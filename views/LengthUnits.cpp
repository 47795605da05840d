/*
 * Converts lengths between the millimetres they are held in and the current display unit, and
 * keeps unit labels in visible texts up to date. Update reads the unit code from s_fnUnitSource
 * and derives the label and factor that formatting, exchange and relabelling use, so it must run
 * again after the unit changes. The exchange functions walk m_arrValues and m_arrEdits in step;
 * since the values are untyped pointers, the caller must pick the function that matches their real
 * type.
 */
#include "LengthUnits.h"

#include "ViewStrings.h"

#include "common/ModuleStrings.h"
#include "common/TextField.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <cmath>
#include <cstdint>
#include <limits>

namespace
{

// The labels of units 0 to 3: "(мм)", "(см)", "(дм)", "(м)".
constexpr uint32_t kLabelIds[4] = {viewstr::IDS_UNIT_MM, viewstr::IDS_UNIT_CM, viewstr::IDS_UNIT_DM,
                                   viewstr::IDS_UNIT_M};
// Millimetres per unit, indexed by the unit code: 25 mm in centimetres is 25 / 10 = 2.5.
constexpr int kFactors[4] = {1, 10, 100, 1000};

// Truncation towards zero into the given integer range; NaN gives 0.
template <typename T> T Truncate(double v)
{
    // NaN is unequal to itself. It would pass both range tests below and reach the cast, which is
    // undefined for it.
    if (!(v == v))
        return 0;
    v = std::trunc(v);
    if (v <= double(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    if (v >= double(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return T(v);
}

} // namespace

std::function<int()> CLengthUnits::s_fnUnitSource = [] { return 0; };

CLengthUnits::CLengthUnits()
{
    Update();
}

void CLengthUnits::Update()
{
    m_nUnit = s_fnUnitSource ? s_fnUnitSource() : 0;
    LoadUnitLabel();
    // Factor 1 for an unknown code keeps the divisions by m_nFactor defined.
    m_nFactor = (m_nUnit >= 0 && m_nUnit <= 3) ? kFactors[m_nUnit] : 1;
}

void CLengthUnits::LoadUnitLabel()
{
    if (m_nUnit >= 0 && m_nUnit <= 3)
        m_strLabel = zk::LoadString(kLabelIds[m_nUnit]);
}

QString CLengthUnits::FormatValue(double value) const
{
    // The last decimal is one millimetre in each unit: 1234 mm shows as 1234, 123.4, 12.34 or
    // 1.234.
    switch (m_nUnit) {
    case 0:
        return QString::asprintf("%.0f", value);
    case 1:
        return QString::asprintf("%.1f", value);
    case 2:
        return QString::asprintf("%.2f", value);
    case 3:
        return QString::asprintf("%.3f", value);
    default:
        return QString();
    }
}

QString CLengthUnits::FormatLength(double value, int toMm) const
{
    const double converted = toMm ? value * m_nFactor : value / m_nFactor;
    return FormatValue(zk::ParseDecimal(FormatValue(converted)));
}

int CLengthUnits::PairCount() const
{
    return int(std::min(m_arrValues.size(), m_arrEdits.size()));
}

void CLengthUnits::ExchangeSignedFields(int save)
{
    // The counter is a member, so a handler run by setText must not start another exchange on this
    // object.
    for (m_nIndex = 0; m_nIndex < PairCount(); ++m_nIndex) {
        auto* value = static_cast<int32_t*>(m_arrValues[m_nIndex]);
        QLineEdit* edit = m_arrEdits[m_nIndex];
        if (!value || !edit)
            continue;
        if (save)
            *value = Truncate<int32_t>(zk::ParseDecimal(edit->text()) * m_nFactor);
        else
            edit->setText(FormatValue(double(*value) / m_nFactor));
    }
}

void CLengthUnits::ExchangeIntFields(int save)
{
    for (m_nIndex = 0; m_nIndex < PairCount(); ++m_nIndex) {
        auto* value = static_cast<uint32_t*>(m_arrValues[m_nIndex]);
        QLineEdit* edit = m_arrEdits[m_nIndex];
        if (!value || !edit)
            continue;
        // Going through int64_t keeps the upper half of the unsigned range. A negative number
        // wraps, so -1 mm is stored as 4294967295.
        if (save)
            *value = uint32_t(Truncate<int64_t>(zk::ParseDecimal(edit->text()) * m_nFactor));
        else
            edit->setText(FormatValue(double(*value) / m_nFactor));
    }
}

void CLengthUnits::ExchangeDoubleFields(int save)
{
    for (m_nIndex = 0; m_nIndex < PairCount(); ++m_nIndex) {
        auto* value = static_cast<double*>(m_arrValues[m_nIndex]);
        QLineEdit* edit = m_arrEdits[m_nIndex];
        if (!value || !edit)
            continue;
        if (save)
            *value = zk::ParseDecimal(edit->text()) * m_nFactor;
        else
            edit->setText(FormatValue(*value / m_nFactor));
    }
}

void CLengthUnits::ReplaceUnitLabel(QString& text, const QString& newLabel)
{
    // An empty label (a unit without one) would wipe the labels out of the text.
    if (newLabel.isEmpty())
        return;
    // The text may carry the label of an earlier unit, so each is tried. The brackets keep "(м)"
    // from matching inside "(мм)".
    for (uint32_t id : kLabelIds) {
        const QString label = zk::LoadString(id);
        if (!label.isEmpty() && label != newLabel)
            text.replace(label, newLabel);
    }
}

QString CLengthUnits::RelabelText(const QString& text) const
{
    QString copy = text;
    ReplaceUnitLabel(copy, m_strLabel);
    return copy;
}

void CLengthUnits::RelabelStatics()
{
    for (QLabel* label : m_arrStatics) {
        if (label)
            label->setText(RelabelText(label->text()));
    }
}

void CLengthUnits::RelabelComboItems()
{
    for (QComboBox* combo : m_arrCombos) {
        if (!combo)
            continue;
        for (int i = 0; i < combo->count(); ++i)
            combo->setItemText(i, RelabelText(combo->itemText(i)));
    }
}
