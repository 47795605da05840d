// Start-up steps of the application object: the configuration file lookup, the file-naming state of
// the "Files" profile section and the look-up folder for files named on the command line.
#include "BoxRecorder.h"
#include "ZELKOR16RApp.h"

#include "platform/Profile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

// Each test gets its own temporary tree of four folders and runs with "current" as the process's
// current folder, so a search there finds only what the test has put in it.
class Startup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_saved = QDir::currentPath();
        // Resolved through symbolic links, because the expected paths are compared as text with
        // paths that may come from the process's current folder. The closing slash lets names be
        // appended directly.
        m_root = QDir(m_dir.path()).canonicalPath() + QLatin1Char('/');
        // The tests use "gone" as a folder that does not exist, so that name must stay out of this
        // list.
        for (const char* sub : {"program", "lookup", "current", "other"})
            ASSERT_TRUE(QDir(m_root).mkpath(QString::fromLatin1(sub)));
        ASSERT_TRUE(QDir::setCurrent(m_root + QStringLiteral("current")));
    }
    // Runs before m_dir is destroyed, so the process has left the temporary tree by the time it is
    // removed.
    void TearDown() override { QDir::setCurrent(m_saved); }
    // Creates an empty file. Its folder must exist already, and a failed assertion here leaves
    // only this helper, so the calling test runs on.
    void Touch(const QString& relative)
    {
        QFile f(m_root + relative);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QString Dir(const char* sub) const { return m_root + QString::fromLatin1(sub) + QLatin1Char('/'); }

    QTemporaryDir m_dir;
    QString m_saved;
    QString m_root;
};

} // namespace

TEST_F(Startup, NamedConfigurationInItsFolderOrTheLookupFolder)
{
    BoxRecorder boxes;
    Touch(QStringLiteral("lookup/my.cfg"));
    Touch(QStringLiteral("other/my.cfg"));
    // my.cfg lies in both "lookup" and "other", so the path returned tells which folder won.
    EXPECT_EQ(CZELKOR16RApp::FindConfigFile(QStringLiteral("my.cfg"), Dir("lookup"), false, Dir("program")),
              Dir("lookup") + QStringLiteral("my.cfg"));
    EXPECT_EQ(CZELKOR16RApp::FindConfigFile(Dir("other") + QStringLiteral("my.cfg"), Dir("lookup"), false,
                                            Dir("program")),
              Dir("other") + QStringLiteral("my.cfg"));
    // A folder that does not exist gives way to the look-up folder.
    EXPECT_EQ(CZELKOR16RApp::FindConfigFile(m_root + QStringLiteral("gone/my.cfg"), Dir("lookup"), false,
                                            Dir("program")),
              Dir("lookup") + QStringLiteral("my.cfg"));
    // Then the current folder.
    Touch(QStringLiteral("current/here.cfg"));
    // here.cfg is missing from "lookup", so this result shows that the search went on to the
    // current folder.
    EXPECT_EQ(CZELKOR16RApp::FindConfigFile(QStringLiteral("here.cfg"), Dir("lookup"), false, Dir("program")),
              Dir("current") + QStringLiteral("here.cfg"));
    // Without a name the default name is looked for.
    Touch(QStringLiteral("current/zelkor.cfg"));
    EXPECT_EQ(CZELKOR16RApp::FindConfigFile(QString(), QString(), false, Dir("program")),
              Dir("current") + QStringLiteral("zelkor.cfg"));
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(Startup, MissingConfigurationOffersTheProgramDefault)
{
    Touch(QStringLiteral("program/zelkor.cfg"));
    BoxRecorder boxes;
    // One answer for each of the two calls below: Yes yields the program's default file, No yields
    // an empty path.
    boxes.answers = {IDYES, IDNO};
    // The folders stand in the order they are searched. The three-argument arg() fills all places
    // in one pass, so a percent sign inside a path is not taken for a place.
    const QString expectedText = QStringLiteral("Файл my.cfg не найден по указанным путям:\n[%1]\n[%2]\n"
                                                "Загрузить умолчательный\n[%3zelkor.cfg]?")
                                     .arg(Dir("lookup"), Dir("current"), Dir("program"));
    EXPECT_EQ(CZELKOR16RApp::FindConfigFile(QStringLiteral("my.cfg"), Dir("lookup"), false, Dir("program")),
              Dir("program") + QStringLiteral("zelkor.cfg"));
    EXPECT_TRUE(CZELKOR16RApp::FindConfigFile(QStringLiteral("my.cfg"), Dir("lookup"), false, Dir("program"))
                    .isEmpty());
    // An assertion that ends the test, because the lines below index into the list.
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_EQ(boxes.texts[0], expectedText);
    // The low four bits of a message box type hold its buttons and the next four its icon, so each
    // is masked out before comparing.
    EXPECT_EQ(boxes.types[0] & 0xF, MB_YESNO);
    EXPECT_EQ(boxes.types[0] & 0xF0, MB_ICONQUESTION);

    // Export mode takes the default without asking.
    EXPECT_EQ(CZELKOR16RApp::FindConfigFile(QStringLiteral("my.cfg"), Dir("lookup"), true, Dir("program")),
              Dir("program") + QStringLiteral("zelkor.cfg"));
    // Without a look-up folder only the current folder is listed.
    boxes.answers = {IDNO};
    // The result is left unchecked, as only the question's text matters here; with an empty name
    // it speaks of zelkor.cfg.
    CZELKOR16RApp::FindConfigFile(QString(), QString(), false, Dir("program"));
    // The earlier questions are still in the list, so this call's text is taken from the end.
    EXPECT_EQ(boxes.texts.last(), QStringLiteral("Файл zelkor.cfg не найден по указанным путям:\n[%1]\n"
                                                 "Загрузить умолчательный\n[%2zelkor.cfg]?")
                                      .arg(Dir("current"), Dir("program")));
}

// The "program" folder holds no zelkor.cfg here, so there is no default to offer: the result is
// empty and no question is shown.
TEST_F(Startup, NoConfigurationAnywhereIsQuiet)
{
    BoxRecorder boxes;
    EXPECT_TRUE(CZELKOR16RApp::FindConfigFile(QStringLiteral("my.cfg"), Dir("lookup"), false, Dir("program"))
                    .isEmpty());
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(Startup, FileNamingFromTheFilesSection)
{
    const QString files = QStringLiteral("Files");
    const QString today = QStringLiteral("aem13_12_25");
    // Writes all five entries each time, so no case depends on what the one before it left. The
    // two counters differ (7 and 3), which would reveal a mix-up between them.
    auto store = [&](const QString& date, const QString& data, const QString& sdo, int numData, int numSdo) {
        platform::WriteProfileString(files, QStringLiteral("Date"), date);
        platform::WriteProfileString(files, QStringLiteral("BaseDataName"), data);
        platform::WriteProfileString(files, QStringLiteral("BaseSDOName"), sdo);
        platform::WriteProfileInt(files, QStringLiteral("NumDataFile"), numData);
        platform::WriteProfileInt(files, QStringLiteral("NumSDOFile"), numSdo);
    };
    // The day's dated names carry on with their counters.
    store(QStringLiteral("aem01_12_25"), QStringLiteral("aem01_12_25"), QStringLiteral("aem01_12_25"), 7, 3);
    // The outcome is left in four globals that the next call sets again, so the checks must
    // directly follow their own call.
    CZELKOR16RApp::LoadFileNaming(today);
    EXPECT_EQ(g_strDataBaseName, QStringLiteral("aem01_12_25"));
    EXPECT_EQ(g_nNumDataFile, 7);
    EXPECT_EQ(g_strSdoBaseName, QStringLiteral("aem01_12_25"));
    EXPECT_EQ(g_nNumSdoFile, 3);

    // Other names give today's name; the counter restarts on another day only.
    store(QStringLiteral("aem01_12_25"), QStringLiteral("vessel"), QStringLiteral("aem01_12_25"), 7, 3);
    // The stored day is the 1st and today is the 13th. "vessel" is not a dated name, so the data
    // files get today's name and start from 1, while the dated oscillogram name keeps its 3.
    CZELKOR16RApp::LoadFileNaming(today);
    EXPECT_EQ(g_strDataBaseName, today);
    EXPECT_EQ(g_nNumDataFile, 1);
    EXPECT_EQ(g_strSdoBaseName, QStringLiteral("aem01_12_25"));
    EXPECT_EQ(g_nNumSdoFile, 3);
    store(today, QStringLiteral("vessel"), QStringLiteral("tank"), 7, 3);
    // The stored date is now today, so both names are replaced but the counters stay at 7 and 3.
    CZELKOR16RApp::LoadFileNaming(today);
    EXPECT_EQ(g_strDataBaseName, today);
    EXPECT_EQ(g_nNumDataFile, 7);
    EXPECT_EQ(g_strSdoBaseName, today);
    EXPECT_EQ(g_nNumSdoFile, 3);

    // Nothing stored yet: today's names and counters from 1.
    for (const char* entry : {"Date", "BaseDataName", "BaseSDOName"})
        platform::WriteProfileString(files, QString::fromLatin1(entry), QString());
    // The counters are cleared as text, since the integer writer could only store another number.
    platform::WriteProfileString(files, QStringLiteral("NumDataFile"), QString());
    platform::WriteProfileString(files, QStringLiteral("NumSDOFile"), QString());
    CZELKOR16RApp::LoadFileNaming(today);
    EXPECT_EQ(g_strDataBaseName, today);
    EXPECT_EQ(g_strSdoBaseName, today);
    EXPECT_EQ(g_nNumDataFile, 1);
    EXPECT_EQ(g_nNumSdoFile, 1);
}

TEST_F(Startup, CommandLineFilesWithoutAFolderComeFromTheLookupFolder)
{
    // No files are created in this test: the path is chosen by the folder alone, whether or not
    // the file exists.
    EXPECT_EQ(
        CZELKOR16RApp::ResolveStartupPath(QStringLiteral("a.zkd"), Dir("lookup"), QStringLiteral("ZKD")),
        Dir("lookup") + QStringLiteral("a.zkd"));
    // Resolving also stores the folder in the profile, under the kind given as the third argument
    // followed by "_Load".
    EXPECT_EQ(platform::GetProfileString(QStringLiteral("Folders"), QStringLiteral("ZKD_Load")),
              Dir("lookup"));
    // The folder "gone" does not exist, so only the file name is kept and joined to the look-up
    // folder.
    EXPECT_EQ(CZELKOR16RApp::ResolveStartupPath(m_root + QStringLiteral("gone/b.osc"), Dir("lookup"),
                                                QStringLiteral("OSC")),
              Dir("lookup") + QStringLiteral("b.osc"));
    EXPECT_EQ(CZELKOR16RApp::ResolveStartupPath(Dir("other") + QStringLiteral("c.clb"), Dir("lookup"),
                                                QStringLiteral("CLB")),
              Dir("other") + QStringLiteral("c.clb"));
    // With no look-up folder either, the name comes back unchanged and so stays relative to the
    // current folder.
    EXPECT_EQ(CZELKOR16RApp::ResolveStartupPath(QStringLiteral("d.lfg"), QString(), QStringLiteral("LFG")),
              QStringLiteral("d.lfg"));
}
