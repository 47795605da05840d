// Folders, paths and remembered folders, the file dialog's overwrite question, the attenuation
// table and the recent-file lists.
#include "../kernel/DialogScript.h"
#include "BoxRecorder.h"
#include "RecentFileList.h"
#include "ZELKOR16RApp.h"

#include "platform/Profile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

namespace
{

// Runs each test in a fresh folder and restores the current folder afterwards.
class Folders : public ::testing::Test
{
protected:
    // Every test starts in its own temporary root that holds data/sub and is the current folder,
    // so relative paths in the tests resolve against m_root. A failed assertion here keeps the
    // test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Taken before the folder is changed below; afterwards the original could no longer be
        // read back.
        m_saved = QDir::currentPath();
        // The canonical form resolves symbolic links. Without it, a temporary folder reached
        // through a link would differ in text from what QDir::currentPath() reports, and the
        // comparisons would fail though the folder is the same.
        m_root = QDir(m_dir.path()).canonicalPath() + QLatin1Char('/');
        ASSERT_TRUE(QDir(m_root).mkpath(QStringLiteral("data/sub")));
        ASSERT_TRUE(QDir::setCurrent(m_root));
    }
    // Runs before the members are destroyed, so the process has left the temporary folder by the
    // time m_dir removes it.
    void TearDown() override { QDir::setCurrent(m_saved); }

    QTemporaryDir m_dir;
    QString m_saved;
    QString m_root; // canonical, with a final '/'
};

} // namespace

// The three results: 1 for a folder that can be entered, 0 for blank or null text, -1 for a folder
// that is missing. In the first and last case the current folder is checked to be the same
// afterwards.
TEST_F(Folders, CheckFolderEntersAndComesBack)
{
    QString out = QStringLiteral("x");
    // The blanks around the text are dropped and the relative path comes back absolute with a
    // final '/'.
    EXPECT_EQ(CZELKOR16RApp::CheckFolder(QStringLiteral("  data/sub  "), &out), 1);
    EXPECT_EQ(out, m_root + QStringLiteral("data/sub/"));
    EXPECT_EQ(QDir::currentPath() + QLatin1Char('/'), m_root);

    // The output still holds the folder from the first call, so finding it empty proves that blank
    // input clears it.
    EXPECT_EQ(CZELKOR16RApp::CheckFolder(QStringLiteral("   "), &out), 0);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(CZELKOR16RApp::CheckFolder(QString(), &out), 0);

    // On failure the output is the trimmed text as given: not made absolute and without a final
    // '/'.
    EXPECT_EQ(CZELKOR16RApp::CheckFolder(QStringLiteral(" missing/dir "), &out), -1);
    EXPECT_EQ(out, QStringLiteral("missing/dir"));
    EXPECT_EQ(QDir::currentPath() + QLatin1Char('/'), m_root);
}

// The result tells whether the folder part could be resolved; the two outputs are filled either
// way.
TEST_F(Folders, SplitFilePathCases)
{
    QString folder, name;
    // A bare name leaves the folder empty instead of naming the current one, and still counts as
    // success.
    EXPECT_TRUE(CZELKOR16RApp::SplitFilePath(QStringLiteral("test.zkd"), &folder, &name));
    EXPECT_TRUE(folder.isEmpty());
    EXPECT_EQ(name, QStringLiteral("test.zkd"));

    EXPECT_TRUE(CZELKOR16RApp::SplitFilePath(QStringLiteral("data/sub/a.osc"), &folder, &name));
    EXPECT_EQ(folder, m_root + QStringLiteral("data/sub/"));
    EXPECT_EQ(name, QStringLiteral("a.osc"));

    EXPECT_TRUE(CZELKOR16RApp::SplitFilePath(m_root + QStringLiteral("data/b.cfg"), &folder, &name));
    EXPECT_EQ(folder, m_root + QStringLiteral("data/"));
    EXPECT_EQ(name, QStringLiteral("b.cfg"));

    // With an unknown folder the text before the name is passed on unresolved, so "nowhere/" stays
    // relative where "data/sub/" above became absolute.
    EXPECT_FALSE(CZELKOR16RApp::SplitFilePath(QStringLiteral("nowhere/c.zkd"), &folder, &name));
    EXPECT_EQ(folder, QStringLiteral("nowhere/"));
    EXPECT_EQ(name, QStringLiteral("c.zkd"));

    // A null path, unlike a bare name, yields the current folder. That it equals m_root also shows
    // that the earlier calls did not leave the current folder changed.
    EXPECT_TRUE(CZELKOR16RApp::SplitFilePath(QString(), &folder, &name));
    EXPECT_EQ(folder, m_root);
    EXPECT_TRUE(name.isEmpty());
    // Either output may be left out.
    EXPECT_TRUE(CZELKOR16RApp::SplitFilePath(QStringLiteral("data/x"), nullptr, nullptr));
}

// The mode numbers of the two calls run opposite ways. StoreFolder writes the _Load entry for 1,
// _Save for 0 and both for 2, while GetFolder looks at _Load for 0 and _Save for 1. Each stored
// case has a type of its own, so an entry left by one cannot satisfy the check of another.
TEST_F(Folders, StoreAndGetFolderPerTypeAndMode)
{
    const QString path = m_root + QStringLiteral("data/sub/f.lfg");
    // Never stored: the folder of the path, which becomes the current folder.
    EXPECT_EQ(CZELKOR16RApp::GetFolder(QStringLiteral("LFGT"), 0, path),
              m_root + QStringLiteral("data/sub/"));
    EXPECT_EQ(QDir::currentPath() + QLatin1Char('/'), m_root + QStringLiteral("data/sub/"));
    // GetFolder has just moved the current folder to data/sub; without this reset the empty path
    // below would yield that folder instead of m_root.
    QDir::setCurrent(m_root);
    EXPECT_EQ(CZELKOR16RApp::GetFolder(QStringLiteral("LFGT"), 1, QString()), m_root);

    CZELKOR16RApp::StoreFolder(path, QStringLiteral("T2"), 2);
    EXPECT_EQ(platform::GetProfileString(QStringLiteral("Folders"), QStringLiteral("T2_Load")),
              m_root + QStringLiteral("data/sub/"));
    EXPECT_EQ(platform::GetProfileString(QStringLiteral("Folders"), QStringLiteral("T2_Save")),
              m_root + QStringLiteral("data/sub/"));
    // Only the folder has to exist: data/x is never created, yet data/ is stored.
    CZELKOR16RApp::StoreFolder(m_root + QStringLiteral("data/x"), QStringLiteral("T1"), 1);
    EXPECT_EQ(platform::GetProfileString(QStringLiteral("Folders"), QStringLiteral("T1_Load")),
              m_root + QStringLiteral("data/"));
    EXPECT_TRUE(platform::GetProfileString(QStringLiteral("Folders"), QStringLiteral("T1_Save")).isEmpty());
    CZELKOR16RApp::StoreFolder(m_root + QStringLiteral("x"), QStringLiteral("T0"), 0);
    EXPECT_TRUE(platform::GetProfileString(QStringLiteral("Folders"), QStringLiteral("T0_Load")).isEmpty());
    EXPECT_EQ(platform::GetProfileString(QStringLiteral("Folders"), QStringLiteral("T0_Save")), m_root);
    // A path in a missing folder stores nothing.
    CZELKOR16RApp::StoreFolder(QStringLiteral("nowhere/y"), QStringLiteral("T9"), 2);
    EXPECT_TRUE(platform::GetProfileString(QStringLiteral("Folders"), QStringLiteral("T9_Load")).isEmpty());

    // The remembered folder wins over the path's and becomes current.
    EXPECT_EQ(CZELKOR16RApp::GetFolder(QStringLiteral("T1"), 0, m_root + QStringLiteral("z")),
              m_root + QStringLiteral("data/"));
    EXPECT_EQ(QDir::currentPath() + QLatin1Char('/'), m_root + QStringLiteral("data/"));
    // The next two checks expect m_root, one as the current folder left untouched, so the move
    // made by the call above is undone first.
    QDir::setCurrent(m_root);
    // T1 was stored with mode 1, which filled T1_Load alone. Mode 1 here looks for T1_Save, finds
    // nothing and falls back on the folder of the path.
    EXPECT_EQ(CZELKOR16RApp::GetFolder(QStringLiteral("T1"), 1, m_root + QStringLiteral("z")), m_root);
    // A path whose folder cannot be entered: its folder text, nothing read or changed.
    EXPECT_EQ(CZELKOR16RApp::GetFolder(QStringLiteral("T1"), 0, QStringLiteral("nowhere/z")),
              QStringLiteral("nowhere/"));
    EXPECT_EQ(QDir::currentPath() + QLatin1Char('/'), m_root);
}

// The file dialog and the message box are both scripted: the handler hands out the names in
// answers one by one, and the recorder supplies the button and keeps the question's text.
TEST_F(Folders, SaveOnAnExistingFileAsksAndShowsTheDialogAgain)
{
    // An empty file is enough, since the question depends on the file's existence.
    QFile existing(m_root + QStringLiteral("old.zkd"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();

    QStringList offered;
    // One name for each showing of the dialog: the first exists and is refused, the second is free
    // and ends the loop.
    QStringList answers = {m_root + QStringLiteral("old.zkd"), m_root + QStringLiteral("new.zkd")};
    auto previous = platform::SetFileNameHandler(
        FileNameHandlerOf([&](QString* path, bool open, const QString&, const QString& ext,
                              const QString& name, const QString&) {
            EXPECT_FALSE(open);
            EXPECT_EQ(ext, QStringLiteral("zkd"));
            offered << name;
            // With the script used up the handler acts as a cancelled dialog and leaves the path
            // alone.
            if (answers.isEmpty())
                return false;
            *path = answers.takeFirst();
            return true;
        }));
    BoxRecorder boxes;
    boxes.answers = {IDNO};
    QString path = QStringLiteral("unchanged");
    EXPECT_TRUE(CZELKOR16RApp::PromptFileName(&path, FALSE, QStringLiteral("Data (*.zkd)|*.zkd||"),
                                              QStringLiteral("zkd"), QStringLiteral("first.zkd"), QString()));
    EXPECT_EQ(path, m_root + QStringLiteral("new.zkd"));
    // One question for two showings: new.zkd does not exist, so it is accepted without asking.
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(
        boxes.texts[0],
        QStringLiteral("Файл %1 существует. \nПерезаписать его?").arg(m_root + QStringLiteral("old.zkd")));
    // The low four bits of the box type hold the button set; the mask drops the icon and
    // default-button flags.
    EXPECT_EQ(boxes.types[0] & 0xF, MB_YESNO);

    // No, then a cancelled dialog: FALSE and the path unchanged.
    answers = {m_root + QStringLiteral("old.zkd")};
    boxes.answers = {IDNO};
    path = QStringLiteral("unchanged");
    EXPECT_FALSE(
        CZELKOR16RApp::PromptFileName(&path, FALSE, QString(), QStringLiteral("zkd"), QString(), QString()));
    // The name refused at the question must not reach the caller when the dialog is then
    // cancelled.
    EXPECT_EQ(path, QStringLiteral("unchanged"));

    // Yes overwrites; an open dialog never asks.
    answers = {m_root + QStringLiteral("old.zkd"), m_root + QStringLiteral("old.zkd")};
    boxes.answers = {IDYES};
    EXPECT_TRUE(
        CZELKOR16RApp::PromptFileName(&path, FALSE, QString(), QStringLiteral("zkd"), QString(), QString()));
    EXPECT_EQ(path, m_root + QStringLiteral("old.zkd"));
    // The recorder already holds earlier questions, so the open dialog is checked by this count
    // not growing.
    const qsizetype asked = boxes.texts.size();
    // The returned handler is ignored on purpose: it is this test's own first one, and previous
    // must keep the one to restore.
    platform::SetFileNameHandler(FileNameHandlerOf(
        [&](QString* p, bool open, const QString&, const QString&, const QString&, const QString&) {
            EXPECT_TRUE(open);
            *p = m_root + QStringLiteral("old.zkd");
            return true;
        }));
    EXPECT_TRUE(CZELKOR16RApp::PromptFileName(&path, TRUE, QString(), QString(), QString(), QString()));
    EXPECT_EQ(boxes.texts.size(), asked);
    // The handlers capture locals by reference, so they must be replaced before the test returns.
    platform::SetFileNameHandler(previous);
}

// The program's save prompt, as a name is typed in its dialog: a name that ends in an extension
// keeps it whatever the kind ("notes.dat" under the data files' filter); one without, or ending in
// something that is no extension (the filtered file's "(75..)"), takes the kind's. The overwrite
// question names the file that would be replaced.
TEST_F(Folders, ASavedNameKeepsItsExtensionOrTakesTheKinds)
{
    // Of the names below only "old" leads to this file, and only once its extension has been
    // added.
    QFile existing(m_root + QStringLiteral("old.zkd"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    // Shared with the handler by reference; the loop changes it to script the next typed name.
    QString typed;
    auto previous = platform::SetFileNameHandler(FileNameHandlerOf(
        [&](QString* path, bool, const QString&, const QString&, const QString&, const QString&) {
            *path = m_root + typed;
            return true;
        }));
    BoxRecorder boxes;
    const QString filter = QStringLiteral("Данные Zelkor (*.zkd)|*.zkd|Все файлы ( *.* )|*.*||");
    // Typed name on the left, expected saved name on the right.
    const std::pair<const char*, const char*> names[] = {
        {"notes.dat", "notes.dat"},
        {"aem.01", "aem.01"},
        {"run", "run.zkd"},
        {"aem#01_flt+AdB(75..)", "aem#01_flt+AdB(75..).zkd"},
        {"old", "old.zkd"},
    };
    for (const auto& [name, saved] : names) {
        SCOPED_TRACE(name);
        typed = QString::fromUtf8(name);
        boxes.answers = {IDYES};
        // Declared afresh in each round, so a name saved earlier cannot pass for this round's
        // result.
        QString path;
        ASSERT_TRUE(CZELKOR16RApp::PromptFileName(&path, FALSE, filter, QStringLiteral("zkd"), QString(), QString()));
        EXPECT_EQ(path, m_root + QString::fromUtf8(saved));
    }
    // Five saves, one question. It names old.zkd though "old" was typed, so the existence check
    // runs on the completed name.
    EXPECT_EQ(boxes.texts,
              QStringList{QStringLiteral("Файл %1 существует. \nПерезаписать его?").arg(m_root + QStringLiteral("old.zkd"))});
    platform::SetFileNameHandler(previous);
}

// The input is a run of description|pattern pairs closed by "||"; each pair becomes one entry with
// its patterns in brackets, separated by blanks.
TEST(FileDialog, FilterTextBecomesTheDialogsFilters)
{
    // The brackets are normalised too: "(*.zkd, *.dat)" loses its comma and "( *.* )" its inner
    // blanks.
    EXPECT_EQ(CZELKOR16RApp::ConvertFilter(QStringLiteral(
                  "Файлы с измеренными данными (*.zkd, *.dat)|*.zkd;*.dat|Все файлы ( *.* )|*.*||")),
              QStringList({QStringLiteral("Файлы с измеренными данными (*.zkd *.dat)"),
                           QStringLiteral("Все файлы (*.*)")}));
    // The pattern shows once; a description without patterns gets the pair's own.
    EXPECT_EQ(CZELKOR16RApp::ConvertFilter(QStringLiteral("Данные Zelkor (*.zkd)|*.zkd|Текст|*.txt; *.csv||")),
              QStringList({QStringLiteral("Данные Zelkor (*.zkd)"), QStringLiteral("Текст (*.txt *.csv)")}));
    EXPECT_TRUE(CZELKOR16RApp::ConvertFilter(QString()).isEmpty());
}

TEST(Attenuation, LinearInterpolationBetweenPoints)
{
    // Points rise in their first value; the second is the amplitude that is interpolated.
    const TAGAttenPoint table[] = {{0.f, 60.f}, {1.f, 50.f}, {3.f, 40.f}};
    // Halfway between 1 and 3: 50 + (40 - 50) * (2 - 1) / (3 - 1) = 45.
    EXPECT_FLOAT_EQ(CZELKOR16RApp::GetAttenAmp(table, 3, 2.f), 45.f);
    EXPECT_FLOAT_EQ(CZELKOR16RApp::GetAttenAmp(table, 3, 0.5f), 55.f);
    EXPECT_FLOAT_EQ(CZELKOR16RApp::GetAttenAmp(table, 3, 1.f), 50.f);
    EXPECT_FLOAT_EQ(CZELKOR16RApp::GetAttenAmp(table, 3, 3.f), 40.f);
    // Outside the table the nearest end point's amplitude holds; nothing is extrapolated.
    EXPECT_FLOAT_EQ(CZELKOR16RApp::GetAttenAmp(table, 3, -1.f), 60.f);
    EXPECT_FLOAT_EQ(CZELKOR16RApp::GetAttenAmp(table, 3, 5.f), 40.f);
    // NaN compares false with every number, so no interval can contain it; the expected result is
    // the first point's amplitude.
    EXPECT_FLOAT_EQ(CZELKOR16RApp::GetAttenAmp(table, 3, std::numeric_limits<float>::quiet_NaN()), 60.f);
    // An empty or null table gives 0, not an end point.
    EXPECT_FLOAT_EQ(CZELKOR16RApp::GetAttenAmp(table, 0, 2.f), 0.f);
    EXPECT_FLOAT_EQ(CZELKOR16RApp::GetAttenAmp(nullptr, 3, 2.f), 0.f);
    // Only the points given count.
    EXPECT_FLOAT_EQ(CZELKOR16RApp::GetAttenAmp(table, 2, 2.f), 50.f);

    // Equals the drop from the first point divided by the position: (60 - 45) / 2 = 7.5.
    EXPECT_FLOAT_EQ(CZELKOR16RApp::GetAttenCoef(table, 3, 2.f), 7.5f);
    // At the first point that quotient would be 0 / 0; the result is 0 instead.
    EXPECT_FLOAT_EQ(CZELKOR16RApp::GetAttenCoef(table, 3, 0.f), 0.f);
    EXPECT_FLOAT_EQ(CZELKOR16RApp::GetAttenCoef(table, 0, 2.f), 0.f);
}

TEST(RecentFiles, NewestFirstBoundedAndStored)
{
    // Room for three entries; "%d" in the entry name is replaced by a number counted from 1, so
    // index 0 is stored as SDOFile1.
    CRecentFileList list(57626, QStringLiteral("Recent SDO File List"), QStringLiteral("SDOFile%d"), 3, 30);
    list.Add(QStringLiteral("/a/one.osc"));
    list.Add(QStringLiteral("/a/two.osc"));
    // Adding a known path moves it to the front without a duplicate, giving one, two. After three
    // and four the order is four, three, one, two, and the limit of three drops two, although one
    // was added first.
    list.Add(QStringLiteral("/a/one.osc"));
    list.Add(QStringLiteral("/a/three.osc"));
    list.Add(QStringLiteral("/a/four.osc"));
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetPath(0), QStringLiteral("/a/four.osc"));
    EXPECT_EQ(list.GetPath(1), QStringLiteral("/a/three.osc"));
    EXPECT_EQ(list.GetPath(2), QStringLiteral("/a/one.osc"));
    // An index past the end yields an empty text.
    EXPECT_TRUE(list.GetPath(3).isEmpty());
    list.WriteList();
    EXPECT_EQ(platform::GetProfileString(QStringLiteral("Recent SDO File List"), QStringLiteral("SDOFile1")),
              QStringLiteral("/a/four.osc"));

    // A second list with the same section and entry format shows that the order survives the way
    // through the profile.
    CRecentFileList again(57626, QStringLiteral("Recent SDO File List"), QStringLiteral("SDOFile%d"), 3, 30);
    again.ReadList();
    EXPECT_EQ(again.GetCount(), 3);
    EXPECT_EQ(again.GetPath(2), QStringLiteral("/a/one.osc"));
    // Menu numbers count from 1 with '&' marking the shortcut; this path is short enough to appear
    // whole.
    EXPECT_EQ(again.GetMenuText(0), QStringLiteral("&1 /a/four.osc"));
}

TEST(RecentFiles, LongNamesAreShortenedFromTheFront)
{
    // At 24 characters the path is within the limit of 30 and comes back as it is.
    EXPECT_EQ(CRecentFileList::AbbreviateName(QStringLiteral("/home/user/data/test.osc"), 30),
              QStringLiteral("/home/user/data/test.osc"));
    // These 52 characters exceed the limit, so leading folders give way to ".../" while the file
    // name stays whole.
    const QString shortName = CRecentFileList::AbbreviateName(
        QStringLiteral("/home/operator/measurements/2025/vessel_7/run#01.osc"), 30);
    EXPECT_LE(shortName.size(), 30);
    EXPECT_TRUE(shortName.endsWith(QStringLiteral("run#01.osc")));
    EXPECT_TRUE(shortName.startsWith(QStringLiteral(".../")));
    // A name of 40 characters is too long even alone: the folder goes, no ".../" is added, and 30
    // characters of the name remain.
    EXPECT_EQ(CRecentFileList::AbbreviateName(QStringLiteral("/a/") + QString(40, QLatin1Char('n')), 30),
              QString(30, QLatin1Char('n')));
}
