// Message boxes that tests and batch runs can answer without a person.
#pragma once

#include "Win.h"

#include <QString>
#include <functional>

// Box kinds and answers (Windows values).
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr UINT MB_DEFBUTTON2 = 0x100; // the second button is the default
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDRETRY = 4;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

namespace platform
{

struct MessageBoxRequest {
    QString text;
    QString caption;
    UINT type = MB_OK;      // buttons | icon | default button
    int defaultButton = IDOK; // the button Return presses (DefaultButton of the type)
};

// The button a box of this type has as its default, the one Return presses: the first of its
// buttons, or the second with MB_DEFBUTTON2 (a box of one button keeps it).
int DefaultButton(UINT type);

// Answers boxes in place of a person. Installed by tests and batch runs; returns the button.
using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;
// Installs a handler (an empty one restores the interactive boxes); returns the previous one.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// Shows a modal box and returns the chosen button. With a handler installed the handler answers
// on the calling thread. Otherwise the box is shown on the GUI thread (a caller on another thread
// waits, serving messages sent to it); without a GUI application the box text goes to stderr and
// the answer is the default button (IDOK, or IDNO for yes/no boxes, IDCANCEL for cancellable ones).
int MessageBox(const QString& text, const QString& caption, UINT type);

// The least width, in pixels, of a shown box whose window frame shows the whole caption.
int CaptionRoom(const QString& caption);

// The text a shown box puts in its label: a zero-width space after each path separator and within
// each longer run of characters that has no other place to break, so that a long path or name wraps
// inside the box instead of being cut at its edge. Rich text is left as it is. A handler gets the
// text as the caller gave it.
QString BreakableText(const QString& text);

} // namespace platform
