// The filter history file (.flt) as the filtering dialog loads it over a stored data file of one
// device of 8 channels with radio numbers: every record shown, its fields read back into a record.
#include "FuzzEnv.h"
#include "FuzzReaders.h"

#include "files/FileHeaders.h"
#include "datafiles/FilterDlgModel.h"
#include "datafiles/FilterEnv.h"
#include "datafiles/FilterHistory.h"
#include "kernel/ConfigMan.h"
#include "kernel/Kernel.h"
#include "kernel/hardware/ZelkorHard.h"

#include <cstring>

namespace zkfuzz
{

namespace
{

// Holds the one kernel and history that the filter model reaches through IFilterEnv; PumpMessages
// does nothing, so no events are delivered from inside the model's work.
class CFilterFuzzEnv : public IFilterEnv
{
public:
    CFilterFuzzEnv()
    {
        kernel.m_pConfigMan = new CConfigMan(&kernel);
        kernel.m_pHard = new CZelkorHard(&kernel);
        CZelkorHard& h = *kernel.m_pHard;
        h.m_arChanPerDevice = {8};
        h.m_arDisplayNums = {1};
        h.m_arModulesPerLine = {0};
        h.m_arDevKinds = {0};
        h.m_arDeviceTable = {1};
        h.m_arDevFlags2 = {0};
        // Comes after the tables above, which hold one entry each for the single device.
        h.RebuildChannels(8);
    }
    CKernel* Kernel() override { return &kernel; }
    CFilterHistory& FilterHistory() override { return history; }
    void PumpMessages() override {}

    CKernel kernel;
    CFilterHistory history;
};

} // namespace

int FilterHistory(const uint8_t* data, size_t size)
{
    // Made on the first input, registered with IFilterEnv and kept for the whole process.
    static CFilterFuzzEnv* env = [] {
        auto* e = new CFilterFuzzEnv;
        IFilterEnv::Set(e);
        return e;
    }();
    static const std::vector<UINT> list1{8}, list2{1}, list3{0};
    static const std::vector<uint16_t> radio{0, 3, 0, 12, 0, 0, 7, 0};
    const QString path = InputFile(data, size, "flt");

    // The environment outlives an input, so the history is replaced here; otherwise records of the
    // previous input could be shown again by the loop below.
    env->history = CFilterHistory();
    TAG_MEAS_HEADER h;
    std::memset(&h, 0, sizeof h);
    CFilterDlgModel m;
    m.m_pEnv = env;
    m.SetDataInfo(CFilterDlgModel::USE_FILE, &h, &list1, &list2, &list3, "", &radio);
    m.m_bHitsInFile = 1;
    m.m_bNoiseInFile = 1;
    m.m_bParamInFile = 1;
    m.m_nKeepMatching = 1;
    m.OnInitDialog();
    if (!m.LoadHistoryFile(path))
        return 0;
    for (int i = 0; i < env->history.Count(); ++i) {
        m.ShowHistoryRecord(i);
        int focus = 0;
        // A record is built only when the controls read back with 0; the result is dropped because
        // running the code is all that matters.
        if (m.ReadControls(false, &focus) == 0)
            (void)m.BuildRecord();
    }
    return 0;
}

} // namespace zkfuzz
