/*
 * Holds the one environment pointer without ever deleting it, and lets waiting Qt events run for
 * about 50 ms per call.
 */
#include "FilterEnv.h"

#include <QCoreApplication>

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

void IFilterEnv::PumpMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}
