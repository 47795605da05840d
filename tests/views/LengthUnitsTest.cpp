/*
 * Checks how lengths kept in millimetres are shown, read back and labelled in the unit that a
 * settings code selects. The fixture puts its own function in the static unit source, and the
 * units objects take the code from there when built and again on Update. The exchange tests pair
 * values with edit fields by index and pass 0 to fill the fields or 1 to read them back. The
 * relabelling tests replace the bracketed unit in texts, labels and combo items.
 */
#include "views/LengthUnits.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace
{

// Points the unit source at a settable code for the test's lifetime.
class LengthUnitsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The source is static and shared by all tests, so it is saved here and put back in
        // TearDown. The lambda holds this fixture's pointer and must not stay installed after it
        // is gone.
        m_saved = CLengthUnits::s_fnUnitSource;
        CLengthUnits::s_fnUnitSource = [this] { return m_code; };
    }
    void TearDown() override { CLengthUnits::s_fnUnitSource = m_saved; }

    CLengthUnits Units(int code)
    {
        // The code must be set first, because the constructor already asks the source. An object
        // built earlier sees the new code at its next Update.
        m_code = code;
        return CLengthUnits();
    }

    int m_code = 0;
    std::function<int()> m_saved;
};

TEST_F(LengthUnitsTest, DefaultSourceIsMillimetres)
{
    // SetUp has already replaced the source, so the original is put back early to test it.
    CLengthUnits::s_fnUnitSource = m_saved;
    CLengthUnits units;
    EXPECT_EQ(units.m_nUnit, 0);
    EXPECT_EQ(units.m_nFactor, 1);
    EXPECT_EQ(units.GetUnitLabel(), QStringLiteral("(мм)"));
}

TEST_F(LengthUnitsTest, UnitTable)
{
    // FormatValue does not divide by the factor; it only picks the decimals, one for each power of
    // ten: factor 10 gives 1234.6 and factor 1000 gives 1234.568.
    const struct {
        int code;
        int factor;
        const char* label;
        const char* formatted; // FormatValue(1234.5678)
    } cases[] = {
        {0, 1, "(мм)", "1235"},
        {1, 10, "(см)", "1234.6"},
        {2, 100, "(дм)", "1234.57"},
        {3, 1000, "(м)", "1234.568"},
        {7, 1, "", ""}, // unknown code: factor 1, label kept, no text
    };
    for (const auto& c : cases) {
        const CLengthUnits units = Units(c.code);
        EXPECT_EQ(units.m_nFactor, c.factor) << c.code;
        EXPECT_EQ(units.GetUnitLabel(), QString::fromUtf8(c.label)) << c.code;
        EXPECT_EQ(units.FormatValue(1234.5678), QString::fromUtf8(c.formatted)) << c.code;
    }
}

TEST_F(LengthUnitsTest, UpdateFollowsTheSettingsAndUnknownCodeKeepsTheLabel)
{
    CLengthUnits units = Units(1);
    m_code = 3;
    units.Update();
    EXPECT_EQ(units.m_nFactor, 1000);
    EXPECT_EQ(units.GetUnitLabel(), QStringLiteral("(м)"));
    // An unknown code resets the factor to 1 but leaves the label of the last known unit, and
    // formatting yields an empty text.
    m_code = 9;
    units.Update();
    EXPECT_EQ(units.m_nFactor, 1);
    EXPECT_EQ(units.GetUnitLabel(), QStringLiteral("(м)"));
    EXPECT_TRUE(units.FormatLength(1500, 0).isEmpty());
}

TEST_F(LengthUnitsTest, FormatLength)
{
    // With 0 the length is in millimetres and is divided by the factor: 1500 / 1000 = 1.500. With
    // 1 it is multiplied instead: 2.5 * 10 = 25.0.
    EXPECT_EQ(Units(3).FormatLength(1500, 0), QStringLiteral("1.500"));
    EXPECT_EQ(Units(1).FormatLength(-7, 0), QStringLiteral("-0.7"));
    EXPECT_EQ(Units(1).FormatLength(2.5, 1), QStringLiteral("25.0"));
    EXPECT_EQ(Units(0).FormatLength(1234, 0), QStringLiteral("1234"));
}

TEST_F(LengthUnitsTest, SignedExchange)
{
    CLengthUnits units = Units(1);
    int32_t values[4] = {-7, 1234, 0, 0};
    QLineEdit edits[4];
    for (int i = 0; i < 4; ++i) {
        units.m_arrValues.push_back(&values[i]);
        units.m_arrEdits.push_back(&edits[i]);
    }
    units.ExchangeSignedFields(0);
    EXPECT_EQ(edits[0].text(), QStringLiteral("-0.7"));
    EXPECT_EQ(edits[1].text(), QStringLiteral("123.4"));

    // Reading back multiplies by 10 and cuts towards zero: -0.75 gives -7.5 and is stored as -7.
    // Text that is no number gives 0, and 1e12 is held at the largest int32_t.
    const struct {
        const char* text;
        int32_t stored;
    } entered[] = {{"-0.75", -7}, {"2.5", 25}, {"abc", 0}, {"1e12", 2147483647}};
    for (int i = 0; i < 4; ++i)
        edits[i].setText(QString::fromLatin1(entered[i].text));
    units.ExchangeSignedFields(1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(values[i], entered[i].stored) << entered[i].text;
}

TEST_F(LengthUnitsTest, UnsignedAndDoubleExchange)
{
    CLengthUnits units = Units(3);
    // Above the int32_t range, so a signed reading would show a negative length.
    uint32_t big = 3000000000u; // shown unsigned
    QLineEdit edit;
    units.m_arrValues.push_back(&big);
    units.m_arrEdits.push_back(&edit);
    units.ExchangeIntFields(0);
    EXPECT_EQ(edit.text(), QStringLiteral("3000000.000"));
    edit.setText(QStringLiteral("1.2345"));
    units.ExchangeIntFields(1);
    EXPECT_EQ(big, 1234u);
    edit.setText(QStringLiteral("-0.005"));
    units.ExchangeIntFields(1);
    // -0.005 * 1000 = -5, which wraps to 4294967291 instead of being held at 0.
    EXPECT_EQ(big, uint32_t(-5)); // through 64 bits, kept in 32

    double length = 1234.0;
    // The same list takes pointers to int32_t, uint32_t and double, so the caller must choose the
    // exchange method that fits the type behind them.
    units.m_arrValues[0] = &length;
    units.ExchangeDoubleFields(0);
    EXPECT_EQ(edit.text(), QStringLiteral("1.234"));
    edit.setText(QStringLiteral("1.2345"));
    units.ExchangeDoubleFields(1);
    EXPECT_DOUBLE_EQ(length, 1234.5); // not truncated
}

TEST_F(LengthUnitsTest, ExchangeVisitsOnlyCompletePairs)
{
    CLengthUnits units = Units(0);
    int32_t value = 5;
    QLineEdit edit;
    // The second value has no edit field and is null; the exchange has to stop at the shorter
    // list.
    units.m_arrValues = {&value, nullptr};
    units.m_arrEdits = {&edit};
    units.ExchangeSignedFields(0);
    EXPECT_EQ(edit.text(), QStringLiteral("5"));
}

TEST_F(LengthUnitsTest, RelabelTexts)
{
    // Every bracketed unit in a text is replaced, even two different ones. Units without brackets,
    // such as дБ, stay.
    const struct {
        int code;
        const char* text;
        const char* expected;
    } cases[] = {
        {3, "Длина (мм)", "Длина (м)"},
        {1, "X (м), Y (дм)", "X (см), Y (см)"},
        {0, "Расстояние (см)", "Расстояние (мм)"},
        {3, "Амплитуда, дБ", "Амплитуда, дБ"},
        {9, "Длина (мм)", "Длина (мм)"}, // no label for an unknown unit
    };
    for (const auto& c : cases)
        EXPECT_EQ(Units(c.code).RelabelText(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected))
            << c.text;
}

TEST_F(LengthUnitsTest, RelabelStaticsAndCombosKeepItemData)
{
    CLengthUnits units = Units(2);
    QLabel title(QStringLiteral("Координата X (мм)"));
    QComboBox combo;
    // The data are consecutive, so the loop below can expect 11 + i.
    combo.addItem(QStringLiteral("X (мм)"), 11);
    combo.addItem(QStringLiteral("Время"), 12);
    combo.addItem(QStringLiteral("Y (м)"), 13);
    // Not the first item, so a relabelling that reset the selection would be noticed.
    combo.setCurrentIndex(2);
    units.m_arrStatics.push_back(&title);
    units.m_arrCombos.push_back(&combo);
    units.RelabelStatics();
    units.RelabelComboItems();

    EXPECT_EQ(title.text(), QStringLiteral("Координата X (дм)"));
    const QString texts[] = {QStringLiteral("X (дм)"), QStringLiteral("Время"), QStringLiteral("Y (дм)")};
    ASSERT_EQ(combo.count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(combo.itemText(i), texts[i]);
        EXPECT_EQ(combo.itemData(i).toInt(), 11 + i);
    }
    EXPECT_EQ(combo.currentIndex(), 2);
}

} // namespace
