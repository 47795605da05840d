// CKernel's record decoders: they fetch the channel facts a field needs from the hardware manager
// and decode through zk::records (KernelRecords.h), which owns the layouts and the arithmetic.
#include "Kernel.h"

#include "DataMan.h"
#include "KernelRecords.h"
#include "hardware/ZelkorHard.h"

#include <QFile>

namespace
{

// ---- channel facts from the hardware manager ----
// The only place the decoders reach into the hardware manager and the data manager. Without a
// hardware manager (no initialisation yet) a channel takes the values of a channel that does not
// exist: microvolt factor 1.0, threshold 0, no energy correction.

double ExactAmpMkV(CKernel& kernel, const TAG_EV_DATA_OUT& hit)
{
    if (CZelkorHard* hard = kernel.GetHardPtr())
        return hard->Calc_Exact_Amp_mkV(
            const_cast<TAG_EV_DATA_OUT*>(&hit)); // takes the hit as void* or record pointer
    const double a = zk::records::ExtractData(hit, 5);
    return a == 0 ? 1.0 : a;
}

uint32_t ChannelThreshold(CKernel& kernel, uint16_t channel)
{
    CZelkorHard* hard = kernel.GetHardPtr();
    return hard ? hard->GetChannelThresh(channel) : 0;
}

double OscMkVFactor(CKernel& kernel, uint16_t channel)
{
    CZelkorHard* hard = kernel.GetHardPtr();
    return hard ? hard->Get_K_mkV_sdo(channel) : 1.0;
}

bool EnergyCorrection(CKernel& kernel, uint16_t channel)
{
    CZelkorHard* hard = kernel.GetHardPtr();
    return hard && hard->HasEnergyCorrection(channel);
}

// The data manager's list of command-record file positions, filled by its file scan.
std::span<const uint64_t> CommandPositions(CKernel& kernel)
{
    if (CDataMan* dm = kernel.GetDataManPtr())
        return dm->m_arrCmdPositions;
    return {};
}

} // namespace

double CKernel::ExtractData(void* hit, WORD code)
{
    const auto& h = *static_cast<const TAG_EV_DATA_OUT*>(hit);
    zk::records::SHitChannelFacts facts;
    if (code == 10)
        facts.dExactAmpMkV = ExactAmpMkV(*this, h);
    else if (code == 25)
        facts.nThreshold = ChannelThreshold(*this, h.wChannel);
    return zk::records::ExtractData(h, code, facts);
}

DWORD CKernel::ExtractAvData(void* rec, BYTE code)
{
    const auto& r = *static_cast<const TAG_EV_AVG_OUT*>(rec);
    const double k = zk::records::AvCodeNeedsChannel(r, code) ? OscMkVFactor(*this, r.wChannel) : 1.0;
    return zk::records::ExtractAvData(r, code, k);
}

DWORD CKernel::ExtractUAvData(void* rec, BYTE code)
{
    return zk::records::ExtractUAvData(*static_cast<const TAG_UNI_AVG_OUT*>(rec), code);
}

DWORD CKernel::ExtractChData(WORD* rec, BYTE code)
{
    return zk::records::ExtractChData(rec, code);
}

double CKernel::ExtractTimeQuant(WORD flags, int a)
{
    return zk::records::ExtractTimeQuant(flags, a);
}

int CKernel::ExtractTimeDigit(WORD flags)
{
    return zk::records::ExtractTimeDigit(flags);
}

double CKernel::ConvertEnergy(TAG_EV_AVG_OUT* rec)
{
    const bool correction =
        zk::records::AvgEnergyNeedsChannel(*rec) && EnergyCorrection(*this, rec->wChannel);
    return zk::records::ConvertEnergy(*rec, correction);
}

double CKernel::ConvertEnergy(TAG_EV_DATA_OUT* hit)
{
    const bool correction =
        zk::records::HitEnergyNeedsChannel(*hit) && EnergyCorrection(*this, hit->wChannel);
    return zk::records::ConvertEnergy(*hit, correction);
}

int CKernel::H_ReadDataOnPosition(QFile* file, void* rec)
{
    if (!file || !rec)
        return 0;
    return zk::records::ReadHitAt(*file, CommandPositions(*this), *static_cast<TAG_EV_DATA_OUT*>(rec));
}
