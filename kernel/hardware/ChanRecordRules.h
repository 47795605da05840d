// Rules over the channel record that need no kernel: the device-kind rule, the defaults by device
// kind, the repairs applied to records read from a configuration, the microvolt factor and the
// small record operations. CChannel applies them to its records; tests call them directly.
#pragma once

#include "ChanRecord.h"

#include <cstdint>

namespace zk::hard
{

// Default colour of a channel: entry (index mod 80) of the channel colour table.
uint32_t DefaultChannelColor(uint32_t index);

// Effective device kind: the stored kind when it is 2 or more; for a stored kind of 0 or 1 with a
// network module (module flags 0x1001) 7 for the second generation (0x8001) else 6; otherwise
// the stored kind.
uint16_t EffectiveDeviceKind(uint16_t storedKind, uint16_t moduleFlags);
inline uint16_t EffectiveDeviceKind(const TAGChanRecord& r)
{
    return EffectiveDeviceKind(r.nKind, r.nModuleFlags);
}

// Filter-set slots of a device: 8 for kind 7, 16 for every other kind.
inline uint32_t SlotCountOfKind(uint16_t effectiveKind)
{
    return effectiveKind == 7 ? 8 : 16;
}

// The driver's channel address: device number in the high half, channel on the device in the low.
inline uint32_t ChannelAddress(const TAGChanRecord& r)
{
    return (uint32_t(r.nDevice) << 16) | r.nChanOnDevice;
}
inline void SetChannelAddress(TAGChanRecord& r, uint32_t address)
{
    r.nChanOnDevice = uint16_t(address & 0xFFFF);
    r.nDevice = uint16_t(address >> 16);
}

// The capability block of a new channel object of the given device kind (the kind argument of the
// channel's constructor).
void SetCapsDefaults(TAGChanCaps& caps, uint16_t kind);

// What the record defaults take from the channel object and the kernel.
struct SChanDefaults {
    uint32_t nChannel = 0;    // channel index
    uint32_t nOscWindows = 8; // number of oscillogram windows (a window number is index mod this + 1)
    int32_t nPreampMode = 0;  // the object's preamplifier mode (0 off)
    uint32_t nMaxThresh = 0;  // the object's maximum threshold (capability block)
};

// Writes the default settings into a record. The identity fields (channel address, display
// number, line, radio number, stored kind, capability and module flags, firmware, input line) are
// left as they are; the kind rules read the stored kind and line.
void SetRecordDefaults(TAGChanRecord& r, const SChanDefaults& d);

// Microvolt factor of a gain: ADC step / 10^(gain / 20), 1.0 when that power is 0.
double KmkVForGain(float adcStep, double gainDb);

// Recomputes the microvolt factor of the record's gain into both oscillograph sub-records.
void UpdateKmkV(TAGChanRecord& r);

// Value added to the gain bytes of a channel's records: kind 2 gain reference - 34; kinds 3, 4, 5
// the gain reference; kind 7 preamplifier correction + gain reference; other kinds 0.
int32_t GainOffset(const TAGChanRecord& r);

// Duration of an oscillogram in microseconds: points x 1000 / sampling frequency (kHz); 0 for a
// zero frequency.
uint32_t OscDuration(uint32_t points, uint32_t rateKHz);

// The identity values a record takes when it is loaded into a channel, with the marks that leave a
// stored value in place (0 for the display number and kind, 0xFFFF for line and input line; a
// capability argument of 0xFFFF clears the stored flags).
struct SRecordLoad {
    uint32_t nChannel = 0;     // channel index written into the record
    bool bKeepAddress = false; // write nAddress back (a channel created with a device address)
    uint32_t nAddress = 0;     // the channel's own address
    uint16_t nDisplayNum = 0;
    uint16_t nKind = 0;
    uint16_t nDevCaps = 0xFFFF;
    uint16_t nLine = 0xFFFF;
    uint16_t nInput = 0xFFFF;
};

// Repairs a record read from a configuration so that older or damaged records get usable values:
// identity as above, display number 0 from the device number, zero calibrator values and sampling
// frequencies replaced by their defaults, the base-frequency copy filled. Kinds 4 and above set
// the calibrator mode to 3.
void RepairLoadedRecord(TAGChanRecord& r, const SRecordLoad& load);

} // namespace zk::hard
