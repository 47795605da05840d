// Modal dialogs and file-name prompts that tests and batch runs can answer without a person,
// beside the message boxes (MsgBox.h): every modal run of a dialog and every question for a file
// or folder name goes through here, and one installed handler of each kind answers them all.
// Both are used on the GUI thread.
#pragma once

#include "MsgBox.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class QDialog;
class QFileDialog;
class QWidget;

namespace platform
{

// ---- modal dialogs --------------------------------------------------------------------------

// Answers a dialog in place of a person: called with the dialog shown (its controls filled), it
// may read and set the controls, press buttons or accept the dialog, and returns the answer.
using DialogHandler = std::function<int(QDialog& dialog)>;
// Installs a handler (an empty one restores the interactive runs); returns the previous one.
DialogHandler SetDialogHandler(DialogHandler handler);

// A handler for the dialogs of class D, answered by fn(dialog); dialogs of another class are
// cancelled.
template <class D, class F>
DialogHandler DialogHandlerFor(F fn)
{
    return [fn](QDialog& d) -> int {
        if (auto* dialog = dynamic_cast<D*>(&d))
            return fn(*dialog);
        return IDCANCEL;
    };
}

// Runs dialog modally: IDOK when it was accepted, else IDCANCEL. With a handler installed the
// dialog is shown, the handler's answer returned and the dialog hidden again; without a GUI
// application it is not run and the answer is IDCANCEL.
int RunModal(QDialog& dialog);

// A colour chosen in the colour dialog, run as any modal dialog (a handler answers the
// QColorDialog: its current colour when it answers IDOK). colour in and out as 0x00BBGGRR; true
// when a colour was chosen.
bool ChooseColour(uint32_t* colour, QWidget* parent);

// ---- file and folder names ------------------------------------------------------------------

struct FileNameRequest {
    enum Mode { openFile, saveFile, openFiles, chooseFolder };
    Mode mode = openFile;
    QString filter;     // "Description (*.a)|*.a;*.b|All|*.*||" (platform/FileFilter.h)
    QString defaultExt; // taken by a name typed without an extension ("zkd", no dot)
    QString fileName;   // the name proposed
    QString folder;     // the folder shown first; empty: the current one
    QWidget* parent = nullptr;
};

// The size a file dialog opens at (bounded by the screen): the folder list, long file names and
// their dates in view.
constexpr int kFileDialogWidth = 900;
constexpr int kFileDialogHeight = 600;

// Sets dialog up for the request as the prompts show it: its mode, name filters (the one the
// proposed name belongs to shown first, its extension taken by a name typed without one), folder,
// proposed name and size.
void PrepareFileDialog(QFileDialog& dialog, const FileNameRequest& request);

// Chooses names in place of a person: true with the names in *chosen, false for a cancelled
// dialog.
using FileNameHandler = std::function<bool(const FileNameRequest& request, QStringList* chosen)>;
// Installs a handler (an empty one restores the interactive dialogs); returns the previous one.
FileNameHandler SetFileNameHandler(FileNameHandler handler);

// Asks for names: one for openFile, saveFile and chooseFolder, one or more for openFiles. The save
// dialog does not ask about an existing file (the callers ask in their own words); the name it
// gives back takes the kind's extension when it ends in none (SaveNameWithExtension,
// FileFilter.h). True with the names in *chosen; false when cancelled, nothing chosen, or without
// a GUI application.
bool AskFileNames(const FileNameRequest& request, QStringList* chosen);
// The one name of a request; *path is left as it was when nothing is chosen.
bool AskFileName(const FileNameRequest& request, QString* path);

} // namespace platform
