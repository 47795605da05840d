// The display unit of lengths. Lengths are held in millimetres everywhere; dialogs, axes and
// windows that show them keep a CLengthUnits to convert values going into and out of their edit
// controls, format them with the unit's decimals and put the unit's label into titles, static
// texts and combo-box items. The unit code (0 mm, 1 cm, 2 dm, 3 m) comes from the hardware
// settings through the unit source.
#pragma once

#include <QString>

#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;

class CLengthUnits
{
public:
    // Where Update reads the unit code from (the hardware settings); by default 0 (millimetres).
    static std::function<int()> s_fnUnitSource;

    CLengthUnits();

    // Re-reads the unit code, its label and its factor (windows call it before showing lengths).
    void Update();
    // The label string of the unit; unchanged for a code outside 0 to 3.
    void LoadUnitLabel();
    QString GetUnitLabel() const { return m_strLabel; }

    // A value in the unit with the unit's decimals; empty for a code outside 0 to 3.
    QString FormatValue(double value) const;
    // toMm 0: a millimetre value shown in the unit; 1: a value in the unit shown in millimetres
    // (value * factor), formatted with the unit's decimals.
    QString FormatLength(double value, int toMm) const;

    // Dialog data exchange between m_arrEdits and m_arrValues (value i belongs to edit i).
    // save: each edit's text read as a number v, value = v * factor (int and unsigned values
    // truncated towards zero); otherwise each edit shows value / factor.
    void ExchangeSignedFields(int save); // int32_t values
    void ExchangeIntFields(int save);    // uint32_t values
    void ExchangeDoubleFields(int save); // double values

    // Replaces every "(мм)", "(см)", "(дм)" and "(м)" in text by newLabel.
    static void ReplaceUnitLabel(QString& text, const QString& newLabel);
    // A copy of text with every unit label replaced by the current one.
    QString RelabelText(const QString& text) const;
    void RelabelStatics();
    // Rewrites every item of the registered combo boxes in place, keeping its item data.
    void RelabelComboItems();

    int m_nUnit = 0;
    std::vector<void*> m_arrValues; // int32_t*, uint32_t* or double*, in millimetres
    int m_nIndex = 0;
    int m_nFactor = 1;
    QString m_strLabel;
    std::vector<QLineEdit*> m_arrEdits;
    std::vector<QLabel*> m_arrStatics;
    std::vector<QComboBox*> m_arrCombos;

private:
    // The number of value/edit pairs the exchange visits.
    int PairCount() const;
};
