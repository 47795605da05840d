// CLocalMan: its share of the channel calibration and the velocity measurement: the open flags and
// files, and the page layouts of their windows kept across rebuilds and closes.
#include "LocalMan.h"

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

void CLocalMan::SetVelocityOpen(int open, const QString& file, uint32_t channels, int attenWnd)
{
    m_bVelOpen = open ? 1 : 0;
    m_strVelFile = open ? file : QString();
    m_nVelChannels = open ? channels : 0;
    m_bVelAttenWnd = open && attenWnd ? 1 : 0;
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
    if (!main || main->GetStateSize() <= 0)
        return;
    PutState(main, m_nPages, m_nCurPage, m_VelWndState);
    if (atten)
        PutState(atten, m_nPages, m_nCurPage, m_VelAttenWndState);
}
