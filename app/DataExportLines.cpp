// The export lines of the sections besides the hits: parametric inputs (page 1), noise and
// averages (page 2), commands (page 3) and the service records of the modules (page 4).
#include "DataExport.h"
#include "common/Log10.h"

#include "ExportStrings.h"

#include "common/TextField.h"
#include "kernel/Kernel.h"
#include "kernel/RecordStream.h"

#include <cmath>
#include <cstring>

namespace
{

// 20 x log10(x x scale / v) - gain, rounded; 0 when x is 0.
int DbOf(double x, double scale, double v, double gain)
{
    // A zero x has no logarithm, so it gives 0 before the gain is taken off. Otherwise x = 10 with
    // scale 1000, v = 1000 and gain 34 gives 20 - 34 = -14.
    return x != 0 ? RoundToInt(20.0 * zk::Log10(x * scale / v) - gain) : 0;
}

} // namespace

// Converts the raw words with the channel's K1 and K2 and writes them behind the common items.
// Begin has to come first because it selects the page whose switches serve the calls after it.
void CDataExport::ParamLine(const TAG_EV_PARAM_OUT& rec)
{
    const SChan& c = Chan(rec.wChannel);
    m_Line.Begin(m_Pages[1]);
    CommonTime(rec.Time, false, 0);
    // The parametric inputs of a board are numbered by board.
    if (c.P != 0)
        m_Line.Text(QString::asprintf("P%02d", int(c.P)));
    else
        m_Line.Text(ChannelName(rec.wChannel));
    m_Line.Text(xtexts::Text(xtexts::kTypePar));
    // A weight of 0 counts as 1, which keeps the division defined. A raw 500 with weight 10, K1 =
    // 2 and K2 = 1 becomes 50 x 2 + 1 = 101.
    const double weight = rec.wWeight ? double(rec.wWeight) : 1.0;
    // A channel with a board number fills two value items, one without fills four; j also picks
    // the scale pair.
    const int values = c.P != 0 ? 2 : 4;
    for (int j = 0; j < values; ++j)
        m_Line.Int(RoundToInt(double(rec.wValue[j]) / weight * c.K1[j] + c.K2[j]));
    m_Line.End();
}

// One record carries one input's value, so the line puts it in that input's column and 0 in the
// other: bInput 2 with 3.5 gives 0 and 3.5. No channel scale is applied, and the channel is
// printed counting from 1.
void CDataExport::UniParamLine(const TAG_UNI_PARAM_OUT& rec)
{
    m_Line.Begin(m_Pages[1]);
    CommonTime(rec.Time, false, 0);
    m_Line.Text(QString::number(int(rec.wChannel) + 1));
    m_Line.Text(xtexts::Text(xtexts::kTypePar));
    m_Line.Real(rec.bInput == 1 ? double(rec.fValue) : 0.0, 3);
    m_Line.Real(rec.bInput == 2 ? double(rec.fValue) : 0.0, 3);
    m_Line.End();
}

// Gathers the figures from either record form into the same local variables first, then writes one
// common line. The dB items subtract the record's own cGain, while the microvolt and energy items
// go through c.U.
void CDataExport::NoiseLine(const TAG_EV_AVG_OUT& rec)
{
    auto* r = const_cast<TAG_EV_AVG_OUT*>(&rec);
    SChan& c = Chan(rec.wChannel);
    const double g = double(rec.cGain);
    // Must precede the items below that read c.U. The factor is stored in the channel's entry, so
    // it outlasts this line; c.G is not touched.
    if (m_bGainFlag)
        c.U = MicrovoltFactor(c.S, g);
    const double v = m_dRefVoltage;
    const double n = m_Kernel.ExtractAvData(r, 25);
    const double a = m_Kernel.ExtractAvData(r, 0);
    double m = 0, d = 0, rise = 0, counts = 0, x = 0, asl = 0, rms = 0;
    if (rec.bNoiseFlags != 0) {
        // Only duration and rise time are multiplied by the time quantum that the flags select;
        // the other figures are used as extracted.
        const double q = m_Kernel.ExtractTimeQuant(rec.bNoiseFlags, 0);
        m = m_Kernel.ExtractAvData(r, 5);
        d = RoundToInt(m_Kernel.ExtractAvData(r, 15) * q);
        rise = RoundToInt(m_Kernel.ExtractAvData(r, 16) * q);
        counts = m_Kernel.ExtractAvData(r, 17);
        x = m_Kernel.ExtractAvData(r, 10);
        asl = m_Kernel.ExtractAvData(r, 9);
        rms = m_Kernel.ExtractAvData(r, 8);
    } else {
        // The old form: sums over the interval's hits, no signal level and no RMS.
        const zk::records::SOldAverages old = zk::records::OldAverages(rec);
        // The sums become means over a hits: an amplitude sum of 100 over 3 hits gives 33. With no
        // hits the means stay 0.
        if (a != 0) {
            m = RoundToInt(old.dwAmp / a);
            d = RoundToInt(old.dwDuration / a);
            rise = RoundToInt(old.dwRiseTime / a);
            counts = RoundToInt(old.dwCounts / a);
        }
        // A maximum is not a sum, so it is taken undivided and outside the test for hits.
        x = old.wMaxAmp;
        // Cleared so that this line prints 0 for both levels and not those of an earlier record.
        m_dLastAsl = m_dLastRms = 0;
    }
    // A record without noise measurements has no noise values (nothing is divided by 0).
    const double count = rec.wNoiseCount;
    const double noise = count != 0 ? n / count : 0.0;

    m_Line.Begin(m_Pages[2]);
    CommonTime(rec.Time, false, 0);
    m_Line.Text(ChannelText(rec.wChannel));
    m_Line.Text(xtexts::Text(xtexts::kTypeNoise));
    m_Line.Int(RoundToInt(noise));
    m_Line.Int(DbOf(noise, 1000.0 * c.S, v, g));
    m_Line.Int(noise != 0 ? RoundToInt(noise * c.U) : 0);
    m_Line.Int(int64_t(a));
    m_Line.Int(int64_t(m));
    m_Line.Int(DbOf(m, 1000.0 * c.S, v, g));
    const double energy = m_Kernel.ConvertEnergy(r);
    // 1000 / F is the sampling period in microseconds for F in kHz. Energy 500 with U = 2 and F =
    // 2000 gives 500 x 4 x 0.5 = 1000, and 30 dB in the next item. That item tests the rounded e,
    // since a small positive energy can round to 0.
    const int e = energy > 0 ? RoundToInt(energy * c.U * c.U * 1000.0 / c.F) : 0;
    m_Line.Int(e);
    m_Line.Int(e > 0 ? RoundToInt(10.0 * zk::Log10(double(e))) : 0);
    m_Line.Int(int64_t(d));
    m_Line.Int(int64_t(rise));
    m_Line.Int(int64_t(counts));
    m_Line.Int(int64_t(x));
    m_Line.Int(DbOf(x, 1000.0 * c.S, v, g));
    m_Line.Int(x != 0 ? RoundToInt(x * c.U) : 0);
    // A zero level or RMS leaves the last value standing, and the line repeats it. The two members
    // are shared by all channels and by both noise forms, so the repeated value may stem from
    // another channel's record.
    if (asl != 0)
        m_dLastAsl = 20.0 * zk::Log10(asl * 10.0 * c.S / v) - g;
    if (rms != 0)
        m_dLastRms = rms / 10.0;
    m_Line.Real(m_dLastAsl, 1);
    m_Line.Real(m_dLastRms, 1);
    m_Line.End();
}

// Unlike NoiseLine, takes gain and microvolt factor from the channel's entry, as the configuration
// and the records before this one left them, and applies no time quantum.
void CDataExport::UniNoiseLine(const TAG_UNI_AVG_OUT& rec)
{
    auto* r = const_cast<TAG_UNI_AVG_OUT*>(&rec);
    const SChan& c = Chan(rec.wChannel);
    const double v = m_dRefVoltage;
    const double n = m_Kernel.ExtractUAvData(r, 25);
    const double m = m_Kernel.ExtractUAvData(r, 5);
    const double d = m_Kernel.ExtractUAvData(r, 15);
    const double rise = m_Kernel.ExtractUAvData(r, 16);
    const double counts = m_Kernel.ExtractUAvData(r, 17);
    const double x = m_Kernel.ExtractUAvData(r, 10);
    const double asl = m_Kernel.ExtractUAvData(r, 9);
    const double rms = m_Kernel.ExtractUAvData(r, 8);
    const double k = m_Kernel.ExtractUAvData(r, 11);

    m_Line.Begin(m_Pages[2]);
    CommonTime(rec.Time, false, 0);
    m_Line.Text(QString::number(int(rec.wChannel) + 1));
    m_Line.Text(xtexts::Text(xtexts::kTypeNoise));
    m_Line.Int(int64_t(n));
    m_Line.Int(DbOf(n, 1000.0 * c.S, v, c.G));
    m_Line.Int(n != 0 ? RoundToInt(n * c.U) : 0);
    m_Line.Int(rec.dwHits);
    m_Line.Int(int64_t(m));
    m_Line.Int(DbOf(m, 1000.0 * c.S, v, c.G));
    const int e = k != 0 ? RoundToInt(k * c.U * c.U * 1000.0 / c.F) : 0;
    m_Line.Int(e);
    m_Line.Int(e > 0 ? RoundToInt(10.0 * zk::Log10(double(e))) : 0);
    m_Line.Int(int64_t(d));
    m_Line.Int(int64_t(rise));
    m_Line.Int(int64_t(counts));
    m_Line.Int(int64_t(x));
    m_Line.Int(DbOf(x, 1000.0 * c.S, v, c.G));
    m_Line.Int(x != 0 ? RoundToInt(x * c.U) : 0);
    // The factor is 1000 here against 10 in NoiseLine: with S = 1, v = 1000 and no gain, 0 dB is
    // an asl of 1 here and of 100 there.
    if (asl != 0)
        m_dLastAsl = 20.0 * zk::Log10(asl * 1000.0 * c.S / v) - c.G;
    if (rms != 0)
        m_dLastRms = rms / 10.0;
    m_Line.Real(m_dLastAsl, 1);
    m_Line.Real(m_dLastRms, 1);
    m_Line.End();
}

// Has to be called for commands in file order, even with their page switched off, because it also
// updates the channel's gain.
void CDataExport::CommandLine(const TAG_CH_INFO_OUT& rec)
{
    // A gain command serves every later record of its channel, whether or not commands are
    // exported.
    if (rec.wChannel < m_nChannels && rec.wCode == 14) {
        SChan& c = m_arChan[rec.wChannel];
        // G is set before U, which is derived from it: a gain of 20 with S = 1 gives U = 0.1.
        c.G = double(rec.wData[0]);
        c.U = MicrovoltFactor(c.S, c.G);
    }
    m_Line.Begin(m_Pages[3]);
    CommonTime(rec.Time, false, 0);
    m_Line.Text(ChannelText(rec.wChannel));
    m_Line.Text(xtexts::Text(xtexts::kTypeCmd));
    m_Line.Int(rec.wCode);
    for (uint16_t p : rec.wData)
        m_Line.Int(p);
    m_Line.End();
}

// The payload must hold at least sizeof t bytes. Copying it into a local struct avoids reading
// fields through a pointer that may be unaligned.
void CDataExport::TimerLine(const uint8_t* payload)
{
    TAG_TIMER_OUT t;
    std::memcpy(&t, payload, sizeof t);
    m_Line.Begin(m_Pages[4]);
    CommonTime(t.Time, false, 0);
    m_Line.Int(t.bDisplay); // under the channel title: the module's index
    // Other subkinds get a dash, so the type column is filled and the words after it keep their
    // places.
    if (t.bSubKind == zk::records::TIMER_MODULE)
        m_Line.Text(xtexts::Text(xtexts::kTypeTimer));
    else if (t.bSubKind == zk::records::TIMER_SYNC)
        m_Line.Text(xtexts::Text(xtexts::kTypeError));
    else
        m_Line.Text(QStringLiteral("-"));
    // The data bytes are read as twelve 16-bit words in the machine's byte order; i = 3 takes
    // bytes 6 and 7.
    for (int i = 0; i < 12; ++i) {
        uint16_t w = 0;
        std::memcpy(&w, t.bData + 2 * i, 2);
        m_Line.Int(w);
    }
    m_Line.End();
}

// Copies the payload as TimerLine does, so it too must be at least as long as the struct. The
// channel goes through ChannelText, which adds the radio suffix to the name.
void CDataExport::RadioLine(const uint8_t* payload)
{
    TAG_RADIO_OUT rec;
    std::memcpy(&rec, payload, sizeof rec);
    m_Line.Begin(m_Pages[4]);
    CommonTime(rec.Time, false, 0);
    m_Line.Text(ChannelText(rec.wChannel));
    m_Line.Text(xtexts::Text(xtexts::kTypeRadio));
    m_Line.Int(rec.wStation);
    for (uint16_t w : rec.wLink)
        m_Line.Int(w);
    m_Line.End();
}
