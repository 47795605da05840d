// The velocity dialog: the labels follow the action, OK refuses what the checks refuse (with the
// box captioned "Ошибка ввода") and cuts the bins on request, and the histogram window lays out
// its bins. ZK_SHOT_DIR, when set, receives pictures of the dialog and the window.
#include "BoxRecorder.h"
#include "CalibrFixture.h"

#include "VelocityDlg.h"
#include "VelocityHistWnd.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>

#include <gtest/gtest.h>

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
