/*
 * Lets the program's modules work on the main frame without knowing its class: each call on one of
 * four small interfaces is turned into a call on the frame, its kernel or its widgets. The
 * adapters keep nothing but the frame reference, so an answer shows the frame's state at the
 * moment of the call. Windows entered through AddWindow are the ones MarkOscVelocity later walks.
 * Several methods use the desktop area, bars and menu, which exist only after the frame's OnCreate
 * has made them. Work from the calibration's worker thread goes through QueueOnUiThread.
 */
#include "FrameServices.h"

#include "AppHelpers.h"
#include "MainFrame.h"
#include "ToolIcons.h"
#include "ZELKOR16RApp.h"

#include "kernel/Kernel.h"
#include "platform/PostCall.h"
#include "desk/SyncView.h"
#include "windows/SDOWnd.h"
#include "views3d/LocGroup3DWindows.h"

#include <QAction>
#include <QComboBox>

#include <algorithm>
#include <cstdint>

// ---- the services of every module -------------------------------------------------------------------

QWidget* CFrameServices::DialogParent()
{
    return m_Frame.window();
}

QMdiArea* CFrameServices::WindowArea()
{
    return m_Frame.m_pMdiArea;
}

// The list holds bare pointers, so a window has to be taken out with RemoveWindow before it is
// destroyed; otherwise the next walk over the list meets a dangling pointer.
void CFrameServices::AddWindow(CMyWnd* window)
{
    m_Frame.m_arrWindows.push_back(window);
}

void CFrameServices::RemoveWindow(CMyWnd* window)
{
    m_Frame.RemoveWindow(window);
}

void CFrameServices::SetStatusText(const QString& text)
{
    m_Frame.SetStatusText(0, text);
}

void CFrameServices::UpdateTitle()
{
    m_Frame.ShowOpenFilesTitle();
}

void CFrameServices::SetMenuItemText(uint32_t command, uint32_t stringId)
{
    m_Frame.SetMenuItemText(command, stringId);
}

QString CFrameServices::ProjectFolder()
{
    // An empty string tells the caller that no project is open.
    return m_Frame.m_Project.bOpen ? CProjectFile::Folder(m_Frame.m_Project) : QString();
}

void CFrameServices::AddProjectFile(const QString& file, const QString& source)
{
    m_Frame.AddProjectFile(file, source);
}

void CFrameServices::SaveState()
{
    m_Frame.SaveState();
}

// ---- what the location module asks of the frame ---------------------------------------------------------

TAG_MEAS_HEADER* CFrameLocationPort::MeasRecord()
{
    return &m_Frame.m_MeasData;
}

uint32_t CFrameLocationPort::MeasStartTime()
{
    return m_Frame.MeasStartTime();
}

const TAGGbtCritData* CFrameLocationPort::GbtCrit()
{
    return m_Frame.GetGbtCrit();
}

bool CFrameLocationPort::IsReadingFile()
{
    // A paused read still counts as reading, even while the kernel's own flag is clear.
    return m_Frame.m_Kernel.m_bReadingFile || m_Frame.m_bReadPaused;
}

int CFrameLocationPort::SelectedGroup()
{
    return m_Frame.m_nSelGroup;
}

void CFrameLocationPort::FillGroupCombo()
{
    m_Frame.FillGroupCombo();
}

void CFrameLocationPort::ShowCurrentPage()
{
    m_Frame.ShowPage(int(m_Frame.m_Pages.Current()), 0);
}

int CFrameLocationPort::DataFileOpen(const QString& path)
{
    return m_Frame.DataFileOpen(path, 0, 0);
}

int CFrameLocationPort::ReloadDataFile(int reopen)
{
    return m_Frame.ReloadDataFile(reopen);
}

// The caller supplies the host with its callbacks, and the views take it over by move. The object
// comes back as a bare pointer that the caller has to release.
CLocGroupViews* CFrameLocationPort::MakeGroupViews(CLGroup& group, SLocWndHost host)
{
    auto* views = new CLocGroup3DWindows(group, std::move(host));
    views->CreateWindows();
    views->Create3DWindow();
    return views;
}

void CFrameLocationPort::ClearEventHits()
{
    m_Frame.LoadEventHits(0, {}, {});
}

bool CFrameLocationPort::SyncViewVisible()
{
    // Qt also answers false for a view that is shown itself but has a hidden parent.
    return m_Frame.m_pSyncView && m_Frame.m_pSyncView->isVisible();
}

void CFrameLocationPort::SyncViewAddRecords(const TAG_EV_DATA_OUT* hits, uint32_t count)
{
    if (!m_Frame.m_pSyncView || !hits || count == 0)
        return;
    // The view gets the measurement's start second before the records, so that it is in place when
    // they arrive.
    m_Frame.m_pSyncView->SetStartTime(m_Frame.MeasStartTime());
    // The count is capped before it becomes an int: 3000000000 is passed as 2147483647 instead of
    // turning negative.
    m_Frame.m_pSyncView->AddRecords(hits, int(std::min<uint32_t>(count, INT32_MAX)), 0, nullptr);
}

QStringList CFrameLocationPort::MarkerTexts()
{
    return m_Frame.m_arrMarkerText;
}

uint32_t CFrameLocationPort::DataFileFlags()
{
    // Bit 0: the hits carry their own gain, as in the measurement's own data file.
    return m_Frame.MeasKernel().RecordGain() ? 1u : 0u;
}

QString CFrameLocationPort::GetFolder(const QString& type, int forSave, const QString& path)
{
    return CZELKOR16RApp::GetFolder(type, forSave, path);
}

void CFrameLocationPort::StoreFolder(const QString& path, const QString& type, int mode)
{
    CZELKOR16RApp::StoreFolder(path, type, mode);
}

uint32_t CFrameLocationPort::ProgramVersion()
{
    return GetProgramVersion();
}

void CFrameLocationPort::ReportUnavailable(const QString& what)
{
    CMainFrame::ReportUnavailable(what);
}

void CFrameLocationPort::StoreLocZoom()
{
    m_Frame.StoreLocZoom();
}

int CFrameLocationPort::RecordedSelection(SLocRect* rect)
{
    return m_Frame.RecordedSelection(rect);
}

// ---- what the velocity module asks of the frame ---------------------------------------------------------

ICalibrEnv& CFrameVelocityPort::CalibrEnv()
{
    return m_Frame.CalibrEnv();
}

bool CFrameVelocityPort::IsFileReadingIdle()
{
    return m_Frame.IsFileReadingIdle() != 0;
}

int CFrameVelocityPort::ReloadDataFile(int reopen)
{
    return m_Frame.ReloadDataFile(reopen);
}

void CFrameVelocityPort::MarkOscVelocity(uint32_t velocity)
{
    // qobject_cast gives null for windows of other classes, which are skipped. SetMarkerVelocity
    // must not add or remove windows, since that would invalidate the running loop.
    for (CMyWnd* w : m_Frame.m_arrWindows)
        if (auto* osc = qobject_cast<CSDOWnd*>(w))
            osc->SetMarkerVelocity(int(velocity));
}

CLocationModule* CFrameVelocityPort::Location()
{
    return m_Frame.Location();
}

// ---- what the channel calibration's module asks of the frame ------------------------------------------

CLocationModule* CFrameCalibrPort::Location()
{
    return m_Frame.Location();
}

TAG_MEAS_HEADER* CFrameCalibrPort::MeasRecord()
{
    return &m_Frame.m_MeasData;
}

void CFrameCalibrPort::RunOnUiThread(const std::function<void()>& fn)
{
    m_Frame.RunOnUiThread(fn);
}

// The function is taken by value and moved on because it may run after the caller has returned;
// whatever it captures by reference must still exist then.
void CFrameCalibrPort::QueueOnUiThread(std::function<void()> fn)
{
    // From the calibration's worker: run by the window thread's Qt loop only, as a queued call of
    // the frame, handed over where the race detector sees it.
    platform::PostToQtLoop(&m_Frame, std::move(fn));
}

void CFrameCalibrPort::FillGroupCombo()
{
    m_Frame.FillGroupCombo();
}

void CFrameCalibrPort::PageDisplay()
{
    m_Frame.PageDisplay();
}

void CFrameCalibrPort::FillProfileCombo()
{
    m_Frame.FillProfileCombo();
}

void CFrameCalibrPort::EnableProfileCombo(bool enable)
{
    // While there is no combo box the request is dropped and not remembered.
    if (m_Frame.m_wndProfileCombo)
        m_Frame.m_wndProfileCombo->setEnabled(enable);
}

void CFrameCalibrPort::DrawChannelColors(int channel)
{
    m_Frame.DrawChannelColors(channel);
}

void CFrameCalibrPort::InsertMarker(const QString& text)
{
    m_Frame.InsertMarker(text);
}

QString CFrameCalibrPort::SystemTitle()
{
    return m_Frame.GetSystemTitle();
}

// The frame creates this bar, hidden, in OnCreate ahead of PlugCalibration; before that there is
// no bar to give.
QToolBar* CFrameCalibrPort::CalibrBar()
{
    return m_Frame.m_wndCalibrBar;
}

// The action is made by the frame's menu object, so OnCreate must have built that first. This
// method only sets the icon and returns the action; it does not itself add it to the calibration
// bar.
QAction* CFrameCalibrPort::AddBarCommand(uint32_t command, const QString& tip, const QIcon& icon)
{
    QAction* a = m_Frame.m_pMenu->AddCommand(command, tip);
    a->setIcon(ToolBarIcon(icon));
    return a;
}
