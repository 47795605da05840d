/*
 * Ties a dialog to a window through its owner and the window's destroyed signal.
 */
#include "WindowDialog.h"

#include <QDialog>
#include <QWidget>

QWidget* WindowDialogOwner(QWidget* window)
{
    QWidget* top = window ? window->window() : nullptr;
    return top != window ? top : nullptr;
}

void EndDialogWithWindow(QDialog& dialog, QWidget* window)
{
    // With the dialog as receiver, Qt drops the connection if the dialog goes first.
    if (window)
        QObject::connect(window, &QObject::destroyed, &dialog, &QDialog::reject);
}
