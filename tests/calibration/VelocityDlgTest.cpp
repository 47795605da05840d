// The velocity dialog: the labels follow the action, OK refuses what the checks refuse (with the
// box captioned "Ошибка ввода") and cuts the bins on request, distances are shown and typed in the
// display length unit, and the histogram window lays out its bins. ZK_SHOT_DIR, when set, receives pictures of the dialog and the window.
#include "BoxRecorder.h"
#include "CalibrFixture.h"

#include "VelocityDlg.h"
#include "VelocityHistWnd.h"

#include "views/LengthUnits.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>

namespace
{

void Shot(QWidget& w, const char* name)
{
    const QString dir = qEnvironmentVariable("ZK_SHOT_DIR");
    if (!dir.isEmpty())
        w.grab().save(dir + QLatin1Char('/') + QLatin1String(name));
}

bool HasLabel(QWidget& w, const QString& text)
{
    for (QLabel* l : w.findChildren<QLabel*>())
        if (l->text() == text)
            return true;
    return false;
}

} // namespace

TEST(VelocityDlg, LabelsFollowTheActionAndOkChecksTheSettings)
{
    FakeCalibrEnv env;
    env.maxChannel = 8;
    BoxRecorder boxes;
    CVelocityDlg dlg(env);
    dlg.m_Set.SetNew(8);
    dlg.m_Set.m_nKnown = 1200;
    dlg.m_Set.m_nNearChan = 5;
    dlg.m_Set.m_nFarChan = 6;
    dlg.m_Set.m_nAction = 0;
    dlg.m_Set.m_nLowLimit = 1000;
    dlg.m_Set.m_nHighLimit = 1050;
    dlg.m_Set.m_bAttenWnd = 1;
    // Rebuild the controls from the members (as the location side does before showing it).
    CVelocityDlg shown(env);
    shown.m_Set = dlg.m_Set;
    shown.show(); // shows the members
    Shot(shown, "velocity-dialog.png");

    EXPECT_TRUE(HasLabel(shown, QStringLiteral("Расстояние (мм):")));
    EXPECT_TRUE(HasLabel(shown, QStringLiteral("Нижний предел скорости (м/с)")));
    shown.m_grpAction->button(1)->click();
    EXPECT_TRUE(HasLabel(shown, QStringLiteral("Скорость (м/с):")));
    EXPECT_TRUE(HasLabel(shown, QStringLiteral("Максимальное расстояние (мм)")));
    EXPECT_FALSE(shown.m_chkAtten->isEnabled());
    shown.m_grpAction->button(0)->click();

    // 100 bins over 50 m/s: the question with the largest count; Cancel keeps the dialog open.
    boxes.answers = {IDCANCEL};
    shown.accept();
    EXPECT_TRUE(shown.isVisible());
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].endsWith(QStringLiteral("максимально возможного: 50?")));
    EXPECT_EQ(boxes.captions[0], QStringLiteral("Ошибка ввода"));
    // OK cuts the bins and closes.
    boxes.answers = {IDOK};
    shown.accept();
    EXPECT_EQ(shown.result(), QDialog::Accepted);
    EXPECT_EQ(shown.m_Set.m_nDivisions, 50);
    EXPECT_EQ(shown.m_Set.m_nNearChan, 5);

    // The same sensor twice is refused.
    shown.show();
    shown.m_pFarList->setCurrentIndex(5);
    boxes.Clear();
    shown.accept();
    EXPECT_TRUE(shown.isVisible());
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("Один канал не может быть выбран дважды!"));
}

// The display length unit for one test; millimetres again afterwards.
class UnitScope
{
public:
    explicit UnitScope(int unit) : m_previous(CLengthUnits::s_fnUnitSource)
    {
        CLengthUnits::s_fnUnitSource = [unit] { return unit; };
    }
    ~UnitScope() { CLengthUnits::s_fnUnitSource = m_previous; }

private:
    std::function<int()> m_previous;
};

TEST(VelocityDlg, DistancesAreInTheDisplayLengthUnit)
{
    FakeCalibrEnv env;
    env.maxChannel = 4;
    BoxRecorder boxes;
    struct Case {
        int unit;
        const char* known;    // 1200 mm in the unit
        const char* typed;    // typed in the unit
        uint32_t typedMm;     // ... kept in millimetres
        const char* label;    // the known distance's label
        const char* highText; // 5000 mm as a distance measurement's upper limit
    };
    const Case cases[] = {
        {0, "1200", "450", 450, "Расстояние (мм):", "5000"},
        {1, "120.0", "45.5", 455, "Расстояние (см):", "500.0"},
        {3, "1.200", "0.3007", 300, "Расстояние (м):", "5.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        UnitScope unit(c.unit);
        CVelocityDlg dlg(env);
        dlg.m_Set.SetNew(4);
        dlg.m_Set.m_nAction = 0;
        dlg.m_Set.m_nNearChan = 0;
        dlg.m_Set.m_nFarChan = 1;
        dlg.m_Set.m_nKnown = 1200;
        dlg.m_Set.m_nLowLimit = 2000;
        dlg.m_Set.m_nHighLimit = 5000;
        dlg.m_Set.m_nDivisions = 100;
        dlg.show();
        if (c.unit == 3)
            Shot(dlg, "velocity-dialog-metres.png");
        EXPECT_EQ(dlg.m_edKnown->text(), QString::fromUtf8(c.known));
        EXPECT_TRUE(HasLabel(dlg, QString::fromUtf8(c.label)));
        // Velocity limits are not lengths.
        EXPECT_EQ(dlg.m_edHigh->text(), QStringLiteral("5000"));

        dlg.m_edKnown->setText(QString::fromUtf8(c.typed));
        dlg.accept();
        ASSERT_EQ(dlg.result(), QDialog::Accepted) << boxes.texts.join('|').toStdString();
        EXPECT_EQ(dlg.m_Set.m_nKnown, c.typedMm);

        // A distance measurement: the limits are the lengths, the known velocity a plain number.
        dlg.show();
        dlg.m_grpAction->button(1)->click();
        EXPECT_EQ(dlg.m_edKnown->text(), QString::number(c.typedMm));
        EXPECT_EQ(dlg.m_edHigh->text(), QString::fromUtf8(c.highText));
        const QString maxLabel = QStringLiteral("Максимальное расстояние ") +
                                 QString::fromUtf8(c.label).section(QLatin1Char(' '), 1).chopped(1);
        EXPECT_TRUE(HasLabel(dlg, maxLabel)) << maxLabel.toStdString();
        dlg.reject();
    }

    // A length that does not read as a number, or beyond the field's range, is refused.
    UnitScope metres(3);
    for (const char* typed : {"abc", "-0.001", "5000000"}) {
        CVelocityDlg dlg(env);
        dlg.m_Set.SetNew(4);
        dlg.m_Set.m_nAction = 0;
        dlg.m_Set.m_nNearChan = 0;
        dlg.m_Set.m_nFarChan = 1;
        dlg.m_Set.m_nKnown = 1200;
        dlg.show();
        dlg.m_edKnown->setText(QString::fromUtf8(typed));
        boxes.Clear();
        dlg.accept();
        EXPECT_TRUE(dlg.isVisible()) << typed;
        EXPECT_EQ(boxes.texts.size(), 1) << typed;
        EXPECT_EQ(dlg.m_Set.m_nKnown, 1200u) << typed;
        dlg.reject();
    }
}

TEST(VelocityHist, BinsAndTheWindow)
{
    CVelocityHist h;
    ASSERT_TRUE(h.Setup(1050, 1000, 4, false)); // edges 1000, 1013, 1025, 1038, 1050
    EXPECT_EQ(h.BinOf(1000), 0);
    EXPECT_EQ(h.BinOf(1012), 0);
    EXPECT_EQ(h.BinOf(1013), 1);
    EXPECT_EQ(h.BinOf(1049), 3);
    EXPECT_EQ(h.BinOf(1050), -1); // the upper limit lies outside the last bin
    EXPECT_EQ(h.BinOf(999), -1);
    ASSERT_TRUE(h.Setup(50, 0, 10, true));
    EXPECT_EQ(h.BinOf(1200), 0); // thousandths: 1.2 dB/m in the first 5 dB/m
    EXPECT_EQ(h.BinOf(49999), 9);

    QMdiArea area;
    area.resize(700, 500);
    auto* w = new CVelocityHistWnd;
    const QRect rc(0, 0, 450, 300);
    ASSERT_TRUE(
        w->Create(QStringLiteral("Гистограмма измерения скорости N/Скорость (м/с)"), &area, 6, 0, &rc));
    area.show();
    w->Frame()->show();
    ASSERT_TRUE(w->SetupHistogram(4000, 2000, 100, false));
    for (int v : {2990, 2995, 3000, 3000, 3001, 3004, 2998, 3010})
        w->AddValue(v, nullptr);
    w->MarkNewEvents();
    EXPECT_EQ(w->Hist().Total(), 8u);
    Shot(area, "velocity-histogram.png");
}
