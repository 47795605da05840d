// The project file and the project window: the round trip of a tree (and of the empty project),
// files refused by kind or cut short with nothing taken, the window's placing of files (bare names
// in the project folder, one item per text, parents found by text), its context menu's offers and
// the opening of a file by its extension.
#include "../kernel/DialogScript.h"
#include "BoxRecorder.h"

#include "common/TextField.h"
#include "desk/ProjectDlg.h"
#include "desk/ProjectWnd.h"
#include "kernel/FileException.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// Turns a tree record's szParent or szText into a QString for comparing. The length passed is 260;
// two such fields make up the 520 bytes that a record takes in the file.
QString Text(const char* field)
{
    return CopyAnsiToWide(field, 260);
}

// Gives each test its own temporary project folder and puts the working directory back afterwards,
// since opening a file from the project window changes it for the whole process.
class ProjectFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The canonical form is kept because a test compares it with the canonical current
        // directory; a temporary path that runs through a symbolic link would otherwise differ as
        // text.
        folder = QDir(dir.path()).canonicalPath();
        saved = QDir::currentPath();
    }
    // Runs before the fixture's members are destroyed, so the process has left the temporary
    // folder by the time QTemporaryDir removes it.
    void TearDown() override { QDir::setCurrent(saved); }
    // Builds the head record the tests write. What is not set here stays zero, bOpen and dwCount
    // included, so the values read back for those two come from CProjectFile and not from this
    // helper.
    TAGProjectData Record(const QString& name) const
    {
        TAGProjectData d{};
        CProjectFile::SetFolder(&d, folder);
        CProjectFile::SetName(&d, name);
        d.Placement.length = sizeof(TAGWindowPlacement);
        d.Placement.rcRight = 300;
        d.Placement.rcBottom = 200;
        return d;
    }
    QString Path(const QString& name) const { return folder + QLatin1Char('/') + name; }

    QTemporaryDir dir;
    QString folder;
    QString saved;
};

// Writes a tree, checks the raw bytes, then reads it back over stale output. The second tree is
// three levels deep: a category, a file in it and a file made from that file.
TEST_F(ProjectFiles, TreeAndEmptyProjectRoundTrip)
{
    const std::vector<std::vector<TAGProjectTreeRec>> trees = {
        {},
        {CProjectFile::MakeRecord(QString(), QStringLiteral("Данные Zelkor ")),
         CProjectFile::MakeRecord(QStringLiteral("Данные Zelkor "), QStringLiteral("a.zkd")),
         CProjectFile::MakeRecord(QStringLiteral("a.zkd"), QStringLiteral("a_loc1.zkd"))},
    };
    for (const auto& tree : trees) {
        const QString path = Path(QStringLiteral("p.zkp"));
        TAGProjectData d = Record(QStringLiteral("Проект ☢")); // a name beyond the code page
        d.dwCount = 99;                                       // the writer takes the real count
        ASSERT_EQ(CProjectFile::Write(path, d, tree, nullptr), CProjectFile::kOk);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // A 96-byte head, the 636-byte project record, then 520 bytes per tree record: 732 bytes
        // for the empty project and 2292 for three records.
        ASSERT_EQ(bytes.size(), qsizetype(96 + 636 + 520 * tree.size()));
        // The layout is pinned byte by byte so that existing files stay readable. The refusal test
        // edits these same bytes: 0 for the magic, 4 and 8 for the version, 12 for the kind.
        EXPECT_EQ(bytes.mid(0, 16), QByteArray::fromHex("131355aa010000000000000006aa0000"));
        EXPECT_EQ(bytes.mid(16, 80), QByteArray(80, '\0'));

        TAGProjectData back{};
        // One old record is put in beforehand: Read must replace the list, not append to it, and
        // reading the empty project must leave it empty.
        std::vector<TAGProjectTreeRec> records{CProjectFile::MakeRecord(QString(), QStringLiteral("old"))};
        ASSERT_EQ(CProjectFile::Read(path, &back, &records, nullptr), CProjectFile::kOk);
        EXPECT_EQ(back.bOpen, 1u);
        EXPECT_EQ(back.dwCount, uint32_t(tree.size()));
        EXPECT_EQ(CProjectFile::Name(back), QStringLiteral("Проект ☢"));
        EXPECT_EQ(back.szName[258], 1); // stored as UTF-16, marked in the field's last bytes
        EXPECT_EQ(CProjectFile::Folder(back), folder);
        EXPECT_EQ(back.Placement.rcRight, 300);
        ASSERT_EQ(records.size(), tree.size());
        // Whole records are compared, so the bytes after the end of each text have to survive the
        // round trip as well.
        for (size_t i = 0; i < tree.size(); ++i)
            EXPECT_EQ(std::memcmp(&records[i], &tree[i], sizeof tree[i]), 0);
    }
}

// Damages a good file in one way per case and checks both the result code and that the caller's
// data is untouched, even when the fault lies after parts that read correctly.
TEST_F(ProjectFiles, RefusedFilesTakeNothing)
{
    const QString path = Path(QStringLiteral("p.zkp"));
    // One tree record gives a file of 96 + 636 + 520 = 1252 bytes, which the cuts below are
    // measured against.
    ASSERT_EQ(CProjectFile::Write(path, Record(QStringLiteral("p")), {CProjectFile::MakeRecord({}, QStringLiteral("x"))},
                                  nullptr),
              CProjectFile::kOk);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    f.close();

    struct Case {
        const char* name;
        void (*edit)(QByteArray&);
        CProjectFile::Result result;
    };
    // The cut at 696 falls inside the project record, which ends at 732. The count stands at 96 +
    // 568, low byte first, so setting its top byte turns 1 into 0x7f000001 records, far more than
    // the file holds. A later version alone is no reason to refuse.
    const Case cases[] = {
        {"another kind", [](QByteArray& b) { b[12] = char(0x09); }, CProjectFile::kWrongKind},
        {"bad magic", [](QByteArray& b) { b[0] = 0; }, CProjectFile::kWrongKind},
        {"cut in the head", [](QByteArray& b) { b.truncate(50); }, CProjectFile::kReadFailed},
        {"cut in the record", [](QByteArray& b) { b.truncate(96 + 600); }, CProjectFile::kReadFailed},
        {"count beyond the file", [](QByteArray& b) { b[96 + 568 + 3] = char(0x7f); }, CProjectFile::kReadFailed},
        {"cut in the tree", [](QByteArray& b) { b.chop(1); }, CProjectFile::kReadFailed},
        {"later version", [](QByteArray& b) { b[4] = 2; b[8] = 1; }, CProjectFile::kOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray b = good;
        c.edit(b);
        QFile w(path);
        ASSERT_TRUE(w.open(QIODevice::WriteOnly | QIODevice::Truncate));
        w.write(b);
        w.close();
        TAGProjectData d{};
        // Marker values: a refused read must leave this count and the three records below as they
        // are.
        d.dwCount = 12345;
        std::vector<TAGProjectTreeRec> records(3);
        EXPECT_EQ(CProjectFile::Read(path, &d, &records, nullptr), c.result);
        if (c.result != CProjectFile::kOk) {
            EXPECT_EQ(d.dwCount, 12345u);
            EXPECT_EQ(records.size(), 3u);
        }
    }
    CFileException error;
    // Null outputs will do here because the missing file fails at opening; the cause is reported
    // through the last argument.
    EXPECT_EQ(CProjectFile::Read(Path(QStringLiteral("none.zkp")), nullptr, nullptr, &error), CProjectFile::kOpenFailed);
    EXPECT_EQ(error.m_cause, int(CFileException::fileNotFound));
}

// Builds a tree through AddFile, then takes it through SaveTree and LoadTree into a second window.
// The item counts carry through the whole test, so one more AddFile shifts the later numbers.
TEST_F(ProjectFiles, WindowPlacesFilesAndKeepsItsTree)
{
    CProjectWnd wnd({});
    wnd.LoadTree(QStringLiteral("p"), folder, {});
    EXPECT_EQ(wnd.windowTitle(), QStringLiteral("p - ") + folder);
    // Categories are ordinary items added without a parent. They must come before the files, which
    // find their parent by its text.
    for (int c = 0; c < CProjectWnd::kCategories; ++c)
        wnd.AddFile(CProjectWnd::CategoryText(c));
    EXPECT_EQ(CProjectWnd::CategoryText(0), QStringLiteral("Данные Zelkor "));
    EXPECT_EQ(CProjectWnd::CategoryText(4), QStringLiteral("Табличные файлы "));
    const QString data = CProjectWnd::CategoryText(0);
    wnd.AddFile(Path(QStringLiteral("a.zkd")), data);           // in the folder: its bare name
    wnd.AddFile(QStringLiteral("/elsewhere/b.zkd"), data);       // elsewhere: the whole path
    wnd.AddFile(Path(QStringLiteral("a.zkd")), data);            // once only
    wnd.AddFile(QStringLiteral("/other/a.zkd"), data);           // a full path is another text
    wnd.AddFile(Path(QStringLiteral("a_f.zkd")), QStringLiteral("a.zkd"));        // under its source
    wnd.AddFile(Path(QStringLiteral("b_f.zkd")), QStringLiteral("/nowhere/b.zkd")); // no such parent
    QTreeWidgetItem* top = wnd.Tree()->topLevelItem(0);
    ASSERT_EQ(top->childCount(), 3);
    EXPECT_EQ(top->child(0)->text(0), QStringLiteral("a.zkd"));
    EXPECT_EQ(top->child(1)->text(0), QStringLiteral("/elsewhere/b.zkd"));
    EXPECT_EQ(top->child(0)->child(0)->text(0), QStringLiteral("a_f.zkd"));
    // Six categories, and b_f.zkd, whose parent was not found.
    EXPECT_EQ(wnd.Tree()->topLevelItemCount(), 7);
    // Six categories, three files under the first, a_f.zkd below a.zkd, and b_f.zkd at the top: 6
    // + 3 + 1 + 1 = 11.
    EXPECT_EQ(wnd.ItemCount(), 11);

    // Records come out depth first, a parent ahead of its children: the category, a.zkd, then
    // a_f.zkd. A load that looks parents up by text therefore finds them already placed.
    const std::vector<TAGProjectTreeRec> records = wnd.SaveTree();
    ASSERT_EQ(records.size(), 11u);
    EXPECT_EQ(Text(records[1].szParent), data);
    EXPECT_EQ(Text(records[2].szParent), QStringLiteral("a.zkd"));
    EXPECT_EQ(Text(records[2].szText), QStringLiteral("a_f.zkd"));
    // A record whose parent is not in the tree stands at the top level.
    std::vector<TAGProjectTreeRec> loaded = records;
    loaded.push_back(CProjectFile::MakeRecord(QStringLiteral("missing"), QStringLiteral("c.csv")));
    CProjectWnd other({});
    other.LoadTree(QStringLiteral("p"), folder, loaded);
    EXPECT_EQ(other.ItemCount(), 12);
    EXPECT_EQ(other.Tree()->topLevelItemCount(), 8);
    const std::vector<TAGProjectTreeRec> again = other.SaveTree();
    // The stray c.csv was added last at the top level, so it is saved after the 11 original
    // records and these can be compared index by index.
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(std::memcmp(&again[i], &records[i], sizeof records[i]), 0) << i;

    // Delete never takes a category; a file goes with the files below it.
    wnd.Tree()->setCurrentItem(top);
    wnd.OnDelete();
    EXPECT_EQ(wnd.ItemCount(), 11);
    wnd.Tree()->setCurrentItem(top->child(0));
    wnd.OnDelete();
    // a.zkd and the a_f.zkd below it are gone: 11 - 2 = 9.
    EXPECT_EQ(wnd.ItemCount(), 9);
}

// Puts one file in each category, then opens and edits it through a host that merely records the
// calls, so no real file has to exist.
TEST_F(ProjectFiles, WindowOpensFilesByExtension)
{
    std::vector<std::tuple<CProjectWnd::Kind, QString, int>> opened;
    CProjectWnd::SHost host;
    host.open = [&](CProjectWnd::Kind k, const QString& f, int edit) { opened.emplace_back(k, f, edit); };
    // Stands in for the file dialog: checks the filter and extension asked for, and answers with a
    // file in the project folder.
    host.chooseFile = [this](const QString& filter, const QString& ext) {
        EXPECT_TRUE(filter.startsWith(QStringLiteral("Табличные файлы (*.csv)")));
        EXPECT_EQ(ext, QStringLiteral("*.csv"));
        return Path(QStringLiteral("load.csv"));
    };
    CProjectWnd wnd(host);
    wnd.LoadTree(QStringLiteral("p"), folder, {});
    for (int c = 0; c < CProjectWnd::kCategories; ++c)
        wnd.AddFile(CProjectWnd::CategoryText(c));
    // Indexed by category. The null leaves the fifth category empty, to be filled by OnInsert
    // below, so that each category ends up with exactly one child.
    const char* files[] = {"a.zkd", "a.osc", "a.lfg", "a.vfg", nullptr, "a.cfg"};
    for (int c = 0; c < CProjectWnd::kCategories; ++c)
        if (files[c])
            wnd.AddFile(Path(QString::fromLatin1(files[c])), CProjectWnd::CategoryText(c));
    // Insert on the loading-line category asks for a file and puts it there.
    wnd.Tree()->setCurrentItem(wnd.Tree()->topLevelItem(4));
    EXPECT_TRUE(CProjectWnd::Offer(wnd.Tree()->currentItem()).insert);
    wnd.OnInsert();
    ASSERT_EQ(wnd.Tree()->topLevelItem(4)->childCount(), 1);

    struct Expect {
        int category;
        CProjectWnd::Kind kind;
        bool edit; // offered by the context menu
    };
    const Expect expects[] = {
        {0, CProjectWnd::kData, true},      {1, CProjectWnd::kSdo, false},  {2, CProjectWnd::kLocation, true},
        {3, CProjectWnd::kVelocity, true},  {4, CProjectWnd::kLines, true}, {5, CProjectWnd::kConfig, false},
    };
    // Moves away from the project folder first; otherwise the check after the loop could pass
    // without the window having changed the directory.
    QDir::setCurrent(QDir::rootPath());
    for (const Expect& e : expects) {
        QTreeWidgetItem* item = wnd.Tree()->topLevelItem(e.category)->child(0);
        wnd.Tree()->setCurrentItem(item);
        const CProjectWnd::SOffer o = CProjectWnd::Offer(item);
        EXPECT_TRUE(o.open && o.remove && !o.insert);
        EXPECT_EQ(o.edit, e.edit);
        opened.clear();
        wnd.OnOpen();
        wnd.OnEdit(); // a double click edits in every category
        // One call from OnOpen with edit 0 and one from OnEdit with edit 1, the latter even where
        // the context menu does not offer editing.
        ASSERT_EQ(opened.size(), 2u);
        EXPECT_EQ(std::get<0>(opened[0]), e.kind);
        // The host receives the item's text, here a bare name, which is why the current directory
        // matters.
        EXPECT_EQ(std::get<1>(opened[0]), item->text(0));
        EXPECT_EQ(std::get<2>(opened[0]), 0);
        EXPECT_EQ(std::get<2>(opened[1]), 1);
    }
    // Bare names resolve in the project folder.
    EXPECT_EQ(QDir::current().canonicalPath(), folder);
    // An unknown extension opens nothing.
    wnd.AddFile(Path(QStringLiteral("notes.txt")), CProjectWnd::CategoryText(0));
    wnd.Tree()->setCurrentItem(wnd.FindItem(QStringLiteral("notes.txt")));
    opened.clear();
    wnd.OnOpen();
    EXPECT_TRUE(opened.empty());
}

// Drives the dialog without showing it: members are set, UpdateData(false) passes them to the
// controls, and the handlers are called directly. The steps share one dialog, so each starts from
// the state the last one left.
TEST_F(ProjectFiles, NewProjectDialogMakesItsFolder)
{
    BoxRecorder boxes;
    CProjectDlg dlg;
    dlg.m_strBaseFolder = folder;
    dlg.m_strPath = folder;
    dlg.UpdateData(false);
    dlg.m_strName = QStringLiteral("Сосуд 1");
    dlg.UpdateData(false);
    // The path becomes the base folder plus the name, and the location file takes the same name.
    dlg.OnNameChanged();
    EXPECT_EQ(dlg.m_strPath, Path(QStringLiteral("Сосуд 1")));
    EXPECT_EQ(dlg.m_strLocFile, QStringLiteral("Сосуд 1"));
    dlg.m_strCfgFile = QStringLiteral("/x/y/настройки.cfg");
    dlg.m_bCfgFile = 1;
    dlg.UpdateData(false);
    // Validate does more than check: it creates the project folder and cuts the configuration
    // file's path down to its bare name, without folder or extension.
    ASSERT_TRUE(dlg.Validate()) << qPrintable(boxes.texts.join('|'));
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("Сосуд 1"))).isDir());
    EXPECT_EQ(dlg.m_strCfgFile, QStringLiteral("настройки"));
    EXPECT_TRUE(boxes.texts.isEmpty());
    // A folder that cannot be made keeps the dialog open with message 131.
    dlg.m_strPath = Path(QStringLiteral("no/such/deep"));
    dlg.UpdateData(false);
    // The parents no/such do not exist either, so the folder cannot be made. The message names the
    // project, not the path.
    EXPECT_FALSE(dlg.Validate());
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("Недопустимое имя проекта: Сосуд 1!"));

    // The folder dialog starts in the project's folder when it exists, else in the base folder;
    // the folder chosen becomes the base of the path, a cancelled one changes nothing.
    FileNameScript folders;
    // Answers are used in order: the first OnBrowse gets a folder, the second an empty string,
    // which counts as cancelled.
    folders.Answer(Path(QStringLiteral("other")));
    folders.Answer(QString());
    dlg.OnBrowse();
    dlg.OnBrowse();
    ASSERT_EQ(folders.requests.size(), 2u);
    EXPECT_EQ(folders.requests[0].mode, platform::FileNameRequest::chooseFolder);
    // The path still points to no/such/deep, which does not exist, so the dialog starts in the
    // base folder.
    EXPECT_EQ(folders.requests[0].folder, folder);
    EXPECT_EQ(dlg.m_strBaseFolder, Path(QStringLiteral("other")));
    // The new base is joined with the project name, replacing the failed path; the cancelled
    // second call has left it so.
    EXPECT_EQ(dlg.m_strPath, Path(QStringLiteral("other/Сосуд 1")));
}

} // namespace
