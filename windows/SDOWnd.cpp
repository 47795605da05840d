/*
 * Shows the waveforms of one oscillograph window, one graph buffer per record in m_pRecords. A
 * start notice makes OnQueryStart load the records, size the buffers and set the axes; each later
 * waveform notice goes to OnWaveform, which finds its record, converts the samples into the buffer
 * with the same index and draws now or at the end of the batch. SetLocation and SetMarkerVelocity
 * supply what the status text shows, and the location flag also decides what dragging an arrival
 * marker changes. A new start or waveform clears that flag, so the location has to be set after
 * the waveforms.
 */
#include "SDOWnd.h"

#include "WndStrings.h"
#include "OscWave.h"

#include "views/GraphWnd.h"
#include "views/KernelViewWords.h"
#include "views/ScaleWnd.h"
#include "views/ViewFrame.h"
#include "views/ViewMessages.h"

#include "common/ModuleStrings.h"
#include "kernel/Kernel.h"
#include "kernel/KernelRecords.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <new>
#include <thread>

namespace
{
// Gain-coded samples (a gain code in the two low bits of each sample).
constexpr int kGainCodeFormat = 0x100;
} // namespace

CSDOWnd::CSDOWnd() = default;

CSDOWnd::~CSDOWnd()
{
    // The window stands in two handler lists and must leave them before its handle is destroyed.
    UnregisterHandlers();
    DestroyHandle();
}

void CSDOWnd::InitWnd(int number)
{
    m_nNumber = number;
    if (!m_pGraph)
        return;
    m_pGraph->SetGraphType(0, 0);
    // A dragged arrival marker moves the hit's arrival time (or the velocity measurement's
    // time); the status bar shows the event's location or the velocity under the cursor.
    m_pGraph->m_fnMoveArrivalMarker = [this](int channel, int shift) { MoveArrivalMarker(channel, shift); };
    m_pGraph->m_fnLocationText = [this] {
        QString text;
        return GetLocationText(&text) ? text : QString();
    };
    if (m_pScaleY) {
        m_pScaleY->SetValueKind(1);
        const int units = m_pScaleY->m_State.nUnits;
        // Any unit other than these three falls back to ADC, and ApplyAmpUnits must follow because
        // it depends on the unit finally chosen.
        if (units != SCALE_UNITS_ADC && units != SCALE_UNITS_MKV && units != SCALE_UNITS_DB)
            m_pScaleY->SetUnits(SCALE_UNITS_ADC);
        m_pScaleY->ApplyAmpUnits(m_pScaleY->m_State.nUnits == SCALE_UNITS_MKV);
        m_pScaleY->SetDivisions(4);
        m_pScaleY->Recalc();
    }
    if (m_pScaleX) {
        m_pScaleX->SetValueKind(4);
        // A neutral factor until OnQueryStart knows the reference rate and replaces it.
        m_pScaleX->m_dLabelFactor = 1.0;
        m_pScaleX->m_nDecimals = 0;
        m_pScaleX->Recalc();
    }
}

int CSDOWnd::OnCreate()
{
    // Both lists deliver the same message, so OnDataMessage serves waveforms and view notices
    // alike. Missing either one counts as failure.
    if (!RegisterHandler(HANDLER_LIST_OSC, WM_OSC_DATA) || !RegisterHandler(HANDLER_LIST_BARS, WM_OSC_DATA))
        return -1;
    return 0;
}

LRESULT CSDOWnd::OnDataMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_OSC_DATA)
        return 0;
    CKernel* kernel = GetViewKernel();
    switch (wParam) {
    case QUERYSTART:
        // An lParam of 0 addresses every window; any other number is meant for the window with
        // that number, and the rest ignore it.
        if (lParam != 0 && lParam != m_nNumber)
            return 1;
        return OnQueryStart();
    case VIEW_END_OF_BATCH:
        if (m_bRedraw) {
            m_bRedraw = 0;
            Redraw();
        }
        return 1;
    case VIEW_SHOW_CHANGED:
        if (!m_pGraph)
            return 1;
        if (lParam == 0) {
            m_pGraph->AutoScale(0, 0);
        } else if (kernel) {
            // lParam holds the channel plus one, as 0 asks for autoscaling: 3 means channel 2.
            const unsigned channel = unsigned(lParam - 1);
            const int i = FindRecord(channel, 0);
            if (i >= 0) {
                const TAG_SDO_FRAME& r = m_pRecords[size_t(i)];
                // A record uses the channel's ordinary threshold only if it follows it with no
                // offset; otherwise the oscillograph's own threshold applies. OnQueryStart makes
                // the same choice.
                const UINT t = r.bFollowThresh == 0 || r.nThreshOffset != 0
                                   ? kernel->H_GetChannelOSCThresh(channel)
                                   : kernel->H_GetChannelThresh(channel);
                m_pGraph->SetBufferThreshold(unsigned(i), int(t));
                m_pGraph->Invalidate();
            }
        }
        return 1;
    case VIEW_CHANNEL_COLORS:
        if (m_pGraph)
            m_pGraph->Invalidate();
        return 1;
    case VIEW_COLOR_ALL:
        for (CScaleWnd* s : {m_pScaleX, m_pScaleY, m_pScaleY2})
            if (s)
                s->ResetColors();
        return 1;
    case VIEW_BACKCOLOR_ALL:
        if (m_pGraph && kernel)
            m_pGraph->SetBkColor(kwords::ClrGraph(*kernel), 1);
        return 1;
    default:
        // Any other wParam is a waveform's packed channel and index, not a notice code.
        OnWaveform(wParam, lParam);
        return 1;
    }
}

// Gives the position in m_pRecords, which is also the graph's buffer number, or -1 when the window
// doesn't show that waveform. If two records match, the first wins.
int CSDOWnd::FindRecord(unsigned channel, unsigned index) const
{
    for (size_t i = 0; i < m_pRecords.size(); ++i)
        if (m_pRecords[i].nChannel == channel && m_pRecords[i].nOscNum == index)
            return int(i);
    return -1;
}

int CSDOWnd::OnQueryStart()
{
    CKernel* kernel = GetViewKernel();
    if (!kernel || !m_pGraph)
        return 0;
    m_bLocation = 0;
    m_nRecords = kernel->H_GetNumOSC(UINT(m_nNumber));
    m_pRecords.clear();
    // The graph's buffers and the records must agree in number; when either can't be allocated the
    // count goes back to 0 and the start is refused.
    if (m_nRecords != 0 && !m_pGraph->CreateBuffers(m_nRecords)) {
        m_nRecords = 0;
        return 0;
    }
    if (m_nRecords != 0) {
        try {
            // The list needs its full size before the kernel writes the records straight into it.
            m_pRecords.assign(m_nRecords, TAG_SDO_FRAME{});
        } catch (const std::bad_alloc&) {
            kernel->MemFailed(QStringLiteral("CSDOWnd::CreateBuffer"), m_nRecords * 160);
            m_nRecords = 0;
            return 0;
        }
        kernel->H_GetOSCInfo(UINT(m_nNumber), m_pRecords.data());
    }
    const bool fileOpen = kernel->m_bFileConfig != 0;
    const uint32_t maxBuf = kernel->H_GetSdoMaxBuf();
    uint32_t longest = 1;
    for (const TAG_SDO_FRAME& r : m_pRecords)
        m_nRefRate = COscWave::ReferenceRate(r.nBaseRate);
    if (m_pRecords.empty())
        m_nRefRate = 1000;
    for (size_t i = 0; i < m_pRecords.size(); ++i) {
        TAG_SDO_FRAME& r = m_pRecords[i];
        int threshold = 0;
        // With no file open and the kernel offline the threshold stays 0.
        if (fileOpen || !kernel->IsOffline())
            threshold = r.bFollowThresh != 0 && r.nThreshOffset == 0 ? int(kernel->H_GetChannelThresh(r.nChannel))
                                                                      : int(r.nThreshADC);
        // The rate is a divisor here and in OnWaveform, so 0 must not remain.
        if (r.nRate == 0)
            r.nRate = 1000;
        r.nPoints = COscWave::ClampPoints(r.nPoints, maxBuf, 0);
        const int marker = r.bPretrigOff ? 0 : int(r.nPretrigger);
        // Spacing of the samples on the common time axis: a reference rate of 10000 and a record
        // rate of 2500 give 4. A record faster than the reference would give 0, so FillBuffer gets
        // at least 1.
        const int step = int(m_nRefRate / r.nRate);
        m_pGraph->FillBuffer(unsigned(i), r.nPoints, int(r.nChannel), int(r.nOscNum), threshold, marker,
                             std::max(step, 1));
        longest = std::max(longest, r.nDuration);
    }
    m_pGraph->ClearBuffers(m_nRecords != 0 ? 1 : 0);

    // Axes: microseconds along X at the reference rate, amplitude along Y.
    const double xFactor = COscWave::XFactor(m_nRefRate);
    if (m_pScaleY) {
        m_pGraph->SetYAutoRange(m_pScaleY->m_State.bAuto, 1);
        m_pScaleY->SetValueKind(1);
        const int units = m_pScaleY->m_State.nUnits;
        if (units != SCALE_UNITS_ADC && units != SCALE_UNITS_MKV && units != SCALE_UNITS_DB)
            m_pScaleY->SetUnits(SCALE_UNITS_ADC);
        m_pScaleY->ApplyAmpUnits(m_pScaleY->m_State.nUnits == SCALE_UNITS_MKV);
    }
    if (m_pScaleX) {
        m_pScaleX->SetValueKind(4);
        m_pScaleX->m_dLabelFactor = xFactor;
        m_pScaleX->m_nDecimals = COscWave::XDecimals(xFactor);
        m_pGraph->SetXAutoRange(m_pScaleX->m_State.bAuto, 0);
    }
    const int extent = COscWave::XExtent(longest, xFactor, !m_pRecords.empty());
    // Kept in the graph because Redraw falls back on it when there is no X axis.
    m_pGraph->m_nBufferXRange = extent;
    int xFrom = 0, xTo = extent;
    if (m_pScaleX && !m_pScaleX->m_State.bAuto) {
        xFrom = m_pScaleX->m_State.nFrom;
        xTo = m_pScaleX->m_State.nTo;
    }
    int yMax = kernel->H_IsOSCAutoScale() ? m_pGraph->GetMaxBufferAmp() : int(kernel->H_GetSdoMaxADCBit());
    // The waveform swings around zero, so the default range is symmetrical; a fixed Y axis
    // replaces both ends below.
    int yMin = -yMax;
    if (m_pScaleY && !m_pScaleY->m_State.bAuto) {
        yMax = m_pScaleY->m_State.nTo;
        yMin = m_pScaleY->m_State.nFrom;
    }
    SetRanges(xFrom, yMax, xTo, yMin, 0);
    return 1;
}

void CSDOWnd::OnWaveform(WPARAM wParam, LPARAM lParam)
{
    CKernel* kernel = GetViewKernel();
    if (!kernel || !m_pGraph)
        return;
    // The low word is the channel and the next word the index: 0x00010002 means channel 2,
    // waveform 1.
    const unsigned channel = unsigned(wParam & 0xFFFF);
    const unsigned index = unsigned((wParam >> 16) & 0xFFFF);
    const int i = FindRecord(channel, index);
    if (i < 0)
        return;
    TAGOscSample* out = m_pGraph->GetBufferSamples(unsigned(i));
    if (!out)
        return;
    void* data = nullptr;
    const DWORD length = kernel->D_GetOSCData(&data);
    if (length == 0 || !data)
        return;
    const TAG_SDO_FRAME& r = m_pRecords[size_t(i)];
    const auto* acquired = static_cast<const TAG_SDO_FRAME*>(kernel->D_GetOSCTemp());
    // A location belongs to the waveforms shown before, so it no longer holds once a new one
    // arrives.
    m_bLocation = 0;
    double ratio = double(m_nRefRate) / double(r.nRate ? r.nRate : 1000);
    if (ratio == 0)
        ratio = 1;
    // Never more samples than the buffer holds and the kernel filled.
    const uint32_t count = std::min({r.nPoints, uint32_t(length), m_pGraph->m_Buffers[unsigned(i)].nSamples});
    const bool gainCode = (kernel->D_GetOSCPowerMethod() & kGainCodeFormat) != 0;
    const COscWave::SWaveStats s = COscWave::Fill(static_cast<const int16_t*>(data), count, gainCode, ratio, out);
    // The threshold that came with the acquired waveform replaces the one set at the start.
    if (acquired)
        m_pGraph->SetBufferThreshold(unsigned(i), int(acquired->nThreshADC));
    const double rms = COscWave::Rms(s, kernel->H_Get_K_mkV_sdo(channel));
    const int peakDb = int(std::lround(kernel->H_Calc_sdo_dB(UINT(s.nPeak), channel)));
    m_pGraph->SetBufferInfo(unsigned(i), s.nPeak + 10, peakDb, rms, 0);
    m_bRedraw = 1;
    // In state 1 the flag stays set and the redraw waits for VIEW_END_OF_BATCH; in other states
    // the waveform is drawn at once and the flag is taken back.
    if (kernel->GetSdoState() != 1) {
        m_bRedraw = 0;
        Redraw();
    } else if (lParam != 0) {
        // The first waveform after the oscillograph's stop was asked for: the stop runs apart, as
        // one of the frame's measurement workers (which the frame waits for before the kernel goes).
        if (CViewFrame* frame = GetViewFrame())
            frame->RunMeasWorker([kernel] { kernel->H_StopSdo(); });
    }
}

void CSDOWnd::Redraw()
{
    CKernel* kernel = GetViewKernel();
    if (!m_pGraph)
        return;
    // Only an automatic Y axis follows the largest amplitude, and only with the kernel's autoscale
    // on. For a largest amplitude of 500 the range becomes -500 to 500, while X keeps the range
    // its axis has now.
    if (kernel && m_pScaleY && m_pScaleY->m_State.bAuto && kernel->H_IsOSCAutoScale()) {
        const int a = m_pGraph->GetMaxBufferAmp();
        SetAxisRange(0, -a, a);
        int xFrom = 0, xTo = m_pGraph->m_nBufferXRange;
        if (m_pScaleX) {
            xFrom = m_pScaleX->m_State.nFrom;
            xTo = m_pScaleX->m_State.nTo;
        }
        SetRanges(xFrom, a, xTo, -a, 0);
    }
    m_pGraph->Invalidate();
    m_pGraph->update();
}

void CSDOWnd::SetLocation(int flag, unsigned count, const TAG_EV_DATA_OUT* hits)
{
    m_bLocation = 0;
    if (!flag || !count || !hits)
        return;
    // Runs from the last hit to the first and stops at the first usable one: its channel must have
    // waveform 0 in this window and bit 0x02 of wFlagsB must be set. With count 3 it tries hits 2,
    // 1 and 0.
    for (unsigned k = count; k-- > 0;) {
        const TAG_EV_DATA_OUT& h = hits[k];
        if (FindRecord(h.wChannel, 0) < 0)
            continue;
        if ((h.wFlagsB & 0x02) == 0)
            continue;
        m_bLocation = 1;
        m_nLocX = h.nResult[0];
        m_nLocY = h.nResult[1];
        return;
    }
}

void CSDOWnd::SetMarkerVelocity(int velocity)
{
    CKernel* kernel = GetViewKernel();
    m_nVelocity = 0;
    if (!kernel)
        return;
    // The velocity is kept only if the first waveform of one of the two velocity channels is shown
    // here; otherwise it stays 0, which GetLocationText takes as nothing to show.
    for (const TAG_SDO_FRAME& r : m_pRecords)
        if (r.nOscNum == 0 && (r.nChannel == kernel->m_nVelChannel[0] || r.nChannel == kernel->m_nVelChannel[1])) {
            m_nVelocity = velocity;
            return;
        }
}

void CSDOWnd::MoveArrivalMarker(int channel, int shift)
{
    // With a location shown the marker belongs to an event's hit, so the frame shifts that hit's
    // time and the velocity times stay untouched.
    if (m_bLocation) {
        if (CViewFrame* frame = GetViewFrame())
            frame->ShiftHitTime(channel, shift);
        return;
    }
    CKernel* kernel = GetViewKernel();
    if (!kernel)
        return;
    if (channel == kernel->m_nVelChannel[0])
        kernel->ShiftVelTime(0, shift);
    else if (channel == kernel->m_nVelChannel[1])
        kernel->ShiftVelTime(1, shift);
    // Comes after the shift, so that whatever it sets off finds the new time.
    kernel->N_ReadyNewOSC();
}

bool CSDOWnd::GetLocationText(QString* text)
{
    if (!text)
        return false;
    // A location takes precedence over the velocity. Without an X coordinate it counts as absent,
    // and without Y the text names X alone.
    if (m_bLocation && m_nLocX != kNoValue) {
        m_Units.Update();
        const QString x = m_Units.FormatLength(m_nLocX, 0);
        QString t;
        if (m_nLocY == kNoValue)
            t = zk::LoadString(oscs::IDS_LOC_X).replace(QLatin1String("%s"), x);
        else
            t = zk::LoadString(oscs::IDS_LOC_XY)
                    .replace(QLatin1String("X=%s"), QStringLiteral("X=") + x)
                    .replace(QLatin1String("Y=%s"), QStringLiteral("Y=") + m_Units.FormatLength(m_nLocY, 0));
        CLengthUnits::ReplaceUnitLabel(t, m_Units.GetUnitLabel());
        *text = t;
        return true;
    }
    const CViewFrame* frame = GetViewFrame();
    // The velocity is shown only while the frame reports its velocity window open. When false is
    // returned *text is untouched.
    if (m_nVelocity != 0 && frame && frame->IsVelocityOpen()) {
        *text = zk::LoadString(oscs::IDS_VELOCITY).replace(QLatin1String("%d"), QString::number(m_nVelocity));
        return true;
    }
    return false;
}

QString CSDOWnd::GetChannelListText()
{
    CKernel* kernel = GetViewKernel();
    if (m_pRecords.empty() || !kernel)
        return QString();
    QStringList labels;
    // One label per record, so a channel with several waveforms is listed several times. Labels A
    // and B give " [A,B]", with the leading space ready for appending.
    for (const TAG_SDO_FRAME& r : m_pRecords)
        labels << kernel->H_GetChanString(r.nChannel, 0, 1, -1);
    return QStringLiteral(" [") + labels.join(QLatin1Char(',')) + QLatin1Char(']');
}
