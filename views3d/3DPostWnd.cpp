/*
 * Turns each block of kernel data into points of three chosen parameters and adds them to a cloud
 * with one row per channel. SetDescriptor stores the parameter codes and calls QueryStart, which
 * empties the plot and sets scales and converters; blocks are taken only while the plot has rows.
 * OnNewData lets ChooseSource pick the kind of record from the codes, builds the coordinates and
 * posts one message for the block. OnDataMessage then either draws the new points over the kept
 * picture or updates the whole plot, depending on whether adding the points reported a change.
 */
#include "3DPostWnd.h"

#include "common/MsgMan.h"
#include "kernel/DataMessages.h"
#include "kernel/Kernel.h"
#include "views/ViewFrame.h"
#include "views/ViewMessages.h"
#include "views/ViewStrings.h"
#include "windows/KernelHitConv.h"
#include "windows/PostWnd.h"

C3DPostWnd::C3DPostWnd() = default;

C3DPostWnd::~C3DPostWnd()
{
    UnregisterHandlers();
}

int C3DPostWnd::OnCreate()
{
    m_b3D = 1;
    return RegisterHandler(HANDLER_LIST_VIEW, WM_VIEW_DATA) ? 0 : -1;
}

bool C3DPostWnd::SetDescriptor(const CPostWin& d)
{
    UpdateTitleUnits();
    m_nParam[0] = d.nX;
    m_nParam[1] = d.nY;
    m_nParam[2] = d.nZ;
    // A negative channel number in the descriptor is taken as channel 0.
    m_nChannel = uint32_t(std::max(0, d.nChannel));
    m_bTimeAxis = (d.nX == 1 || d.nY == 1 || d.nZ == 1) ? 1 : 0;
    QueryStart(0, 1);
    return true;
}

// X and Y share one converter and Z has its own, so both need the same origin for times on
// different axes to agree.
void C3DPostWnd::SetStartTime(uint32_t seconds)
{
    m_nTimeOrigin = seconds;
    m_ValuesXY.SetOrigin(seconds);
    m_ValuesZ.SetOrigin(seconds);
}

bool C3DPostWnd::QueryStart(uint32_t timeOrigin, int resetAxes)
{
    if (resetAxes) {
        for (auto& s : m_pScales) {
            s->SetAuto(1);
            s->SetRestartFlag(1);
        }
    }
    CKernel* kernel = GetViewKernel();
    m_nChannels = kernel ? kernel->H_GetMaxChannel() : 1;
    m_pGraph->ResetPlot(POINT3D_CLOUD);
    if (m_nChannels && !m_pGraph->CreateLinesDiff(m_nChannels, 1000))
        CMsgMan::ErrMsg(viewstr::IDS_NO_MEMORY);
    int32_t minimums[3] = {0, 0, 0};
    const int32_t maximums[3] = {10, 10, 10};
    SetAxisRanges(minimums, maximums);
    // The scales come before the converters' factors, since SetupForParameter sets the
    // m_dValueScale that SetFactors reads below.
    for (int a = 0; a < 3; ++a)
        m_pScales[a]->SetupForParameter(m_nParam[a], a == 0);
    m_ValuesXY.Setup(m_nParam[0], m_nParam[1], m_nChannel, m_nChannels, 0);
    // Z fills both slots of its converter with the same parameter; ValuesAxis reads it through
    // slot 0.
    m_ValuesZ.Setup(m_nParam[2], m_nParam[2], m_nChannel, m_nChannels, 0);
    m_ValuesXY.SetFactors(m_pScales[0]->m_dValueScale, m_pScales[1]->m_dValueScale);
    m_ValuesZ.SetFactors(m_pScales[2]->m_dValueScale, m_pScales[2]->m_dValueScale);
    SetStartTime(timeOrigin);
    return true;
}

// The mixed kinds are tried first and give their special axis; the others leave axis at 0. Codes
// {1, 1001, 1002} give parametric time on axis 0, {1001, 27, 1} an averaged axis 1, {1001, 1002,
// 1003} parametric. What fits no kind falls to the hits, such as {5, 11, 1}, or {27, 28, 1} with
// two averaged codes beside the time.
C3DPostWnd::ESource C3DPostWnd::ChooseSource(const int32_t codes[3], int* axis)
{
    const auto param = [](int32_t c) { return CPostValues::IsParamCode(c); };
    const auto averaged = [](int32_t c) { return CPostValues::IsAveragedCode(c); };
    const auto timeOrParam = [&](int32_t c) { return c == 1 || param(c); };
    // The remainder by 3 reaches the other two axes wherever the time stands: for axis 2 they are
    // 0 and 1.
    for (int a = 0; a < 3; ++a)
        if (codes[a] == 1 && param(codes[(a + 1) % 3]) && param(codes[(a + 2) % 3])) {
            *axis = a;
            return SOURCE_PARAMETRIC_TIME;
        }
    for (int a = 0; a < 3; ++a)
        if (averaged(codes[a]) && timeOrParam(codes[(a + 1) % 3]) && timeOrParam(codes[(a + 2) % 3])) {
            *axis = a;
            return SOURCE_AVERAGED_AXIS;
        }
    *axis = 0;
    if (param(codes[0]) && param(codes[1]) && param(codes[2]))
        return SOURCE_PARAMETRIC;
    if (averaged(codes[0]) && averaged(codes[1]) && averaged(codes[2]))
        return SOURCE_AVERAGED;
    return SOURCE_HITS;
}

bool C3DPostWnd::TimeOrParam(CKernelHitConv& conv, const SPostBlock& block, const TAG_AETIME& t, int axis,
                             double* value)
{
    CPostValues& v = Values(axis);
    if (m_nParam[axis] == 1) {
        *value = v.TimeValue(t, ValuesAxis(axis));
        return true;
    }
    // Code 1001 is input 0 and 1004 input 3. The result is false when no value is found, and the
    // callers then make no point.
    return v.ParamAt(conv, block, t, unsigned(m_nParam[axis] - 1001), value);
}

bool C3DPostWnd::ParametricTimePoint(IHitConv& conv, const SPostBlock& block, int timeAxis, double c[3])
{
    bool any = false;
    // When the block has these single-input records, the other parametric records are not looked
    // at.
    if (block.uniCount && block.uni) {
        // Each record carries one input: it sets the axes of that input, and the time with them.
        for (uint32_t i = 0; i < block.uniCount; ++i) {
            const TAG_UNI_PARAM_OUT& r = block.uni[i];
            if (r.wChannel != m_nChannel)
                continue;
            bool set = false;
            for (int a = 0; a < 3; ++a)
                if (a != timeAxis && r.bInput == m_nParam[a] - 1000) {
                    c[a] = r.fValue;
                    set = true;
                }
            if (set) {
                c[timeAxis] = Values(timeAxis).TimeValue(r.Time, ValuesAxis(timeAxis));
                any = true;
            }
        }
        return any;
    }
    for (uint32_t i = 0; i < block.paramCount && block.param; ++i) {
        const TAG_EV_PARAM_OUT& r = block.param[i];
        if (r.wChannel != m_nChannel)
            continue;
        // The stored value is divided by its weight, with a weight of 0 taken as 1 to avoid
        // dividing by zero. With ParK2 = 1, ParK1 = 0.5, a value of 40 and a weight of 4 the
        // coordinate is 1 + 0.5 * 40 / 4 = 6.
        const double divisor = r.wWeight ? double(r.wWeight) : 1.0;
        for (int a = 0; a < 3; ++a)
            if (a != timeAxis) {
                const unsigned input = unsigned(m_nParam[a] - 1001);
                c[a] =
                    conv.ParK2(m_nChannel, input) + conv.ParK1(m_nChannel, input) * r.wValue[input] / divisor;
            }
        // Each matching record overwrites the one before, so the coordinates of the last one are
        // left.
        c[timeAxis] = Values(timeAxis).TimeValue(r.Time, ValuesAxis(timeAxis));
        any = true;
    }
    return any;
}

void C3DPostWnd::OnNewData(uint32_t flags)
{
    CKernel* kernel = GetViewKernel();
    if (!kernel || !m_pGraph || m_pGraph->RowCount() == 0)
        return;
    const SPostBlock block = CPostWnd::KernelBlock(*kernel);
    CKernelHitConv conv(*kernel);
    bool moved = false;
    double c[3] = {0, 0, 0};
    // Keeps the point in m_x, m_y and m_z, from which the parametric time case starts at the next
    // block. A row outside the channels adds nothing to the plot. A single true from AddPoint is
    // enough to set moved for the whole block.
    const auto add = [&](unsigned row) {
        m_x = c[0];
        m_y = c[1];
        m_z = c[2];
        if (row < m_nChannels)
            moved |= m_pGraph->AddPoint(row, m_x, m_y, m_z);
    };
    int axis = 0;
    switch (ChooseSource(m_nParam, &axis)) {
    case SOURCE_HITS: {
        const unsigned channels = unsigned(std::min<size_t>(m_nChannels, block.hitCounts.size()));
        for (unsigned ch = 0; ch < channels; ++ch) {
            const TAG_EV_DATA_OUT* hits = block.hits[ch];
            if (!hits)
                continue;
            for (uint32_t i = 0; i < block.hitCounts[ch]; ++i) {
                // A hit gives a point only when all three coordinates can be had; the first one
                // that fails ends the test.
                if (!m_ValuesXY.HitValue(conv, block, hits[i], 0, ch, flags, &c[0]) ||
                    !m_ValuesXY.HitValue(conv, block, hits[i], 1, ch, flags, &c[1]) ||
                    !m_ValuesZ.HitValue(conv, block, hits[i], 0, ch, flags, &c[2]))
                    continue;
                add(ch);
            }
        }
        break;
    }
    case SOURCE_AVERAGED:
        for (uint32_t i = 0; i < block.avgCount && block.avg; ++i) {
            const TAG_EV_AVG_OUT& rec = block.avg[i];
            for (int a = 0; a < 3; ++a)
                c[a] = Values(a).Averaged(conv, rec, i, ValuesAxis(a));
            add(rec.wChannel);
        }
        break;
    case SOURCE_AVERAGED_AXIS:
        for (uint32_t i = 0; i < block.avgCount && block.avg; ++i) {
            const TAG_EV_AVG_OUT& rec = block.avg[i];
            // The averaged value comes from the record itself, while the other two axes are looked
            // up at the record's time; one missing value drops the point.
            c[axis] = Values(axis).Averaged(conv, rec, i, ValuesAxis(axis));
            bool found = true;
            for (int a = 0; a < 3 && found; ++a)
                if (a != axis)
                    found = TimeOrParam(conv, block, rec.Time, a, &c[a]);
            if (found)
                add(rec.wChannel);
        }
        break;
    case SOURCE_PARAMETRIC: {
        // Each record of the window's channel gives a point of its own inputs.
        const auto point = [&](const TAG_AETIME& t) {
            bool found = true;
            for (int a = 0; a < 3 && found; ++a)
                found = TimeOrParam(conv, block, t, a, &c[a]);
            if (found)
                add(m_nChannel);
        };
        // As in ParametricTimePoint, the single-input records go first and the others serve only
        // when there are none.
        if (block.uniCount && block.uni) {
            for (uint32_t i = 0; i < block.uniCount; ++i)
                if (block.uni[i].wChannel == m_nChannel)
                    point(block.uni[i].Time);
        } else {
            for (uint32_t i = 0; i < block.paramCount && block.param; ++i)
                if (block.param[i].wChannel == m_nChannel)
                    point(block.param[i].Time);
        }
        break;
    }
    case SOURCE_PARAMETRIC_TIME:
        // Starts from the last point, so a coordinate whose input is absent from this block keeps
        // its former value. This case adds at most one point per block.
        c[0] = m_x;
        c[1] = m_y;
        c[2] = m_z;
        if (ParametricTimePoint(conv, block, axis, c))
            add(m_nChannel);
        break;
    }
    // A data file read at once (not replayed) is drawn when it ends: the kernel tells the end. A
    // replayed file is drawn block by block, as a measurement is.
    if (kernel->m_bFileLoaded && kernel->m_bFastRead && !moved)
        return;
    // When moved is set the points already drawn may no longer fit the axes, so the whole plot is
    // updated; otherwise the new points are enough. A fast read gets here only with moved set.
    PostMessage(GetSafeHwnd(), WM_VIEW_DATA, moved ? VIEW_SHOW_CHANGED : VIEW_END_OF_BATCH, 0);
}

LRESULT C3DPostWnd::OnDataMessage(UINT message, WPARAM wParam, LPARAM)
{
    if (message != WM_VIEW_DATA || !m_pGraph)
        return 1;
    CKernel* kernel = GetViewKernel();
    switch (wParam) {
    case VIEW_END_OF_BATCH:
        // Unlike in the histogram window, this message draws only the points added since the last
        // picture.
        m_pGraph->DrawNewPoints();
        break;
    case VIEW_SHOW_CHANGED:
        m_pGraph->UpdateShownChannels();
        break;
    case VIEW_CHANNEL_COLORS:
        m_pGraph->Invalidate();
        break;
    case VIEW_COLOR_ALL:
        for (auto& s : m_pScales)
            s->ResetColors();
        break;
    case VIEW_BACKCOLOR_ALL:
        if (kernel)
            m_pGraph->SetBackColor(uint32_t(kernel->m_crBackAll));
        break;
    default:
        break;
    }
    return 1;
}
