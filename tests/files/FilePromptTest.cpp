// The program's file prompt: the dialog seam's answer is taken, a file to save that exists is
// overwritten only after a Yes (on No the dialog comes again with its name), and several files
// come in the order chosen.
#include "../kernel/DialogScript.h"
#include "BoxRecorder.h"

#include "files/FilePrompt.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

TEST(FilePrompt, OpenTakesTheAnswerAndCancelKeepsThePath)
{
    FileNameScript files;
    files.Answer(QStringLiteral("/data/a.zkd"));
    QString path = QStringLiteral("old");
    ASSERT_TRUE(CFilePrompt::Ask(&path, true, QStringLiteral("Данные (*.zkd)|*.zkd||"), QStringLiteral("zkd"),
                                 QStringLiteral("*.zkd"), QStringLiteral("/data")));
    EXPECT_EQ(path, QStringLiteral("/data/a.zkd"));
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_EQ(files.requests[0].mode, platform::FileNameRequest::openFile);
    EXPECT_EQ(files.requests[0].defaultExt, QStringLiteral("zkd"));
    EXPECT_EQ(files.requests[0].fileName, QStringLiteral("*.zkd"));
    EXPECT_EQ(files.requests[0].folder, QStringLiteral("/data"));
    EXPECT_FALSE(CFilePrompt::Ask(&path, true, QString(), QString()));
    EXPECT_EQ(path, QStringLiteral("/data/a.zkd"));
}

TEST(FilePrompt, AnExistingFileIsOverwrittenOnlyAfterYes)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("report.txt"));
    const QString fresh = dir.filePath(QStringLiteral("other.txt"));
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    BoxRecorder boxes;
    FileNameScript files;
    // No, then another name that does not exist.
    files.Answer(existing);
    files.Answer(fresh);
    boxes.answers = {IDNO};
    QString path;
    ASSERT_TRUE(CFilePrompt::Ask(&path, false, QString(), QStringLiteral("txt")));
    EXPECT_EQ(path, fresh);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("Файл %1 существует. \nПерезаписать его?").arg(existing));
    ASSERT_EQ(files.requests.size(), 2u);
    EXPECT_EQ(files.requests[1].mode, platform::FileNameRequest::saveFile);
    EXPECT_EQ(files.requests[1].fileName, QStringLiteral("report.txt"));
    // Yes: the existing file.
    boxes.Clear();
    files.Answer(existing);
    boxes.answers = {IDYES};
    ASSERT_TRUE(CFilePrompt::Ask(&path, false, QString(), QStringLiteral("txt")));
    EXPECT_EQ(path, existing);
    // No, then cancelled: nothing chosen.
    files.Answer(existing);
    boxes.answers = {IDNO};
    path = QStringLiteral("kept");
    EXPECT_FALSE(CFilePrompt::Ask(&path, false, QString(), QStringLiteral("txt")));
    EXPECT_EQ(path, QStringLiteral("kept"));
    // A file to open is never questioned.
    boxes.Clear();
    files.Answer(existing);
    EXPECT_TRUE(CFilePrompt::Ask(&path, true, QString(), QString()));
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST(FilePrompt, SeveralFilesComeInTheOrderChosen)
{
    FileNameScript files;
    files.answers.push_back({QStringLiteral("/b.zkd"), QStringLiteral("/a.zkd")});
    QStringList paths;
    ASSERT_TRUE(CFilePrompt::AskMany(&paths, QString(), QStringLiteral("zkd")));
    EXPECT_EQ(paths, (QStringList{QStringLiteral("/b.zkd"), QStringLiteral("/a.zkd")}));
    EXPECT_EQ(files.requests[0].mode, platform::FileNameRequest::openFiles);
    EXPECT_FALSE(CFilePrompt::AskMany(&paths, QString(), QString()));
}

} // namespace
