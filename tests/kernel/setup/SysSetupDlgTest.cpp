// The system set-up sheet, the profiles dialog, the configuration wizard and the radio-station
// panel offscreen: what their controls show, what OK gives back, what is refused, and the kernel's
// dialogs driven through the hardware manager.
#include "../DialogScript.h"
#include "BoxRecorder.h"
#include "HardManFixture.h"

#include "common/TextField.h"
#include "kernel/ConfigMan.h"
#include "kernel/Kernel.h"
#include "kernel/Logger.h"
#include "kernel/OrveskApp.h"
#include "kernel/hardware/ZelkorHard.h"
#include "kernel/setup/CfgCreateDlg.h"
#include "kernel/setup/ExportDlg.h"
#include "kernel/setup/GeneralSetupDlg.h"
#include "kernel/setup/IPInputDlg.h"
#include "kernel/setup/MainSetupDlg.h"
#include "kernel/setup/NetIPDlg.h"
#include "kernel/setup/ProfileDlg.h"
#include "kernel/setup/RadioStatusDlg.h"
#include "kernel/setup/ServSetup.h"
#include "kernel/setup/SetupDialogs.h"
#include "kernel/setup/TextDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace
{

// ZK_SHOTS=<folder> keeps a picture of every dialog for a look.
void Shot(QWidget& w, const char* name)
{
    const QString shots = qEnvironmentVariable("ZK_SHOTS");
    if (shots.isEmpty())
        return;
    w.adjustSize();
    w.grab().save(QStringLiteral("%1/%2.png").arg(shots, QString::fromLatin1(name)));
}

CHardDialogs::SSystemSheet Sheet()
{
    CHardDialogs::SSystemSheet io;
    TAGGeneralCfg& g = io.general;
    g.nPageSize = 1000;
    g.nDin = 1000;
    g.chSep = '/';
    g.chMirrorSep = '-';
    g.nLineThickness = 2;
    g.nNetTimeout = 10000;
    g.nNetAttempts = 3;
    g.nCmdTimeout = 5000;
    g.nCmdAttempts = 3;
    g.nInfoTimeout = 1000;
    g.nStartTimeout = 1000;
    g.nCtsPort = 6;
    g.bProtocol = 1;
    std::strcpy(g.szProtocolFile, "report.txt");
    io.exportData.nLength = 1800;
    io.exportData.nPages = 7;
    for (auto& p : io.exportData.Page) {
        p.bOn = 1;
        for (int32_t& w : p.bItem)
            w = 3;
    }
    io.exportData.Page[1].bOn = 0;
    TAGNetDevice d{};
    d.bAddr[0] = 10;
    d.bAddr[3] = 5;
    io.netDevices = {d};
    return io;
}

// Runs a modal dialog with the answer given: the function gets the dialog once it shows.
void WhenModal(const std::function<void(QWidget*)>& act)
{
    QTimer::singleShot(0, [act] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        act(w);
    });
}

TEST(SystemSheet, OkGivesTheEditedValuesBack)
{
    CHardDialogs::SSystemSheet in = Sheet();
    in.exportData.Page[6].bItem[18] = 0x00400003; // a width of 64 kept by the view
    CMainSetupDlg sheet(QStringLiteral("Общие параметры комплекса"), nullptr, 0);
    sheet.Init(in, 6);
    CGeneralSetupDlg* g = sheet.m_pGeneral;
    EXPECT_EQ(sheet.Tabs()->count(), 4);
    EXPECT_EQ(sheet.Tabs()->tabText(1), QStringLiteral("Сетевые подключения"));
    EXPECT_FALSE(sheet.m_pApply->isEnabled());
    EXPECT_EQ(g->m_pSep->currentText(), QStringLiteral("/"));
    EXPECT_TRUE(g->m_pParDefaults->isChecked()) << "stored 0 shows as ticked";
    Shot(sheet, "syssheet-general");

    g->m_pThickness->setValue(4);
    g->m_pThrough->setChecked(true);
    EXPECT_FALSE(g->m_pSep->isEnabled()) << "through numbering has no separator";
    g->m_pProtocol->setChecked(false);
    EXPECT_FALSE(g->m_pProtocolFile->isEnabled());
    g->m_pUnit->setCurrentIndex(3);
    sheet.m_pNet->m_pEdits[2]->setText(QStringLiteral("65535"));
    sheet.Tabs()->setCurrentIndex(1);
    Shot(sheet, "syssheet-network");
    sheet.Tabs()->setCurrentIndex(3);
    Shot(sheet, "syssheet-text");
    sheet.m_pText->m_pLists[1]->item(20)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(sheet.m_pText->m_pLists[1]->item(20)->text(), QStringLiteral("Частота (кГц)"));
    sheet.accept();
    ASSERT_EQ(sheet.result(), QDialog::Accepted);
    CHardDialogs::SSystemSheet out = in;
    sheet.Result(out);
    EXPECT_EQ(out.general.nLineThickness, 4u);
    EXPECT_EQ(out.general.nSingleNumber, 1u);
    EXPECT_EQ(out.general.chSep, '/') << "the stored separator stays";
    EXPECT_EQ(out.general.bProtocol, 0u);
    EXPECT_EQ(out.general.nLengthUnit, 3u);
    EXPECT_EQ(out.general.nCmdTimeout, 65535);
    EXPECT_EQ(out.general.nCtsPort, 6u) << "the hidden port passes through";
    EXPECT_EQ(out.general.bParCoefChanged, 0u);
    EXPECT_EQ(out.exportData.Page[6].bItem[18], 0x00400000) << "low half cleared, high half kept";
    EXPECT_EQ(std::memcmp(&out.exportData.Page[0], &in.exportData.Page[0], 5 * sizeof(TAGExportPage)), 0)
        << "the export page was never shown: its groups stay as they were";
    EXPECT_EQ(out.netDevices.size(), 1u);
}

TEST(SystemSheet, ARefusedNumberKeepsTheSheetOpenOnItsPage)
{
    BoxRecorder boxes;
    struct SCase {
        int page;
        std::function<QLineEdit*(CMainSetupDlg&)> edit;
        const char* text;
    };
    const SCase cases[] = {
        {0, [](CMainSetupDlg& s) { return s.m_pGeneral->m_pDin; }, "0"},
        {0, [](CMainSetupDlg& s) { return s.m_pGeneral->m_pDin; }, "1000001"},
        {0, [](CMainSetupDlg& s) { return s.m_pGeneral->m_pPageSize; }, "99"},
        {0, [](CMainSetupDlg& s) { return s.m_pGeneral->m_pPageSize; }, "100001"},
        {1, [](CMainSetupDlg& s) { return s.m_pNet->m_pEdits[0]; }, "0"},
        {1, [](CMainSetupDlg& s) { return s.m_pNet->m_pEdits[5]; }, "65536"},
        {1, [](CMainSetupDlg& s) { return s.m_pNet->m_pEdits[3]; }, "x"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        boxes.Clear();
        CMainSetupDlg sheet(QString(), nullptr, 3);
        sheet.Init(Sheet(), 3);
        c.edit(sheet)->setText(QString::fromLatin1(c.text));
        sheet.accept();
        EXPECT_NE(sheet.result(), QDialog::Accepted);
        EXPECT_EQ(sheet.Tabs()->currentIndex(), c.page);
        EXPECT_EQ(boxes.texts.size(), 1);
    }
}

TEST(SystemSheet, WhileRunningTheReferenceAndSeparatorAreLocked)
{
    CHardDialogs::SSystemSheet in = Sheet();
    in.bRunning = true;
    CMainSetupDlg sheet(QString(), nullptr, 0);
    sheet.Init(in, 3);
    EXPECT_FALSE(sheet.m_pGeneral->m_pDin->isEnabled());
    EXPECT_FALSE(sheet.m_pGeneral->m_pSep->isEnabled());
    EXPECT_TRUE(sheet.m_pGeneral->m_pPageSize->isEnabled());
    EXPECT_TRUE(sheet.m_pGeneral->m_pUnit->isEnabled());
}

TEST(SystemSheet, TheNetworkPageAddsChangesAndDeletesDevices)
{
    CNetSetupData data;
    data.FromRecord(Sheet().general, Sheet().netDevices);
    CNetIPDlg page(&data);
    std::vector<uint32_t> answers;
    DialogScript dialogs([&](QDialog& d) {
        auto* dlg = dynamic_cast<CIPInputDlg*>(&d);
        if (!dlg || answers.empty())
            return int(IDCANCEL);
        dlg->SetAddress(answers.front());
        answers.erase(answers.begin());
        return int(IDOK);
    });
    page.Load();
    EXPECT_FALSE(page.m_pDelete->isEnabled());
    answers = {0xC0A80002, 0xC0A80002};
    page.OnAdd();
    page.OnAdd();
    page.OnAdd(); // cancelled
    ASSERT_EQ(page.m_pList->topLevelItemCount(), 2);
    EXPECT_EQ(page.m_pList->topLevelItem(1)->text(1), QStringLiteral("192.168.0.2"));
    page.m_pList->topLevelItem(1)->setSelected(true);
    EXPECT_TRUE(page.m_pChange->isEnabled());
    answers = {0x0A000005};
    page.OnChange();
    EXPECT_EQ(data.m_Devices[1].bAddr[3], 5) << "a change may take another device's address";
    page.m_pList->topLevelItem(0)->setSelected(true);
    page.OnDelete();
    EXPECT_EQ(page.m_pList->topLevelItemCount(), 0);
    EXPECT_TRUE(data.m_Devices.empty());
    EXPECT_FALSE(page.m_pChange->isEnabled());

    CIPInputDlg dlg;
    dlg.SetAddress(0x0A0B0C0D);
    EXPECT_EQ(dlg.AddressText(), QStringLiteral("10.11.12.13"));
    Shot(dlg, "ipinput");
}

TEST(SystemSheet, TheExportPageLocksTheItemsOfAnUncheckedGroup)
{
    CExportDlg page;
    const CHardDialogs::SSystemSheet in = Sheet();
    page.Load(in.exportData, 3);
    QTreeWidget* tree = page.Tree();
    ASSERT_EQ(tree->topLevelItemCount(), 5);
    QTreeWidgetItem* group = tree->topLevelItem(1);
    QTreeWidgetItem* child = group->child(2);
    EXPECT_FALSE(child->flags() & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(tree->topLevelItem(0)->font(0).bold());
    group->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(child->flags() & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(child->font(0).bold());
    child->setCheckState(0, Qt::Unchecked);
    group->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(child->font(0).bold());
    tree->expandAll();
    Shot(page, "syssheet-export");
    TAGExportData out = in.exportData;
    page.Save(out);
    EXPECT_EQ(out.Page[1].bOn, 0);
    EXPECT_EQ(out.Page[1].bItem[2], 0);
    EXPECT_EQ(out.Page[1].bItem[1], 1) << "checks are written as 0 or 1";
    EXPECT_EQ(out.Page[5].bItem[0], 3) << "the text view groups stay";
}

CProfileListData Profiles()
{
    CProfileListData d;
    d.m_Names = {QStringLiteral("Обычный"), QStringLiteral(" Ночь ")};
    d.m_nChannels = 2;
    d.m_Records.resize(4);
    return d;
}

TEST(ProfileDlg, ButtonsFollowTheSelectionAndTheDevices)
{
    CProfileListData data = Profiles();
    CProfileDlg dlg(&data, true);
    EXPECT_EQ(data.m_Names[1], QStringLiteral("Ночь")) << "trimmed when the dialog opens";
    EXPECT_EQ(dlg.m_pCurrent->text(), QStringLiteral("Обычный"));
    EXPECT_TRUE(dlg.m_pSettings->isEnabled());
    EXPECT_FALSE(dlg.m_pChoose->isEnabled()) << "the current profile is selected";
    dlg.m_pList->setCurrentRow(1);
    EXPECT_TRUE(dlg.m_pChoose->isEnabled());
    EXPECT_TRUE(dlg.m_pDelete->isEnabled());
    dlg.OnChoose();
    EXPECT_EQ(data.m_nCurrent, 1);
    EXPECT_EQ(dlg.m_pCurrent->text(), QStringLiteral("Ночь"));
    dlg.m_pList->setCurrentRow(0);
    dlg.OnAdd();
    EXPECT_EQ(data.m_Names.value(2), QStringLiteral("Обычный*"));
    dlg.OnRenamed(QStringLiteral("Ночь"));
    EXPECT_EQ(dlg.m_pList->item(2)->text(), QStringLiteral("Ночь*"));
    Shot(dlg, "profiles");

    // "Установки" edits the selected profile's records only after OK of the sheet.
    int calls = 0;
    dlg.m_fnChannelSheet = [&](std::vector<TAGChanRecord>& records) {
        ++calls;
        EXPECT_EQ(records.size(), 2u);
        records[1].nGain = 77;
        return calls == 1;
    };
    dlg.m_pList->setCurrentRow(2);
    dlg.OnSettings();
    dlg.OnSettings();
    EXPECT_EQ(data.ProfileRecords(2)[1].nGain, 77);
    EXPECT_EQ(data.ProfileRecords(0)[1].nGain, 0);

    // One profile: no delete. Without ready devices: no OK, no add.
    CProfileListData one;
    one.m_Names = {QStringLiteral("A")};
    one.m_nChannels = 1;
    one.m_Records.resize(1);
    CProfileDlg locked(&one, false);
    EXPECT_FALSE(locked.m_pOk->isEnabled());
    EXPECT_FALSE(locked.m_pAdd->isEnabled());
    EXPECT_FALSE(locked.m_pDelete->isEnabled());
    EXPECT_TRUE(locked.m_pSettings->isEnabled());
}

TEST(CfgCreateDlg, ThreeBoardsOfEightChannels)
{
    CCfgCreateDlg wizard;
    EXPECT_FALSE(wizard.m_pBack->isEnabled());
    Shot(wizard, "wizard-type");
    wizard.m_pTypes[2]->setChecked(true);
    wizard.OnNext();
    EXPECT_EQ(wizard.m_pNext->text(), QStringLiteral("Завершить"));
    EXPECT_FALSE(wizard.m_pSpins[1]->isEnabled());
    EXPECT_EQ(wizard.m_pEdits[0]->text(), QStringLiteral("1"));
    wizard.SpinUnits(+1);
    wizard.SpinUnits(+1);
    wizard.SpinCount(+1); // disabled for boards
    EXPECT_EQ(wizard.m_pEdits[2]->text(), QStringLiteral("24"));
    int channels = 0;
    for (QTreeWidgetItemIterator it(wizard.m_pTree); *it; ++it)
        channels += (*it)->text(0).startsWith(QStringLiteral("канал")) ? 1 : 0;
    EXPECT_EQ(channels, 24);
    Shot(wizard, "wizard-structure");

    // Back and the same type again keeps the structure.
    wizard.OnBack();
    wizard.OnNext();
    EXPECT_EQ(wizard.m_Data.m_nUnits, 3);
    wizard.SpinUnits(-1);
    wizard.SpinUnits(-1);
    wizard.SpinUnits(-1);
    EXPECT_EQ(wizard.m_Data.m_nUnits, 1) << "one unit stays";
}

TEST(RadioStatusDlg, StationsShowOnTheirTabs)
{
    CRadioStatusDlg panel(1280);
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("Индикаторная панель работы ППС"));
    const uint16_t rec[10] = {uint16_t(1 << 12 | 60), 1900, 1700, 3300, 10,
                              uint16_t(9 << 12 | 90), 2200, 2304, 3840, 45};
    panel.UpdateStation(rec);
    EXPECT_EQ(panel.Stations().Get(9)[1], 2200);
    EXPECT_EQ(panel.FrameTitle(0), QStringLiteral("ППС №1"));
    Shot(panel, "radio-1");
    panel.Tabs()->setCurrentIndex(1);
    EXPECT_EQ(panel.FirstShown(), 8);
    EXPECT_EQ(panel.FrameTitle(1), QStringLiteral("ППС №10"));
    Shot(panel, "radio-2");
}

TEST(ServSetup, EditsStayInTheWorkingCopyOfEachController)
{
    std::vector<TAGServChannel> records(48);
    for (size_t i = 0; i < records.size(); ++i) {
        records[i].bShown = i % 2 ? 1 : 0;
        records[i].fK = float(i);
        records[i].crColor = 0x0000FF;
    }
    CServSetup dlg(nullptr);
    dlg.SetRecords(records, {{QStringLiteral("плата 01"), 0}, {QStringLiteral("плата 02"), 1}});
    ASSERT_EQ(dlg.m_pList->topLevelItemCount(), 24);
    EXPECT_EQ(dlg.m_pList->topLevelItem(12)->text(1), QStringLiteral("ТАЙМЕР"));
    EXPECT_EQ(dlg.m_pList->topLevelItem(3)->text(3), QStringLiteral("3.000"));
    EXPECT_FALSE(dlg.m_pShow->isEnabled()) << "nothing selected";

    // Rows that differ: the box is indeterminate; a click shows them all.
    dlg.m_pList->topLevelItem(2)->setSelected(true);
    dlg.m_pList->topLevelItem(3)->setSelected(true);
    EXPECT_EQ(dlg.m_pShow->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(dlg.m_pK1->text(), QStringLiteral("3.000")) << "the last selected row's factor";
    EXPECT_EQ(dlg.m_Data.m_Records[2].fK, 2.0f) << "showing a factor stores nothing";
    dlg.OnShow();
    EXPECT_EQ(dlg.m_Data.m_Records[2].bShown, 1);
    EXPECT_EQ(dlg.m_pShow->checkState(), Qt::Checked);
    dlg.m_Data.SetK({2, 3}, 1, QStringLiteral("x"));
    EXPECT_EQ(dlg.m_Data.m_Records[3].fB, 0.0f) << "not a number reads as 0";

    // "Блок" sets byte 1 of all 24 records of the current controller only.
    dlg.OnBlock();
    EXPECT_EQ(dlg.m_Data.m_Records[23].bHidden, 1);
    EXPECT_EQ(dlg.m_Data.m_Records[24].bHidden, 0);

    // Another controller: the same rows stay selected, the edits of the first stay in the copy.
    dlg.m_pControllers->setCurrentIndex(1);
    EXPECT_EQ(dlg.m_pList->topLevelItem(3)->text(3), QStringLiteral("27.000"));
    EXPECT_TRUE(dlg.m_pList->topLevelItem(2)->isSelected());
    EXPECT_EQ(dlg.m_Data.m_Records[2].bShown, 1);

    // "ТестA" tests the chosen controller with 1000 packets; "ТестB" is never offered.
    std::vector<std::pair<uint32_t, uint32_t>> tests;
    dlg.m_fnTestModules = [&](uint32_t id, uint32_t packets) { tests.emplace_back(id, packets); };
    dlg.m_pTestA->click();
    EXPECT_EQ(tests, (std::vector<std::pair<uint32_t, uint32_t>>{{2, 1000}}));
    EXPECT_FALSE(dlg.m_pTestB->isEnabled());
    dlg.OnTestB();
    EXPECT_EQ(tests.back(), (std::pair<uint32_t, uint32_t>{2, 10000}));
    for (const auto& [text, id] : std::vector<std::pair<const char*, uint32_t>>{
             {"вход 07", 7}, {"плата", 0}, {"линия x", 0}, {"", 0}})
        EXPECT_EQ(CServSetupData::ControllerIdOfText(QString::fromUtf8(text)), id) << text;
    Shot(dlg, "controllers");
}

// A kernel with its block store, a hardware manager (general settings loaded) and the kernel's
// own dialogs behind it.
struct SKernelWithDialogs {
    SKernelWithDialogs()
    {
        kernel.m_pConfigMan = new CConfigMan(&kernel);
        kernel.m_pHard = new CZelkorHard(&kernel);
        dialogs = MakeSetupDialogs(&kernel);
        kernel.m_pHard->SetDialogs(dialogs.get());
        kernel.m_pHard->LoadGeneralCfg();
    }
    ~SKernelWithDialogs() { kernel.m_pHard->SetDialogs(nullptr); }
    CKernel kernel;
    std::unique_ptr<CHardDialogs> dialogs;
};

// The kernel's dialogs behind the hardware manager: the wizard builds three boards of eight
// channels and the profiles dialog that follows can be accepted.
TEST(KernelDialogs, TheWizardMakesTwentyFourChannels)
{
    SKernelWithDialogs k;
    CKernel& kernel = k.kernel;
    kernel.m_bReady = 1;
    bool profiles = false;
    WhenModal([&](QWidget* w) {
        auto* wizard = qobject_cast<CCfgCreateDlg*>(w);
        ASSERT_NE(wizard, nullptr);
        wizard->m_pTypes[2]->setChecked(true);
        wizard->OnNext();
        wizard->SpinUnits(+1);
        wizard->SpinUnits(+1);
        // The profiles dialog follows the wizard.
        WhenModal([&](QWidget* p) {
            auto* dlg = qobject_cast<CProfileDlg*>(p);
            ASSERT_NE(dlg, nullptr);
            profiles = true;
            EXPECT_EQ(dlg->m_pList->count(), 1);
            // The new devices are not enabled yet, and still the profiles of the new
            // configuration can be taken.
            EXPECT_EQ(kernel.m_bReady, 0);
            EXPECT_TRUE(dlg->m_pOk->isEnabled());
            dlg->accept();
        });
        wizard->OnNext();
    });
    kernel.H_CreateConfig();
    EXPECT_TRUE(profiles);
    EXPECT_EQ(kernel.m_pHard->GetMaxChannel(), 24u);
    EXPECT_EQ(kernel.m_pHard->m_arChanPerDevice, (std::vector<uint32_t>{8, 8, 8}));
    EXPECT_EQ(kernel.m_pHard->m_General.nSingleNumber, 1u);
}

// The protocol file named in the system sheet: the name reaches the general record whole whatever
// its language (UTF-16 in the fixed field when the Cyrillic code page cannot hold it), is saved
// with the configuration, and the next start writes the protocol there.
TEST(KernelDialogs, TheProtocolFileNamedInTheSheetIsUsedAfterARestart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString saved = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QString names[] = {QStringLiteral("Протокол испытаний.txt"), QStringLiteral("Prüfprotokoll.txt"),
                             QStringLiteral("試験記録.txt")};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString path = dir.filePath(name);
        const QString config = dir.filePath(QStringLiteral("zelkor.cfg"));
        BoxRecorder boxes;
        {
            SKernelWithDialogs k;
            CKernel& kernel = k.kernel;
            WhenModal([&](QWidget* w) {
                auto* sheet = qobject_cast<CMainSetupDlg*>(w);
                ASSERT_NE(sheet, nullptr);
                sheet->m_pGeneral->m_pProtocol->setChecked(true);
                sheet->m_pGeneral->m_pProtocolFile->setText(path);
                sheet->accept();
            });
            kernel.H_GeneralSettings();
            const TAGGeneralCfg& g = kernel.m_pHard->m_General;
            EXPECT_EQ(CopyAnsiToWide(g.szProtocolFile, int(sizeof g.szProtocolFile)), path);
            kernel.m_pHard->SaveConfig(0);
            ASSERT_TRUE(kernel.m_pConfigMan->SaveCfgFile(config));
        }
        {
            CKernel kernel;
            kernel.m_pConfigMan = new CConfigMan(&kernel);
            ASSERT_TRUE(kernel.m_pConfigMan->OpenConfig(config));
            kernel.m_pHard = new CZelkorHard(&kernel);
            ASSERT_EQ(kernel.m_pHard->OpenConfig(), 1);
            EXPECT_TRUE(kernel.m_pHard->IsProtocolOpen());
            EXPECT_EQ(kernel.m_pHard->GetProtocolPath(), path);
            EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
        }
        EXPECT_TRUE(QFileInfo(path).size() > 0);
    }
    QDir::setCurrent(saved);
}

// Presses the sheet's own OK button.
void ClickOk(QWidget* sheet)
{
    auto* row = sheet->findChild<QDialogButtonBox*>();
    ASSERT_NE(row, nullptr);
    for (QAbstractButton* b : row->buttons())
        if (row->buttonRole(b) == QDialogButtonBox::AcceptRole)
            return b->click();
    FAIL() << "no OK button";
}

// New protocol settings take effect when the sheet is accepted, not at the next start: switched on,
// the file is made at once; renamed, the old file's period is closed and the lines go to the new
// file only; switched off, the file's period is closed and it gets no more lines.
TEST(KernelDialogs, TheSheetsProtocolSettingsTakeEffectOnOk)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    BoxRecorder boxes;
    SKernelWithDialogs k;
    CZelkorHard& hard = *k.kernel.m_pHard;
    hard.SetClock(hmtest::FixedNow);
    const QString first = QDir::current().filePath(QStringLiteral("report.txt"));
    const QString second = dir.filePath(QStringLiteral("Протокол стенда.txt"));
    ASSERT_FALSE(QFileInfo::exists(first)) << "protocolling is off at first";
    const QString opened = QStringLiteral("Изменены параметры протоколирования.\r\nТекущий файл настроек");
    const QString closing = QStringLiteral("Закрытие текущей сессии протоколирования.\r\n");

    const struct Step {
        const char* what;
        bool on;
        QString name;   // empty: the name the sheet shows
        QString live;   // where lines go after OK (empty: no file)
        QString closed; // the file whose period OK ends
    } steps[] = {
        {"switched on", true, {}, first, {}},
        {"renamed", true, second, second, first},
        {"switched off", false, {}, {}, second},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const QString closedBefore = step.closed.isEmpty() ? QString() : hmtest::ProtocolText(step.closed);
        WhenModal([&](QWidget* w) {
            auto* sheet = qobject_cast<CMainSetupDlg*>(w);
            ASSERT_NE(sheet, nullptr);
            sheet->m_pGeneral->m_pProtocol->setChecked(step.on);
            if (!step.name.isEmpty())
                sheet->m_pGeneral->m_pProtocolFile->setText(step.name);
            ClickOk(sheet);
        });
        k.kernel.H_GeneralSettings();
        EXPECT_EQ(hard.IsProtocolOpen(), step.on);
        if (!step.live.isEmpty()) {
            // Made at once, with a new period opened for the change.
            EXPECT_TRUE(hmtest::ProtocolText(step.live).contains(opened));
            EXPECT_EQ(hard.GetProtocolPath().toStdString(), step.live.toStdString());
        }
        if (!step.closed.isEmpty()) {
            EXPECT_EQ(hmtest::ProtocolText(step.closed).toStdString(),
                      (closedBefore + hmtest::kPrefix + closing).toStdString());
        }
        const QString line = QStringLiteral("после шага: %1").arg(QString::fromUtf8(step.what));
        hard.WriteReportStr(line, 0);
        for (const QString& file : {first, second})
            EXPECT_EQ(hmtest::ProtocolLines(file).contains(line), file == step.live) << file.toStdString();
    }
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
    QDir::setCurrent(saved);
}

// A folder whose "report.txt" the record's protocol-name field cannot keep whole (157 characters,
// one of them outside the Cyrillic code page): started there, the protocol goes to that file whole,
// the operator is told once (that the name is the default one, and what to do: a shorter working
// folder or a name of their own in the system sheet, never to shorten a name they did not type),
// and the name is never kept cut: the sheet does not show it cut and no later period writes to the
// cut name.
TEST(KernelDialogs, ADefaultProtocolNameTheRecordCannotKeepIsToldOnceAndNeverCut)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString saved = QDir::currentPath();
    const QString config = dir.filePath(QStringLiteral("zelkor.cfg"));
    {
        // A configuration that keeps a protocol under the default name.
        SKernelWithDialogs k;
        TAGGeneralCfg& g = k.kernel.m_pHard->m_General;
        g.bProtocol = 1;
        std::memset(g.szProtocolFile, 0, sizeof g.szProtocolFile);
        k.kernel.m_pHard->SaveConfig(0);
        ASSERT_TRUE(k.kernel.m_pConfigMan->SaveCfgFile(config));
    }
    // The field keeps 126 characters of such a name: cut, it ends in ".../verz".
    const QString base = dir.path() + QStringLiteral("/é");
    ASSERT_LT(base.size(), 110);
    QString folder = base + QString(126 - 5 - base.size(), QLatin1Char('x')) + QStringLiteral("/verzeichnis");
    folder += QLatin1Char('/') + QString(157 - 1 - folder.size(), QLatin1Char('a'));
    ASSERT_EQ(folder.size(), 157);
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir::setCurrent(folder));
    const QString whole = QDir::current().filePath(QStringLiteral("report.txt"));
    const QString cut = whole.left(126);
    ASSERT_TRUE(cut.endsWith(QStringLiteral("/verz")));
    const QString told = QStringLiteral("Имя файла-протокола по умолчанию %1 слишком длинное").arg(whole);

    BoxRecorder boxes;
    {
        CKernel kernel;
        ASSERT_EQ(kernel.InitKernel(1, config, QString()), 1);
        EXPECT_TRUE(kernel.m_pHard->IsProtocolOpen());
        EXPECT_EQ(kernel.m_pHard->GetProtocolPath().toStdString(), whole.toStdString());
        // The sheet never shows the name cut; switched off and on again, the next period goes to
        // the whole name again.
        for (bool on : {true, false, true}) {
            QString shown;
            WhenModal([&](QWidget* w) {
                auto* sheet = qobject_cast<CMainSetupDlg*>(w);
                ASSERT_NE(sheet, nullptr);
                shown = sheet->m_pGeneral->m_pProtocolFile->text();
                sheet->m_pGeneral->m_pProtocol->setChecked(on);
                ClickOk(sheet);
            });
            kernel.H_GeneralSettings();
            EXPECT_TRUE(shown.isEmpty()) << shown.toStdString();
        }
        EXPECT_TRUE(kernel.m_pHard->IsProtocolOpen());
        EXPECT_EQ(kernel.m_pHard->GetProtocolPath().toStdString(), whole.toStdString());
        int onConsole = 0;
        for (int i = 0; i < kernel.m_pLogger->GetText().GetLineCount(); ++i)
            onConsole += kernel.m_pLogger->GetText().GetLine(i).contains(told) ? 1 : 0;
        EXPECT_EQ(onConsole, 1);
    }
    ASSERT_EQ(boxes.texts.size(), 1) << boxes.texts.join('\n').toStdString();
    EXPECT_TRUE(boxes.texts[0].startsWith(told)) << boxes.texts[0].toStdString();
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("(например, é или ü) - не более 126.\n")))
        << boxes.texts[0].toStdString();
    EXPECT_TRUE(boxes.texts[0].endsWith(QStringLiteral(
        "Выберите рабочий каталог с более коротким путём или задайте своё имя файла в поле «Вести "
        "протокол:» на странице «Главные» листа «Общие параметры комплекса».")))
        << boxes.texts[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(cut));
    EXPECT_EQ(hmtest::ProtocolText(whole).count(QStringLiteral("Начало новой сессии протоколирования.")), 2);
    QDir::setCurrent(saved);
}

// A protocol file name that the general record cannot keep whole (more than 255 characters, or
// more than 126 with one outside the Cyrillic code page) is refused where it is typed: the sheet
// stays open on the general page with the name selected, and takes the longest name that fits.
TEST(KernelDialogs, AProtocolNameTheRecordCannotKeepWholeIsRefused)
{
    const QString cyrillic(255, QChar(u'п'));
    const QString mixed = QString(125, QChar(u'п')) + QChar(u'ü');
    const struct {
        QString tooLong, fits;
    } cases[] = {{cyrillic + QChar(u'п'), cyrillic}, {QChar(u'п') + mixed, mixed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fits.size());
        BoxRecorder boxes;
        SKernelWithDialogs k;
        bool refused = false;
        WhenModal([&](QWidget* w) {
            auto* sheet = qobject_cast<CMainSetupDlg*>(w);
            ASSERT_NE(sheet, nullptr);
            sheet->Tabs()->setCurrentIndex(1);
            QLineEdit* name = sheet->m_pGeneral->m_pProtocolFile;
            name->setText(c.tooLong);
            sheet->accept();
            refused = sheet->isVisible() && sheet->result() != QDialog::Accepted &&
                      sheet->Tabs()->currentIndex() == 0 && name->selectedText() == c.tooLong;
            name->setText(c.fits);
            sheet->accept();
        });
        k.kernel.H_GeneralSettings();
        EXPECT_TRUE(refused);
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_TRUE(
            boxes.texts[0].startsWith(QStringLiteral("Имя файла-протокола %1 слишком длинное").arg(c.tooLong)))
            << boxes.texts[0].toStdString();
        EXPECT_TRUE(boxes.texts[0].endsWith(QStringLiteral("\nСократите имя."))) << boxes.texts[0].toStdString();
        const TAGGeneralCfg& g = k.kernel.m_pHard->m_General;
        EXPECT_EQ(CopyAnsiToWide(g.szProtocolFile, int(sizeof g.szProtocolFile)), c.fits);
    }
}

// The system sheet's Help button is the library's Help command: without a valid help file it says
// so.
TEST(KernelDialogs, TheSystemSheetsHelpButtonReachesTheLibrarysHelp)
{
    BoxRecorder boxes;
    SKernelWithDialogs k;
    CKernel& kernel = k.kernel;
    kernel.SetHelpFile(QStringLiteral("/nowhere/zelkor.chm"));
    bool shown = false;
    WhenModal([&](QWidget* w) {
        auto* sheet = qobject_cast<CMainSetupDlg*>(w);
        ASSERT_NE(sheet, nullptr);
        ASSERT_NE(sheet->m_pHelp, nullptr);
        shown = sheet->m_pHelp->isVisible();
        EXPECT_EQ(sheet->m_pHelp->text(), QStringLiteral("Справка"));
        EXPECT_TRUE(sheet->m_pHelp->isEnabled());
        sheet->m_pHelp->click();
        EXPECT_TRUE(sheet->isVisible()) << "help leaves the sheet open";
        sheet->reject();
    });
    EXPECT_EQ(kernel.H_GeneralSettings(), 0u);
    EXPECT_TRUE(shown);
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Указано неверное имя файла справки.")});
    GetOrveskApp().SetHelpFilePath(QString());
}

} // namespace
