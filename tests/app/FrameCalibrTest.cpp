// The frame's channel-calibration settings: a .clb file given to the frame is checked and kept with
// its protocol line, a damaged one is refused and the kept settings stay, and the Location menu's
// new and open calibration commands reach the settings dialog, which keeps nothing when cancelled.
#include "BoxRecorder.h"
#include "MainFrame.h"
#include "ZELKOR16RApp.h"

#include "calibration/CalibrKernelEnv.h"
#include "calibration/CalibrSettings.h"
#include "calibration/CalibratDlg.h"
#include "kernel/Kernel.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace
{

class FrameCalibration : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_saved = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
        boxes = std::make_unique<BoxRecorder>();
        kernel = std::make_unique<CKernel>();
        ASSERT_EQ(kernel->InitKernel(1, m_dir.filePath(QStringLiteral("none.cfg")), QString()), 1);
        frame = std::make_unique<CMainFrame>(*kernel);
        ASSERT_TRUE(frame->LoadFrame());
        boxes->texts.clear();
    }
    void TearDown() override
    {
        CZELKOR16RApp::SetFileDialogHook(nullptr);
        frame.reset();
        kernel.reset();
        boxes.reset();
        QDir::setCurrent(m_saved);
    }
    // Settings of channels 0-3 of which 0 and 1 emit, written as a .clb file.
    QString WriteClb(const QString& name)
    {
        CCalibrKernelEnv env(*kernel);
        CCalibrSettings set;
        set.SetNew(4);
        set.m_ChanList = {0, 1, 2, 3};
        set.m_EmitList = {0, 1};
        set.m_Params.EmitCount = 9;
        const QString path = m_dir.filePath(name);
        EXPECT_EQ(set.Save(path, env), 1);
        return path;
    }
    // Answers the next modal dialog with Cancel once the frame has shown it, keeping its caption.
    void CancelNextDialog()
    {
        QTimer::singleShot(0, [this] {
            QWidget* w = QApplication::activeModalWidget();
            auto* dlg = qobject_cast<CCalibratDlg*>(w);
            shownCaption = dlg ? dlg->windowTitle() : QStringLiteral("(no calibration dialog)");
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
        });
    }
    QAction* A(UINT command) const { return frame->Action(command); }

    QTemporaryDir m_dir;
    QString m_saved;
    QString shownCaption;
    std::unique_ptr<BoxRecorder> boxes;
    std::unique_ptr<CKernel> kernel;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(FrameCalibration, AGivenFileIsCheckedAndKeptAndADamagedOneRefused)
{
    EXPECT_EQ(frame->GetCalibrSettings(), nullptr);
    const QString good = WriteClb(QStringLiteral("plate.clb"));
    ASSERT_EQ(frame->ClbFileOpen(good, 0), 1);
    EXPECT_TRUE(boxes->texts.empty());
    ASSERT_NE(frame->GetCalibrSettings(), nullptr);
    EXPECT_EQ(frame->GetCalibrSettings()->m_nChannels, 4u);
    EXPECT_EQ(frame->GetCalibrSettings()->m_EmitList, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(frame->GetCalibrSettings()->m_Params.EmitCount, 9u);
    EXPECT_EQ(frame->GetCalibrFile(), good);

    // A file cut inside its lists is refused with a message; the kept settings stay.
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    const QString cut = m_dir.filePath(QStringLiteral("cut.clb"));
    QFile out(cut);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes.left(890));
    out.close();
    EXPECT_EQ(frame->ClbFileOpen(cut, 0), 0);
    EXPECT_FALSE(boxes->texts.empty());
    EXPECT_EQ(frame->GetCalibrFile(), good);
    EXPECT_EQ(frame->GetCalibrSettings()->m_Params.EmitCount, 9u);
}

TEST_F(FrameCalibration, MenuCommandsShowTheSettingsDialog)
{
    frame->UpdateCommandStates();
    ASSERT_TRUE(A(32930)->isEnabled());
    ASSERT_TRUE(A(32931)->isEnabled());

    // New: the dialog of a new calibration; Cancel keeps nothing.
    CancelNextDialog();
    A(32930)->trigger();
    EXPECT_EQ(shownCaption, QStringLiteral("Параметры калибровки"));
    EXPECT_EQ(frame->GetCalibrSettings(), nullptr);

    // Open: the file chosen in the file dialog, then the dialog on it; Cancel keeps nothing.
    const QString path = WriteClb(QStringLiteral("vessel.clb"));
    CZELKOR16RApp::SetFileDialogHook(
        [&](QString* p, bool open, const QString&, const QString& ext, const QString&, const QString&) {
            EXPECT_TRUE(open);
            EXPECT_EQ(ext, QStringLiteral("clb"));
            *p = path;
            return true;
        });
    CancelNextDialog();
    A(32931)->trigger();
    EXPECT_EQ(shownCaption, QStringLiteral("Параметры калибровки- vessel.clb"));
    EXPECT_EQ(frame->GetCalibrSettings(), nullptr);
    EXPECT_TRUE(boxes->texts.empty());
}

} // namespace
