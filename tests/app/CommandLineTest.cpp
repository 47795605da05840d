// The command line: switches, folders and the files sorted into their slots by extension.
#include "CommandLine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

// Runs argument lists through CCommandLine and checks what they leave behind: the switch flags,
// the folder strings and the file slots. The parser's complaints arrive through a callback and
// pile up in m_reports, which Parse does not clear, so an emptiness or count check covers every
// Parse call made so far in that test. The fixture supplies a real temporary folder, because a
// folder switch that names a missing directory is reported instead of applied.
class CommandLine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Expected strings are built from this path and compared character for character, so
        // symbolic links in the temporary path are resolved once, here.
        m_root = QDir(m_dir.path()).canonicalPath();
        ASSERT_TRUE(QDir(m_root).mkpath(QStringLiteral("filters")));
    }
    CCommandLine Parse(const QStringList& args)
    {
        // The callback captures the fixture by pointer; each test keeps the returned object in a
        // local, which dies before the fixture.
        CCommandLine cmd([this](const QString& text) { m_reports << text; });
        // Set before parsing, so a test can tell a default that survived from a folder that /f put
        // in its place.
        cmd.m_strFiltersFolder = QStringLiteral("default/Filters");
        cmd.Parse(args);
        return cmd;
    }

    QTemporaryDir m_dir;
    QString m_root;
    QStringList m_reports;
};

} // namespace

TEST_F(CommandLine, SwitchesAndFolders)
{
    const QString filters = m_root + QStringLiteral("/filters");
    // Three spellings of a folder value: joined to the switch, after a space, and already ending
    // in a slash. Each must come out with exactly one slash at the end.
    const CCommandLine cmd =
        Parse({QStringLiteral("/e"), QStringLiteral("/p"), QStringLiteral("/f") + filters,
               QStringLiteral("/l ") + m_root, QStringLiteral("/s") + m_root + QLatin1Char('/')});
    EXPECT_TRUE(m_reports.isEmpty()) << m_reports.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(cmd.m_bExport);
    EXPECT_TRUE(cmd.m_bOffline);
    EXPECT_EQ(cmd.m_strFiltersFolder, filters + QLatin1Char('/'));
    EXPECT_EQ(cmd.m_strLookupFolder, m_root + QLatin1Char('/'));
    EXPECT_EQ(cmd.m_strNewDataFolder, m_root + QLatin1Char('/'));

    const CCommandLine none = Parse({});
    EXPECT_FALSE(none.m_bExport);
    EXPECT_FALSE(none.m_bOffline);
    // No slash is added here: the preset is left as it was when /f is not given.
    EXPECT_EQ(none.m_strFiltersFolder, QStringLiteral("default/Filters"));
    EXPECT_TRUE(none.m_strLookupFolder.isEmpty());
}

TEST_F(CommandLine, BadSwitchesAreReportedAndSkipped)
{
    // Six arguments give five reports, in argument order. Switches are case-sensitive, so /F is
    // unknown although /f exists, and an empty folder after /l counts as a bad directory.
    const CCommandLine cmd = Parse({QStringLiteral("/x"), QStringLiteral("/F"), QStringLiteral("/"),
                                    QStringLiteral("/f") + m_root + QStringLiteral("/missing"),
                                    QStringLiteral("/l"), QStringLiteral("folder")});
    ASSERT_EQ(m_reports.size(), 5);
    EXPECT_EQ(m_reports[0], QStringLiteral("Error Command string: /x"));
    EXPECT_EQ(m_reports[1], QStringLiteral("Error Command string: /F"));
    EXPECT_EQ(m_reports[2], QStringLiteral("Error Command string: /"));
    EXPECT_EQ(m_reports[3],
              QStringLiteral("Error Command string: [/f%1/missing] - bad directory").arg(m_root));
    EXPECT_EQ(m_reports[4], QStringLiteral("Error Command string: [/l] - bad directory"));
    // The default filters folder stays; the plain word is a file of no known kind.
    EXPECT_EQ(cmd.m_strFiltersFolder, QStringLiteral("default/Filters"));
    for (const QString& slot : cmd.m_strFiles)
        EXPECT_TRUE(slot.isEmpty());
}

TEST_F(CommandLine, FilesAreSortedByExtension)
{
    struct Case {
        const char* arg;
        int slot;
    };
    // The mixed case of e.LFG and p.Emf shows that extensions match in either case.
    const Case cases[] = {
        {"d.osc", CCommandLine::SLOT_SDO},     {"e.LFG", CCommandLine::SLOT_LOC},
        {"f.wmf", CCommandLine::SLOT_PICTURE}, {"h.cfg", CCommandLine::SLOT_CONFIG},
        {"i.zkp", CCommandLine::SLOT_PROJECT}, {"j.ase", CCommandLine::SLOT_MESH},
        {"k.crg", CCommandLine::SLOT_ZONES},   {"l.flt", CCommandLine::SLOT_FILTER},
        {"m.clb", CCommandLine::SLOT_CALIBR},  {"n.csv", CCommandLine::SLOT_TEXT},
        {"p.Emf", CCommandLine::SLOT_PICTURE}, {"q.txt", CCommandLine::SLOT_TEXT},
    };
    QStringList args;
    for (const Case& c : cases)
        args << QString::fromLatin1(c.arg);
    // The last name is a known extension without its dot; it must not land in a data slot.
    args << QStringLiteral("ignored.doc") << QStringLiteral("noextension") << QStringLiteral("zkd");
    const CCommandLine cmd = Parse(args);
    EXPECT_TRUE(m_reports.isEmpty());
    // A later file of a kind replaces an earlier one.
    EXPECT_EQ(cmd.m_strFiles[CCommandLine::SLOT_PICTURE], QStringLiteral("p.Emf"));
    EXPECT_EQ(cmd.m_strFiles[CCommandLine::SLOT_TEXT], QStringLiteral("q.txt"));
    for (const Case& c : cases) {
        // These two kinds occur twice in the table, so their first entries (f.wmf, n.csv) have
        // been replaced and would fail the comparison.
        if (c.slot != CCommandLine::SLOT_PICTURE && c.slot != CCommandLine::SLOT_TEXT) {
            EXPECT_EQ(cmd.m_strFiles[c.slot], QString::fromLatin1(c.arg));
        }
    }
    EXPECT_TRUE(cmd.m_strFiles[CCommandLine::SLOT_DATA1].isEmpty());
}

TEST_F(CommandLine, DataFilesFillTwoSlots)
{
    CCommandLine one = Parse({QStringLiteral("a.zkd")});
    EXPECT_EQ(one.m_strFiles[CCommandLine::SLOT_DATA1], QStringLiteral("a.zkd"));
    EXPECT_TRUE(one.m_strFiles[CCommandLine::SLOT_DATA2].isEmpty());

    // The first data file keeps its slot; only the second slot is overwritten, here B.ZKD by
    // c.zkd.
    CCommandLine three = Parse({QStringLiteral("a.zkd"), QStringLiteral("B.ZKD"), QStringLiteral("c.zkd")});
    EXPECT_EQ(three.m_strFiles[CCommandLine::SLOT_DATA1], QStringLiteral("a.zkd"));
    EXPECT_EQ(three.m_strFiles[CCommandLine::SLOT_DATA2], QStringLiteral("c.zkd"));
}

TEST_F(CommandLine, AbsolutePathsAreFilesNotSwitches)
{
    const QString plain = m_root + QStringLiteral("/plainfile");
    // This path exists on disk but has no extension, so it must be passed over without a report
    // and without filling a slot.
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const CCommandLine cmd = Parse(
        {QStringLiteral("/p"), m_root + QStringLiteral("/my data.zkd"), QStringLiteral("/etc/x.osc"), plain});
    EXPECT_TRUE(m_reports.isEmpty()) << m_reports.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(cmd.m_bOffline);
    // "/etc/x.osc" begins with the letters of the /e switch; matching by prefix alone would turn
    // export on.
    EXPECT_FALSE(cmd.m_bExport);
    EXPECT_EQ(cmd.m_strFiles[CCommandLine::SLOT_DATA1], m_root + QStringLiteral("/my data.zkd"));
    EXPECT_EQ(cmd.m_strFiles[CCommandLine::SLOT_SDO], QStringLiteral("/etc/x.osc"));
}

TEST_F(CommandLine, OverlongArgumentsAreRefused)
{
    // MAX_ARG letters plus ".zkd" make MAX_ARG + 4 characters. The extension is a valid one, so
    // only the length can be the reason for refusal, and ok.zkd then gets the first data slot, not
    // the second.
    const QString longName = QString(CCommandLine::MAX_ARG, QLatin1Char('a')) + QStringLiteral(".zkd");
    const CCommandLine cmd = Parse({longName, QStringLiteral("ok.zkd")});
    ASSERT_EQ(m_reports.size(), 1);
    EXPECT_EQ(m_reports[0], QStringLiteral("Error Command string: ") + longName);
    EXPECT_EQ(cmd.m_strFiles[CCommandLine::SLOT_DATA1], QStringLiteral("ok.zkd"));
}
