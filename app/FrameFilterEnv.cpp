#include "FrameFilterEnv.h"

#include "MainFrame.h"

#include "datafiles/FilterRecords.h"
#include "datafiles/HitParams.h"
#include "desk/MeasHdrShow.h"
#include "kernel/KernelRecords.h"
#include "views/ViewRecords.h"
#include "windows/PostWnd.h"

#include <QMdiArea>
#include <QMdiSubWindow>

int CFrameFilterEnv::DataFileOpen(const QString& path)
{
    return m_Frame.DataFileOpen(path, 0, 0);
}

void CFrameFilterEnv::FilterViewClosed(int number, int final)
{
    // Posted: the frame takes the view out of its list (and deletes it) after the view's own
    // handling has ended.
    ::PostMessage(m_Frame.GetSafeHwnd(), WM_FILTERVIEW_CLOSED, WPARAM(number), LPARAM(final));
}

int CFrameFilterEnv::ShowHeader(SHeaderRequest& request)
{
    // The data-file header dialog over the view's file; with the load options the operator may
    // change what the view reads with the file.
    if (!request.pMeasHdr)
        return IDCANCEL;
    CMeasHdrShow dlg(&m_Frame);
    dlg.m_pKernel = &m_Kernel;
    dlg.SetMeasData(request.pMeasHdr);
    dlg.m_nScrolling = m_Frame.GetScrollingState();
    dlg.m_bViewer = 1;
    dlg.m_bNoLoadChoices = request.bLoadOptions ? 0 : 1;
    dlg.m_strPath = request.strPath;
    dlg.m_nFileLength = request.nFileLength;
    dlg.m_bParamsFromFile = request.bReadGeneral;
    dlg.m_bOpenSdoFile = request.bOpenOsc;
    dlg.m_strSysInfo = request.strSysInfo;
    dlg.OnInitDialog();
    const int result = m_Frame.RunFileDialog(dlg);
    if (result == IDOK && request.bLoadOptions) {
        request.bReadGeneral = dlg.m_bParamsFromFile;
        request.bOpenOsc = dlg.m_bOpenSdoFile;
    }
    return result;
}

int CFrameFilterEnv::LoadNumOSC(const QString& sdoPath, int frame)
{
    return frame < 0 ? 0 : m_Frame.LoadNumOSC(sdoPath, uint32_t(frame), 1);
}

void CFrameFilterEnv::AddProjectFile(const QString& file, const QString& source)
{
    m_Frame.AddProjectFile(file, source);
}

// ---- the region ----------------------------------------------------------------------------------

namespace
{

// The codes whose values the region condition reads the way the correlation windows draw them.
bool IsRegionCode(int code)
{
    using namespace zk::hitparams;
    switch (code) {
    case HP_TIME: case HP_CHANNEL: case HP_AMP_UV: case HP_AMP_DB: case HP_AMP_PER_CNT: case HP_ENERGY_UV:
    case HP_ENERGY_DB: case HP_MARSE: case HP_DURATION: case HP_RISE: case HP_COUNTS: case HP_FREQUENCY:
    case HP_LOC_X: case HP_LOC_Y: case HP_LOC_Z: case HP_LOC_AMP: case 62: case HP_LN_AMP_CNT:
        return true;
    default:
        return false;
    }
}

} // namespace

bool CFrameFilterEnv::RegionCodes(CMyWnd* window, uint32_t* x, uint32_t* y)
{
    // The region tool draws in the correlation windows (one parameter against another).
    auto* post = qobject_cast<CPostWnd*>(window);
    const int cx = post ? post->m_nXCode : -1, cy = post ? post->m_nYCode : -1;
    if (!IsRegionCode(cx) || !IsRegionCode(cy))
        return false;
    if (x)
        *x = uint32_t(cx);
    if (y)
        *y = uint32_t(cy);
    return true;
}

CMyWnd* CFrameFilterEnv::RegionWindow() const
{
    if (m_Frame.m_arrPolygon.size() <= 2 || !m_Frame.m_pMdiArea)
        return nullptr;
    const QList<QMdiSubWindow*> order = m_Frame.m_pMdiArea->subWindowList(QMdiArea::ActivationHistoryOrder);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        auto* w = qobject_cast<CMyWnd*>((*it)->widget());
        if (!w || !(*it)->isVisible())
            continue;
        return w->IsPolygonClosed() && RegionCodes(w, nullptr, nullptr) ? w : nullptr;
    }
    return nullptr;
}

QString CFrameFilterEnv::RegionWindowTitle()
{
    CMyWnd* w = RegionWindow();
    return w ? w->GetTitle() : QString();
}

bool CFrameFilterEnv::GetRegion(std::vector<QPoint>* points, TAGRegionAxes* axes)
{
    CMyWnd* w = RegionWindow();
    uint32_t x = 0, y = 0;
    if (!w || !RegionCodes(w, &x, &y))
        return false;
    if (points)
        *points = m_Frame.m_arrPolygon;
    if (axes) {
        // The plot's mapping as it was when the polygon closed, with the parameters of its axes.
        const TAGPolyMapping& m = m_Frame.m_PolyMapping;
        axes->nParamX = x;
        axes->nParamY = y;
        axes->dDivX = m.dLabelFactorX;
        axes->dDivY = m.dLabelFactorY;
        axes->dUnitsX = m.dScaleX;
        axes->dUnitsY = m.dScaleY;
        axes->nOriginX = m.nOrgX;
        axes->nOriginY = m.nOrgY;
        axes->nMinX = std::min(m.nXFrom, m.nXTo);
        axes->nMaxX = std::max(m.nXFrom, m.nXTo);
        axes->nMinY = std::min(m.nYFrom, m.nYTo);
        axes->nMaxY = std::max(m.nYFrom, m.nYTo);
        axes->bLogX = uint32_t(m.bLogX);
        axes->bLogY = uint32_t(m.bLogY);
        axes->dLogFactorX = m.dLogAX;
        axes->dLogOffsetX = m.dLogBX;
        axes->dLogFactorY = m.dLogAY;
        axes->dLogOffsetY = m.dLogBY;
    }
    return true;
}
