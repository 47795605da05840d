/*
 * Keeps one spectrum buffer per oscillograph record and refreshes it as waveforms arrive. A query
 * start reads the record list from the kernel and sizes the graph buffers and the arrays beside
 * them, all of which share the record's index. Each later waveform notice is matched to its
 * record, transformed into that record's graph buffer and summarised for the legend. Painting
 * follows at once or waits for the end of the batch, depending on the kernel's state. Waveforms
 * are ignored until a query start has listed their record.
 */
#include "FrequencyWnd.h"

#include "OscWave.h"

#include "views/GraphWnd.h"
#include "views/KernelViewWords.h"
#include "views/ScaleWnd.h"
#include "views/ViewFrame.h"
#include "views/ViewMessages.h"

#include "kernel/Kernel.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
// The bit of the kernel's power method word that selects how DecodeSdoSample reads a sample.
constexpr int kGainCodeFormat = 0x100;
} // namespace

CSpectrWnd::CSpectrWnd() = default;

CSpectrWnd::~CSpectrWnd()
{
    UnregisterHandlers();
    DestroyHandle();
}

void CSpectrWnd::InitWnd(int number)
{
    m_nNumber = number;
    m_nTransform = 2048;
    CKernel* kernel = GetViewKernel();
    // Without a kernel, 2000 stands in and ends at the 2048 minimum of ReferenceSize.
    m_nRefSize = CFrequencyCalc::ReferenceSize(kernel ? kernel->H_GetSdoMaxBuf() : 2000);
    if (!m_pGraph)
        return;
    m_pGraph->SetGraphType(12, 0);
    const float factor = CFrequencyCalc::XFactor(m_nRefSize);
    if (m_pScaleY) {
        m_pScaleY->EnableLogScale(1);
        m_pScaleY->SetValueKind(5);
        m_pScaleY->Recalc();
    }
    if (m_pScaleX) {
        m_pScaleX->SetValueKind(5);
        m_pScaleX->m_dLabelFactor = double(factor);
        m_pScaleX->m_nDecimals = 0;
        m_pScaleX->Recalc();
    }
    // The 500 kHz extent in x units: with a reference size of 2048 the factor is 25 / 4096, which
    // gives 81920.
    m_pGraph->m_nBufferXRange = int(500.0f / factor);
}

int CSpectrWnd::OnCreate()
{
    return RegisterHandler(HANDLER_LIST_OSC, WM_OSC_DATA) ? 0 : -1;
}

// Both channel and oscillogram number must match; the first match wins, and -1 means the waveform
// belongs to no record of this window.
int CSpectrWnd::FindRecord(unsigned channel, unsigned index) const
{
    for (size_t i = 0; i < m_pRecords.size(); ++i)
        if (m_pRecords[i].nChannel == channel && m_pRecords[i].nOscNum == index)
            return int(i);
    return -1;
}

// wParam carries either a notice code or, in the default case, the packed channel and oscillogram
// number of a new waveform. The notice codes therefore have to be tested first.
LRESULT CSpectrWnd::OnDataMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_OSC_DATA)
        return 0;
    CKernel* kernel = GetViewKernel();
    switch (wParam) {
    case QUERYSTART:
        // An lParam of 0 addresses every spectrum window, any other value only the window with
        // that number.
        if (lParam != 0 && lParam != m_nNumber)
            return 1;
        return OnQueryStart();
    case VIEW_END_OF_BATCH:
        // m_bRedraw is set by OnWaveform, so a batch that brought nothing for this window causes
        // no repaint.
        if (kernel && kernel->H_IsOnLineSpect() && m_bRedraw) {
            m_bRedraw = 0;
            Redraw();
        }
        return 1;
    case VIEW_SHOW_CHANGED:
        if (m_pGraph)
            m_pGraph->AutoScale(0, 0);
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
        if (kernel && kernel->H_IsOnLineSpect())
            OnWaveform(wParam);
        return 1;
    }
}

// Rebuilds everything that depends on the record list and returns 1, or 0 when the kernel, graph
// or memory is lacking. The test counters start again from zero here.
int CSpectrWnd::OnQueryStart()
{
    CKernel* kernel = GetViewKernel();
    if (!kernel || !m_pGraph)
        return 0;
    m_nRefSize = CFrequencyCalc::ReferenceSize(kernel->H_GetSdoMaxBuf());
    m_nRecords = kernel->H_GetNumOSC(UINT(m_nNumber));
    // Emptied before anything can fail, so that after an early return FindRecord matches no
    // waveform against outdated buffers.
    m_pRecords.clear();
    if (m_nRecords != 0 && !m_pGraph->CreateBuffers(m_nRecords)) {
        m_nRecords = 0;
        return 0;
    }
    if (m_nRecords != 0) {
        try {
            m_pSizes.assign(m_nRecords, 0);
            m_pTested.assign(m_nRecords, 0);
            m_pGood.assign(m_nRecords, 0);
            m_arResults.assign(m_nRecords, {});
            m_pRecords.assign(m_nRecords, TAG_SDO_FRAME{});
        } catch (const std::bad_alloc&) {
            kernel->MemFailed(QStringLiteral("CSpectrWnd::CreateBuffer"), m_nRecords * 160);
            m_nRecords = 0;
            m_pRecords.clear();
            return 0;
        }
        // The vector already has m_nRecords entries, because the kernel fills it through a bare
        // pointer.
        kernel->H_GetOSCInfo(UINT(m_nNumber), m_pRecords.data());
        // Starts low so that the loop below finds the largest half-size among the new records;
        // without records the previous size stays.
        m_nTransform = 2;
    }
    const bool fileOpen = kernel->m_bFileConfig != 0;
    const uint32_t maxBuf = kernel->H_GetSdoMaxBuf();
    for (size_t i = 0; i < m_pRecords.size(); ++i) {
        TAG_SDO_FRAME& r = m_pRecords[i];
        // The same substitute as in Transform, so the buffer's x step and the plotted x values
        // rest on one rate.
        if (r.nRate == 0)
            r.nRate = 1000;
        r.nPoints = COscWave::ClampPoints(r.nPoints, maxBuf, 0);
        const uint32_t m = CFrequencyCalc::HalfSize(r.nPoints, fileOpen);
        m_pSizes[i] = m;
        m_nTransform = std::max(m_nTransform, m);
        // The step is at least 1, since XStep gives 0 for rates below 25.
        m_pGraph->FillBuffer(unsigned(i), m, int(r.nChannel), int(r.nOscNum), 0, 0,
                             std::max(CFrequencyCalc::XStep(r.nRate, m_nRefSize, m), 1));
    }
    m_pGraph->ClearBuffers(m_nRecords != 0 ? 1 : 0);
    try {
        // One pair of work arrays serves all records, so it is sized for the longest transform,
        // two values per half-size point.
        m_pWork.assign(size_t(m_nTransform) * 2, 0.0);
        m_pImag.assign(size_t(m_nTransform) * 2, 0.0);
    } catch (const std::bad_alloc&) {
        kernel->MemFailed(QStringLiteral("fft_data"), m_nTransform * 16);
        return 0;
    }

    const float factor = CFrequencyCalc::XFactor(m_nRefSize);
    if (m_pScaleY)
        m_pGraph->SetYAutoRange(m_pScaleY->m_State.bAuto, 1);
    if (m_pScaleX) {
        m_pGraph->SetXAutoRange(m_pScaleX->m_State.bAuto, 0);
        m_pScaleX->m_dLabelFactor = double(factor);
        m_pScaleX->m_nDecimals = 0;
    }
    const int extent = int(500.0f / factor);
    m_pGraph->m_nBufferXRange = extent;
    int xFrom = 0, xTo = extent;
    // An axis the user has fixed keeps its range; an automatic one starts with the full 500 kHz.
    if (m_pScaleX && !m_pScaleX->m_State.bAuto) {
        xFrom = m_pScaleX->m_State.nFrom;
        xTo = m_pScaleX->m_State.nTo;
    }
    int yTop = m_pGraph->GetMaxBufferAmpADC(), yBottom = 0;
    if (m_pScaleY && !m_pScaleY->m_State.bAuto) {
        yTop = m_pScaleY->m_State.nTo;
        yBottom = m_pScaleY->m_State.nFrom;
    }
    // The corners go in as left, top, right, bottom, so the upper y limit comes before the lower
    // one.
    SetRanges(xFrom, yTop, xTo, yBottom, 0);
    return 1;
}

// Handles one waveform from lookup to legend. Its samples are fetched from the kernel during the
// call, not carried by the message.
void CSpectrWnd::OnWaveform(WPARAM wParam)
{
    CKernel* kernel = GetViewKernel();
    if (!kernel || !m_pGraph)
        return;
    // The low 16 bits are the channel and the next 16 the oscillogram number: 0x00020005 is number
    // 2 on channel 5.
    const unsigned channel = unsigned(wParam & 0xFFFF);
    const int i = FindRecord(channel, unsigned((wParam >> 16) & 0xFFFF));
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
    // Transform writes m pairs into out, so m must not exceed the buffer's room.
    const uint32_t m = std::min(m_pSizes[size_t(i)], m_pGraph->m_Buffers[unsigned(i)].nSamples);
    const uint32_t count = std::min(r.nPoints, uint32_t(length));
    const bool gainCode = (kernel->D_GetOSCPowerMethod() & kGainCodeFormat) != 0;

    CFrequencyCalc::STest test;
    // The limits are read again for each waveform, so a changed setting applies from the next one
    // on.
    test.bOn = kernel->H_IsCalibASTModeOn(channel) != 0;
    if (test.bOn) {
        test.dF1 = kernel->H_GetCalibF1(channel);
        test.dF2 = kernel->H_GetCalibF2(channel);
        test.dAminDb = kernel->H_GetCalibAmin(channel);
        test.dSmin = kernel->H_GetCalibSmin(channel);
        test.dSmax = kernel->H_GetCalibSmax(channel);
        // The peak level needs the samples' peak, which the transform finds first.
        int32_t peak = 0;
        const auto* s = static_cast<const int16_t*>(data);
        // The same samples that Transform takes: with m = 2048 and count = 5000 both stop at 4096.
        const uint32_t n = 2 * std::min<uint32_t>(m, count / 2);
        for (uint32_t k = 0; k < n; ++k)
            peak = std::max(peak, std::abs(zk::records::DecodeSdoSample(s[k], gainCode)));
        test.dPeakDb = kernel->H_Calc_sdo_dB(UINT(peak), channel);
    }
    const CFrequencyCalc::SResult res = CFrequencyCalc::Transform(
        static_cast<const int16_t*>(data), count, gainCode, m, r.nRate, m_nRefSize, kernel->H_Get_K_mkV_sdo(channel),
        m_pWork, m_pImag, out, test, &m_pTested[size_t(i)], &m_pGood[size_t(i)]);
    m_arResults[size_t(i)] = res;
    // One above the peak, so the stored amplitude is at least 1 even for a spectrum of zeros.
    // Frequency and ratio are rounded to whole numbers.
    m_pGraph->SetBufferInfo(unsigned(i), res.nPeak + 1, int(std::lround(res.dPeakFreq)), res.dShare,
                            int(std::lround(res.dRatio)));
    m_bRedraw = 1;
    // In state 1 the mark stays set and the repaint is left to the end of the batch; in other
    // states the spectrum is shown immediately.
    if (kernel->GetSdoState() != 1) {
        m_bRedraw = 0;
        Redraw();
    }
}

void CSpectrWnd::Redraw()
{
    if (!m_pGraph)
        return;
    // Only an automatic y axis is fitted to the highest buffer. The x range is taken over from its
    // scale, so a zoom survives, and a fixed y axis just gets a repaint.
    if (m_pScaleY && m_pScaleY->m_State.bAuto) {
        const int a = m_pGraph->GetMaxBufferAmpADC();
        SetAxisRange(0, 0, a);
        int xFrom = 0, xTo = m_pGraph->m_nBufferXRange;
        if (m_pScaleX) {
            xFrom = m_pScaleX->m_State.nFrom;
            xTo = m_pScaleX->m_State.nTo;
        }
        SetRanges(xFrom, a, xTo, 0, 0);
    }
    m_pGraph->Invalidate();
    m_pGraph->update();
}

// The tested and good counters are left alone, so the share of good spectra carries on from
// before.
void CSpectrWnd::ResetBuffers()
{
    if (!m_pGraph)
        return;
    m_pGraph->ClearBuffers(1);
    Redraw();
}

// Gives one label per record, such as " [1,2]" for labels 1 and 2; a channel with two records
// appears twice.
QString CSpectrWnd::GetChannelListText()
{
    CKernel* kernel = GetViewKernel();
    if (m_pRecords.empty() || !kernel)
        return QString();
    QStringList labels;
    for (const TAG_SDO_FRAME& r : m_pRecords)
        labels << kernel->H_GetChanString(r.nChannel, 0, 1, -1);
    return QStringLiteral(" [") + labels.join(QLatin1Char(',')) + QLatin1Char(']');
}
