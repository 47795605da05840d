// Dialogs and menus a data window runs about itself (its parameters, an axis, an overlay). A
// notice of the kernel served in their modal loop may destroy the window (a location closed by a
// channel-count question, its windows deleted in that loop), so such a dialog is never a child of
// the window, which would destroy it under its own loop: it is owned by the window's top-level
// window and ends, cancelled, as soon as the window goes. Its opener keeps a QPointer on the
// window and touches nothing of it once the loop has returned without it.
#pragma once

class QDialog;
class QWidget;

// The owner of a dialog about window: its top-level window (none when window is one itself).
QWidget* WindowDialogOwner(QWidget* window);
// Ends dialog, cancelled, when window is destroyed (nothing for no window).
void EndDialogWithWindow(QDialog& dialog, QWidget* window);
