// CHardDialogs: the set-up dialogs the hardware manager opens, as the manager sees them. Each runs
// modally with the values the manager hands it and, after OK (true), gives back what the manager
// reads: the profiles dialog, the channel set-up sheet, the system set-up sheet and the
// configuration wizard. The kernel's set-up dialogs provide them; tests provide scripted answers.
// Without a provider every dialog counts as cancelled.
#pragma once

#include "ChanRecord.h"
#include "HardBlocks.h"

#include <QStringList>

#include <cstdint>
#include <vector>

class CHardDialogs
{
public:
    virtual ~CHardDialogs() = default;

    // The profiles dialog. In: the profile names, the current profile (also the selected one), the
    // argument (0 from the profiles command, 1 after the wizard) and the records of every channel
    // and profile, channel after channel. Out: the names (their number is the new profile count),
    // the selected profile and the records, channels x new count.
    struct SProfiles {
        QStringList names;
        uint32_t nCurrent = 0;
        uint32_t nSelected = 0;
        int nArgument = 0;
        std::vector<TAGChanRecord> records;
    };
    virtual bool Profiles(SProfiles& io) = 0;

    // The channel set-up sheet. In: the page (0 main, 1 oscillograph, 2 time parameters, 3
    // calibrator, 4 parametric inputs), the mode (non-zero while a profile other than the current
    // one is edited), the auto-threshold record and the records to edit, one per channel. Out: the
    // edited records (each names its channel), the four parametric-input names and the
    // auto-threshold record.
    struct SChannelSheet {
        int nPage = 0;
        int nMode = 0;
        TAGAutoThreshCfg autoThresh{};
        std::vector<TAGChanRecord> records;
        QStringList inputNames;
        int bProfile = 0; // the records are a profiles dialog's buffer: the sheet's Apply does nothing
        // The hardware manager's channel set the records were taken from (CZelkorHard::m_nChannelSet):
        // a set replaced while the sheet is open takes none of them.
        uint32_t nChannelSet = 0;
    };
    virtual bool ChannelSheet(SChannelSheet& io) = 0;
    // A module report changed a channel's capability block (and, unless keepSelection, its record);
    // called on the thread that handled the report, with copies. An open sheet takes them over.
    virtual void ChannelReported(uint32_t /*channel*/, const TAGChanRecord& /*record*/, const TAGChanCaps& /*caps*/,
                                 int /*keepSelection*/, uint32_t /*filterId*/)
    {
    }
    // A timer record changed a device's preamplifier-mode state; called on the thread that handled it.
    virtual void TimerStateChanged() {}

    // The system set-up sheet: the general record, the network device list, the export record and
    // whether acquisition runs. Out: the same, edited.
    struct SSystemSheet {
        TAGGeneralCfg general{};
        std::vector<TAGNetDevice> netDevices;
        TAGExportData exportData{};
        bool bRunning = false;
    };
    virtual bool SystemSheet(SSystemSheet& io) = 0;

    // The configuration wizard. Out: the system type (0-5), the channel count of every unit (for
    // type 4 four line counts per module, module after module), and optionally per unit the
    // (device number, input line) pair as one word (low half device) and the shown unit number.
    struct SWizard {
        int nType = 0;
        std::vector<uint32_t> units;
        std::vector<uint32_t> lineDevices;
        std::vector<uint32_t> shownNumbers;
    };
    virtual bool Wizard(SWizard& out) = 0;
    // The module information: one line per device, then one per reporting module (read only).
    virtual void ModuleInfo(const QStringList& /*lines*/) {}
};
