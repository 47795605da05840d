/*
 * Assembles a kernel by hand from its configuration, hardware and data managers, fills the
 * hardware tables for one device, and passes ownership to the caller.
 */
#include "FuzzKernel.h"

#include "kernel/ConfigMan.h"
#include "kernel/DataMan.h"
#include "kernel/Kernel.h"
#include "kernel/hardware/ZelkorHard.h"
#include "platform/Win.h"

namespace zkfuzz
{

std::unique_ptr<CKernel> MakeOfflineKernel()
{
    auto k = std::make_unique<CKernel>();
    k->m_pConfigMan = new CConfigMan(k.get());
    k->m_pHard = new CZelkorHard(k.get());
    k->m_pDataMan = new CDataMan(k.get());
    k->H_SetTimeQuant(1000);
    CZelkorHard& h = *k->m_pHard;
    h.m_nDevices = 1;
    h.m_arDeviceTable = {1};
    h.m_arDisplayNums = {1};
    h.m_arDevKinds = {3};
    h.m_arDevFlags1 = {0};
    h.m_arDevFlags2 = {0};
    h.m_arChanPerDevice = {8};
    h.m_arDevStates = {7};
    // One command record, one mode record and one wait event, to match m_nDevices.
    h.m_arCmdRecords.assign(1, SCommandRecord{});
    h.m_arModeRecords.assign(1, SModeRecord{});
    h.m_arWaitEvents.clear();
    h.m_arWaitEvents.push_back(std::make_unique<platform::CEvent>(false, false));
    // Order matters: tables first, then the channels, then the kernel's channel maximum.
    h.RebuildChannels(8);
    k->H_UpdateMaxChan();
    return k;
}

} // namespace zkfuzz
