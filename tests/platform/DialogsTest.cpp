// The dialog seam: a handler answers modal runs (the dialog shown while it answers) and file-name
// prompts, and the previous handler comes back; the file-dialog filters.
#include "platform/Dialogs.h"
#include "platform/FileFilter.h"
#include "platform/MsgBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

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

} // namespace
