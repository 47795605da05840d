#include "FilterEnv.h"

#include <QCoreApplication>
#include <QDialog>

namespace
{
IFilterEnv* g_pEnv = nullptr;
} // namespace

IFilterEnv* IFilterEnv::Get()
{
    return g_pEnv;
}

IFilterEnv* IFilterEnv::Set(IFilterEnv* env)
{
    IFilterEnv* previous = g_pEnv;
    g_pEnv = env;
    return previous;
}

int IFilterEnv::RunModal(QDialog& dialog)
{
    return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

BOOL IFilterEnv::PromptFileNames(QStringList* paths, const QString& filter, const QString& defaultExt)
{
    QString path;
    if (!paths || !PromptFileName(&path, TRUE, filter, defaultExt, QString(), QString()))
        return FALSE;
    *paths = QStringList{path};
    return TRUE;
}

void IFilterEnv::PumpMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}
