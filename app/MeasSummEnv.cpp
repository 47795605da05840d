/*
 * Connects the new-measurement dialog to the kernel, the application's static folder helpers and
 * the pre-filter editor. Apart from EditPreFilter, the calls are passed straight on.
 */
#include "MeasSummEnv.h"

#include "MeasControl.h"
#include "ZELKOR16RApp.h"

#include "datafiles/PreFilterEdit.h"

#include <QApplication>

#include <cstring>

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

bool CMeasSummEnv::EditPreFilter(uint8_t* preFilter, int size)
{
    // The bytes are copied as a whole structure, so a buffer of another size is refused.
    if (!preFilter || size != int(sizeof(TAGPreFilterData)))
        return false;
    // The editor works on a local copy; when it returns false the caller's bytes stay unchanged.
    TAGPreFilterData filter;
    std::memcpy(&filter, preFilter, sizeof filter);
    // Over the new-measurement dialog that asks for it.
    if (!CPreFilterEdit::Edit(QApplication::activeModalWidget(), &filter))
        return false;
    std::memcpy(preFilter, &filter, sizeof filter);
    return true;
}
