#include "FilterEnv.h"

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
