/*
 * Gives the set-up dialogs their answers through replaceable callbacks, each wrapper testing its
 * callback and falling back to a plain default when it is empty. FromKernel binds the callbacks to
 * a live kernel and ForgetKernel empties them again, so one shared object serves with or without a
 * kernel.
 */
#include "SetupEnv.h"

#include "SetupStrings.h"

#include "common/ModuleStrings.h"
#include "kernel/Kernel.h"
#include "platform/MsgBox.h"

QString CSetupEnv::ChanName(uint32_t channel, uint32_t suffix) const
{
    if (chanName)
        return chanName(channel, suffix);
    // Channels count from 0 but are shown from 1: channel 4 gives "05", and with suffix 2 "05(2)".
    QString name = QString::asprintf("%02u", channel + 1);
    if (suffix != 0)
        name += QString::asprintf("(%u)", suffix);
    return name;
}

void CSetupEnv::MemFailed(const QString& place, uint64_t bytes) const
{
    if (memFailed)
        memFailed(place, bytes);
}

void CSetupEnv::ShowFileError(const QString& path, const CFileException& e) const
{
    if (fileError)
        fileError(path, e);
    else
        platform::MessageBox(path, zk::LoadString(locsetup::IDS_INPUT_ERROR), MB_OK | MB_ICONERROR);
}

// GetAtten tests its own accessor, so install getAtten and setAtten together; with only one, a
// stored table is not read back.
void CSetupEnv::SetAtten(const std::vector<TAGAttenPoint>& table)
{
    if (setAtten)
        setAtten(table);
    else
        m_OwnAtten = table;
}

void CSetupEnv::FromKernel(CKernel& kernel)
{
    // The lambdas keep this bare pointer, so ForgetKernel must run before the kernel is destroyed.
    CKernel* k = &kernel;
    chanName = [k](uint32_t ch, uint32_t suffix) { return k->H_GetChanString(ch, suffix, 1, -1); };
    boardChanName = [k](uint32_t ch, uint32_t suffix) { return k->H_GetChanString(ch, suffix, 1, 0); };
    chanColor = [k](uint32_t ch) { return uint32_t(k->H_GetChannelColor(ch)); };
    isBoardEqual = [k](uint32_t a, uint32_t b) { return k->H_IsBoardEqual(a, b) != 0; };
    contrVersion = [k] { return uint32_t(k->GetContrVersion()); };
    systemType = [k] { return int(k->GetSystemType()); };
    isParametChan = [k](uint32_t ch) { return k->IsEnableParametChan(ch) != 0; };
    maxChannel = [k] { return uint32_t(k->H_GetMaxChannel()); };
    memFailed = [k](const QString& place, uint64_t bytes) { k->MemFailed(place, UINT(bytes)); };
    fileError = [k](const QString& path, const CFileException& e) { k->ShowFileError(path, &e); };
}

void CSetupEnv::ForgetKernel()
{
    chanName = nullptr;
    boardChanName = nullptr;
    chanColor = nullptr;
    // Once empty, IsBoardEqual returns true for every pair of channels.
    isBoardEqual = nullptr;
    contrVersion = nullptr;
    systemType = nullptr;
    isParametChan = nullptr;
    maxChannel = nullptr;
    memFailed = nullptr;
    fileError = nullptr;
}

CSetupEnv& SetupEnv()
{
    // Built on the first call; every caller shares this object, so a changed callback affects them
    // all.
    static CSetupEnv env;
    return env;
}
