// The file another file names: beside the opened file first, then at its stored path, whichever
// separator the stored path was written with.
#include "files/LinkedFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

void Touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

TEST(LinkedFile, TheFileBesideComesFirstThenTheStoredPath)
{
    QTemporaryDir here, there;
    const QString current = here.filePath(QStringLiteral("a.zkd"));
    const QString beside = here.filePath(QStringLiteral("a.osc"));
    const QString stored = there.filePath(QStringLiteral("a.osc"));
    QString out;

    // Neither exists: the candidate beside the opened file.
    EXPECT_EQ(CLinkedFile::Find(current, stored, &out), 0);
    EXPECT_EQ(out, beside);
    // Only the stored path exists.
    Touch(stored);
    EXPECT_EQ(CLinkedFile::Find(current, stored, &out), 1);
    EXPECT_EQ(out, stored);
    // Both exist: the one beside.
    Touch(beside);
    EXPECT_EQ(CLinkedFile::Find(current, stored, &out), 2);
    EXPECT_EQ(out, beside);
    // Only the one beside.
    QFile::remove(stored);
    EXPECT_EQ(CLinkedFile::Find(current, stored, &out), 1);
    EXPECT_EQ(out, beside);
}

TEST(LinkedFile, StoredPathsOfEitherSeparatorNameTheirFile)
{
    EXPECT_EQ(CLinkedFile::FileName(QStringLiteral("C:\\data\\run 1.osc")), QStringLiteral("run 1.osc"));
    EXPECT_EQ(CLinkedFile::FileName(QStringLiteral("/data/sub\\run.osc")), QStringLiteral("run.osc"));
    EXPECT_EQ(CLinkedFile::FileName(QStringLiteral("run.osc")), QStringLiteral("run.osc"));

    QTemporaryDir here;
    const QString current = here.filePath(QStringLiteral("a.zkd"));
    Touch(here.filePath(QStringLiteral("b.osc")));
    QString out;
    EXPECT_EQ(CLinkedFile::Find(current, QStringLiteral("D:\\old\\b.osc"), &out), 1);
    EXPECT_EQ(out, here.filePath(QStringLiteral("b.osc")));
    // Nothing named: nothing found, no candidate.
    out = QStringLiteral("x");
    EXPECT_EQ(CLinkedFile::Find(current, QStringLiteral("  "), &out), 0);
    EXPECT_TRUE(out.isEmpty());
}

} // namespace
