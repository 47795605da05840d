// The frame's classification commands: the settings dialogs of the amplitude, GB/T and JB/T
// criteria on the frame's criterion records (configuration blocks 40, 51, 52), the statistical
// criterion's settings and window, the local-dynamic and S-H windows, the loading-lines dialog and
// the loading line it hands over; and what the kernel's notifications do on the criterion windows.
#include "MainFrame.h"

#include "ClassAmpDlg.h"
#include "CritGbtDlg.h"
#include "CritJbtDlg.h"
#include "CritRecords.h"
#include "EntropyDlg.h"
#include "EntropySettings.h"
#include "EntropyWnd.h"
#include "LinesDlg.h"
#include "LoadingLine.h"
#include "LocalDynamicWnd.h"
#include "SHDiagramWnd.h"
#include "WndStrings.h"
#include "ZELKOR16RApp.h"

#include "common/ModuleStrings.h"
#include "common/MsgMan.h"
#include "common/TextField.h"
#include "kernel/DataMessages.h"
#include "kernel/Kernel.h"
#include "kernel/KernelTypes.h"
#include "platform/Dialogs.h"
#include "platform/MsgBox.h"
#include "views/ViewMessages.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>

namespace
{

// Window-class slots (icons) of the criterion windows.
constexpr int kClassTime = 1;
// The statistical and the S-H windows both take this slot; the local-dynamic window takes the time
// slot instead.
constexpr int kClassCorrelation = 3;
// The criterion windows are made at the top left at this size.
constexpr int kCritWndWidth = 450;
constexpr int kCritWndHeight = 300;

} // namespace

// The record store has to be made first: the three Init calls do nothing while it is missing, so
// in another order the criteria would silently stay without their initial settings.
void CMainFrame::CreateCriteria()
{
    m_pCritRecords = std::make_shared<CCritRecords>(m_Kernel);
    InitAmpCrit();
    InitGbtCrit();
    InitJbtCrit();
    m_pEntropy = std::make_shared<CEntropySettings>();
    m_pLoadingLine = std::make_shared<CLoadingLine>();
    // The loading-lines dialog lives as long as the frame, created hidden.
    m_pLinesDlg = new CLinesDlg(this);
    // Set while the dialog is still hidden, because Qt hides a visible widget when its window
    // flags change.
    m_pLinesDlg->setWindowFlag(Qt::Tool);
    // The hook carries the line's attributes and a point count, but not the points: SetLoadingLine
    // fetches those from the dialog's own arrays. Capturing the frame is possible because the
    // dialog is its child and goes with it.
    m_pLinesDlg->SetApplyHook([this](uint32_t count, const QString& path, int thickness, uint32_t colour,
                                     const QString& name, int shown, double decimals) {
        SetLoadingLine(count, path, thickness, colour, name, shown, decimals);
    });
}

void CMainFrame::RegisterCriteriaCommands()
{
    OnCommand(cmd::ID_CLASS_AMP, [this] { OnClassAmp(); });
    OnCommand(cmd::ID_CLASS_GBT, [this] { OnClassGbt(); });
    OnCommand(cmd::ID_CLASS_JBT, [this] { OnClassJbt(); });
    OnCommand(cmd::ID_CLASS_ENTROPY, [this] { OnClassEntropy(); });
    OnCommand(cmd::ID_CLASS_LOCDYN, [this] { OnClassLocDyn(); });
    OnCommand(cmd::ID_CLASS_SH, [this] { OnClassSHDiagram(); });
    OnCommand(cmd::ID_LOADING_LINES, [this] { OnLoadingLines(); });
}

// A missing record counts as "not shown", so the conditions can be gathered before CreateCriteria
// has run. For the three windows it is the existence of the window that counts, not a flag in its
// settings.
void CMainFrame::GatherCriteriaConditions(SCommandConditions& c)
{
    const TAGAmpCritData* amp = GetAmpCrit();
    const TAGGbtCritData* gbt = GetGbtCrit();
    const TAGJbtCritData* jbt = GetJbtCrit();
    c.bAmpCriterionShown = amp && amp->nShow ? 1 : 0;
    c.bGbtShown = gbt && gbt->nShow ? 1 : 0;
    c.bJbtShown = jbt && jbt->nShow ? 1 : 0;
    c.bStatWnd = m_pEntropyWnd ? 1 : 0;
    c.bLocalDynWnd = m_pLocDynWnd ? 1 : 0;
    c.bShDiagramWnd = m_pSHDiagramWnd ? 1 : 0;
}

// Gives the record itself, not a copy: what the settings command writes through the pointer is at
// once what GatherCriteriaConditions and AmpCritSettings read. Null until the record store exists,
// so callers must check.
TAGAmpCritData* CMainFrame::GetAmpCrit()
{
    return m_pCritRecords ? m_pCritRecords->GetAmpCrit() : nullptr;
}

TAGGbtCritData* CMainFrame::GetGbtCrit()
{
    return m_pCritRecords ? m_pCritRecords->GetGbtCrit() : nullptr;
}

TAGJbtCritData* CMainFrame::GetJbtCrit()
{
    return m_pCritRecords ? m_pCritRecords->GetJbtCrit() : nullptr;
}

void CMainFrame::InitAmpCrit()
{
    if (m_pCritRecords)
        m_pCritRecords->InitAmpCrit();
}

void CMainFrame::InitGbtCrit()
{
    if (m_pCritRecords)
        m_pCritRecords->InitGbtCrit();
}

void CMainFrame::InitJbtCrit()
{
    if (m_pCritRecords)
        m_pCritRecords->InitJbtCrit();
}

void CMainFrame::StoreCriteriaBlocks()
{
    if (m_pCritRecords)
        m_pCritRecords->StoreBlocks();
}

// The settings commands call this after the dialog's values are in the record, so the new pass
// over the file meets the new settings. Switching a criterion off (shown is 0) reads nothing
// again.
void CMainFrame::RereadForCriterion(int shown)
{
    // The classes are computed while a stored data file is read through an open location.
    if (shown && m_Kernel.m_bFileLoaded && IsLocationOpen() && !m_strDataFile.isEmpty())
        DataFileOpen(m_strDataFile, 0, 0);
}

// The pattern of the three record criteria: fill the dialog from the frame's record, run it
// modally, and write back on OK alone. With any other result the frame neither writes to the
// record nor reads the file again.
void CMainFrame::OnClassAmp()
{
    TAGAmpCritData* rec = GetAmpCrit();
    if (!rec)
        return;
    CClassAmpDlg dlg(this);
    dlg.SetParams(*rec);
    if (platform::RunModal(dlg) != IDOK)
        return;
    dlg.GetParams(*rec);
    RereadForCriterion(rec->nShow);
}

void CMainFrame::OnClassGbt()
{
    TAGGbtCritData* rec = GetGbtCrit();
    if (!rec)
        return;
    CCritGbtDlg dlg(this);
    dlg.SetParams(*rec);
    if (platform::RunModal(dlg) != IDOK)
        return;
    dlg.GetParams(*rec);
    RereadForCriterion(rec->nShow);
}

void CMainFrame::OnClassJbt()
{
    TAGJbtCritData* rec = GetJbtCrit();
    if (!rec)
        return;
    CCritJbtDlg dlg(this);
    dlg.SetParams(*rec);
    if (platform::RunModal(dlg) != IDOK)
        return;
    dlg.GetParams(*rec);
    // Only a shown criterion in mode 1 needs the bar window. It is brought up before the file is
    // read again, so that it already exists when the hits come in.
    if (rec->nShow && rec->nMode == 1)
        ShowZonalBarWnd();
    RereadForCriterion(rec->nShow);
}

void CMainFrame::ShowZonalBarWnd()
{
    // Zonal location counts the hits per channel: the hit-count bar window, made when missing,
    // stands on the current page at the top left.
    constexpr int kHitBarWndType = 7;
    CMyWnd* wnd = FindWindowByType(kHitBarWndType);
    if (!wnd)
        wnd = CreateDataWindow(kHitBarWndType);
    if (!wnd || !wnd->Frame())
        return;
    const int current = int(m_Pages.Current());
    // A window that already stands on the current page keeps its other pages. One that is hidden
    // here is moved: it leaves all its pages and is then put on this one alone.
    if (wnd->IsOnPage(current) == SW_HIDE) {
        wnd->SetPageCount(std::max<uint32_t>(m_Pages.Count(), 1));
        wnd->SwitchPage(current, 1);
        wnd->RemoveFromAllPages();
        wnd->AddToPage(current, 1);
    }
    QMdiSubWindow* frame = wnd->Frame();
    frame->setGeometry(0, 0, kCritWndWidth, kCritWndHeight);
    frame->showNormal();
    wnd->setFocus();
    if (m_pMdiArea)
        m_pMdiArea->setActiveSubWindow(frame);
    frame->raise();
}

// The record is edited first, then the window is made to follow it: closed when the criterion is
// off, created or initialised again when it is on. Last, the data is supplied, from the running
// measurement or by reading the stored file again.
void CMainFrame::OnClassEntropy()
{
    if (!m_pEntropy)
        return;
    const UINT channels = m_Kernel.H_GetMaxChannel();
    // The per-channel settings must match the kernel's channel count before the dialog opens. On
    // failure the size reported is four bytes a channel, for example 64 bytes for 16 channels.
    if (!m_pEntropy->ResizeChannels(channels)) {
        m_Kernel.MemFailed(QStringLiteral("CMainFrame::OnClassEntropy"), channels * 4);
        return;
    }
    TAGEntropyParams& rec = m_pEntropy->m_Rec;
    SEntropyDlgEnv env;
    env.defaultExportName = CEntropySettings::SameNameExport(m_strDataFile);
    // With the same-name option on, the export name follows the data file each time the command
    // runs. Without a default name the previous export name stays.
    if (rec.nSameName && !env.defaultExportName.isEmpty())
        m_pEntropy->m_strExportName = env.defaultExportName;
    env.pOwnName = &m_pEntropy->m_strOwnName;
    env.systemType = m_Kernel.GetSystemType();
    // Channel names are collected only with a file loaded or the system not stopped; otherwise the
    // dialog gets an empty list and must cope with it.
    if (m_Kernel.m_bFileLoaded || m_Kernel.GetSystemState() != SYS_STOPPED)
        for (UINT c = 0; c < channels; ++c)
            env.channelNames << m_Kernel.H_GetChanString(c, 0, 1, -1);
    CEntropyDlg dlg(env, this);
    // The dialog receives the record's address, and nothing is copied back after OK: the code
    // below reads the outcome straight from rec.
    dlg.SetParams(&rec);
    if (platform::RunModal(dlg) != IDOK)
        return;
    if (!rec.nShow) {
        if (m_pEntropyWnd) {
            CEntropyWnd* wnd = m_pEntropyWnd;
            // The member is cleared before the window is destroyed, so a kernel notification
            // arriving during the closing finds no window and is dropped.
            m_pEntropyWnd = nullptr;
            CloseCriterionWnd(wnd);
        }
        return;
    }
    if (!m_pEntropyWnd) {
        auto* wnd = new CEntropyWnd;
        // Until Create succeeds the window belongs to this function, which deletes it on failure.
        // The member is set only afterwards and so never points to a half-made window.
        if (!m_pMdiArea || !wnd->Create(zk::LoadString(wnds::IDS_ENT_WND_CAPTION), m_pMdiArea, kClassCorrelation, 0)) {
            delete wnd;
            return;
        }
        wnd->SetParams(&rec);
        m_pEntropyWnd = wnd;
        PlaceCriterionWnd(wnd);
        wnd->InitWnd();
        PostMessage(wnd->GetSafeHwnd(), WM_VIEW_DATA, QUERYSTART, 0);
    } else {
        m_pEntropyWnd->InitWnd();
    }
    CEntropyWnd* wnd = m_pEntropyWnd;
    if (rec.nChanged)
        wnd->UpdateTitles();
    const bool loaded = m_Kernel.m_bFileLoaded != 0;
    // Without a file the window is started directly, provided that the system is not stopped or a
    // start is allowed. With a file loaded, the start comes with reading it again, which is done
    // below only for changed settings.
    if (!loaded && (m_Kernel.GetSystemState() != SYS_STOPPED || m_Kernel.m_bStartAllowed.load() != 0))
        wnd->QueryStart(EntropyStartInfo());
    if (loaded && rec.nChanged && !m_strDataFile.isEmpty())
        DataFileOpen(m_strDataFile, 0, 0);
}

// The command is a switch: it closes an open window and otherwise makes one. There is no settings
// dialog.
void CMainFrame::OnClassLocDyn()
{
    if (m_pLocDynWnd) {
        CLocalDynamicWnd* wnd = m_pLocDynWnd;
        m_pLocDynWnd = nullptr;
        CloseCriterionWnd(wnd);
        return;
    }
    auto* wnd = new CLocalDynamicWnd;
    const QString title = zk::LoadString(wnds::IDS_LOCDYN_TITLE) + QStringLiteral(" / ") +
                          zk::LoadString(wnds::IDS_TIME_AXIS);
    if (!m_pMdiArea || !wnd->Create(title, m_pMdiArea, kClassTime, 0)) {
        delete wnd;
        return;
    }
    m_pLocDynWnd = wnd;
    PlaceCriterionWnd(wnd);
    wnd->InitWnd();
    // Sent, not posted as for the other two criterion windows: the start is handled before the
    // additional line is handed over and the file is read.
    SendMessage(wnd->GetSafeHwnd(), WM_VIEW_DATA, QUERYSTART, 0);
    // The criterion takes its load from the frame's additional line, which the window draws while
    // it is shown; a stored file is read again so that the criterion is computed at once.
    if (m_ImportLine.bShow) {
        HandImportLine(wnd);
        if (m_Kernel.m_bFileLoaded && !m_strDataFile.isEmpty())
            DataFileOpen(m_strDataFile, 0, 0);
    }
}

// A switch like the local-dynamic command, but a named stored file is read again whenever the
// window opens, whether or not an additional line is shown.
void CMainFrame::OnClassSHDiagram()
{
    if (m_pSHDiagramWnd) {
        CSHDiagramWnd* wnd = m_pSHDiagramWnd;
        m_pSHDiagramWnd = nullptr;
        CloseCriterionWnd(wnd);
        return;
    }
    auto* wnd = new CSHDiagramWnd;
    if (!m_pMdiArea || !wnd->Create(zk::LoadString(wnds::IDS_SH_TITLE), m_pMdiArea, kClassCorrelation, 0)) {
        delete wnd;
        return;
    }
    m_pSHDiagramWnd = wnd;
    PlaceCriterionWnd(wnd);
    wnd->InitWnd();
    PostMessage(wnd->GetSafeHwnd(), WM_VIEW_DATA, QUERYSTART, 0);
    if (m_Kernel.m_bFileLoaded && !m_strDataFile.isEmpty())
        DataFileOpen(m_strDataFile, 0, 0);
}

CEntropyWnd* CMainFrame::EntropyWnd() const
{
    return m_pEntropyWnd.data();
}

CLocalDynamicWnd* CMainFrame::LocDynWnd() const
{
    return m_pLocDynWnd.data();
}

CSHDiagramWnd* CMainFrame::SHDiagramWnd() const
{
    return m_pSHDiagramWnd.data();
}

// Used for newly created criterion windows. The search keeps a window from being listed twice, and
// a window without a frame is left out altogether.
void CMainFrame::PlaceCriterionWnd(CMyWnd* wnd)
{
    if (!wnd || !wnd->Frame())
        return;
    // In the window list like every data window; on the current page alone.
    if (std::find(m_arrWindows.begin(), m_arrWindows.end(), wnd) == m_arrWindows.end())
        m_arrWindows.push_back(wnd);
    const int current = int(m_Pages.Current());
    // The page count goes first and is at least 1, even when no pages are defined. Removal from
    // all pages must precede AddToPage, or it would undo the placement.
    wnd->SetPageCount(std::max<uint32_t>(m_Pages.Count(), 1));
    wnd->SwitchPage(current, 1);
    wnd->RemoveFromAllPages();
    wnd->AddToPage(current, 1);
    QMdiSubWindow* frame = wnd->Frame();
    frame->setGeometry(0, 0, kCritWndWidth, kCritWndHeight);
    frame->showNormal();
    wnd->setFocus();
    if (m_pMdiArea)
        m_pMdiArea->setActiveSubWindow(frame);
    frame->raise();
}

// Callers clear their own pointer first. The window then leaves the frame's list before it is
// destroyed, so that the list never holds a dead pointer.
void CMainFrame::CloseCriterionWnd(CMyWnd* wnd)
{
    if (!wnd)
        return;
    RemoveWindow(wnd);
    wnd->DestroyWindow();
}

SEntropyStartInfo CMainFrame::EntropyStartInfo() const
{
    SEntropyStartInfo info;
    info.nStartTime = m_MeasData.dwStartTime;
    info.nStopTime = m_MeasData.dwStopTime;
    // The "no total" marker becomes -1, so the receiver needs to test only for a negative number.
    info.nHitTotal = m_MeasData.dwHitTotal == MEAS_NO_HIT_TOTAL ? -1 : int32_t(m_MeasData.dwHitTotal);
    info.strDataFile = m_strDataFile;
    return info;
}

// ---- what the kernel's notifications do on the statistical criterion ----------------------------------

bool CMainFrame::HasEntropyWnd() const
{
    return !m_pEntropyWnd.isNull();
}

void CMainFrame::EntropyNewData(int final)
{
    if (m_pEntropyWnd)
        m_pEntropyWnd->OnNewData(final);
}

void CMainFrame::EntropyQueryStart()
{
    if (!m_pEntropyWnd)
        return;
    // A data file being opened has been scanned by now: its extremes give the automatic ranges.
    if (m_Kernel.m_bFileLoaded)
        m_pEntropyWnd->CalcAxisRanges();
    // The start comes after the ranges, so that a loaded file's automatic axes are settled before
    // the window begins.
    m_pEntropyWnd->QueryStart(EntropyStartInfo());
}

void CMainFrame::EntropyClearAccumulation(LPARAM command)
{
    if (m_pEntropyWnd)
        m_pEntropyWnd->ClearAccumulation(command);
}

void CMainFrame::OnLoadingLines()
{
    if (!m_pLinesDlg)
        return;
    m_pLinesDlg->showNormal();
    m_pLinesDlg->raise();
    m_pLinesDlg->activateWindow();
}

// Turns the dialog's input into the loading line, and that into the additional line of the time
// windows. It needs both the line object and the dialog, whose arrays hold the points.
void CMainFrame::SetLoadingLine(uint32_t count, const QString& path, int thickness, uint32_t colour,
                                const QString& name, int shown, double decimals)
{
    if (!m_pLoadingLine || !m_pLinesDlg)
        return;
    // The count is cut to the shorter array, so no point lacks a coordinate: a count of 10 with 8
    // x values and 7 y values gives 7 points.
    const uint32_t n =
        std::min<uint32_t>(count, uint32_t(std::min(m_pLinesDlg->m_arrX.size(), m_pLinesDlg->m_arrY.size())));
    m_pLoadingLine->Set(n, m_pLinesDlg->m_arrX.data(), m_pLinesDlg->m_arrY.data(), path, thickness, colour,
                        name, shown, decimals);
    // The report is built from the line just set, so it has to follow Set.
    if (m_pLinesDlg->m_bReport)
        CMsgMan::InfoMsg(m_pLoadingLine->ReportText());
    // The additional-line record the time windows draw.
    m_ImportLine.bShow = shown ? 1 : 0;
    m_ImportLine.nSource = 0;
    // The record keeps name and path in fixed byte arrays, hence the sizes passed as limits.
    CopyWideToAnsi(name, m_ImportLine.szName, int(sizeof m_ImportLine.szName));
    CopyWideToAnsi(path, m_ImportLine.szPath, int(sizeof m_ImportLine.szPath));
    m_ImportLine.nThickness = thickness;
    m_ImportLine.crColor = colour;
    m_ImportLine.dDecimals = decimals;
    m_arrImportPoints.clear();
    for (const auto& [x, y] : m_pLoadingLine->m_arrPoints)
        m_arrImportPoints.push_back({int32_t(x), y});
    m_nImportMin = m_pLoadingLine->m_nMin;
    m_nImportMax = m_pLoadingLine->m_nMax;
    // Comes last, when the attributes, points and limits all belong to the new line; applied
    // earlier, it would mix them with those of the previous one.
    ApplyImportLine();
}
