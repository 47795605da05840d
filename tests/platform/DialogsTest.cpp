// The dialog seam: a handler answers modal runs (the dialog shown while it answers) and file-name
// prompts, and the previous handler comes back; the file-dialog filters.
#include "platform/Dialogs.h"
#include "platform/FileFilter.h"
#include "platform/MsgBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QSplitter>
#include <QTreeView>
#include <QScreen>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

// A box whose text is shorter than its caption ("Ошибка ввода" both) is wide enough for the window
// frame to show the whole caption beside its icon and buttons.
TEST(MessageBoxes, AShortTextLeavesRoomForTheWholeCaption)
{
    const QString caption = QStringLiteral("Ошибка ввода");
    int width = 0;
    QTimer::singleShot(0, [&width] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            width = box->width();
            box->button(QMessageBox::Ok)->click();
        }
    });
    EXPECT_EQ(platform::MessageBox(caption, caption, MB_OK | MB_ICONWARNING), IDOK);
    EXPECT_GE(width, platform::CaptionRoom(caption));
    EXPECT_GT(platform::CaptionRoom(caption), QFontMetrics(QApplication::font()).horizontalAdvance(caption) + 50);
}

// A long path in a shown box wraps inside the box, not cut at its edge: every line of the label
// fits the label's width, and the label says the whole text. A handler gets the text as given.
TEST(MessageBoxes, ALongPathWrapsInsideTheBox)
{
    // One folder name with no place where a line may break.
    const QString folder = QStringLiteral("/home/stand/Versuchsverzeichnis_für_Hochfrequenz_Bandpassfilter_"
                                          "Schallemissionsanalyse_Druckbehälter_Abnahmeprüfung_2024_Behälter_"
                                          "B17_Messreihe_Nummer_0042");
    const QString text = QStringLiteral("Каталог фильтров: %1 слишком длинный и не используется!").arg(folder);
    QString shown;
    int needed = 0;
    int room = 0;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            shown = label->text();
            room = label->width();
            needed = QFontMetrics(label->font())
                         .boundingRect(QRect(0, 0, room, 100000), Qt::TextWordWrap, shown)
                         .width();
        }
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(platform::MessageBox(text, QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR), IDOK);
    ASSERT_GT(room, 0);
    EXPECT_LE(needed, room);
    EXPECT_EQ(QString(shown).remove(QChar(0x200B)), text);

    platform::MessageBoxRequest seen;
    const platform::MessageBoxHandler previous = platform::SetMessageBoxHandler([&](const auto& r) {
        seen = r;
        return IDOK;
    });
    platform::MessageBox(text, QStringLiteral("Ошибка"), MB_OK);
    platform::SetMessageBoxHandler(previous);
    EXPECT_EQ(seen.text, text);
}

// Return in a shown box presses its default button: the first one, or the second where the type
// asks for it, whatever the buttons; the handler is told the same default.
TEST(MessageBoxes, ReturnPressesTheDefaultButtonOfEveryBoxType)
{
    struct Case {
        UINT type;
        int answer;
    };
    const Case cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL, IDYES},
        {MB_YESNOCANCEL | MB_DEFBUTTON2, IDNO},
        {MB_RETRYCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_OK | MB_DEFBUTTON2, IDOK}, // one button: it stays the default
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::DefaultButton(c.type), c.answer) << "type " << c.type;
        QTimer::singleShot(0, [] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QCoreApplication::sendEvent(box, &press);
            }
        });
        EXPECT_EQ(platform::MessageBox(QStringLiteral("Завершить операцию?"), QStringLiteral("Zelkor"), c.type),
                  c.answer)
            << "type " << c.type;
    }
    platform::MessageBoxRequest seen;
    const platform::MessageBoxHandler previous = platform::SetMessageBoxHandler([&](const auto& r) {
        seen = r;
        return IDOK;
    });
    platform::MessageBox(QString(), QString(), MB_YESNO | MB_DEFBUTTON2);
    EXPECT_EQ(seen.defaultButton, IDNO);
    platform::MessageBox(QString(), QString(), MB_YESNO);
    EXPECT_EQ(seen.defaultButton, IDYES);
    platform::SetMessageBoxHandler(previous);
}

TEST(Dialogs, TheHandlerAnswersModalRunsWithTheDialogShown)
{
    QDialog dialog;
    bool shown = false;
    const platform::DialogHandler previous = platform::SetDialogHandler([&](QDialog& d) {
        shown = d.isVisible();
        d.accept();
        return IDOK;
    });
    EXPECT_EQ(platform::RunModal(dialog), IDOK);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The handler put back is answered by again.
    platform::DialogHandler mine = platform::SetDialogHandler(previous);
    EXPECT_TRUE(bool(mine));
}

TEST(Dialogs, TheHandlerChoosesFileNamesAndSeesTheRequest)
{
    std::vector<platform::FileNameRequest> asked;
    QStringList answer{QStringLiteral("/a/one.zkd"), QStringLiteral("/a/two.zkd")};
    const platform::FileNameHandler previous =
        platform::SetFileNameHandler([&](const platform::FileNameRequest& r, QStringList* chosen) {
            asked.push_back(r);
            *chosen = answer;
            return !answer.isEmpty();
        });
    platform::FileNameRequest r;
    r.mode = platform::FileNameRequest::openFiles;
    r.filter = QStringLiteral("Данные (*.zkd)|*.zkd||");
    r.defaultExt = QStringLiteral("zkd");
    QStringList chosen;
    ASSERT_TRUE(platform::AskFileNames(r, &chosen));
    EXPECT_EQ(chosen, answer);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].mode, platform::FileNameRequest::openFiles);
    EXPECT_EQ(asked[0].filter, r.filter);

    // A single name takes the first one; a cancelled or empty answer leaves the path as it was.
    r.mode = platform::FileNameRequest::saveFile;
    QString path = QStringLiteral("kept");
    ASSERT_TRUE(platform::AskFileName(r, &path));
    EXPECT_EQ(path, QStringLiteral("/a/one.zkd"));
    answer = {QString()};
    path = QStringLiteral("kept");
    EXPECT_FALSE(platform::AskFileName(r, &path));
    answer.clear();
    EXPECT_FALSE(platform::AskFileName(r, &path));
    EXPECT_EQ(path, QStringLiteral("kept"));
    platform::SetFileNameHandler(previous);
}

TEST(Dialogs, TheColourDialogRunsAsAnyDialog)
{
    // The dialog shows the colour given (0x00BBGGRR); the answer's colour comes back, a cancel
    // leaves the colour as it was.
    QColor shown;
    const platform::DialogHandler previous =
        platform::SetDialogHandler(platform::DialogHandlerFor<QColorDialog>([&](QColorDialog& d) {
            shown = d.currentColor();
            d.setCurrentColor(QColor(0x11, 0x22, 0x33));
            return int(IDOK);
        }));
    uint32_t colour = 0x00FF0080;
    ASSERT_TRUE(platform::ChooseColour(&colour, nullptr));
    EXPECT_EQ(shown, QColor(0x80, 0x00, 0xFF));
    EXPECT_EQ(colour, 0x00332211u);
    platform::SetDialogHandler([](QDialog&) { return int(IDCANCEL); });
    EXPECT_FALSE(platform::ChooseColour(&colour, nullptr));
    EXPECT_EQ(colour, 0x00332211u);
    platform::SetDialogHandler(previous);
}

TEST(Dialogs, FilterTextsBecomeNameFiltersShowingTheirPatternsOnce)
{
    EXPECT_EQ(platform::FileDialogFilters(
                  QStringLiteral("Данные (*.zkd, *.dat)|*.zkd;*.dat|Все файлы ( *.* )|*.*||")),
              (QStringList{QStringLiteral("Данные (*.zkd *.dat)"), QStringLiteral("Все файлы (*.*)")}));
    EXPECT_EQ(platform::FileDialogFilters(QStringLiteral("||")), QStringList());
    EXPECT_EQ(platform::FileDialogFilters(QStringLiteral("Any|")), QStringList{QStringLiteral("Any (*)")});
}

// A saved name that ends in an extension (letters and digits after its last dot) keeps it, whatever
// the kind; one without an extension, or ending in something that is none, takes the kind's. The
// filter shown first is the one the proposed name belongs to.
TEST(Dialogs, SaveNamesWithoutAnExtensionTakeTheirKinds)
{
    const QString data = QStringLiteral("Данные Zelkor (*.zkd)|*.zkd|Все файлы ( *.* )|*.*||");
    const QString table =
        QStringLiteral("Табличные файлы (*.csv)|*.csv|Текстовые файлы (*.txt)|*.txt|Все файлы ( *.* )|*.*||");
    struct Case {
        const char* ext;
        const char* name;
        const char* saved;
    };
    const Case cases[] = {
        {"zkd", "/d/aem15_12_26#01_flt+AdB(75..)", "/d/aem15_12_26#01_flt+AdB(75..).zkd"},
        {"zkd", "/d/notes.dat", "/d/notes.dat"},
        {"zkd", "/d/aem.01", "/d/aem.01"},
        {"zkd", "/d/отчёт.тхт", "/d/отчёт.тхт"},
        {"zkd", "/d/a.b-c", "/d/a.b-c.zkd"},
        {"zkd", "/d/a.b c", "/d/a.b c.zkd"},
        {"zkd", "/d/run", "/d/run.zkd"},
        {"zkd", "/d/run.", "/d/run.zkd"},
        {"zkd", "/d/run.ZKD", "/d/run.ZKD"},
        {"zkd", "/d.x/run", "/d.x/run.zkd"},
        {"", "/d/run", "/d/run"},
        {"csv", "/d/aem_zkd.txt", "/d/aem_zkd.txt"},
        {"csv", "/d/aem_zkd.csv", "/d/aem_zkd.csv"},
        {"csv", "/d/aem_zkd", "/d/aem_zkd.csv"},
        {"csv", "/d/aem_zkd.dat", "/d/aem_zkd.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::SaveNameWithExtension(QString::fromUtf8(c.name), QString::fromUtf8(c.ext)),
                  QString::fromUtf8(c.saved));
    }
    EXPECT_EQ(platform::FilterExtensions(table), (QStringList{QStringLiteral("csv"), QStringLiteral("txt")}));
    EXPECT_EQ(platform::FilterIndexForName(table, QStringLiteral("aem_zkd.txt"), QStringLiteral("csv")), 1);
    EXPECT_EQ(platform::FilterIndexForName(table, QStringLiteral("aem_zkd.csv"), QStringLiteral("csv")), 0);
    EXPECT_EQ(platform::FilterIndexForName(table, QStringLiteral("aem_zkd"), QStringLiteral("txt")), 1);
    EXPECT_EQ(platform::FilterIndexForName(data, QStringLiteral("x(75..)"), QStringLiteral("zkd")), 0);
    EXPECT_EQ(platform::FilterExtensionAt(table, 1), QStringLiteral("txt"));
    EXPECT_EQ(platform::FilterExtensionAt(table, 2), QString());

    // Through the prompt: what the dialog (here its handler) gives back for a save.
    const platform::FileNameHandler previous =
        platform::SetFileNameHandler([](const platform::FileNameRequest& r, QStringList* chosen) {
            *chosen = QStringList{r.fileName};
            return true;
        });
    platform::FileNameRequest r;
    r.mode = platform::FileNameRequest::saveFile;
    r.filter = data;
    r.defaultExt = QStringLiteral("zkd");
    r.fileName = QStringLiteral("/d/aem15_12_26#01_flt+AdB(75..)");
    QString path;
    ASSERT_TRUE(platform::AskFileName(r, &path));
    EXPECT_EQ(path, QStringLiteral("/d/aem15_12_26#01_flt+AdB(75..).zkd"));
    r.fileName = QStringLiteral("/d/notes.dat");
    ASSERT_TRUE(platform::AskFileName(r, &path));
    EXPECT_EQ(path, QStringLiteral("/d/notes.dat"));
    r.fileName = QStringLiteral("/d/aem15_12_26#01_flt+AdB(75..)");
    r.mode = platform::FileNameRequest::openFile; // an open takes the name as it is
    ASSERT_TRUE(platform::AskFileName(r, &path));
    EXPECT_EQ(path, r.fileName);
    platform::SetFileNameHandler(previous);
}

// The save dialog as the prompts make it: the export's ".txt" name under the text files' filter,
// a name typed without an extension taking the one of the filter shown, and room for the files.
TEST(Dialogs, TheFileDialogShowsTheFilterOfTheProposedNameAtAWorkableSize)
{
    platform::FileNameRequest r;
    r.mode = platform::FileNameRequest::saveFile;
    r.filter =
        QStringLiteral("Табличные файлы (*.csv)|*.csv|Текстовые файлы (*.txt)|*.txt|Все файлы ( *.* )|*.*||");
    r.defaultExt = QStringLiteral("csv");
    r.fileName = QStringLiteral("aem15_12_26#01_zkd.txt");
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    platform::PrepareFileDialog(dialog, r);
    EXPECT_EQ(dialog.selectedNameFilter(), QStringLiteral("Текстовые файлы (*.txt)"));
    EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("txt"));
    dialog.selectNameFilter(QStringLiteral("Табличные файлы (*.csv)"));
    emit dialog.filterSelected(QStringLiteral("Табличные файлы (*.csv)"));
    EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("csv"));
    emit dialog.filterSelected(QStringLiteral("Все файлы (*.*)"));
    EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("csv"));
    // Not the few short names of the dialog's own size (636 x 412 here).
    const QSize screen = dialog.screen() ? dialog.screen()->availableGeometry().size() : QSize(1280, 1024);
    EXPECT_GE(dialog.width(), std::min(platform::kFileDialogWidth, screen.width() * 9 / 10));
    EXPECT_GE(dialog.height(), std::min(platform::kFileDialogHeight, screen.height() * 9 / 10));
    // The size, type and date columns show their texts whole; the places list its names.
    auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(details, nullptr);
    const QFontMetrics fm(details->font());
    EXPECT_GE(details->header()->sectionSize(1), fm.horizontalAdvance(QStringLiteral("145,8 KiB")));
    EXPECT_GE(details->header()->sectionSize(3), fm.horizontalAdvance(QStringLiteral("15.12.2026 19:55")));
    auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
    ASSERT_NE(splitter, nullptr);
    dialog.show();
    QCoreApplication::processEvents();
    EXPECT_GE(splitter->sizes().value(0), dialog.width() / 6);
    dialog.hide();
}

} // namespace
