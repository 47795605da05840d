// The hits of a located event picked in a location or correlation window of a stored data file:
// re-read from the file, shown with their oscillogram frames, handed to the location engine, the
// oscillogram windows and the synchronised view, and marked in the other windows; an arrival time
// moved in an oscillogram window locates the event again.
#include "MainFrame.h"

#include "AppHelpers.h"

#include "desk/SyncView.h"
#include "kernel/FileException.h"
#include "kernel/Kernel.h"
#include "kernel/KernelRecords.h"
#include "location/module/LocationModule.h"
#include "views/GraphWnd.h"
#include "views/MyWnd.h"
#include "views/PictureItem.h"
#include "windows/CritData.h"
#include "windows/PostMan.h"
#include "windows/SDOWnd.h"

#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace
{

// A coordinate of the pick as the hit record keeps it: the empty-value marker for "none".
int32_t ResultValue(double v)
{
    if (v == CGraphWnd::kHitNone || !std::isfinite(v))
        return HIT_NO_VALUE;
    return int32_t(std::clamp<long long>(std::llround(v), INT32_MIN, INT32_MAX));
}

} // namespace

void CMainFrame::ForEachOscWindow(const std::function<void(CSDOWnd&)>& fn)
{
    if (!m_pMdiArea)
        return;
    for (QMdiSubWindow* sub : m_pMdiArea->subWindowList())
        if (auto* w = qobject_cast<CSDOWnd*>(sub->widget()); w && w->m_nWndType > 100 && w->m_nWndType <= 150)
            fn(*w);
}

void CMainFrame::SetOscLocation(int flag, unsigned count, const TAG_EV_DATA_OUT* hits)
{
    ForEachOscWindow([&](CSDOWnd& w) { w.SetLocation(flag, count, hits); });
}

void CMainFrame::SetOscVelocityMark(int velocity)
{
    ForEachOscWindow([&](CSDOWnd& w) { w.SetMarkerVelocity(velocity); });
}

void CMainFrame::ClearSelections()
{
    if (m_pPostMan)
        m_pPostMan->ClearMarks();
    if (m_pLocation)
        m_pLocation->ClearWindowsOverlay();
}

void CMainFrame::LoadEventHits(int count, const std::vector<int64_t>& values, const std::vector<QPointF>& items)
{
    // 1. The previous selection goes first.
    if (m_nHits != 0 || !m_arrHits.empty()) {
        m_nHits = 0;
        m_arrHits.clear();
        m_arrHitOscNums.clear();
        SetOscLocation(0, 0, nullptr);
    }
    // 2. Only the hits of a stored file, with both lists covering every asked hit.
    if (!m_Kernel.m_bFileLoaded || count <= 0 || values.size() < 2 * size_t(count) || items.size() < size_t(count))
        return;
    // 3. The project folder is the current folder while a project is open; the data file.
    if (m_Project.bOpen) {
        const QString folder = CProjectFile::Folder(m_Project);
        if (!folder.isEmpty())
            QDir::setCurrent(folder);
    }
    QFile file(m_strDataFile);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        const CFileException e = CFileException::FromFile(file, errno);
        m_Kernel.ShowFileError(m_strDataFile, &e);
        return;
    }
    // 4. The group that owns the active window and its antenna size.
    int group = -1;
    if (m_pLocation && m_pMdiArea)
        if (QMdiSubWindow* sub = m_pMdiArea->activeSubWindow())
            group = m_pLocation->FindGroupWindow(sub->widget());
    if (group >= 0 && group != m_nSelGroup) {
        // The view bar's group list follows, and the group's channels are shown.
        // (The bar's only list is the group list; it reports the operator's choices only.)
        if (auto* groups = m_wndViewBar ? m_wndViewBar->findChild<QComboBox*>() : nullptr)
            if (group < groups->count())
                groups->setCurrentIndex(group);
        OnGroupSelected(group);
    }
    int antenna = group >= 0 && m_pLocation ? m_pLocation->GetAntennaSize(group) : 1;
    if (antenna < 1)
        antenna = 1;
    // 5-6. The hits at their positions; one that cannot be read uses no slot.
    m_arrHits.reserve(size_t(count));
    m_arrHitOscNums.reserve(size_t(count));
    int found = 0;
    for (int i = 0; i < count; ++i) {
        const int64_t position = values[2 * size_t(i)];
        if (position < 0 || !file.seek(position)) {
            const CFileException e = CFileException::FromFile(file, errno);
            m_Kernel.ShowFileError(m_strDataFile, &e);
            m_arrHits.clear();
            m_arrHitOscNums.clear();
            return;
        }
        TAG_EV_DATA_OUT hit{};
        if (!m_Kernel.H_ReadDataOnPosition(&file, &hit))
            continue;
        const uint64_t loc = uint64_t(values[2 * size_t(i) + 1]);
        hit.wLocAtten = uint16_t(loc >> 16);
        hit.wFlagsB = uint16_t((hit.wFlagsB & 0x000D) | (uint16_t(loc) << 4));
        hit.wLocTime = uint16_t(i / antenna);
        hit.nResult[0] = ResultValue(items[size_t(i)].x());
        hit.nResult[1] = ResultValue(items[size_t(i)].y());
        hit.nResult[2] = HIT_NO_VALUE;
        long frame = 0;
        uint32_t index = 0;
        if (m_Kernel.m_bFileConfig &&
            FindOscFrame(m_Kernel, hit, &index, m_arOscFrames.data(), m_nOscFrames, nullptr)) {
            hit.wFlagsB |= 0x0002;
            LoadNumOSC(m_strSdoFile, index, 0);
            frame = long(index) + 1;
            ++found;
        }
        m_arrHits.push_back(hit);
        m_arrHitOscNums.push_back(frame);
    }
    m_nHits = uint32_t(m_arrHits.size());
    file.close();
    if (m_nHits != 0) {
        // 7. The arrival-time differences within each antenna, from its earliest hit.
        std::vector<std::pair<uint16_t, TAG_AETIME>> first;
        for (const TAG_EV_DATA_OUT& h : m_arrHits) {
            auto it = std::find_if(first.begin(), first.end(), [&](const auto& f) { return f.first == h.wLocTime; });
            if (it == first.end())
                first.emplace_back(h.wLocTime, h.Time);
            else if (IsEventLater(it->second, h.Time, 0, 0))
                it->second = h.Time;
        }
        for (TAG_EV_DATA_OUT& h : m_arrHits) {
            auto it = std::find_if(first.begin(), first.end(), [&](const auto& f) { return f.first == h.wLocTime; });
            h.wLocTime = uint16_t(AbsTimeDiff(h.Time, it->second));
        }
        // 8. The oscillogram windows and the synchronised view.
        if (m_pSyncView)
            m_pSyncView->show();
        if (found && m_pLocation && group >= 0 &&
            m_pLocation->ComputeOSCData(group, m_nHits, m_arrHits.data()))
            SetOscLocation(1, m_nHits, m_arrHits.data());
        if (m_pSyncView)
            m_nSyncRow = m_pSyncView->AddRecords(m_arrHits.data(), int(m_nHits), 1, m_arrHitOscNums.data());
    }
    // 9. The asked hits marked in the correlation windows.
    if (m_pPostMan) {
        std::vector<double> points(2 * size_t(count));
        for (size_t k = 0; k < points.size(); ++k)
            points[k] = double(values[k]);
        m_pPostMan->MarkPoints(count, points.data());
    }
    if (m_pLocation)
        m_pLocation->SetWindowsOverlay(count, values.data());
}

void CMainFrame::ShiftHitTime(int channel, int microseconds)
{
    if (m_arrHits.empty() || m_nHits == 0)
        return;
    // The last hit of the channel that has a frame.
    TAG_EV_DATA_OUT* hit = nullptr;
    for (size_t i = m_nHits; i-- > 0;)
        if (m_arrHits[i].wChannel == uint32_t(channel) && (m_arrHits[i].wFlagsB & 0x0002)) {
            hit = &m_arrHits[i];
            break;
        }
    if (!hit)
        return;
    hit->Time.nMicroSec += microseconds;
    m_Kernel.Normalize(&hit->Time);
    if (!m_pLocation || !m_pLocation->ComputeOSCData(m_nSelGroup, m_nHits, m_arrHits.data())) {
        SetOscLocation(0, 0, nullptr);
        return;
    }
    SetOscLocation(1, m_nHits, m_arrHits.data());
    if (m_pSyncView)
        m_pSyncView->AddEventHits(m_arrHits.data(), int(m_nHits), m_nSyncRow, m_arrHitOscNums.data());
}

// ---- the views' frame services ------------------------------------------------------------------------

void CMainFrame::StoreImportLine(const TAGImportLineData& line, int points, const std::vector<TAGImpPoint>& list,
                                 int32_t min, int32_t max)
{
    m_ImportLine = line;
    const size_t n = std::min(size_t(std::max(points, 0)), list.size());
    m_arrImportPoints.assign(list.begin(), list.begin() + qsizetype(n));
    m_nImportMin = min;
    m_nImportMax = max;
}

bool CMainFrame::AmpCritSettings(int* show, int* rule, int32_t limits[4])
{
    const TAGAmpCritData* amp = GetAmpCrit();
    if (!amp)
        return false;
    *show = amp->nShow;
    *rule = amp->nVariant;
    limits[0] = int32_t(amp->nA1);
    limits[1] = int32_t(amp->nA2);
    limits[2] = int32_t(amp->nN1);
    limits[3] = int32_t(amp->nN2);
    return true;
}

bool CMainFrame::JbtCritSettings(int* show, int* mode, float limits[3])
{
    const TAGJbtCritData* jbt = GetJbtCrit();
    if (!jbt)
        return false;
    *show = jbt->nShow;
    *mode = jbt->nMode;
    limits[0] = jbt->fA;
    limits[1] = jbt->fB;
    limits[2] = jbt->fC;
    return true;
}
