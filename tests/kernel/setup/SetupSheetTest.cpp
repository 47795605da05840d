// The channel set-up sheet and its dialogs offscreen, without a hardware manager: a refused value
// keeps the sheet open and never reaches the working copy, texts typed for one selection are not
// applied to the next, the automatic-threshold dialog edits only its five words, and every page
// can be looked at.
#include "BoxRecorder.h"

#include "kernel/setup/AutoSetupDlg.h"
#include "kernel/setup/ChanPageRules.h"
#include "kernel/setup/CalibrSetupMod.h"
#include "kernel/setup/ChanSetupMod.h"
#include "kernel/setup/GainDefDlg.h"
#include "kernel/setup/GenChanSetupMod.h"
#include "kernel/setup/LoadAllDlg.h"
#include "kernel/setup/OSCSetupMod.h"
#include "kernel/setup/ParSetupMod.h"
#include "kernel/setup/TimeSetupMod.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QHeaderView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace
{

CHardDialogs::SChannelSheet Records(size_t n, uint16_t kind)
{
    CHardDialogs::SChannelSheet io;
    io.records.resize(n);
    for (size_t c = 0; c < n; ++c) {
        TAGChanRecord& r = io.records[c];
        std::memset(&r, 0, sizeof r);
        r.nChannel = uint32_t(c);
        r.crColor = 0x0000FF << (8 * (c % 3));
        r.bEnabled = 1;
        r.bShown = 1;
        r.fAdcStep = 1.0f;
        r.nGain = 40;
        r.nThreshADC = 100;
        r.nKind = kind;
        r.nChanOnDevice = uint16_t(c + 1);
        r.nDeadTime = 200;
        r.nPulseCtrl = 100;
        r.nMaxDuration = 1000;
        for (TAGOscSettings& o : r.Osc) {
            o.nRate = 1000;
            o.nPoints = 2000;
            o.nDuration = 2000;
            o.nWindow = uint32_t(c + 1);
            o.bFollowThresh = 1;
            o.bUseChanColor = 1;
        }
        r.Calibr.nParam1 = 40;
        r.Calibr.fParam2 = 0.004f;
        r.Calibr.nParam3 = 10;
        r.Calibr.fF1 = 164.5f;
        r.Calibr.fF2 = 185.0f;
        r.Calibr.fSmax = 1.2f;
    }
    return io;
}

class Sheet : public ::testing::Test
{
protected:
    // A sheet of n channels of a system of the given type, devices enabled, no files.
    void Open(size_t n, uint16_t type, int page = 0,
              const std::function<void(CHardDialogs::SChannelSheet&)>& edit = {})
    {
        sheet = std::make_unique<CGenChanSetupMod>(QStringLiteral("Параметры каналов"), nullptr, 0);
        CChanSheetModel& m = sheet->Model();
        m.m_Env.bDevicesEnabled = 1;
        m.m_Env.nSystemType = type;
        io = Records(n, type < 2 ? 1 : type);
        io.nPage = page;
        if (edit)
            edit(io);
        std::vector<TAGChanCaps> all(n, TAGChanCaps{});
        for (TAGChanCaps& caps : all) {
            caps.nMinThresh = 1;
            caps.nMaxThresh = 8191;
            caps.nMinGain = 20;
            caps.nMaxGain = 60;
            caps.nTimeRange[0][0] = 10;
            caps.nTimeRange[0][1] = 1000;
            caps.nOscLimit[0] = 1000;
            caps.nOscLimit[1] = 2000;
            caps.nOscExtra[0] = 5;
            caps.nOscExtra[2] = 2000;
            caps.nParCaps[0] = 10;
            caps.nParCaps[1] = 10000;
            caps.nParCaps[3] = 1;
        }
        ASSERT_TRUE(sheet->Init(io, false, &all));
        sheet->show();
    }
    // Selects the rows of the channels on the current page as a mouse would.
    void Select(CChanPageBase* page, std::initializer_list<int> channels)
    {
        page->List()->clearSelection();
        for (int c : channels)
            if (QTreeWidgetItem* item = page->List()->topLevelItem(page->RowOfChannel(uint32_t(c))))
                item->setSelected(true);
    }

    BoxRecorder boxes;
    CHardDialogs::SChannelSheet io;
    std::unique_ptr<CGenChanSetupMod> sheet;
};

} // namespace

TEST_F(Sheet, ARefusedOffsetKeepsTheSheetOpenAndNeverReachesTheRecords)
{
    Open(4, 3, 3);
    CGainDefDlg* page = sheet->OffsetPage();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(sheet->CalibrPage(), nullptr) << "type 3: the offset page in place of the calibrator";
    Select(page, {0, 1});
    // -100 is taken at once; 40000 is not stored at all.
    page->m_pOffset->setText(QStringLiteral("-100"));
    page->OnTyped(true, QStringLiteral("-100"));
    EXPECT_EQ(sheet->Model().m_Records[1].nZeroOffset, -100);
    page->m_pOffset->setText(QStringLiteral("40000"));
    page->OnTyped(true, QStringLiteral("40000"));
    EXPECT_EQ(sheet->Model().m_Records[0].nZeroOffset, -100);
    EXPECT_EQ(sheet->Model().m_Records[1].nZeroOffset, -100);

    // Apply refuses like OK: the warning, and nothing handed on.
    EXPECT_FALSE(sheet->OnApplyNow());
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("Неверное значение смещения нуля.\nДопустимый диапазон: -32767..32767."));
    EXPECT_EQ(boxes.captions[0], QStringLiteral("Ошибка ввода"));
    sheet->accept();
    EXPECT_TRUE(sheet->isVisible()) << "OK does not close the sheet";
    EXPECT_EQ(sheet->result(), 0);
    // Neither another page nor another selection can be chosen.
    sheet->Tabs()->setCurrentIndex(0);
    EXPECT_EQ(sheet->Tabs()->currentWidget(), page);
    Select(page, {2});
    EXPECT_TRUE(sheet->Model().IsSelected(0));
    EXPECT_FALSE(sheet->Model().IsSelected(2));

    // Corrected, the value goes in and OK closes the sheet with it.
    page->m_pOffset->setText(QStringLiteral("5"));
    page->OnTyped(true, QStringLiteral("5"));
    sheet->accept();
    EXPECT_EQ(sheet->result(), int(QDialog::Accepted));
    CHardDialogs::SChannelSheet out;
    sheet->Result(out);
    EXPECT_EQ(out.records[0].nZeroOffset, 5);
    EXPECT_EQ(out.records[1].nZeroOffset, 5);
    EXPECT_EQ(out.records[2].nZeroOffset, 0);

    // A preamplifier gain of 12 adds 12 dB to the total gain; 70000 is refused.
    Open(2, 3, 3);
    page = sheet->OffsetPage();
    Select(page, {0});
    page->m_pPreamp->setText(QStringLiteral("12"));
    page->OnTyped(false, QStringLiteral("12x"));
    EXPECT_EQ(page->m_pPreamp->text(), QStringLiteral("12"));
    EXPECT_EQ(sheet->Model().m_Records[0].nGain, 52);
    page->m_pPreamp->setText(QStringLiteral("70000"));
    page->OnTyped(false, QStringLiteral("70000"));
    EXPECT_EQ(sheet->Model().m_Records[0].nGain, 52);
    EXPECT_EQ(zk::setup::PreampGain(sheet->Model().m_Records[0]), 12);
}

TEST_F(Sheet, TextsTypedForOneSelectionAreNotAppliedToTheNext)
{
    Open(4, 3, 2);
    CTimeSetupMod* time = sheet->TimePage();
    ASSERT_NE(time, nullptr);
    Select(time, {0, 1});
    time->OnFocus(2);
    time->m_pEdit[2]->setText(QStringLiteral("500"));
    time->OnTyped(2, QStringLiteral("500"));
    EXPECT_EQ(sheet->Model().m_Records[0].nDeadTime, 200u) << "shown, not yet stored";
    EXPECT_EQ(time->List()->topLevelItem(0)->text(2), QStringLiteral("500"));
    // Another selection: the text goes to the channels it was typed for, not to the new ones.
    Select(time, {2});
    EXPECT_EQ(sheet->Model().m_Records[0].nDeadTime, 500u);
    EXPECT_EQ(sheet->Model().m_Records[1].nDeadTime, 500u);
    sheet->accept();
    CHardDialogs::SChannelSheet out;
    sheet->Result(out);
    EXPECT_EQ(out.records[2].nDeadTime, 200u);
    EXPECT_EQ(out.records[3].nDeadTime, 200u);

    // An out-of-range value is refused with the range of the selection, and keeps the sheet.
    Open(2, 3, 2);
    time = sheet->TimePage();
    Select(time, {0});
    time->m_pEdit[0]->setText(QStringLiteral("5"));
    time->OnTyped(0, QStringLiteral("5"));
    sheet->accept();
    EXPECT_TRUE(sheet->isVisible());
    ASSERT_FALSE(boxes.texts.isEmpty());
    EXPECT_EQ(boxes.texts.back(),
              QStringLiteral("Неверное значение интервала контроля импульса.\nДопустимый диапазон: 10..1000."));
    EXPECT_EQ(sheet->Model().m_Records[0].nPulseCtrl, 100u);
    // Typing 1, a, 2 leaves 12.
    time->m_pEdit[0]->setText(QStringLiteral("1a2"));
    time->m_pEdit[0]->setCursorPosition(3);
    time->OnTyped(0, QStringLiteral("1a2"));
    EXPECT_EQ(time->m_pEdit[0]->text(), QStringLiteral("12"));
    EXPECT_EQ(time->m_pEdit[0]->cursorPosition(), 2);
}

TEST_F(Sheet, TheThresholdInDbGoesIntoTheWorkingCopyAndLocksWhileAutomatic)
{
    Open(3, 3, 0);
    CChanSetupMod* page = sheet->MainPage();
    Select(page, {});
    EXPECT_FALSE(page->m_pThreshSpin->isEnabled()) << "nothing selected";
    EXPECT_FALSE(page->m_pOn->isEnabled());
    Select(page, {0, 2});
    EXPECT_TRUE(page->m_pThreshSpin->isEnabled());
    page->SetUnit(0);
    page->StepThreshold(true);
    CChanSheetModel& m = sheet->Model();
    EXPECT_EQ(m.m_Records[0].nThreshADC, m.DbToAdc(1.0, 0)) << "0 dB + 1";
    EXPECT_EQ(m.m_Records[2].nThreshADC, m.DbToAdc(1.0, 2));
    EXPECT_EQ(m.m_Records[1].nThreshADC, 100u);
    EXPECT_TRUE(page->m_pDbField->text().endsWith(QStringLiteral(" (1)"))) << page->m_pDbField->text().toStdString();
    EXPECT_TRUE(sheet->ApplyButton()->isEnabled());
    // Automatic threshold on: the spin and the units are disabled.
    page->m_pAuto->click();
    EXPECT_EQ(m.m_Records[0].bAutoThresh, 1);
    EXPECT_FALSE(page->m_pThreshSpin->isEnabled());
    EXPECT_FALSE(page->m_pUnitDb->isEnabled());
    EXPECT_TRUE(page->List()->topLevelItem(0)->text(5).startsWith(QStringLiteral("Авто [")));

    // Devices not enabled and no new configuration: nothing can be edited.
    sheet->Model().m_Env.bDevicesEnabled = 0;
    page->UpdateControls();
    EXPECT_FALSE(page->m_pThreshSpin->isEnabled());
    EXPECT_FALSE(page->m_pOn->isEnabled());
}

TEST_F(Sheet, TheAutoThresholdDialogEditsOnlyItsFiveWords)
{
    Open(2, 3, 0);
    TAGAutoThreshCfg& a = sheet->Model().m_AutoThresh;
    a.nWord0 = 77;
    for (int i = 0; i < 5; ++i)
        a.nParams[i] = 10 + i;
    a.nParams[2] = 40; // not a length the list offers
    for (int i = 0; i < 16; ++i)
        a.nWords[i] = 1000 + i;
    const TAGAutoThreshCfg before = a;
    sheet->MainPage()->List()->topLevelItem(0)->setSelected(true);
    // A value beyond 100 is refused and keeps the dialog open; then it is corrected.
    bool refusedSeen = false;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<CAutoSetupDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->m_pCount->currentText(), QStringLiteral("1")) << "a length of 40 shows 1";
        EXPECT_TRUE(dlg->m_pEdits[0]->isEnabled());
        dlg->m_pEdits[0]->setText(QStringLiteral("101"));
        dlg->accept();
        refusedSeen = dlg->isVisible();
        dlg->m_pEdits[0]->setText(QStringLiteral("30"));
        dlg->m_pEdits[3]->setText(QStringLiteral("9"));
        dlg->accept();
    });
    sheet->MainPage()->EditAutoParams();
    EXPECT_TRUE(refusedSeen);
    ASSERT_FALSE(boxes.texts.isEmpty());
    EXPECT_EQ(boxes.texts[0], QStringLiteral("Введите целое число в диапазоне от 0 до 100."));
    EXPECT_EQ(a.nParams[0], 30);
    EXPECT_EQ(a.nParams[1], before.nParams[1]);
    EXPECT_EQ(a.nParams[2], 1) << "OK stores the length shown";
    EXPECT_EQ(a.nParams[3], before.nParams[3]);
    EXPECT_EQ(a.nParams[4], 9);
    EXPECT_EQ(a.nWord0, 77);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(a.nWords[i], 1000 + i) << i;
}

TEST_F(Sheet, TheFilterLoadingListOffersAsManyBanksAsThereAreFreeSlots)
{
    std::vector<TAGFltTable> table = {
        {0, 1, 20, 400, 6, 4000, FLT_EXTERNAL, 0, {}}, {0, 2, 20, 400, 6, 4000, FLT_EXTERNAL, 1, {}},
        {0, 3, 30, 300, 6, 2000, FLT_EXTERNAL, 0, {}}, {0, 4, 50, 500, 6, 2000, FLT_EXTERNAL, 0, {}},
        {0, 5, 60, 600, 6, 2000, 3, 0, {}}};
    CLoadAllDlg dlg(&table, 8, 6, nullptr);
    ASSERT_EQ(dlg.m_pList->count(), 3) << "one item per distinct bank, external banks only";
    dlg.m_pList->item(0)->setCheckState(Qt::Checked);
    dlg.m_pList->item(1)->setCheckState(Qt::Checked);
    EXPECT_FALSE(dlg.m_pList->item(2)->flags() & Qt::ItemIsEnabled) << "two free slots used";
    dlg.m_pList->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(dlg.m_pList->item(2)->flags() & Qt::ItemIsEnabled);
    int marked = 0;
    for (const TAGFltTable& e : table)
        marked += int(e.bLoad);
    EXPECT_EQ(marked, 1) << "the first entry of a bank takes the mark";
}

// The calibrator page lets the operator change only what the selection allows: nothing without a
// selection (every editing control disabled, the fields empty); on board channels the calibrator
// switch and its amplitude; on module channels also the automatic mode, the duration, the band and
// Smax (their fields with their spins) and the sensor type. The command line never.
TEST_F(Sheet, TheCalibratorPageEnablesOnlyWhatTheSelectionCanChange)
{
    const QString dir = qEnvironmentVariable("ZK_SETUP_SHOTS");
    for (bool modules : {false, true}) {
        SCOPED_TRACE(modules ? "module channels" : "board channels");
        Open(4, 1, 0, [modules](CHardDialogs::SChannelSheet& s) {
            for (TAGChanRecord& r : s.records)
                r.nModuleFlags = modules ? MODFLAGS_CALIBR : 0;
        });
        CCalibrSetupMod* page = sheet->CalibrPage();
        ASSERT_NE(page, nullptr);
        sheet->Tabs()->setCurrentWidget(page);
        page->OnSetActive();
        const std::vector<std::pair<const char*, QWidget*>> module = {
            {"АКК", page->m_pAuto},         {"duration spin", page->m_pSpins[1]},
            {"lower frequency", page->m_pFields[2]}, {"lower frequency spin", page->m_pSpins[2]},
            {"upper frequency", page->m_pFields[3]}, {"upper frequency spin", page->m_pSpins[3]},
            {"Smax", page->m_pFields[4]},   {"Smax spin", page->m_pSpins[4]},
            {"sensor type", page->m_pSensor}};
        const std::vector<std::pair<const char*, QWidget*>> any = {{"Вкл.", page->m_pOn},
                                                                    {"amplitude", page->m_pFields[0]},
                                                                    {"amplitude spin", page->m_pSpins[0]},
                                                                    {"duration", page->m_pFields[1]}};
        for (bool selected : {false, true}) {
            SCOPED_TRACE(selected ? "two rows selected" : "no row selected");
            if (selected)
                Select(page, {0, 2});
            else
                page->List()->clearSelection();
            for (const auto& [name, w] : any)
                EXPECT_EQ(w->isEnabled(), selected) << name;
            for (const auto& [name, w] : module)
                EXPECT_EQ(w->isEnabled(), selected && modules) << name;
            EXPECT_FALSE(page->m_pCommand->isEnabled());
            EXPECT_FALSE(page->m_pExecute->isEnabled());
            for (QLineEdit* f : page->m_pFields)
                EXPECT_EQ(f->text().isEmpty(), !selected);
            if (!dir.isEmpty())
                sheet->grab().save(QDir(dir).filePath(QStringLiteral("calibrator-%1-%2.png")
                                                          .arg(modules ? QStringLiteral("modules")
                                                                       : QStringLiteral("boards"))
                                                          .arg(selected ? QStringLiteral("selected")
                                                                        : QStringLiteral("none"))));
        }
    }
}

TEST_F(Sheet, EveryPageCanBeLookedAt)
{
    const QString dir = qEnvironmentVariable("ZK_SETUP_SHOTS");
    for (uint16_t type : {1, 3}) {
        Open(10, type, 0);
        sheet->Model().m_Info[3].bFailed = 1;
        for (int i = 0; i < sheet->Tabs()->count(); ++i) {
            sheet->Tabs()->setCurrentIndex(i);
            auto* page = static_cast<CChanPageBase*>(sheet->Tabs()->currentWidget());
            page->OnSetActive();
            Select(page, {0, 1, 3});
            EXPECT_FALSE(sheet->Model().IsSelected(3)) << "an unavailable channel never stays selected";
            const QImage shot = sheet->grab().toImage();
            EXPECT_FALSE(shot.isNull());
            if (!dir.isEmpty())
                shot.save(QDir(dir).filePath(QStringLiteral("sheet-%1-%2.png").arg(type).arg(i)));
        }
    }
}

// No column title of any page is cut: every column is at least as wide as its header needs in the
// font shown, and the list shows all columns side by side; the sheet fits a screen of 1280 x 720
// (1920 x 1080 at a scale of 1.5) with its frame.
TEST_F(Sheet, NoColumnTitleIsCutAndTheSheetFitsTheScreen)
{
    for (uint16_t type : {1, 3}) {
        Open(10, type, 0);
        for (int i = 0; i < sheet->Tabs()->count(); ++i) {
            sheet->Tabs()->setCurrentIndex(i);
            auto* page = static_cast<CChanPageBase*>(sheet->Tabs()->currentWidget());
            page->OnSetActive();
            QTreeWidget* list = page->List();
            int total = 0;
            for (int c = 0; c < list->columnCount(); ++c) {
                const QString title = list->headerItem()->text(c);
                // What the header says the title needs, with its margins, in the font shown.
                EXPECT_GE(list->columnWidth(c), list->header()->sectionSizeHint(c))
                    << "page " << i << ": " << title.toStdString();
                total += list->columnWidth(c);
            }
            EXPECT_LE(total, list->viewport()->width()) << "page " << i;
        }
        const QSize least = sheet->minimumSizeHint().expandedTo(sheet->minimumSize());
        EXPECT_LE(least.width() + 16, 1280);
        EXPECT_LE(least.height() + 48, 720);
    }
}
