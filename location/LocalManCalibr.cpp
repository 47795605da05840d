// CLocalMan: its share of the channel calibration and the velocity measurement: the open
// calibration (its notifications, worker operations and location-filtered file), the open flags
// and files, and the page layouts of their windows kept across rebuilds and closes.
#include "LocalMan.h"

#include "files/FileHeaders.h"
#include "kernel/KernelTypes.h"
#include "views/MyWnd.h"

#include <algorithm>
#include <new>

namespace
{

// The state of the current page of a window into block (allocated once with the window's state
// size); false when the window has no state or it cannot be had.
bool TakeState(CMyWnd* wnd, int page, std::vector<uint8_t>& block)
{
    if (!wnd)
        return false;
    const int size = wnd->GetStateSize();
    if (size <= 0)
        return false;
    try {
        if (block.size() != size_t(size))
            block.assign(size_t(size), 0);
    } catch (const std::bad_alloc&) {
        block.clear();
        return false;
    }
    wnd->StorePage(page);
    return wnd->GetPageState(block.data(), size, page) != 0;
}

// The kept state on every page of a window, then the window on the current page only.
void PutState(CMyWnd* wnd, int pages, int page, const std::vector<uint8_t>& block)
{
    if (!wnd)
        return;
    const int size = wnd->GetStateSize();
    wnd->SetPageCount(unsigned(std::max(pages, 1)));
    bool restored = false;
    if (size > 0 && block.size() == size_t(size)) {
        restored = true;
        for (int p = 0; p < std::max(pages, 1); ++p)
            restored = wnd->SetPageState(block.data(), size, p, 0) != 0 && restored;
    }
    wnd->SwitchPage(page, restored ? 1 : 0);
    wnd->RemoveFromAllPages();
    wnd->AddToPage(page, restored ? 0 : 1);
}

} // namespace

void CLocalMan::SetCalibrationOpen(int open, const QString& file)
{
    m_bCalibrOpen = open ? 1 : 0;
    m_strCalibrFile = open ? file : QString();
}

// ---- the open calibration ----------------------------------------------------------------------

void CLocalMan::AttachCalibration(std::unique_ptr<ICalibrSession> session, const QString& file)
{
    // The earlier calibration goes first (its worker joined), its layout kept.
    if (m_pCalibr)
        CloseCalibration();
    m_pCalibr = std::move(session);
    SetCalibrationOpen(m_pCalibr ? 1 : 0, file);
    if (m_pCalibr && m_pCalibr->Group())
        m_pCalibr->Group()->SetPage(uint32_t(m_nCurPage));
}

void CLocalMan::CloseCalibration()
{
    if (m_pCalibr)
        SaveCalibrWindow(m_pCalibr->WindowA(), m_pCalibr->WindowB());
    SetCalibrationOpen(0, QString());
    m_pCalibr.reset();
}

void CLocalMan::StartCalibrStep()
{
    if (m_bCalibrOpen && m_pCalibr)
        m_pCalibr->Post(ICalibrSession::OP_STEP);
}

void CLocalMan::StartCalibration()
{
    if (m_bCalibrOpen && m_pCalibr)
        m_pCalibr->Post(ICalibrSession::OP_MAIN);
}

void CLocalMan::StartNoiseControl()
{
    if (m_bCalibrOpen && m_pCalibr)
        m_pCalibr->Post(ICalibrSession::OP_NOISE);
}

void CLocalMan::StartCalibrTest()
{
    if (m_bCalibrOpen && m_pCalibr)
        m_pCalibr->Post(ICalibrSession::OP_TEST);
}

void CLocalMan::OnCalibrCommand(int32_t subState, uint32_t modeWord, int32_t view, int32_t flag)
{
    if (m_bCalibrOpen && m_pCalibr)
        m_pCalibr->OnStageStartStop(subState, modeWord, view, flag);
}

void CLocalMan::SetCalibrDataHeader(const TAG_MEAS_HEADER* measRecord)
{
    if (!m_bCalibrOpen || !m_pCalibr)
        return;
    m_pCalibr->InitRun();
    CLGroup* g = m_pCalibr->Group();
    if (g && g->IsSaveFiltered()) {
        const TAG_MEAS_HEADER empty{};
        g->OpenFilterFile(measRecord ? *measRecord : empty);
    }
}

void CLocalMan::ProcessCalibrData(int syncGroup, int flag)
{
    if (!m_bCalibrOpen || !m_pCalibr)
        return;
    if (CLGroup* g = m_pCalibr->Group())
        g->SetVisibleAcq(syncGroup >= 0 && uint32_t(syncGroup) == m_nGroups && m_Env.SyncViewVisible() &&
                                 m_Env.SystemState() == SYS_RUNNING
                             ? 1
                             : 0);
    m_pCalibr->OnNewData(flag != 0);
}

void CLocalMan::SaveCalibrFilterFile(const TAG_MEAS_HEADER* measRecord)
{
    if (!m_bCalibrOpen || !m_pCalibr)
        return;
    if (CLGroup* g = m_pCalibr->Group()) {
        const TAG_MEAS_HEADER empty{};
        g->CloseFilterFile(measRecord ? *measRecord : empty);
    }
}

int CLocalMan::EditCalibrFilter(QString* fileName)
{
    if (!m_bCalibrOpen || !m_pCalibr || !m_pCalibr->Group())
        return 0;
    CLGroup& g = *m_pCalibr->Group();
    CGroup r;
    g.GiveSettings(r);
    r.m_aCoordFilter[7] = r.m_aCoordFilter[8] = 0;
    if (m_Env.RunLocFilterDialog(r, 0) != 1)
        return 0;
    r.m_aCoordFilter[7] = r.m_aCoordFilter[8] = 0;
    // The worker is held while the group takes the filter and is rebuilt; the settings block keeps
    // the location options that came with it.
    m_pCalibr->Quiesce([session = m_pCalibr.get(), group = &g, r] {
        group->TakeSettings(r);
        session->StoreLocParams();
        group->CalculateAll();
    });
    m_pCalibr->InitRun();
    if (!m_Env.ReloadDataFile(r.m_bParamGate ? 1 : 0))
        return 0;
    if (fileName)
        *fileName = r.m_strFilteredFile;
    return r.m_bSaveFiltered;
}

void CLocalMan::SetVelocityOpen(int open, const QString& file, uint32_t channels, int attenWnd)
{
    m_bVelOpen = open ? 1 : 0;
    m_strVelFile = open ? file : QString();
    m_nVelChannels = open ? channels : 0;
    m_bVelAttenWnd = open && attenWnd ? 1 : 0;
    if (!open)
        m_pVelWnd = m_pVelAttenWnd = nullptr;
}

void CLocalMan::SaveCalibrWindow(CMyWnd* a, CMyWnd* b)
{
    TakeState(a, m_nCurPage, m_CalibrWndStateA);
    TakeState(b, m_nCurPage, m_CalibrWndStateB);
}

const std::vector<uint8_t>& CLocalMan::CalibrWndState(int which) const
{
    return which == 0 ? m_CalibrWndStateA : m_CalibrWndStateB;
}

void CLocalMan::PlaceCalibrWindows(CMyWnd* a, CMyWnd* b, const uint8_t* storedA, uint32_t lengthA,
                                   const uint8_t* storedB, uint32_t lengthB)
{
    // A stored block of another size than the window's state is ignored.
    auto adopt = [](CMyWnd* wnd, const uint8_t* stored, uint32_t length, std::vector<uint8_t>& block) {
        if (wnd && stored && length > 0 && int64_t(length) == wnd->GetStateSize()) {
            try {
                block.assign(stored, stored + length);
            } catch (const std::bad_alloc&) {
                block.clear();
            }
        }
    };
    adopt(a, storedA, lengthA, m_CalibrWndStateA);
    adopt(b, storedB, lengthB, m_CalibrWndStateB);
    PutState(a, m_nPages, m_nCurPage, m_CalibrWndStateA);
    PutState(b, m_nPages, m_nCurPage, m_CalibrWndStateB);
}

void CLocalMan::SaveVelWindow(CMyWnd* main, CMyWnd* atten)
{
    if (!TakeState(main, m_nCurPage, m_VelWndState))
        return;
    TakeState(atten, m_nCurPage, m_VelAttenWndState);
}

void CLocalMan::PlaceVelocityWindows(CMyWnd* main, CMyWnd* atten)
{
    m_pVelWnd = main;
    m_pVelAttenWnd = atten;
    if (!main || main->GetStateSize() <= 0)
        return;
    PutState(main, m_nPages, m_nCurPage, m_VelWndState);
    if (atten)
        PutState(atten, m_nPages, m_nCurPage, m_VelAttenWndState);
}
