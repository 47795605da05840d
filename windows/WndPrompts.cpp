/*
 * Forwards a file-name request to CFilePrompt::Ask, treating any nonzero open as true and
 * returning strictly TRUE or FALSE.
 */
#include "WndPrompts.h"

#include "files/FilePrompt.h"

#include <QStringList>

BOOL CWndPrompts::PromptFileName(QString* path, BOOL open, const QString& filter, const QString& defaultExt,
                                 const QString& fileName, const QString& folder)
{
    return CFilePrompt::Ask(path, open != FALSE, filter, defaultExt, fileName, folder) ? TRUE : FALSE;
}
