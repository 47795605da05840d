// The frame's classification commands: the criterion dialogs on the frame's records and their
// blocks, the statistical criterion's settings and the three criterion windows, the loading-lines
// dialog and the loading line.
#include "BoxRecorder.h"
#include "MainFrame.h"

#include "ClassAmpDlg.h"
#include "CritData.h"
#include "CritJbtDlg.h"
#include "EntropyDlg.h"
#include "EntropySettings.h"
#include "EntropyWnd.h"
#include "LinesDlg.h"
#include "LoadingLine.h"
#include "LocalDynamicWnd.h"
#include "SHDiagramWnd.h"

#include "kernel/Kernel.h"
#include "platform/Dialogs.h"
#include "platform/Win.h"

#include <QAction>
#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

// Drives the main frame as a user would: a test triggers a command's action, the installed handler
// answers the dialog that opens, and the test then looks at the frame's records, the kernel's
// stored blocks, the criterion windows and the action's check mark. Check marks are read after
// UpdateCommandStates. The kernel outlives each frame, which lets a test replace the frame and see
// what was stored.
class CriteriaCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_saved = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
        // Made before the kernel and the frame, so that it is in place for message boxes raised
        // while they start.
        boxes = std::make_unique<BoxRecorder>();
        kernel = std::make_unique<CKernel>();
        // Nothing creates none.cfg in the new folder; the kernel must start without it.
        ASSERT_EQ(kernel->InitKernel(1, m_dir.filePath(QStringLiteral("none.cfg")), QString()), 1);
        NewFrame();
        // The handler looks up answer at each call, so a test can change its reply between two
        // commands. With no reply set, every dialog is cancelled.
        m_previous = platform::SetDialogHandler([this](QDialog& d) { return answer ? answer(d) : IDCANCEL; });
    }
    void TearDown() override
    {
        // The handler goes first because it captures the fixture. The frame goes before the
        // kernel, to which it was given a reference, and the current folder is restored before
        // m_dir removes its own.
        platform::SetDialogHandler(m_previous);
        frame.reset();
        kernel.reset();
        boxes.reset();
        QDir::setCurrent(m_saved);
    }
    void NewFrame()
    {
        // The old frame is destroyed before the next is built, so two frames never work on the
        // same kernel at once.
        frame.reset();
        frame = std::make_unique<CMainFrame>(*kernel);
        ASSERT_TRUE(frame->LoadFrame());
        // Drops the boxes of the start, so later checks count only what the test's own commands
        // show.
        boxes->Clear();
    }
    QAction* A(UINT command) const { return frame->Action(command); }

    QTemporaryDir m_dir;
    QString m_saved;
    std::unique_ptr<BoxRecorder> boxes;
    std::unique_ptr<CKernel> kernel;
    std::unique_ptr<CMainFrame> frame;
    std::function<int(QDialog&)> answer;
    platform::DialogHandler m_previous;
};

TEST_F(CriteriaCommands, CriterionDialogsEditTheRecordsThatTheBlocksKeep)
{
    ASSERT_NE(frame->GetAmpCrit(), nullptr);
    EXPECT_EQ(frame->GetAmpCrit()->nA2, 90u);
    EXPECT_EQ(frame->GetJbtCrit()->fC, 300.0f);
    frame->UpdateCommandStates();
    EXPECT_TRUE(A(32939)->isEnabled());
    EXPECT_FALSE(A(32939)->isChecked());

    // Cancel leaves the record as it was.
    A(32939)->trigger();
    EXPECT_EQ(frame->GetAmpCrit()->nShow, 0);
    // OK with the criterion shown: the record and the menu's check mark.
    answer = [](QDialog& d) {
        // A cast to a reference throws if the command opened some other dialog, so a wrong dialog
        // cannot pass unnoticed.
        auto& dlg = dynamic_cast<CClassAmpDlg&>(d);
        dlg.m_chkShow->setChecked(true);
        dlg.m_edN1->setText(QStringLiteral("7"));
        dlg.OnOK();
        // OnOK may refuse the input and leave the dialog open; the reply then becomes a cancel
        // instead of claiming success.
        return dlg.result() == QDialog::Accepted ? IDOK : IDCANCEL;
    };
    A(32939)->trigger();
    EXPECT_EQ(frame->GetAmpCrit()->nShow, 1);
    EXPECT_EQ(frame->GetAmpCrit()->nN1, 7u);
    frame->UpdateCommandStates();
    EXPECT_TRUE(A(32939)->isChecked());

    answer = [](QDialog& d) {
        auto& dlg = dynamic_cast<CCritJbtDlg&>(d);
        dlg.m_chkShow->setChecked(true);
        // Uses click() because setChecked() would not emit the clicked signal. After OK the record
        // holds mode 1 and 3000 in place of the default 300.
        dlg.m_radH->click();
        dlg.OnOK();
        return dlg.result() == QDialog::Accepted ? IDOK : IDCANCEL;
    };
    A(32973)->trigger();
    EXPECT_EQ(frame->GetJbtCrit()->nMode, 1);
    EXPECT_EQ(frame->GetJbtCrit()->fC, 3000.0f);
    frame->UpdateCommandStates();
    EXPECT_TRUE(A(32973)->isChecked());
    EXPECT_FALSE(A(32972)->isChecked());

    // Stored with the desktop, and restored by the next frame.
    frame->SaveState();
    UINT length = 0;
    ASSERT_NE(kernel->GetBlockPtr_T(40, &length), nullptr);
    // The exact size is checked because the record is kept as a block of bytes: a field added to
    // it changes the length.
    EXPECT_EQ(length, 76u);
    ASSERT_NE(kernel->GetBlockPtr_T(52, &length), nullptr);
    EXPECT_EQ(length, 56u);
    // The new frame shares only the kernel with the old one, so the 7 and the mode 1 below can
    // come only from the stored blocks.
    NewFrame();
    EXPECT_EQ(frame->GetAmpCrit()->nN1, 7u);
    EXPECT_EQ(frame->GetJbtCrit()->nMode, 1);
    EXPECT_TRUE(boxes->texts.isEmpty());
}

TEST_F(CriteriaCommands, StatisticalSettingsAndCriterionWindows)
{
    frame->m_strDataFile = QStringLiteral("/m/run.zkd");
    // With this flag the dialog proposes the data file's own name with the extension changed:
    // run.zkd gives run.txt. The file itself need not exist.
    frame->EntropySettings()->m_Rec.nSameName = 1;
    QString defaultName;
    answer = [&](QDialog& d) {
        auto& dlg = dynamic_cast<CEntropyDlg&>(d);
        defaultName = dlg.m_edFileName->text();
        dlg.m_chkShow->setChecked(true);
        dlg.OnOK();
        return dlg.result() == QDialog::Accepted ? IDOK : IDCANCEL;
    };
    A(32962)->trigger();
    EXPECT_EQ(defaultName, QStringLiteral("/m/run.txt"));
    EXPECT_EQ(frame->EntropySettings()->m_Rec.nShow, 1);
    EXPECT_EQ(frame->EntropySettings()->m_Rec.nChannelCount, int32_t(kernel->H_GetMaxChannel()));
    // The window is made at the top left at 450 x 300 with the caption of its settings, and the
    // command shows a check mark while it exists.
    EXPECT_TRUE(boxes->texts.isEmpty());
    CEntropyWnd* entropy = frame->EntropyWnd();
    ASSERT_NE(entropy, nullptr);
    // The same address, not equal contents: the window reads the frame's record itself, so later
    // edits of the settings reach it without copying.
    EXPECT_EQ(entropy->GetParams(), &frame->EntropySettings()->m_Rec);
    EXPECT_EQ(entropy->Frame()->geometry(), QRect(0, 0, 450, 300));
    platform::PumpMessages(); // the posted preparation sets the caption
    EXPECT_EQ(entropy->GetTitle(), QStringLiteral("mode( Амплитуда (дБ) ) / X( Амплитуда (дБ) )"));
    frame->UpdateCommandStates();
    EXPECT_TRUE(A(32962)->isChecked());
    // Turning the criterion off closes the window.
    answer = [&](QDialog& d) {
        auto& dlg = dynamic_cast<CEntropyDlg&>(d);
        dlg.m_chkShow->setChecked(false);
        dlg.OnOK();
        return dlg.result() == QDialog::Accepted ? IDOK : IDCANCEL;
    };
    A(32962)->trigger();
    // From here on the entropy pointer taken above must not be used.
    EXPECT_EQ(frame->EntropyWnd(), nullptr);
    frame->UpdateCommandStates();
    EXPECT_FALSE(A(32962)->isChecked());

    // The local-dynamic and S-H commands: the first makes the window, the second closes it.
    A(32940)->trigger();
    // Neither command may ask anything: answer still expects a CEntropyDlg, and another dialog
    // would make its cast throw.
    A(32950)->trigger();
    ASSERT_NE(frame->LocDynWnd(), nullptr);
    ASSERT_NE(frame->SHDiagramWnd(), nullptr);
    EXPECT_EQ(frame->LocDynWnd()->GetTitle(),
              QStringLiteral("Степень локально-динамического критерия n / Время (с)"));
    EXPECT_EQ(frame->SHDiagramWnd()->GetTitle(), QStringLiteral("S-H Диаграмма"));
    EXPECT_EQ(frame->SHDiagramWnd()->Frame()->geometry(), QRect(0, 0, 450, 300));
    frame->UpdateCommandStates();
    EXPECT_TRUE(A(32940)->isChecked());
    EXPECT_TRUE(A(32950)->isChecked());
    A(32940)->trigger();
    A(32950)->trigger();
    EXPECT_EQ(frame->LocDynWnd(), nullptr);
    EXPECT_EQ(frame->SHDiagramWnd(), nullptr);
    frame->UpdateCommandStates();
    EXPECT_FALSE(A(32940)->isChecked());
    EXPECT_FALSE(A(32950)->isChecked());
    EXPECT_TRUE(boxes->texts.isEmpty());
}

TEST_F(CriteriaCommands, LoadingLineFromTheDialog)
{
    // The dialog exists, hidden, before its command is first used; the command shows it and
    // OnClose only hides it, so this pointer serves for the whole test.
    CLinesDlg* dlg = frame->LinesDlg();
    ASSERT_NE(dlg, nullptr);
    EXPECT_FALSE(dlg->isVisible());
    A(32943)->trigger();
    EXPECT_TRUE(dlg->isVisible());
    dlg->m_pGrid->SetRowCount(2);
    // Rows and columns of data count from 1; column 1 takes the first number of a point and column
    // 2 the value.
    dlg->SetCellText(1, 1, QStringLiteral("0"));
    dlg->SetCellText(1, 2, QStringLiteral("12.5"));
    dlg->SetCellText(2, 1, QStringLiteral("60"));
    dlg->SetCellText(2, 2, QStringLiteral("250"));
    dlg->m_edName->setText(QStringLiteral("P"));
    dlg->OnApply();
    const CLoadingLine& line = *frame->LoadingLine();
    EXPECT_EQ(line.m_bShown, 1);
    EXPECT_EQ(line.m_strName, QStringLiteral("P"));
    EXPECT_EQ(line.m_dDecimals, 1);
    // Values are stored as whole numbers scaled by the decimals found: 12.5 has one, so the factor
    // is 10 and 12.5 becomes 125, 250 becomes 2500. The first numbers, 0 and 60, are not scaled.
    EXPECT_EQ(line.m_arrPoints, (std::vector<std::pair<uint32_t, int32_t>>{{0, 125}, {60, 2500}}));
    ASSERT_EQ(boxes->texts.size(), 1);
    // The message shows the unscaled values, with two decimals although m_dDecimals is 1.
    EXPECT_EQ(boxes->texts[0],
              QStringLiteral("Название: P\n2 строк данных считано из файла.\nМинимальное значение = "
                             "12.50,\nмаксимальное значение = 250.00."));
    dlg->OnClose();
    EXPECT_FALSE(dlg->isVisible());
}

} // namespace
