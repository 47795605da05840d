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
#include <QLabel>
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
        ASSERT_TRUE(m_dir.isValid());
        if (m_strDir.isEmpty()) {
            // The tests that check their pictures run always (into a folder of their own); the
            // others only make pictures for a person to look at.
            const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
            if (name != "PrintDialogNewMeasurementAndMessages")
                GTEST_SKIP() << "ZK_SHOT_DIR names no folder";
            m_strDir = m_dir.path();
        }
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
    // Saves the picture; returns its path.
    QString Save(QWidget* w, const QString& name)
    {
        Settle();
        const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
        const QString path = QDir(m_strDir).filePath(name + QStringLiteral("_x") + scale + QStringLiteral(".png"));
        w->grab().save(path);
        std::printf("%s: %d x %d (least %d x %d), screen %d x %d\n", qPrintable(name), w->width(), w->height(),
                    w->minimumSizeHint().width(), w->minimumSizeHint().height(),
                    w->screen() ? w->screen()->availableGeometry().width() : 0,
                    w->screen() ? w->screen()->availableGeometry().height() : 0);
        return path;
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

// A window a person sees whole on the screen: at least the size its layout needs, no larger than
// the smallest screen the program is used on (1024 x 768), every visible control inside it, and
// its picture saved at its size.
void ExpectSeenWhole(QWidget* w, const QString& picture, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_GE(w->width(), w->minimumSizeHint().width());
    EXPECT_GE(w->height(), w->minimumSizeHint().height());
    EXPECT_LE(w->width(), 1024);
    EXPECT_LE(w->height(), 768);
    for (QWidget* c : w->findChildren<QWidget*>()) {
        if (!c->isVisibleTo(w) || c->isWindow())
            continue;
        const QRect r(c->mapTo(w, QPoint(0, 0)), c->size());
        EXPECT_TRUE(w->rect().contains(r)) << c->metaObject()->className() << " " << c->objectName().toStdString();
    }
    const QImage saved(picture);
    ASSERT_FALSE(saved.isNull()) << picture.toStdString();
    EXPECT_EQ(saved.size(), w->size() * w->devicePixelRatio());
}

TEST_F(Shots, PrintDialogNewMeasurementAndMessages)
{
    // The print dialog with the frame's options, in Russian as the program shows it.
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog print(&printer, frame.get());
    print.setOptions(QAbstractPrintDialog::PrintDialogOptions(CMainFrame::PrintDialogOptions()));
    print.show();
    const QString printShot = Save(&print, QStringLiteral("print_dialog"));
    EXPECT_EQ(print.options(), QAbstractPrintDialog::PrintDialogOptions(CMainFrame::PrintDialogOptions()));
    EXPECT_EQ(print.windowTitle(), QStringLiteral("Печать"));
    ExpectSeenWhole(&print, printShot, "print dialog");
    print.hide();

    FakeMeasSummEnv env;
    CMeasSumm meas(frame.get(), env);
    meas.OnInitDialog();
    meas.show();
    const QString newShot = Save(&meas, QStringLiteral("new_measurement"));
    ExpectSeenWhole(&meas, newShot, "new measurement");
    meas.hide();

    CSdoMeasHdrShow sdo(frame.get(), &kernel);
    sdo.show();
    const QString oscillogramShot = Save(&sdo, QStringLiteral("oscillogram_file_head"));
    ExpectSeenWhole(&sdo, oscillogramShot, "oscillogram file head");
    sdo.hide();

    const QString text = QStringLiteral("Введите целое число в диапазоне от 1 до 255.");
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Zelkor"), text, QMessageBox::Ok, frame.get());
    box.show();
    const QString validationShot = Save(&box, QStringLiteral("validation_message"));
    ExpectSeenWhole(&box, validationShot, "message");
    // The message is shown in one label wide enough for it.
    bool shown = false;
    for (QLabel* l : box.findChildren<QLabel*>())
        shown = shown || (l->text() == text && l->isVisible() && l->width() >= l->minimumSizeHint().width());
    EXPECT_TRUE(shown);
    box.hide();

    QFileDialog files(frame.get(), QString(), QCoreApplication::applicationDirPath());
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setViewMode(QFileDialog::Detail);
    files.show();
    const QString fileShot = Save(&files, QStringLiteral("file_dialog"));
    ExpectSeenWhole(&files, fileShot, "file dialog");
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
