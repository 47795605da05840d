/*
 * Answers modal dialogs and file-name questions through an installed handler or, without one,
 * through Qt's own dialogs. Each kind has a slot that holds its handler under a lock; a call takes
 * a copy and runs it with the lock released. Where there is neither a handler nor a QApplication,
 * the answer is that of a cancelled dialog. The colour choice runs through RunModal and so shares
 * the dialog handler, while names from either source pass the same checks in AskFileNames.
 */
#include "Dialogs.h"
#include "FileFilter.h"
#include "MsgBox.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QScreen>
#include <QSplitter>
#include <QTreeView>

#include <mutex>

namespace platform
{

namespace
{

template <class Handler> struct Slot {
    std::mutex m;
    Handler handler;

    // Returns a copy, so that the handler runs outside the lock. A handler that installs another
    // one would otherwise wait for the mutex its own thread holds.
    Handler Get()
    {
        std::lock_guard lk(m);
        return handler;
    }
    Handler Swap(Handler h)
    {
        std::lock_guard lk(m);
        std::swap(handler, h);
        return h;
    }
};

// Made on first use and never deleted, so the slot can still be used while static objects are
// destroyed at exit.
Slot<DialogHandler>& dialogSlot()
{
    static auto* s = new Slot<DialogHandler>;
    return *s;
}

Slot<FileNameHandler>& fileSlot()
{
    static auto* s = new Slot<FileNameHandler>;
    return *s;
}

// A plain QCoreApplication does not count, since widgets need a QApplication.
bool HasGuiApplication()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

bool ShowFileDialog(const FileNameRequest& r, QStringList* chosen)
{
    QFileDialog dialog(r.parent);
    PrepareFileDialog(dialog, r);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *chosen = dialog.selectedFiles();
    return true;
}

} // namespace

void PrepareFileDialog(QFileDialog& dialog, const FileNameRequest& r)
{
    switch (r.mode) {
    case FileNameRequest::openFile:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    case FileNameRequest::saveFile:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        break;
    case FileNameRequest::openFiles:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        break;
    case FileNameRequest::chooseFolder:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        break;
    }
    const QStringList filters = FileDialogFilters(r.filter);
    QString ext = r.defaultExt;
    // The extension may come as a pattern: "*.zkd" becomes "zkd".
    ext.remove(QLatin1Char('*')).remove(QLatin1Char('.'));
    if (r.mode != FileNameRequest::chooseFolder && !filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // The filter shown first is the one the proposed name belongs to ("x.txt" under "*.txt").
        const int index = FilterIndexForName(r.filter, r.fileName, ext);
        if (index < filters.size())
            dialog.selectNameFilter(filters[index]);
        // A name typed without an extension takes the one of the filter chosen (the kind's own
        // under a filter of all files).
        const auto suffixOf = [filter = r.filter, filters, ext](const QString& shown) {
            const QString own = FilterExtensionAt(filter, int(filters.indexOf(shown)));
            return own.isEmpty() ? ext : own;
        };
        // The lambda holds its own copies of the filter texts, because it runs after this function
        // has returned. With the dialog as context, the connection ends with it.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog, suffixOf](const QString& shown) { dialog.setDefaultSuffix(suffixOf(shown)); });
        // The signal reports the later choices; the suffix for the filter shown first is worked
        // out here.
        ext = suffixOf(dialog.selectedNameFilter());
    }
    dialog.setDefaultSuffix(ext);
    if (!r.folder.isEmpty())
        dialog.setDirectory(r.folder);
    // A proposed name that is a pattern ("*.zkd") proposes nothing.
    if (!r.fileName.isEmpty() && !r.fileName.contains(QLatin1Char('*')))
        dialog.selectFile(r.fileName);
    // Room for the folder list and long file names: the dialog's own size shows a few short names.
    QSize size(kFileDialogWidth, kFileDialogHeight);
    // At most nine tenths of the free screen area: 800 x 600 free gives 720 x 540. The dialog's
    // minimum size still wins over this bound.
    if (const QScreen* screen = dialog.screen())
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    dialog.resize(size.expandedTo(dialog.minimumSizeHint()));
    // The dialog drawn by Qt itself: the names take the room left by the size, type and date
    // columns, which show their texts whole, and the places beside them their names.
    if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = details->header();
        const QFontMetrics fm(details->font());
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        // Sample texts measured in the view's own font give the widths, so they follow the font
        // size.
        const int widths[] = {fm.horizontalAdvance(QStringLiteral("0000,0 KiB")),
                              fm.horizontalAdvance(QStringLiteral("Файл \"zkd\"")),
                              fm.horizontalAdvance(QStringLiteral("00.00.0000 00:00"))};
        for (int c = 1; c <= 3 && c < header->count(); ++c)
            header->resizeSection(c, widths[c - 1] + 2 * fm.averageCharWidth());
    }
    // The places get a fifth of the width: 180 of 900, with 720 left for the names.
    if (auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter")); splitter && splitter->count() == 2)
        splitter->setSizes({size.width() / 5, size.width() - size.width() / 5});
}

DialogHandler SetDialogHandler(DialogHandler handler)
{
    return dialogSlot().Swap(std::move(handler));
}

int RunModal(QDialog& dialog)
{
    if (DialogHandler handler = dialogSlot().Get()) {
        dialog.show();
        // The handler's return value is the answer. Accepting the dialog inside the handler does
        // not by itself make it IDOK.
        const int result = handler(dialog);
        dialog.hide();
        return result;
    }
    if (!HasGuiApplication())
        return IDCANCEL;
    return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

bool ChooseColour(uint32_t* colour, QWidget* parent)
{
    if (!colour)
        return false;
    const uint32_t c = *colour;
    // Red is in the lowest byte: 0x00FF8000 opens the dialog at red 0, green 128, blue 255.
    QColorDialog dialog(QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)), parent);
    if (RunModal(dialog) != IDOK)
        return false;
    // The current colour, not the selected one, which Qt sets only on acceptance: a handler may
    // answer IDOK without accepting the dialog.
    const QColor chosen = dialog.currentColor();
    if (!chosen.isValid())
        return false;
    *colour = uint32_t(chosen.red()) | uint32_t(chosen.green()) << 8 | uint32_t(chosen.blue()) << 16;
    return true;
}

FileNameHandler SetFileNameHandler(FileNameHandler handler)
{
    return fileSlot().Swap(std::move(handler));
}

bool AskFileNames(const FileNameRequest& request, QStringList* chosen)
{
    if (!chosen)
        return false;
    // Names are gathered aside, so *chosen keeps its content on each path that returns false.
    QStringList names;
    if (FileNameHandler handler = fileSlot().Get()) {
        if (!handler(request, &names))
            return false;
    } else if (!HasGuiApplication() || !ShowFileDialog(request, &names)) {
        return false;
    }
    // Empty names are dropped first, so a handler that answers true with nothing but empty names
    // counts as a cancel.
    names.removeAll(QString());
    if (names.isEmpty())
        return false;
    // A handler may give several names where one was asked for; the first is kept.
    if (request.mode != FileNameRequest::openFiles)
        names = names.mid(0, 1);
    // A saved name that ends in no extension takes its kind's.
    if (request.mode == FileNameRequest::saveFile)
        names[0] = SaveNameWithExtension(names[0], request.defaultExt);
    *chosen = names;
    return true;
}

bool AskFileName(const FileNameRequest& request, QString* path)
{
    // A true answer from AskFileNames means at least one name, so taking the first is valid.
    QStringList chosen;
    if (!path || !AskFileNames(request, &chosen))
        return false;
    *path = chosen.first();
    return true;
}

} // namespace platform
