/*
 * Fills a dialog request from the arguments and passes back what was chosen. Ask holds the choice
 * in a local string until it is accepted, while AskMany lets the dialog fill the caller's list
 * directly.
 */
#include "FilePrompt.h"
#include "FileStrings.h"

#include "common/ModuleStrings.h"
#include "common/MsgMan.h"
#include "platform/Dialogs.h"

#include <QFileInfo>

bool CFilePrompt::Ask(QString* path, bool open, const QString& filter, const QString& defaultExt,
                      const QString& fileName, const QString& folder, QWidget* parent)
{
    if (!path)
        return false;
    platform::FileNameRequest request;
    request.mode = open ? platform::FileNameRequest::openFile : platform::FileNameRequest::saveFile;
    request.filter = filter;
    request.defaultExt = defaultExt;
    request.fileName = fileName;
    request.folder = folder;
    request.parent = parent;
    QString chosen;
    if (!platform::AskFileName(request, &chosen))
        return false;
    // Runs only for saving. A free name ends it at once, Yes ends it with the existing name, and
    // No asks again, so each new choice is tested too; a cancelled dialog leaves *path untouched.
    while (!open && QFileInfo::exists(chosen)) {
        if (CMsgMan::YesNoMsg(zk::FormatString<filestr::IDS_FILE_EXISTS>(chosen)))
            break;
        request.fileName = QFileInfo(chosen).fileName();
        if (!platform::AskFileName(request, &chosen))
            return false;
    }
    *path = chosen;
    return true;
}

bool CFilePrompt::AskMany(QStringList* paths, const QString& filter, const QString& defaultExt,
                          const QString& folder, QWidget* parent)
{
    platform::FileNameRequest request;
    request.mode = platform::FileNameRequest::openFiles;
    request.filter = filter;
    request.defaultExt = defaultExt;
    request.folder = folder;
    request.parent = parent;
    return platform::AskFileNames(request, paths);
}
