// A module plugged into the real frame: its commands join the frame's table at once and leave it
// with the module, its blocks are stored when the frame saves the desktop, and a module that
// refuses keeps the frame open when the operator asks to end the program.
#include "BoxRecorder.h"
#include "MainFrame.h"

#include "kernel/Kernel.h"
#include "shell/CommandTable.h"
#include "shell/FrameModule.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

constexpr uint32_t kCommand = 40001; // no command of the frame's

struct FakeModule : IFrameModule {
    int runs = 0, stores = 0, asked = 0;
    bool mayClose = true;
    void RegisterCommands(CCommandTable& table) override { table.Add(kCommand, [this] { ++runs; }); }
    void StoreBlocks() override { ++stores; }
    bool QueryClose() override
    {
        ++asked;
        return mayClose;
    }
};

class FrameModule : public ::testing::Test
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
    }
    void TearDown() override
    {
        frame.reset();
        kernel.reset();
        boxes.reset();
        QDir::setCurrent(m_saved);
    }

    QTemporaryDir m_dir;
    QString m_saved;
    std::unique_ptr<BoxRecorder> boxes;
    std::unique_ptr<CKernel> kernel;
    std::unique_ptr<CMainFrame> frame;
};

} // namespace

TEST_F(FrameModule, CommandsBlocksAndTheCloseAnswerGoThroughTheModule)
{
    FakeModule module;
    ASSERT_FALSE(frame->HasCommandHandler(kCommand));
    frame->AddModule(module);
    EXPECT_TRUE(frame->HasCommandHandler(kCommand));
    // The location module's commands are in the table beside it.
    EXPECT_TRUE(frame->HasCommandHandler(32868));

    frame->SaveState();
    EXPECT_EQ(module.stores, 1);

    // The operator agrees to end the program; the module refuses: the frame stays.
    module.mayClose = false;
    boxes->answers = {IDYES};
    frame->DestroyWindow();
    EXPECT_EQ(module.asked, 1);
    EXPECT_FALSE(frame->IsClosed());

    // Taken out: its command goes, it is asked nothing more and stores nothing.
    frame->RemoveModule(module);
    EXPECT_FALSE(frame->HasCommandHandler(kCommand));
    EXPECT_TRUE(frame->HasCommandHandler(32868));
    frame->SaveState();
    EXPECT_EQ(module.stores, 1);
    boxes->answers = {IDYES, IDNO, IDNO, IDNO};
    frame->DestroyWindow();
    EXPECT_EQ(module.asked, 1);
    EXPECT_TRUE(frame->IsClosed());
}
