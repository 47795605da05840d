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
    m_nChannel = uint32_t(std::max(0, d.nChannel));
    m_bTimeAxis = (d.nX == 1 || d.nY == 1 || d.nZ == 1) ? 1 : 0;
    QueryStart(0, 1);
    return true;
}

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
    for (int a = 0; a < 3; ++a)
        m_pScales[a]->SetupForParameter(m_nParam[a], a == 0);
    m_ValuesXY.Setup(m_nParam[0], m_nParam[1], m_nChannel, m_nChannels, 0);
    m_ValuesZ.Setup(m_nParam[2], m_nParam[2], m_nChannel, m_nChannels, 0);
    m_ValuesXY.SetFactors(m_pScales[0]->m_dValueScale, m_pScales[1]->m_dValueScale);
    m_ValuesZ.SetFactors(m_pScales[2]->m_dValueScale, m_pScales[2]->m_dValueScale);
    SetStartTime(timeOrigin);
    return true;
}

void C3DPostWnd::OnNewData(uint32_t flags)
{
    CKernel* kernel = GetViewKernel();
    if (!kernel || !m_pGraph || m_pGraph->RowCount() == 0)
        return;
    const SPostBlock block = CPostWnd::KernelBlock(*kernel);
    CKernelHitConv conv(*kernel);
    bool moved = false;
    const unsigned channels = unsigned(std::min<size_t>(m_nChannels, block.hitCounts.size()));
    for (unsigned c = 0; c < channels; ++c) {
        const TAG_EV_DATA_OUT* hits = block.hits[c];
        if (!hits)
            continue;
        for (uint32_t i = 0; i < block.hitCounts[c]; ++i) {
            if (!m_ValuesXY.HitValue(conv, block, hits[i], 0, c, flags, &m_x) ||
                !m_ValuesXY.HitValue(conv, block, hits[i], 1, c, flags, &m_y) ||
                !m_ValuesZ.HitValue(conv, block, hits[i], 0, c, flags, &m_z))
                continue;
            moved |= m_pGraph->AddPoint(c, m_x, m_y, m_z);
        }
    }
    PostMessage(GetSafeHwnd(), WM_VIEW_DATA, moved ? VIEW_SHOW_CHANGED : VIEW_END_OF_BATCH, 0);
}

LRESULT C3DPostWnd::OnDataMessage(UINT message, WPARAM wParam, LPARAM)
{
    if (message != WM_VIEW_DATA || !m_pGraph)
        return 1;
    CKernel* kernel = GetViewKernel();
    switch (wParam) {
    case VIEW_END_OF_BATCH:
        m_pGraph->update();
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
