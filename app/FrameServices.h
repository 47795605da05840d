// The frame's side of its modules: the services every module gets (CFrameServices) and what the
// location, velocity and channel-calibration modules ask of the frame (CFrameLocationPort,
// CFrameVelocityPort, CFrameCalibrPort), all carried out by the main frame.
#pragma once

#include "calibration/module/CalibrModule.h"
#include "calibration/module/VelocityModule.h"
#include "location/module/LocationFrame.h"
#include "shell/FrameModule.h"

// A forward declaration is enough here, because the adapters only hold a reference; the calls on
// the frame are compiled in the .cpp, which includes MainFrame.h.
class CMainFrame;

// Created in the initialiser list of CMainFrame's constructor, when the frame is not complete yet.
// The constructor may therefore only bind the reference; a call on the frame from there would meet
// members not yet built.
class CFrameServices : public IFrameServices
{
public:
    explicit CFrameServices(CMainFrame& frame) : m_Frame(frame) {}

    QWidget* DialogParent() override;
    QMdiArea* WindowArea() override;
    void AddWindow(CMyWnd* window) override;
    void RemoveWindow(CMyWnd* window) override;
    void SetStatusText(const QString& text) override;
    void UpdateTitle() override;
    void SetMenuItemText(uint32_t command, uint32_t stringId) override;
    QString ProjectFolder() override;
    void AddProjectFile(const QString& file, const QString& source) override;
    void SaveState() override;

private:
    // Bound once and not owned. The frame owns this object through a unique_ptr, so the reference
    // stays good for the adapter's whole life.
    CMainFrame& m_Frame;
};

// Answers with live frame data: MeasRecord and GbtCrit hand out pointers instead of copies, so a
// caller that keeps one sees later changes and depends on the frame staying alive.
class CFrameLocationPort : public ILocationFrame
{
public:
    explicit CFrameLocationPort(CMainFrame& frame) : m_Frame(frame) {}

    TAG_MEAS_HEADER* MeasRecord() override;
    uint32_t MeasStartTime() override;
    const TAGGbtCritData* GbtCrit() override;
    bool IsReadingFile() override;
    int SelectedGroup() override;
    void FillGroupCombo() override;
    void ShowCurrentPage() override;
    int DataFileOpen(const QString& path) override;
    int ReloadDataFile(int reopen) override;
    // The host comes by value so that its callbacks can be moved into the new views; the caller
    // becomes responsible for the returned object.
    CLocGroupViews* MakeGroupViews(CLGroup& group, SLocWndHost host) override;
    void ClearEventHits() override;
    bool SyncViewVisible() override;
    void SyncViewAddRecords(const TAG_EV_DATA_OUT* hits, uint32_t count) override;
    QStringList MarkerTexts() override;
    uint32_t DataFileFlags() override;
    QString GetFolder(const QString& type, int forSave, const QString& path) override;
    void StoreFolder(const QString& path, const QString& type, int mode) override;
    uint32_t ProgramVersion() override;
    void ReportUnavailable(const QString& what) override;
    void StoreLocZoom() override;
    int RecordedSelection(SLocRect* rect) override;

private:
    CMainFrame& m_Frame;
};

// MarkOscVelocity reaches the oscillogram windows through the frame's window list, so the velocity
// module needs no pointers to them.
class CFrameVelocityPort : public IVelocityFrame
{
public:
    explicit CFrameVelocityPort(CMainFrame& frame) : m_Frame(frame) {}

    ICalibrEnv& CalibrEnv() override;
    bool IsFileReadingIdle() override;
    int ReloadDataFile(int reopen) override;
    void MarkOscVelocity(uint32_t velocity) override;
    CLocationModule* Location() override;

private:
    CMainFrame& m_Frame;
};

// Like CFrameServices it is built before the frame is complete, and CCalibrModule receives a
// reference to it, so it must be created ahead of that module.
class CFrameCalibrPort : public ICalibrFrame
{
public:
    explicit CFrameCalibrPort(CMainFrame& frame) : m_Frame(frame) {}

    CLocationModule* Location() override;
    TAG_MEAS_HEADER* MeasRecord() override;
    void RunOnUiThread(const std::function<void()>& fn) override;
    // Takes its own copy of the function, unlike RunOnUiThread, because the call is carried out
    // later.
    void QueueOnUiThread(std::function<void()> fn) override;
    void FillGroupCombo() override;
    void PageDisplay() override;
    void FillProfileCombo() override;
    void EnableProfileCombo(bool enable) override;
    void DrawChannelColors(int channel) override;
    void InsertMarker(const QString& text) override;
    QString SystemTitle() override;
    QToolBar* CalibrBar() override;
    QAction* AddBarCommand(uint32_t command, const QString& tip, const QIcon& icon) override;

private:
    CMainFrame& m_Frame;
};
