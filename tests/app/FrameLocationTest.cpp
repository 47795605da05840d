// The frame's location: a location settings file opened from the File menu's opener and from the
// Location menu, the menu label that follows it, the protocol lines, the kernel's notifications
// that reach the location groups, and the set-up dialog that this program does not have yet.
#include "../kernel/DialogScript.h"
#include "BoxRecorder.h"
#include "MainFrame.h"
#include "ZELKOR16RApp.h"

#include "kernel/Kernel.h"
#include "kernel/KernelTypes.h"
#include "location/LGroup2D.h"
#include "location/LocSetupData.h"
#include "location/LocalMan.h"

#include <QAction>
#include <QDir>
#include <QTemporaryDir>

#include "location/setup/IdDialog.h"
#include "location/setup/LinearLocSetupDlg.h"

#include <QTableWidget>
#include <gtest/gtest.h>

namespace
{

class FrameLocation : public ::testing::Test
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
        platform::SetFileNameHandler({});
        frame.reset();
        kernel.reset();
        boxes.reset();
        QDir::setCurrent(m_saved);
    }
    // A location of one planar group on channels 0-2, written as a settings file.
    QString WriteLocation()
    {
        CLocSetupData setup(1, 0, {QStringLiteral("1")});
        CGroup r;
        r.m_nType = LOC_TYPE_PLANAR;
        r.m_strName = QStringLiteral("Plate");
        r.m_nLength = r.m_nWidth = 1000;
        r.m_nChannels = 3;
        r.m_aPoints = {{0, 0, 0, 0, 0}, {1, 0, 1000, 0, 0}, {2, 0, 0, 1000, 0}};
        r.m_aTriads = {{{0, 1, 2}, {0, 1, 2}}};
        r.m_nZones = 1;
        setup.m_pGroups = {r};
        const QString path = m_dir.filePath(QStringLiteral("plate.lfg"));
        EXPECT_EQ(setup.SaveFile(path), 1);
        return path;
    }
    QAction* A(UINT command) const { return frame->Action(command); }

    QTemporaryDir m_dir;
    QString m_saved;
    std::unique_ptr<BoxRecorder> boxes;
    std::unique_ptr<CKernel> kernel;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(FrameLocation, OpenAndCloseFromTheMenus)
{
    const QString path = WriteLocation();
    // Off-line the system has no channels: the question about them is answered yes.
    boxes->answers = {IDYES};
    ASSERT_EQ(frame->LocFileOpen(path, 0), 1);
    ASSERT_TRUE(frame->IsLocationOpen());
    EXPECT_EQ(frame->GetLocalMan()->GetGroupCount(), 1u);
    EXPECT_EQ(A(32868)->text(), QStringLiteral("Изменить локацию"));
    frame->UpdateCommandStates();
    EXPECT_TRUE(A(32885)->isEnabled());

    // Editing opens the groups set-up with the open location's groups; Cancel keeps the location.
    boxes->texts.clear();
    int setups = 0;
    const auto runner = CIdDialog::SetModalRunner([&setups](CIdDialog& d) {
        auto* setup = dynamic_cast<CLinearLocSetupDlg*>(&d);
        if (!setup)
            return IDCANCEL;
        ++setups;
        EXPECT_EQ(setup->m_Data.GroupCount(), 1u);
        EXPECT_EQ(setup->m_List->rowCount(), 1);
        if (setups == 1)
            return IDCANCEL; // the edit is cancelled
        setup->OnOK();       // the opened file is accepted as it stands
        return setup->Result();
    });
    A(32868)->trigger();
    EXPECT_EQ(setups, 1);
    EXPECT_TRUE(boxes->texts.isEmpty());
    EXPECT_TRUE(frame->IsLocationOpen());

    A(32885)->trigger();
    EXPECT_FALSE(frame->IsLocationOpen());
    EXPECT_EQ(A(32868)->text(), QStringLiteral("&Новая локация"));

    // The Location menu's open command asks for the file.
    platform::SetFileNameHandler(FileNameHandlerOf(
        [&](QString* p, bool open, const QString&, const QString& ext, const QString&, const QString&) {
            EXPECT_TRUE(open);
            EXPECT_EQ(ext, QStringLiteral("lfg"));
            *p = path;
            return true;
        }));
    boxes->answers = {IDYES};
    A(32866)->trigger();
    EXPECT_EQ(setups, 2);
    EXPECT_TRUE(frame->IsLocationOpen()) << boxes->texts.join(QLatin1Char('|')).toStdString();
    CIdDialog::SetModalRunner(runner);
}

TEST_F(FrameLocation, TheKernelsNotificationsReachTheGroups)
{
    boxes->answers = {IDYES};
    ASSERT_EQ(frame->LocFileOpen(WriteLocation(), 0), 1);
    CLGroup* g = frame->GetLocalMan()->GetGroup(0);
    ASSERT_NE(g, nullptr);
    // The channel count reported by the kernel (notification 15) reaches the groups.
    frame->LocalCloseAll(8);
    EXPECT_EQ(g->GetMaxChan(), 8u);
    // A prepared measurement restarts the groups, a block is processed, the last block too.
    kernel->N_ReadyLoc();
    kernel->N_ReadyNew(0);
    kernel->N_StopLoc(0);
    EXPECT_EQ(static_cast<CLGroup2D*>(g)->LocatedCount(), 0u);
    EXPECT_TRUE(frame->IsLocationOpen());
}

} // namespace
