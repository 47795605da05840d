// The program's question for the name of a file to open or to save: the file dialog of the dialog
// seam (platform/Dialogs.h, which tests and batch runs answer), and for a file to save that exists
// already the question whether to overwrite it (string 132); on No the dialog is shown again with
// that file's name.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

class CFilePrompt
{
public:
    // path: the name chosen (left as it was when nothing is chosen). open: a file to open, else
    // one to save. filter in the "Description (*.a)|*.a;*.b|...||" form; defaultExt without the
    // dot; fileName the name proposed; folder the folder shown first.
    static bool Ask(QString* path, bool open, const QString& filter, const QString& defaultExt,
                    const QString& fileName = QString(), const QString& folder = QString(),
                    QWidget* parent = nullptr);
    // Several existing files, in the order chosen.
    static bool AskMany(QStringList* paths, const QString& filter, const QString& defaultExt,
                        const QString& folder = QString(), QWidget* parent = nullptr);
};
