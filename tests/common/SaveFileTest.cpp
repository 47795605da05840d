// The whole-file writer of the system: a device, a pipe or a folder under the name (also behind a
// link) is refused and stays what it was; a link to a plain file has its target replaced and
// stays a link; a new file that could not be written whole (here a file-size limit of the
// process cuts it while the buffer is flushed) never takes the place of the old one.
#include "common/SaveFile.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace
{

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool Write(const QString& path, const QByteArray& bytes)
{
    zk::CSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(bytes);
    return f.commit();
}

} // namespace

TEST(SaveFile, OnlyPlainFilesAreReplaced)
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("pipe")), pipeLink = dir.filePath(QStringLiteral("pipelink"));
    const QString sub = dir.filePath(QStringLiteral("sub"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(pipe, pipeLink));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    QStringList refused{pipe, pipeLink, sub};
    // A device of the test's own (a null device made here where the system allows it), never a
    // device of the system: a fault here would replace it.
    const QString device = dir.filePath(QStringLiteral("null")), deviceLink = dir.filePath(QStringLiteral("nulllink"));
    const bool haveDevice = ::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    if (haveDevice) {
        ASSERT_TRUE(QFile::link(device, deviceLink));
        refused << device << deviceLink;
    }
    EXPECT_FALSE(zk::IsPlainFileOrNew(QStringLiteral("/dev/null")));
    for (const QString& path : refused) {
        EXPECT_FALSE(zk::IsPlainFileOrNew(path)) << qPrintable(path);
        zk::CSaveFile f(path);
        errno = 0;
        EXPECT_FALSE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
        EXPECT_EQ(errno, EPERM);
    }
    struct stat st;
    ASSERT_EQ(::lstat(QFile::encodeName(pipe).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    if (haveDevice) {
        ASSERT_EQ(::lstat(QFile::encodeName(device).constData(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }

    // New names, plain files and links to them are written.
    const QString plain = dir.filePath(QStringLiteral("plain")), link = dir.filePath(QStringLiteral("link"));
    ASSERT_TRUE(Write(plain, "old"));
    ASSERT_TRUE(QFile::link(plain, link));
    EXPECT_TRUE(zk::IsPlainFileOrNew(link));
    ASSERT_TRUE(Write(link, "new"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadAll(plain), QByteArray("new"));
}

TEST(SaveFile, ANewFileCutWhileFlushingNeverReplacesTheOld)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings"));
    ASSERT_TRUE(Write(path, "the good old settings"));
    struct rlimit before;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto sigxfsz = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    small.rlim_cur = 8;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = Write(path, QByteArray(100, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, sigxfsz);
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadAll(path), QByteArray("the good old settings"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 1);
}
