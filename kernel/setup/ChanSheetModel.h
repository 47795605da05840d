// CChanSheetModel: what the channel set-up sheet edits, without widgets. The working copy of every
// channel's settings record, a read-only copy of each channel's capability block, the per-channel
// page state (selection and remembered thresholds shared by the pages), the four parametric-input
// names, the threshold-parameter record (block 22), the reference voltage and the state of the
// system the pages ask for (devices enabled, files loaded, acquisition running, system type).
// The pages read and write only this model; the sheet hands it to the hardware manager on Apply
// and OK. Everything here runs on the user-interface thread.
#pragma once

#include "SetupRecords.h"

#include "kernel/hardware/ChanRecord.h"
#include "kernel/hardware/HardBlocks.h"

#include <QStringList>

#include <cstdint>
#include <vector>

// The state of the system that decides what the pages may edit.
struct SSheetEnv {
    int32_t bDevicesEnabled = 0; // the devices are enabled (kernel flag)
    int32_t bFileLoaded = 0;     // a measured-data file is loaded (kernel flag)
    int32_t bOscLoaded = 0;      // an oscillogram file is loaded (kernel flag)
    int32_t bRunning = 0;        // acquisition runs
    uint16_t nSystemType = 0;    // system type of the hardware manager
    uint32_t nSlotCount = 16;    // filter slots of a module
};

class CChanSheetModel
{
public:
    // Takes the records and capability blocks (one each per channel), the names, the threshold
    // record, the mode flag and the reference voltage in nanovolts. The page state is kept when the
    // channel count is unchanged, else made anew, all zero. The channel thresholds in dB are taken
    // into the page state, the oscillograph thresholds too; the top row becomes 0.
    void Load(const std::vector<TAGChanRecord>& records, const std::vector<TAGChanCaps>& caps,
              const QStringList& names, const TAGAutoThreshCfg& autoThresh, int mode, double reference);

    uint32_t Channels() const { return uint32_t(m_Records.size()); }
    bool Valid(uint32_t c) const { return c < m_Records.size() && c < m_Info.size() && c < m_DlgMod.size(); }

    // Threshold conversions of a channel's record: dB of an ADC value (0 for 0) and the ADC value
    // nearest to a dB value (a tie gives the lower one), within the module's threshold range.
    float AdcToDb(uint32_t adc, uint32_t channel) const;
    uint32_t DbToAdc(double dB, uint32_t channel) const;

    // The configuration is live: devices enabled and no file loaded.
    bool IsLive() const { return m_Env.bDevicesEnabled && !m_Env.bFileLoaded && !m_Env.bOscLoaded; }
    // The pages may edit a selection of this many rows.
    bool Editable(size_t selected) const { return selected > 0 && (IsLive() || m_nMode != 0); }

    bool Unavailable(uint32_t c) const { return Valid(c) && m_Info[c].bFailed != 0; }
    bool Greyed(uint32_t c) const { return Valid(c) && (m_Info[c].bFailed != 0 || m_Info[c].bLimited != 0); }

    // The shared selection: an unavailable channel is never selected. SetSelected reports whether
    // the flag changed (and then marks the selection changed).
    bool IsSelected(uint32_t c) const { return Valid(c) && m_DlgMod[c].bSelected != 0; }
    bool SetSelected(uint32_t c, bool on);
    std::vector<uint32_t> Selected() const;
    void SelectAll();
    void SetTopRow(uint32_t row);

    // Copies the dB thresholds of every channel's oscillographs A and B into its page state.
    void StoreOscThresholds();
    // Copies every channel's threshold in dB into its page state.
    void StoreChannelThresholds();

    std::vector<TAGChanRecord> m_Records; // working copy
    std::vector<TAGChanCaps> m_Info;      // capability blocks (read-only for the pages)
    std::vector<TAGDlgMod> m_DlgMod;      // page state
    QStringList m_Names;                  // the four parametric-input names
    TAGAutoThreshCfg m_AutoThresh{};      // threshold-parameter record (block 22)
    int m_nMode = 0;                      // non-zero while a new configuration is created
    double m_dReference = 1000.0;         // reference voltage for dB, nanovolts
    SSheetEnv m_Env;
    uint32_t m_nTopRow = 0;    // first visible channel of the lists
    int m_bSelChanged = 1;     // the shared selection changed since a page restored it
    uint32_t m_nDlgChannels = 0; // channel count the page state was made for
};
