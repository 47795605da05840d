/*
 * Turns blocks of hits, averaged records and parametric records into X, Y pairs. Setup fixes the
 * two codes, the channel and the rows; Walk then chooses from the pair of codes which records
 * drive the output and hands each pair to the sink with its row. Time, averaged and parametric
 * values come from helpers that Walk and HitValue share. Accumulators and last values carry over
 * from one Walk to the next, so Setup must run first and blocks must arrive in order.
 */
#include "PostValues.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

bool NotEarlier(const TAG_AETIME& a, const TAG_AETIME& b)
{
    // Equal times count as not earlier, so a record stamped exactly at a hit's time matches that
    // hit.
    return a.nSec > b.nSec || (a.nSec == b.nSec && a.nMicroSec >= b.nMicroSec);
}

bool Located(const TAG_EV_DATA_OUT& hit)
{
    // Two special values in the first result mark a hit without a usable location; the location
    // codes in HitValue then give 0.
    return hit.nResult[0] != HIT_NO_VALUE && hit.nResult[0] != HIT_TAKEN;
}

} // namespace

bool CPostValues::IsScaled(int code)
{
    // These are the codes whose values get divided by the axis factor, so the list must follow
    // HitValue. Codes 2, 4, 15, 16, 20 to 23 and 63 are passed on undivided.
    switch (code) {
    case 5: case 6: case 11: case 10: case 12: case 13: case 14: case 62: case 8: case 81: case 1:
    case 29: case 27: case 32: case 28: case 30:
        return true;
    default:
        return IsParamCode(code);
    }
}

void CPostValues::Setup(int xCode, int yCode, unsigned channel, unsigned rows, int singleRow)
{
    m_nCode[0] = xCode;
    m_nCode[1] = yCode;
    m_nChannel = channel;
    m_nRows = rows;
    m_bSingleRow = singleRow;
    for (int a = 0; a < 2; ++a) {
        m_arrAcc[a].assign(rows, 0.0);
        // -1 matches no record index, so record 0 counts as new.
        m_arrLastRec[a].assign(rows, -1);
        m_dLast[a] = 0;
    }
}

double CPostValues::TimeValue(const TAG_AETIME& t, int axis) const
{
    // Both seconds are widened to double before the subtraction, so a time before the origin comes
    // out negative. Origin 100 and time 103 s 500000 us give 3.5 before the division.
    return ((double(t.nSec) - double(m_nOrigin)) + t.nMicroSec / 1000000.0) / m_dFactor[axis];
}

double CPostValues::Averaged(IHitConv& conv, const TAG_EV_AVG_OUT& rec, uint32_t index, int axis)
{
    const unsigned c = rec.wChannel;
    if (c >= m_nRows)
        return 0;
    double& acc = m_arrAcc[axis][c];
    // A record updates the accumulator once, however many hits find it.
    if (m_arrLastRec[axis][c] != int64_t(index)) {
        m_arrLastRec[axis][c] = int64_t(index);
        const double n = double(conv.ExtractAv(rec, 0));
        double m = 0;
        const auto* bytes = reinterpret_cast<const uint8_t*>(&rec);
        // A nonzero byte 53 means field 17 supplies m; otherwise m is the 32-bit value at offset
        // 44 divided by n and rounded, e.g. 100 / 8 = 12.5 gives 13. With n at 0 it stays 0, which
        // avoids the division.
        if (bytes[53] != 0) {
            m = double(conv.ExtractAv(rec, 17));
        } else if (n != 0) {
            uint32_t w = 0;
            std::memcpy(&w, bytes + 44, 4);
            m = std::round(double(w) / n);
        }
        // Codes 27, 29 and 32 replace the accumulator, while 28 and 30 add to it: n of 3 and then
        // 4 gives 3, 4 for code 27 but 3, 7 for code 28.
        switch (m_nCode[axis]) {
        case 27:
            acc = n;
            break;
        case 28:
            acc += n;
            break;
        case 29: {
            const double noise = double(conv.ExtractAv(rec, 25));
            const double divisor = rec.wNoiseCount ? double(rec.wNoiseCount) : 1.0;
            const double din = conv.Din();
            // Zero noise or a zero Din gives 0 instead of an infinite result. Noise 1, count 10,
            // and both ChannelDadc and Din at 1 make 20 * log10(100) = 40, less the gain.
            acc = noise == 0 || din == 0
                      ? 0
                      : 20 * std::log10(noise * 1000 / divisor * conv.ChannelDadc(c) / din) - double(rec.cGain);
            break;
        }
        case 30:
            acc += n * m;
            break;
        case 32:
            acc = n * m;
            break;
        default:
            break;
        }
    }
    // The factor is applied on return only, so the running sum stays in its own unit.
    return acc / m_dFactor[axis];
}

bool CPostValues::ParamAt(IHitConv& conv, const SPostBlock& block, const TAG_AETIME& t, unsigned input, double* value)
{
    // When the block has uni records they alone decide, even if none fits. The first match not
    // earlier than t wins, which relies on records in time order; bInput counts from 1, input from
    // 0.
    if (block.uniCount != 0 && block.uni) {
        for (uint32_t i = 0; i < block.uniCount; ++i) {
            const TAG_UNI_PARAM_OUT& r = block.uni[i];
            if (r.wChannel == m_nChannel && r.bInput == input + 1 && NotEarlier(r.Time, t)) {
                *value = r.fValue;
                return true;
            }
        }
        // When t lies after every match, the block's very last record serves, provided it belongs
        // to this channel and input.
        const TAG_UNI_PARAM_OUT& last = block.uni[block.uniCount - 1];
        if (last.wChannel == m_nChannel && last.bInput == input + 1) {
            *value = last.fValue;
            return true;
        }
        return false;
    }
    if (!block.param || block.paramCount == 0 || !conv.ParEnabled(m_nChannel, input))
        return false;
    const auto valueOf = [&](const TAG_EV_PARAM_OUT& r) {
        // A weight of 0 counts as 1. K2 = 1, K1 = 0.5, raw value 40 and weight 10 give 1 + 0.5 *
        // 40 / 10 = 3.
        const double divisor = r.wWeight ? double(r.wWeight) : 1.0;
        return conv.ParK2(m_nChannel, input) + conv.ParK1(m_nChannel, input) * r.wValue[input] / divisor;
    };
    for (uint32_t i = 0; i < block.paramCount; ++i) {
        const TAG_EV_PARAM_OUT& r = block.param[i];
        if (r.wChannel == m_nChannel && NotEarlier(r.Time, t)) {
            *value = valueOf(r);
            return true;
        }
    }
    const TAG_EV_PARAM_OUT& last = block.param[block.paramCount - 1];
    if (last.wChannel == m_nChannel) {
        *value = valueOf(last);
        return true;
    }
    return false;
}

bool CPostValues::HitValue(IHitConv& conv, const SPostBlock& block, const TAG_EV_DATA_OUT& hit, int axis,
                           unsigned row, uint32_t flags, double* value)
{
    const int code = m_nCode[axis];
    const double f = m_dFactor[axis];
    double v = 0;
    switch (code) {
    case 5:
        v = conv.AmpDb(hit) / f;
        break;
    case 4:
        v = conv.AmpMkV(hit);
        break;
    case 6:
        v = conv.AmpRms(hit) / f;
        break;
    case 11:
        v = conv.EnerDb(hit) / f;
        break;
    case 10:
        v = conv.EnerJ(hit) / f;
        break;
    case 12:
        v = conv.Marse(hit) / f;
        break;
    case 13:
        v = conv.Extract(hit, 15) / f;
        break;
    case 14:
        v = conv.Extract(hit, 16) / f;
        break;
    case 15:
        v = conv.Extract(hit, 17);
        break;
    case 16:
        v = conv.Extract(hit, 18);
        break;
    case 62:
        v = conv.Extract(hit, 9) / f;
        break;
    case 8:
        v = conv.Extract(hit, 10) / f;
        break;
    case 81:
        v = conv.Extract(hit, 25) / f;
        break;
    case 1:
        v = TimeValue(hit.Time, axis);
        break;
    case 20:
        // Codes 20 and 63 share the first result: location type 6 fills 63 and leaves 20 at 0,
        // other types do the reverse.
        v = Located(hit) && m_nLocType != 6 ? hit.nResult[0] : 0;
        break;
    case 21:
        v = Located(hit) ? hit.nResult[1] : 0;
        break;
    case 22:
        v = Located(hit) ? hit.nResult[2] : 0;
        break;
    case 63:
        v = Located(hit) && m_nLocType == 6 ? hit.nResult[0] : 0;
        break;
    case 23:
        v = Located(hit) && (flags & 4) ? double(hit.wFlagsB >> 4) : 0;
        break;
    case 2:
        // Walk passes the channel index as row, even in single-row mode, so channel index 0 gives
        // 1.
        v = row + 1;
        break;
    default:
        if (IsAveragedCode(code)) {
            // The first record of the hit's channel at or after the hit supplies the value; with
            // none the value stays 0.
            for (uint32_t i = 0; i < block.avgCount; ++i) {
                const TAG_EV_AVG_OUT& r = block.avg[i];
                if (r.wChannel == hit.wChannel && NotEarlier(r.Time, hit.Time)) {
                    v = Averaged(conv, r, i, axis);
                    break;
                }
            }
        } else if (IsParamCode(code)) {
            double p = 0;
            // The only case that returns false: without a parametric value the hit has no point.
            // An unknown code gives 0 and true.
            if (!ParamAt(conv, block, hit.Time, unsigned(code - 1001), &p))
                return false;
            v = p / f;
        }
        break;
    }
    *value = v;
    return true;
}

void CPostValues::Walk(IHitConv& conv, const SPostBlock& block, uint32_t flags, const Sink& sink)
{
    // Record indexes start at 0 again in each block, so an old marker could make a new record look
    // already counted. The accumulators themselves are kept.
    for (int a = 0; a < 2; ++a)
        std::fill(m_arrLastRec[a].begin(), m_arrLastRec[a].end(), -1);
    const int x = m_nCode[0], y = m_nCode[1];
    const auto rowOf = [this](unsigned channel) { return m_bSingleRow ? 0u : channel; };
    const unsigned paramRow = rowOf(m_nChannel);

    // Time against a parametric input (either way round).
    if ((x == 1 && IsParamCode(y)) || (y == 1 && IsParamCode(x))) {
        // v is indexed by axis, so one loop serves both ways round. The two -1 arguments tell the
        // sink that the point comes from no hit.
        const int pAxis = x == 1 ? 1 : 0;
        const unsigned input = unsigned(m_nCode[pAxis] - 1001);
        const double fp = m_dFactor[pAxis];
        double v[2];
        if (block.uniCount != 0 && block.uni) {
            for (uint32_t i = 0; i < block.uniCount; ++i) {
                const TAG_UNI_PARAM_OUT& r = block.uni[i];
                if (r.wChannel != m_nChannel || r.bInput != input + 1)
                    continue;
                v[pAxis] = r.fValue / fp;
                v[1 - pAxis] = TimeValue(r.Time, 1 - pAxis);
                sink(paramRow, v[0], v[1], -1, -1);
            }
        } else if (block.param && conv.ParEnabled(m_nChannel, input)) {
            for (uint32_t i = 0; i < block.paramCount; ++i) {
                const TAG_EV_PARAM_OUT& r = block.param[i];
                if (r.wChannel != m_nChannel)
                    continue;
                const double divisor = r.wWeight ? double(r.wWeight) : 1.0;
                v[pAxis] = (conv.ParK2(m_nChannel, input) + conv.ParK1(m_nChannel, input) * r.wValue[input] / divisor) / fp;
                v[1 - pAxis] = TimeValue(r.Time, 1 - pAxis);
                sink(paramRow, v[0], v[1], -1, -1);
            }
        }
        return;
    }
    // An averaged code against time or a parametric input.
    const auto timeOrParam = [](int c) { return c == 1 || IsParamCode(c); };
    if ((timeOrParam(x) && IsAveragedCode(y)) || (timeOrParam(y) && IsAveragedCode(x))) {
        const int avAxis = IsAveragedCode(y) && timeOrParam(x) ? 1 : 0;
        const int other = 1 - avAxis;
        for (uint32_t i = 0; i < block.avgCount; ++i) {
            const TAG_EV_AVG_OUT& r = block.avg[i];
            // Evaluated for every record, so the summing codes miss none.
            m_dLast[avAxis] = Averaged(conv, r, i, avAxis);
            if (m_nCode[other] == 1) {
                m_dLast[other] = TimeValue(r.Time, other);
            } else {
                // The copy without uni records makes ParamAt use the block's param records. If it
                // finds no value, the last one for that axis is used again.
                SPostBlock params = block;
                params.uni = nullptr;
                params.uniCount = 0;
                double p = 0;
                if (ParamAt(conv, params, r.Time, unsigned(m_nCode[other] - 1001), &p))
                    m_dLast[other] = p / m_dFactor[other];
            }
            sink(rowOf(r.wChannel), m_dLast[0], m_dLast[1], -1, -1);
        }
        return;
    }
    // Two parametric inputs.
    if (IsParamCode(x) && IsParamCode(y)) {
        if (!block.param)
            return;
        for (uint32_t i = 0; i < block.paramCount; ++i) {
            const TAG_EV_PARAM_OUT& r = block.param[i];
            if (r.wChannel != m_nChannel)
                continue;
            const double divisor = r.wWeight ? double(r.wWeight) : 1.0;
            double v[2];
            // One param record carries the values of several inputs, so X and Y come from the same
            // record and need no matching by time.
            for (int a = 0; a < 2; ++a) {
                const unsigned k = unsigned(m_nCode[a] - 1001);
                v[a] = (conv.ParK2(m_nChannel, k) + conv.ParK1(m_nChannel, k) * r.wValue[k] / divisor) / m_dFactor[a];
            }
            sink(paramRow, v[0], v[1], -1, -1);
        }
        return;
    }
    // Two averaged codes.
    if (IsAveragedCode(x) && IsAveragedCode(y)) {
        for (uint32_t i = 0; i < block.avgCount; ++i) {
            const TAG_EV_AVG_OUT& r = block.avg[i];
            // Each axis has its own accumulators, so the same record can feed both without being
            // counted twice.
            const double vx = Averaged(conv, r, i, 0);
            const double vy = Averaged(conv, r, i, 1);
            sink(rowOf(r.wChannel), vx, vy, -1, -1);
        }
        return;
    }
    // The hits.
    const unsigned channels = unsigned(std::min(block.hits.size(), block.hitCounts.size()));
    for (unsigned c = 0; c < channels; ++c) {
        const TAG_EV_DATA_OUT* hits = block.hits[c];
        // The row limit matters only when channels have rows of their own; in single-row mode
        // every channel goes to row 0.
        if (!hits || (!m_bSingleRow && c >= m_nRows))
            continue;
        for (uint32_t i = 0; i < block.hitCounts[c]; ++i) {
            double vx = 0, vy = 0;
            // A hit that lacks a value on either axis is dropped, and the last values stay
            // unchanged.
            if (!HitValue(conv, block, hits[i], 0, c, flags, &vx) || !HitValue(conv, block, hits[i], 1, c, flags, &vy))
                continue;
            m_dLast[0] = vx;
            m_dLast[1] = vy;
            sink(rowOf(c), vx, vy, int(c), int(i));
        }
    }
}
