#include "MeasSummEnv.h"

#include "MeasControl.h"
#include "ZELKOR16RApp.h"

int CMeasSummEnv::GetFastAbility()
{
    return m_Kernel.H_GetFastAbility();
}

BOOL CMeasSummEnv::SplitFilePath(const QString& path, QString* folder, QString* name)
{
    return CZELKOR16RApp::SplitFilePath(path, folder, name);
}

QString CMeasSummEnv::GetFolder(const QString& type, int forSave, const QString& path)
{
    return CZELKOR16RApp::GetFolder(type, forSave, path);
}

void CMeasSummEnv::StoreFolder(const QString& path, const QString& type, int mode)
{
    CZELKOR16RApp::StoreFolder(path, type, mode);
}

BOOL CMeasSummEnv::PromptFileName(QString* path, BOOL open, const QString& filter, const QString& defaultExt,
                                  const QString& fileName, const QString& initialFolder)
{
    return CZELKOR16RApp::PromptFileName(path, open, filter, defaultExt, fileName, initialFolder);
}
