// The rules of the channel set-up pages, without widgets: what a step of a spin button, a choice
// in a list or a typed text does to the selected channels of the sheet's working copy, which
// values the lists offer and which texts are valid. The page widgets call these and show the
// result; tests call them directly.
#pragma once

#include "ChanSheetModel.h"
#include "SetupRecords.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace zk::setup
{

// ---- Main page ----------------------------------------------------------------------------------

// Threshold bounds of a selection: the dB bounds (rounded) and the ADC bounds every module allows.
struct SThreshBounds {
    int nDbLow = 0;
    int nDbHigh = 0;
    uint32_t nAdcLow = 0;
    uint32_t nAdcHigh = 0;
};
SThreshBounds ThresholdBounds(const CChanSheetModel& m, const std::vector<uint32_t>& sel);

// The selection's channel thresholds become the ADC value: dB recomputed, tied oscillographs with
// an offset follow, page state updated, main block marked changed.
void SetChannelThreshAdc(CChanSheetModel& m, const std::vector<uint32_t>& sel, uint32_t adc);
void SetChannelThreshDb(CChanSheetModel& m, const std::vector<uint32_t>& sel, double dB);
// One step of the threshold spin (unit 0 dB, 1 ADC units); returns the requested value.
int ThresholdStep(CChanSheetModel& m, const std::vector<uint32_t>& sel, bool up, int unit);

// Gain shown in the gain cell and the summary: the total gain, or for devices other than boards
// the total without the preamplifier and intermediate gains.
int32_t ShownGain(const TAGChanRecord& r);
bool IsBoardKind(uint16_t kind);
// One step of the gain spin within [lowest, highest]; returns the new gain.
int GainStep(CChanSheetModel& m, const std::vector<uint32_t>& sel, bool up, int lowest, int highest, int unit);

// High-pass or low-pass choice for the selection (0 does nothing); the other cut-off follows.
void SetHighPass(CChanSheetModel& m, const std::vector<uint32_t>& sel, uint32_t value);
void SetLowPass(CChanSheetModel& m, const std::vector<uint32_t>& sel, uint32_t value);

// Filter choices the selection's modules all offer (slot filters of channels that use slots), with
// the external banks of the table where firmware and kind allow. Entries with sampling rate 0 are
// never offered. The high-pass and low-pass values of modules without slots come back in hp/lp.
std::vector<TAGFltTable> FilterChoices(const CChanSheetModel& m, const std::vector<uint32_t>& sel,
                                       const std::vector<TAGFltTable>& table, std::vector<uint32_t>* hp,
                                       std::vector<uint32_t>* lp);
// A filter entry chosen for the selection: filters, rates and oscillograph durations. A paired
// channel passes them to its partner (the channel before an odd one, after an even one; the last
// is its own partner) when that one is paired too; not for an entry of kind 11 or 19 that keeps
// the rate, and once left out for one channel for the rest of the selection. False (and nothing
// changed) for an entry with rate 0.
bool ApplyFilterEntry(CChanSheetModel& m, const std::vector<uint32_t>& sel, const TAGFltTable& entry);
// Whether the filter-table list of a selection of this common device kind comes from the hardware
// manager's table (kinds 3, 4, 5 and 8 and above).
bool UsesHardwareTable(uint32_t commonKind);
// The indices of the hardware manager's table entries offered for that kind: not of entry kind 8,
// not without a sampling rate, and while acquisition runs not of kind 3 and either of kind 19 or
// with the selection's common sampling rate.
std::vector<size_t> HardwareTableChoices(const std::vector<TAGFltTable>& table, uint32_t commonKind, bool running,
                                         uint32_t commonRate);

// Toggles: on, display, automatic threshold. The new value is 1 unless the summary is 1.
enum class EToggle { On, Display, Auto };
int Summary(const CChanSheetModel& m, const std::vector<uint32_t>& sel, EToggle which);
void Toggle(CChanSheetModel& m, const std::vector<uint32_t>& sel, EToggle which);

// ---- Time page ----------------------------------------------------------------------------------

// The four timing values and their warnings, by field: 0 pulse-control interval, 1 peak-control
// interval (hidden), 2 dead time, 3 maximum duration.
uint32_t& TimeValue(TAGChanRecord& r, int field);
uint32_t WarningOfTimeField(int field);
struct SRange {
    uint32_t nLow = 0;
    uint32_t nHigh = 0xFFFFFFFFu;
};
SRange TimeRange(const CChanSheetModel& m, const std::vector<uint32_t>& sel);
// Keeps the digits of a typed text; the number of removed characters in removed.
QString DigitsOnly(const QString& text, int* removed);
// An empty text is valid; while a data file is loaded every text; else its value within the range.
bool TimeTextValid(const QString& text, const SRange& range, bool fileLoaded);
// Writes a valid, non-empty text into every channel whose page-state selection is set; the value
// written, or -1 when nothing was written.
int64_t CommitTime(CChanSheetModel& m, int field, const QString& text);

// ---- Offset page --------------------------------------------------------------------------------

// Keeps the digits, and with allowMinus a leading minus sign.
QString FilterSigned(const QString& text, bool allowMinus, int* removed);
bool PreampValid(const QString& text);
bool OffsetValid(const QString& text);
// Stores a valid, non-empty text into the selection (preamplifier gain with the total gain
// adjusted, or the zero offset); false when the text was refused or empty.
bool StorePreamp(CChanSheetModel& m, const std::vector<uint32_t>& sel, const QString& text);
bool StoreOffset(CChanSheetModel& m, const std::vector<uint32_t>& sel, const QString& text);
// Intermediate gain (8 or 28) with the total gain adjusted.
void SetIntermediateGain(CChanSheetModel& m, const std::vector<uint32_t>& sel, uint16_t gain);
// The intermediate gain of a record (kept in its preamplifier-gain field's neighbour).
uint16_t IntermediateGain(const TAGChanRecord& r);
uint16_t PreampGain(const TAGChanRecord& r);

// ---- Oscillograph page --------------------------------------------------------------------------

// Frequencies for boards: highest / 1, 2, 4, then highest / 10 / 1, 2, 4 ... down to lowest.
std::vector<uint32_t> DividedFrequencies(uint32_t lowest, uint32_t highest);
// Points from lowest to highest in steps of 1000.
std::vector<uint32_t> PointsList(uint32_t lowest, uint32_t highest);
// Base frequency / 2^j rounded half away from zero, j = 0..maxExp.
std::vector<uint32_t> PowerOfTwoFrequencies(uint32_t base, uint32_t maxExp);
// The oscillograph list's row mapping: mode 0 one row per channel for oscillograph A, mode 1 one
// row per channel for B, mode 2 two rows per channel (A, then B).
struct SOscRow {
    uint32_t nChannel = 0;
    int nOsc = 0;
    bool operator==(const SOscRow&) const = default;
};
SOscRow OscRowTarget(int mode, uint32_t row);
uint32_t OscRowCount(int mode, uint32_t channels);
// Sampling frequency or points of oscillograph k of the selection (0 does nothing); duration follows.
void SetOscRate(CChanSheetModel& m, const std::vector<uint32_t>& sel, int k, uint32_t rate);
void SetOscPoints(CChanSheetModel& m, const std::vector<uint32_t>& sel, int k, uint32_t points);
// Offset spin: wraps 0..99.
int WrapOffset(int value);
// Pre-trigger step within [lowest, highest] from the selection's lowest (up) or highest (down).
uint32_t PretriggerStep(CChanSheetModel& m, const std::vector<uint32_t>& sel, int k, bool up, uint32_t step,
                        uint32_t lowest, uint32_t highest);
// Oscillograph k's own threshold of the selection (untied) one step up or down in dB or ADC units.
int OscThresholdStep(CChanSheetModel& m, const std::vector<uint32_t>& sel, int k, bool up, int unit);
// Offset step (tied oscillographs); the threshold follows the channel's.
int OscOffsetStep(CChanSheetModel& m, const std::vector<uint32_t>& sel, int k, bool up);

// ---- Calibrator page ----------------------------------------------------------------------------

bool IsModuleChannel(const TAGChanRecord& r);
// Amplitude code of a board channel: amplitude / (factor x step) + 0.5, within 63..875.
uint32_t BoardAmpCode(uint32_t volts, uint32_t factor, float step);
// Amplitudes offered to the selection: the first row's module table with entries not in every
// other row's table set to 0.
std::vector<uint16_t> OfferedAmplitudes(const CChanSheetModel& m, const std::vector<uint32_t>& sel);
// The next (up) or previous amplitude of the offered list from the selection's lowest/highest.
uint16_t ModuleAmplitudeStep(const std::vector<uint16_t>& offered, uint32_t lowest, uint32_t highest, bool up);
// Sets the amplitude of the selection with each channel's code.
void SetCalibrAmplitude(CChanSheetModel& m, const std::vector<uint32_t>& sel, uint32_t volts);

struct SSensorType {
    const char* name;
    float fLow;
    float fHigh;
    float fCoef;
    float fSmax;
};
const std::vector<SSensorType>& SensorTypes();

// ---- Parametric-input page ----------------------------------------------------------------------

// The channel is listed for input k.
bool IsParListed(const TAGChanRecord& r, int k);
// Mantissas B, B/2, B/4 for B = highest, highest/10, ... not below lowest.
std::vector<uint32_t> MantissaList(uint32_t lowest, uint32_t highest);
// Filters one typed K text against the text accepted before; number of refused characters.
QString FilterKText(const QString& accepted, const QString& typed, int* refused);
// Longest leading decimal number of a text (0 when none).
double LeadingNumber(const QString& text);

} // namespace zk::setup
