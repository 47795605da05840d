// Pictures of the frame's windows and dialogs to be looked at: run with ZK_SHOT_DIR naming a folder
// (under Xvfb with the scale factor to be seen, e.g. QT_SCALE_FACTOR=1.5, and LANG as the program
// chooses it where the system names no locale); without it the test is skipped. Each picture is saved as PNG, and the logical size of each dialog is printed.
#include "BoxRecorder.h"
#include "MainFrame.h"
#include "ZELKOR16RApp.h"

#include "calibration/CalibrControl.h"
#include "calibration/CalibrKernelEnv.h"
#include "calibration/CalibrSettings.h"
#include "calibration/CalibrWnd.h"
#include "desk/MeasSumm.h"
#include "../desk/FakeMeasSummEnv.h"
#include "kernel/Kernel.h"
#include "views/MyWnd.h"
#include "windows/SdoMeasHdrShow.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolBar>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace
{

class Shots : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_strDir = qEnvironmentVariable("ZK_SHOT_DIR");
        if (m_strDir.isEmpty())
            GTEST_SKIP() << "ZK_SHOT_DIR names no folder";
        ASSERT_TRUE(m_dir.isValid());
        CZELKOR16RApp::LoadQtTranslations(); // Qt's own texts in Russian, as the program has them
        ASSERT_EQ(kernel.InitKernel(1, QDir(m_dir.path()).filePath(QStringLiteral("none.cfg")), QString()), 1);
        frame = std::make_unique<CMainFrame>(kernel);
        ASSERT_TRUE(frame->LoadFrame());
        frame->resize(1280, 900);
        frame->show();
        Settle();
    }
    void TearDown() override { frame.reset(); }
    static void Settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    void Save(QWidget* w, const QString& name)
    {
        Settle();
        const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
        const QString path = QDir(m_strDir).filePath(name + QStringLiteral("_x") + scale + QStringLiteral(".png"));
        w->grab().save(path);
        std::printf("%s: %d x %d (least %d x %d), screen %d x %d\n", qPrintable(name), w->width(), w->height(),
                    w->minimumSizeHint().width(), w->minimumSizeHint().height(),
                    w->screen() ? w->screen()->availableGeometry().width() : 0,
                    w->screen() ? w->screen()->availableGeometry().height() : 0);
    }
    QMenu* WindowMenu()
    {
        for (QAction* a : frame->menuBar()->actions())
            if (a->menu() && a->menu()->actions().contains(frame->Action(cmd::ID_WINDOW_CASCADE)))
                return a->menu();
        return nullptr;
    }

    BoxRecorder boxes;
    QString m_strDir;
    QTemporaryDir m_dir;
    CKernel kernel;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(Shots, FrameWindowsArrangedAndTheWindowMenu)
{
    for (int type : {1, 2, 4, 5, 6, 8, 9, 10, 11, 14})
        frame->ShowWindowType(type, 1);
    frame->UpdateCommandStates();
    frame->Action(cmd::ID_WINDOW_TILE_HORZ)->trigger();
    Save(frame.get(), QStringLiteral("frame_tiled"));
    frame->Action(cmd::ID_WINDOW_CASCADE)->trigger();
    Save(frame.get(), QStringLiteral("frame_cascaded"));
    QMenu* menu = WindowMenu();
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    menu->adjustSize();
    menu->popup(QPoint(200, 100));
    Save(menu, QStringLiteral("window_menu"));
    menu->hide();
    for (QToolBar* bar : frame->findChildren<QToolBar*>())
        if (bar->isVisible())
            Save(bar, QStringLiteral("toolbar_") + bar->objectName());
}

TEST_F(Shots, PrintDialogNewMeasurementAndMessages)
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog print(&printer, frame.get());
    print.setOptions(QAbstractPrintDialog::PrintDialogOptions(CMainFrame::PrintDialogOptions()));
    print.show();
    Save(&print, QStringLiteral("print_dialog"));
    print.hide();

    FakeMeasSummEnv env;
    CMeasSumm meas(frame.get(), env);
    meas.OnInitDialog();
    meas.show();
    Save(&meas, QStringLiteral("new_measurement"));
    meas.hide();

    CSdoMeasHdrShow sdo(frame.get(), &kernel);
    sdo.show();
    Save(&sdo, QStringLiteral("oscillogram_file_head"));
    sdo.hide();

    QMessageBox box(QMessageBox::Warning, QStringLiteral("Zelkor"),
                    QStringLiteral("Введите целое число в диапазоне от 1 до 255."), QMessageBox::Ok, frame.get());
    box.show();
    Save(&box, QStringLiteral("validation_message"));
    box.hide();

    QFileDialog files(frame.get(), QString(), QCoreApplication::applicationDirPath());
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setViewMode(QFileDialog::Detail);
    files.show();
    Save(&files, QStringLiteral("file_dialog"));
}

TEST_F(Shots, CalibrationWindowWithItsProgress)
{
    {
        CCalibrKernelEnv env(kernel);
        CCalibrSettings set;
        set.SetNew(4);
        set.m_ChanList = {0, 1, 2, 3};
        set.m_EmitList = {0, 1};
        set.m_Params.EmitCount = 9;
        ASSERT_EQ(set.Save(m_dir.filePath(QStringLiteral("c.clb")), env), 1);
    }
    boxes.answers = {IDYES, IDYES};
    ASSERT_EQ(frame->OpenCalibration(m_dir.filePath(QStringLiteral("c.clb")), false), 1);
    CCalibrControl* ctl = frame->GetCalibrControl();
    ASSERT_NE(ctl, nullptr);
    ctl->Window()->SetProgress(45);
    Save(ctl->Window()->Frame(), QStringLiteral("calibration_window"));
}

TEST_F(Shots, CalibrationBarShownWithItsCalibration)
{
    {
        CCalibrKernelEnv env(kernel);
        CCalibrSettings set;
        set.SetNew(4);
        set.m_ChanList = {0, 1, 2, 3};
        set.m_EmitList = {0, 1};
        ASSERT_EQ(set.Save(m_dir.filePath(QStringLiteral("c.clb")), env), 1);
    }
    boxes.answers = {IDYES, IDYES};
    ASSERT_EQ(frame->ClbFileOpen(m_dir.filePath(QStringLiteral("c.clb")), 0), 1);
    ASSERT_TRUE(frame->m_wndCalibrBar->isVisible());
    frame->UpdateCommandStates();
    Save(frame->m_wndCalibrBar, QStringLiteral("calibration_bar"));
    Save(frame.get(), QStringLiteral("frame_with_calibration"));
}

} // namespace
