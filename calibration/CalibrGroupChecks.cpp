// CCalibrGroup: the noise-level control and the quality and reception checks with the operator's
// questions.
#include "CalibrGroup.h"

#include "CalibrEnv.h"
#include "CalibrRunEnv.h"
#include "ClbStrings.h"
#include "CalibrSurface.h"
#include "CalibrTableText.h"

#include "common/ModuleStrings.h"
#include "platform/MsgBox.h"

#include <algorithm>
#include <cmath>

namespace
{

QString S(uint32_t id)
{
    return zk::LoadString(id);
}

// The text with its one %s replaced by the channel's name.
QString WithName(const QString& text, const QString& name)
{
    // Plain text replacement is used, so a percent sign in the channel's name does no harm. Only
    // the first %s is replaced, and a text without one comes back unchanged.
    QString t = text;
    const int at = t.indexOf(QLatin1String("%s"));
    if (at >= 0)
        t.replace(at, 2, name);
    return t;
}

// Quality estimate of a noise value by a level check: 1 up to the threshold, 1/D at the second
// reference point, exponential in between and beyond.
float NoiseQuality(float x, const TAGClbLevelCheck& c)
{
    // A point without statistics carries -1 and therefore ends here with quality 0.
    if (x <= 0)
        return 0;
    if (x <= c.QualThreshold)
        return 1;
    // A denominator of zero or less counts as 1; its logarithm is 0, so the quality then stays 1
    // beyond the threshold too.
    const double d = c.QualDenominator > 0 ? c.QualDenominator : 1.0;
    const double span = double(c.QualSecond) - double(c.QualThreshold);
    // With threshold 20, second point 30 and D = 2, x = 25 gives exp(-5 * ln 2 / 10), about 0.71,
    // x = 30 gives 0.5 and x = 40 gives 0.25. Equal reference points would divide by zero, so they
    // take exponent 0.
    const double e = span == 0 ? 0.0 : -(double(x) - c.QualThreshold) * std::log(d) / span;
    return float(std::exp(e));
}

} // namespace

// Callers pass lambdas that fill their locals by reference and read them on the next line, so fn
// must have finished when this returns.
void CCalibrGroup::Ui(const std::function<void()>& fn)
{
    m_Surface.Call(fn);
}

int CCalibrGroup::Ask(const QString& text, UINT type)
{
    // The optional watcher is told true before the question and false after it, so the two calls
    // must stay paired around the wait.
    if (m_AskWatch)
        m_AskWatch(true);
    const int answer = m_Run.Ask(text, type);
    if (m_AskWatch)
        m_AskWatch(false);
    return answer;
}

// Turns the button into a result: 0 for exclude, R_REPEAT for measure again, R_CANCEL for Cancel
// or any other answer. With two channels left only Retry and Cancel are offered, so 0 cannot come
// back and the group cannot shrink to one. In the three-button form No is the default, so a
// careless Enter repeats and does not exclude.
int32_t CCalibrGroup::AskOperator(const QString& text, bool twoLeft)
{
    const int a =
        Ask(text, MB_ICONQUESTION | (twoLeft ? MB_RETRYCANCEL : (MB_YESNOCANCEL | MB_DEFBUTTON2)));
    switch (a) {
    case IDRETRY:
    case IDNO:
        return R_REPEAT;
    case IDYES:
        return 0;
    default:
        return R_CANCEL;
    }
}

void CCalibrGroup::GetNoiseStatistics(uint16_t window, float* meanAsl, float* meanStd, float* aslNsigma,
                                      float* stdNsigma)
{
    uint32_t w = window;
    if (w == 0)
        w = std::min(m_Params.NT.Duration - 3u, m_Params.NT.QualDuration);
    // The window can't reach back over more steps than were counted since the stage began: a
    // window of 40 at step 7 becomes 32 and then 7.
    w = std::min(w, 32u);
    w = std::min(w, m_nStepCounter);
    CClbGrpStats a, s;
    for (uint32_t i = 0; i < m_Points.size(); ++i) {
        float asl = -1.0f, std = -1.0f;
        if (m_Run.NoiseStatistics(m_Points[i], uint16_t(w), &asl, &std)) {
            m_Asl[i] = asl;
            m_Std[i] = std;
            // An excluded point still gets its levels for the display but stays out of the group's
            // mean and sigma.
            if (!(m_TestFlags[i] & TF_NOISE_MASK)) {
                a.Add(asl, int32_t(i), true);
                s.Add(std, int32_t(i), true);
            }
        } else {
            // -1 is the mark ShowNoise looks for; without it the values of an earlier step would
            // stay on show.
            m_Asl[i] = m_Std[i] = -1.0f;
        }
    }
    a.Compute();
    s.Compute();
    if (meanAsl)
        *meanAsl = a.m_fMean;
    if (meanStd)
        *meanStd = s.m_fMean;
    if (aslNsigma)
        *aslNsigma = a.m_fNsigma;
    if (stdNsigma)
        *stdNsigma = s.m_fNsigma;
}

// Looks for one channel that stands out and asks about it. A result of 0 or more is the point just
// excluded, and NoiseStep then calls again, because the group's mean and spread have changed; the
// R_ codes end that loop.
int32_t CCalibrGroup::CheckNoise(bool asl)
{
    const TAGClbLevelCheck& C = asl ? m_Params.NT.ASL : m_Params.NT.STD;
    if (!C.Use)
        return R_PASSED;
    // StepStages returns at once while this is false, so steps that arrive during the question do
    // nothing. Each return below has to set it back.
    m_bRunActive = false;
    const std::vector<float>& V = asl ? m_Asl : m_Std;
    CClbGrpStats st;
    for (uint32_t i = 0; i < m_Points.size(); ++i)
        if (!(m_TestFlags[i] & TF_NOISE_MASK))
            st.Add(V[i], int32_t(i), true);
    st.Compute();
    const uint32_t N = st.m_nCount;

    QString text = S(asl ? clbrun::IDS_NC_ASL : clbrun::IDS_NC_STD) + S(clbrun::IDS_NC_CHANNEL);
    if (asl && C.UseMin && C.Min > st.m_fMin)
        text += S(clbrun::IDS_NC_SHORTED);
    if (N <= 1) {
        Ask(S(clbrun::IDS_TOO_FEW), MB_OK | MB_ICONINFORMATION);
        m_bRunActive = true;
        return R_TOO_FEW;
    }
    if (N == 2)
        text += S(clbrun::IDS_NC_TWO_REPEAT) + S(clbrun::IDS_NC_TWO_RETRY);
    else
        text += S(clbrun::IDS_NC_EXCLUDE) + S(clbrun::IDS_NC_YES) + S(clbrun::IDS_NC_NO);
    text += S(clbrun::IDS_NC_CANCEL);

    // R is the reason bit and c the suspect point. The tests run from the absolute limits to the
    // statistical ones and the first hit wins, so one call names at most one channel.
    uint32_t R = 0;
    int32_t c = -1;
    if (C.UseMin && C.Min > st.m_fMin) {
        R = TF_BELOW_MIN;
        c = st.m_nMinIndex;
    } else if (C.UseMax && C.Max < st.m_fMax) {
        R = TF_ABOVE_MAX;
        c = st.m_nMaxIndex;
    } else if (N == 2 && C.UseDelta && C.Delta < st.m_fMax - st.m_fMin) {
        // Two values lie equally far from their mean, so their difference is tested and the louder
        // one is named: 30 and 36 with Delta 5 give 6 and fail.
        R = TF_SPREAD;
        c = st.m_nMaxIndex;
    } else {
        const float mean = st.m_fMean;
        Ui([&] { m_Surface.Store().SetNoiseLevels(-1, asl ? mean : -1.0f, asl ? -1.0f : mean, 0); });
        // m_nDevIndex is a position among the added values, not a point; with excluded points
        // skipped the two differ, so it goes through m_Indices.
        const int32_t devPoint = st.m_nDevIndex >= 0 ? st.m_Indices[size_t(st.m_nDevIndex)] : -1;
        if (C.UseDelta && C.Delta < st.m_fMaxDev) {
            R = TF_SPREAD;
            c = devPoint;
        } else {
            const float ns = st.m_fNsigma;
            Ui([&] { m_Surface.Store().SetNoiseLevels(-2, asl ? ns : -1.0f, asl ? -1.0f : ns, 0); });
            // With both criteria on, this limit comes first, and Chauvenet is tried only beyond
            // three sigma.
            if (m_Params.NT.ThreeSigma && ns <= 3.0f) {
                // Within three sigma: no statistical reason.
            } else if (m_Params.NT.Chauvenet) {
                if (ns > 1.0f) {
                    // n is the group size up to which a deviation of ns sigma is still kept out:
                    // ns = 2 gives about 11, so the point is suspect in a group of 10 but passes
                    // in a group of 11.
                    const double n =
                        std::exp(0.451105012672391 * ns * ns + 0.56805485553576 * ns - 0.543170504560572);
                    if (std::round(n) > double(N)) {
                        R = TF_CHAUVENET;
                        c = devPoint;
                    }
                }
            } else if (m_Params.NT.ThreeSigma) {
                // The first branch has taken all deviations up to three sigma, so this one is
                // beyond them.
                R = TF_THREE_SIGMA;
                c = devPoint;
            }
        }
    }
    if (R == 0 || c < 0) {
        m_bRunActive = true;
        return R_PASSED;
    }
    const uint32_t ch = m_Points[uint32_t(c)];
    int32_t result = AskOperator(WithName(text, m_ClbEnv.ChanString(ch)), N == 2);
    if (result == R_REPEAT) {
        m_nStepCounter = 0;
    } else if (result == 0) {
        // The reason is stored together with the kind of level. These bits also take the point out
        // of the statistics of the next call, which is why the caller's loop comes to an end.
        m_TestFlags[uint32_t(c)] |= (asl ? TF_ASL : TF_STD) | R | TF_NOISE;
        Ui([&] { m_Surface.Store().SetChannelExcluded(ch, 1); });
        ShowNoise(true);
        // The 0 for Yes is replaced by the point's index, which may itself be 0; callers must test
        // for >= 0.
        result = c;
    }
    m_bRunActive = true;
    return result;
}

void CCalibrGroup::ShowNoise(bool verdict)
{
    Ui([&] {
        CCalibrStore& st = m_Surface.Store();
        if (m_nStepCounter == 0)
            st.SetNoiseLevels(-1, 0, 0, 0);
        for (uint32_t i = 0; i < m_Points.size(); ++i) {
            const uint32_t ch = m_Points[i];
            if (m_Asl[i] == -1.0f) {
                st.SetNoiseLevels(int32_t(ch), 0, 0, m_nStepCounter);
                st.SetNoiseVerdict(int32_t(ch), 0, 0, 0);
                continue;
            }
            st.SetNoiseLevels(int32_t(ch), m_Asl[i], m_Std[i], m_nStepCounter);
            const float qA = NoiseQuality(m_Asl[i], m_Params.NT.ASL);
            const float qS = NoiseQuality(m_Std[i], m_Params.NT.STD);
            int32_t status = -1;
            if (verdict) {
                // With a verdict this does more than draw: a point whose quality is below the
                // minimum gets its bits written into m_TestFlags. A point already flagged keeps
                // its own reason.
                uint32_t& w = m_TestFlags[i];
                if (w & TF_NOISE)
                    status = int32_t(w & TF_NOISE_MASK);
                else if (qA < m_Params.NT.ASL.QualMin) {
                    w |= 0x803;
                    status = 0x803;
                } else if (qS < m_Params.NT.STD.QualMin) {
                    w |= 0x805;
                    status = 0x805;
                } else
                    status = 1;
            }
            st.SetNoiseVerdict(int32_t(ch), status, qA, qS);
        }
        m_Surface.Refresh(FALSE);
    });
}

int32_t CCalibrGroup::CheckQuality(float* const* results)
{
    m_bRunActive = false;
    // The caller repeats this check on the same results after each exclusion, so the sums of the
    // previous pass must go first.
    for (auto& s : m_Stats)
        s.Reset();
    uint32_t a = 0;
    for (uint32_t i = 0; i < m_Points.size(); ++i) {
        if (m_TestFlags[i] & TF_USER)
            continue;
        const uint32_t ch = m_Points[i];
        // The result arrays are indexed by channel, the statistics by point. A missing array
        // counts as 0 and so fails against any positive level.
        for (int k = 0; k < 8; ++k)
            m_Stats[k].Add(results && results[k] ? results[k][ch] : 0.0f, int32_t(i), true);
        ++a;
    }
    if (a < 2) {
        Ask(S(clbrun::IDS_TOO_FEW), MB_OK | MB_ICONINFORMATION);
        m_bRunActive = true;
        return R_TOO_FEW;
    }
    int failK = -1;
    for (int k = 0; k < 8 && failK < 0; ++k) {
        // The first seven limits belong to single parameters, the eighth to the total. A value
        // equal to its limit passes.
        const float level = k < 7 ? m_Params.Q.Par[k].MinLevel : m_Params.Q.MinTotal;
        if (level > m_Stats[k].m_fMin)
            failK = k;
    }
    if (failK < 0) {
        m_bRunActive = true;
        return R_PASSED;
    }
    const uint32_t p = uint32_t(m_Stats[failK].m_nMinIndex);
    const uint32_t ch = m_Points[p];
    QString text = S(clbrun::IDS_QC_LOW) + S(clbrun::IDS_QC_BY_PARAM) + QLatin1Char(' ') + QLatin1Char('`') +
                   CCalibrTableText::GetParamName(failK) + QLatin1Char('`') + QLatin1Char(' ') +
                   S(clbrun::IDS_QC_CHANNEL);
    if (a == 2)
        text += S(clbrun::IDS_QC_TWO_REPEAT) + S(clbrun::IDS_QC_TWO_RETRY);
    else
        text += S(clbrun::IDS_QC_EXCLUDE) + S(clbrun::IDS_QC_YES) + S(clbrun::IDS_QC_NO);
    text += S(clbrun::IDS_QC_CANCEL);
    int32_t result = AskOperator(WithName(text, m_ClbEnv.ChanString(ch)), a == 2);
    if (result == R_REPEAT) {
        m_nStepCounter = 0;
    } else if (result == 0) {
        // The flag removes the point from the next pass, so the check goes on with the next
        // weakest channel.
        m_TestFlags[p] |= TF_USER;
        Ui([&] {
            m_Surface.Store().SetChannelFailed(ch, true);
            m_Surface.Store().ClearStage(1);
            m_Surface.Refresh(FALSE);
        });
        if (m_Params.Marker)
            m_Run.InsertMarker(S(clbrun::IDS_MK_EXCLUDED_1) + m_ClbEnv.ChanString(ch) +
                               S(clbrun::IDS_MK_EXCLUDED_2));
        result = int32_t(p);
    }
    m_bRunActive = true;
    return result;
}

int32_t CCalibrGroup::AskNoPulses(uint32_t emitter, uint32_t code)
{
    m_bRunActive = false;
    uint32_t e = 0;
    for (uint32_t ch : m_Emitters) {
        // An emitter counts only if it has a point in the group and is not excluded.
        const uint32_t p = ch < m_PointMap.size() ? m_PointMap[ch] : NONE;
        if (p != NONE && !(m_TestFlags[p] & TF_USER))
            ++e;
    }
    if (e < 2) {
        Ask(S(clbrun::IDS_TOO_FEW), MB_OK | MB_ICONINFORMATION);
        m_bRunActive = true;
        return R_TOO_FEW;
    }
    // Codes above 255 need no question; the lowest bit picks the result, so 256 gives R_PASSED and
    // 257 gives R_PASSED_FLAG.
    if (code > 255) {
        m_bRunActive = true;
        return (code & 1) ? R_PASSED_FLAG : R_PASSED;
    }
    const uint32_t ch = emitter < m_Emitters.size() ? m_Emitters[emitter] : 0;
    QString text = S(clbrun::IDS_RC_NO_PULSES);
    if (e == 2)
        text += S(clbrun::IDS_RC_TWO_REPEAT) + S(clbrun::IDS_RC_TWO_RETRY);
    else
        text += S(clbrun::IDS_RC_EXCLUDE) + S(clbrun::IDS_RC_YES) + S(clbrun::IDS_RC_NO);
    text += S(clbrun::IDS_RC_CANCEL);
    int32_t result = AskOperator(WithName(text, m_ClbEnv.ChanString(ch)), e == 2);
    if (result == 0) {
        const uint32_t p = ch < m_PointMap.size() ? m_PointMap[ch] : NONE;
        if (p != NONE)
            m_TestFlags[p] |= TF_USER;
        Ui([&] { m_Surface.Store().SetChannelFailed(ch, true); });
        if (m_Params.CT.Marker)
            m_Run.InsertMarker(S(clbrun::IDS_MK_EXCLUDED_1) + m_ClbEnv.ChanString(ch) +
                               S(clbrun::IDS_MK_EXCLUDED_2));
        // This is an index into m_Emitters, not a point as in the other checks; PulseStep compares
        // it with its current emitter.
        result = int32_t(emitter);
    }
    m_bRunActive = true;
    return result;
}
