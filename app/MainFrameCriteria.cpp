// The frame's classification commands: the settings dialogs of the amplitude, GB/T and JB/T
// criteria on the frame's criterion records (configuration blocks 40, 51, 52), the statistical
// criterion's settings, the loading-lines dialog and the loading line it hands over.
#include "MainFrame.h"

#include "ClassAmpDlg.h"
#include "CritGbtDlg.h"
#include "CritJbtDlg.h"
#include "CritRecords.h"
#include "EntropyDlg.h"
#include "EntropySettings.h"
#include "LinesDlg.h"
#include "LoadingLine.h"
#include "WndPrompts.h"
#include "ZELKOR16RApp.h"

#include "common/ModuleStrings.h"
#include "common/MsgMan.h"
#include "kernel/Kernel.h"
#include "kernel/KernelTypes.h"
#include "platform/MsgBox.h"

namespace
{

constexpr UINT ID_CLASS_AMP = 32939;
constexpr UINT ID_CLASS_LOCDYN = 32940;
constexpr UINT ID_LOADING_LINES = 32943;
constexpr UINT ID_CLASS_SH = 32950;
constexpr UINT ID_CLASS_ENTROPY = 32962;
constexpr UINT ID_CLASS_GBT = 32972;
constexpr UINT ID_CLASS_JBT = 32973;
// Menu texts of the criterion windows, named in the message that they are not built yet.
constexpr UINT IDS_MENU_LOCDYN = 27098;
constexpr UINT IDS_MENU_SH = 27099;
constexpr UINT IDS_MENU_ENTROPY = 27100;

// A modal run: through the frame's dialog hook when one is installed (tests, batch runs).
int RunModal(QDialog& dlg)
{
    CMainFrame::DialogHook hook = CMainFrame::SetDialogHook({});
    CMainFrame::SetDialogHook(hook);
    if (hook) {
        dlg.show();
        const int result = hook(dlg);
        dlg.hide();
        return result;
    }
    return dlg.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

} // namespace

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
    m_pLinesDlg->setWindowFlag(Qt::Tool);
    m_pLinesDlg->SetApplyHook([this](uint32_t count, const QString& path, int thickness, uint32_t colour,
                                     const QString& name, int shown, double decimals) {
        SetLoadingLine(count, path, thickness, colour, name, shown, decimals);
    });
    // The criterion dialogs ask for files through the program's own prompt.
    CWndPrompts::SetFilePrompt([](QString* path, BOOL open, const QString& filter, const QString& defaultExt,
                                  const QString& fileName, const QString& folder) {
        return CZELKOR16RApp::PromptFileName(path, open, filter, defaultExt, fileName, folder);
    });
}

void CMainFrame::RegisterCriteriaCommands()
{
    OnCommand(ID_CLASS_AMP, [this] { OnClassAmp(); });
    OnCommand(ID_CLASS_GBT, [this] { OnClassGbt(); });
    OnCommand(ID_CLASS_JBT, [this] { OnClassJbt(); });
    OnCommand(ID_CLASS_ENTROPY, [this] { OnClassEntropy(); });
    OnCommand(ID_CLASS_LOCDYN, [this] { OnClassLocDyn(); });
    OnCommand(ID_CLASS_SH, [this] { OnClassSHDiagram(); });
    OnCommand(ID_LOADING_LINES, [this] { OnLoadingLines(); });
}

void CMainFrame::GatherCriteriaConditions(SCommandConditions& c)
{
    const TAGAmpCritData* amp = GetAmpCrit();
    const TAGGbtCritData* gbt = GetGbtCrit();
    const TAGJbtCritData* jbt = GetJbtCrit();
    c.bAmpCriterionShown = amp && amp->nShow ? 1 : 0;
    c.bGbtShown = gbt && gbt->nShow ? 1 : 0;
    c.bJbtShown = jbt && jbt->nShow ? 1 : 0;
}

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

void CMainFrame::RereadForCriterion(int shown)
{
    // The classes are computed while a stored data file is read through an open location.
    if (shown && m_Kernel.m_bFileLoaded && IsLocationOpen() && !m_strDataFile.isEmpty())
        DataFileOpen(m_strDataFile, 0, 0);
}

void CMainFrame::OnClassAmp()
{
    TAGAmpCritData* rec = GetAmpCrit();
    if (!rec)
        return;
    CClassAmpDlg dlg(this);
    dlg.SetParams(*rec);
    if (RunModal(dlg) != IDOK)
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
    if (RunModal(dlg) != IDOK)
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
    if (RunModal(dlg) != IDOK)
        return;
    dlg.GetParams(*rec);
    // In zonal mode the frame brings up the per-channel bar window; it joins with the data
    // windows.
    RereadForCriterion(rec->nShow);
}

void CMainFrame::OnClassEntropy()
{
    if (!m_pEntropy)
        return;
    const UINT channels = m_Kernel.H_GetMaxChannel();
    if (!m_pEntropy->ResizeChannels(channels)) {
        m_Kernel.MemFailed(QStringLiteral("CMainFrame::OnClassEntropy"), channels * 4);
        return;
    }
    TAGEntropyParams& rec = m_pEntropy->m_Rec;
    SEntropyDlgEnv env;
    env.defaultExportName = CEntropySettings::SameNameExport(m_strDataFile);
    if (rec.nSameName && !env.defaultExportName.isEmpty())
        m_pEntropy->m_strExportName = env.defaultExportName;
    env.pOwnName = &m_pEntropy->m_strOwnName;
    env.systemType = m_Kernel.GetSystemType();
    if (m_Kernel.m_bFileLoaded || m_Kernel.GetSystemState() != SYS_STOPPED)
        for (UINT c = 0; c < channels; ++c)
            env.channelNames << m_Kernel.H_GetChanString(c, 0, 1, -1);
    CEntropyDlg dlg(env, this);
    dlg.SetParams(&rec);
    if (RunModal(dlg) != IDOK)
        return;
    // The criterion's window draws through the plot engine, which joins with the data windows.
    if (rec.nShow)
        ReportUnavailable(zk::LoadString(IDS_MENU_ENTROPY));
}

void CMainFrame::OnClassLocDyn()
{
    ReportUnavailable(zk::LoadString(IDS_MENU_LOCDYN));
}

void CMainFrame::OnClassSHDiagram()
{
    ReportUnavailable(zk::LoadString(IDS_MENU_SH));
}

void CMainFrame::OnLoadingLines()
{
    if (!m_pLinesDlg)
        return;
    m_pLinesDlg->showNormal();
    m_pLinesDlg->raise();
    m_pLinesDlg->activateWindow();
}

void CMainFrame::SetLoadingLine(uint32_t count, const QString& path, int thickness, uint32_t colour,
                                const QString& name, int shown, double decimals)
{
    if (!m_pLoadingLine || !m_pLinesDlg)
        return;
    const uint32_t n =
        std::min<uint32_t>(count, uint32_t(std::min(m_pLinesDlg->m_arrX.size(), m_pLinesDlg->m_arrY.size())));
    m_pLoadingLine->Set(n, m_pLinesDlg->m_arrX.data(), m_pLinesDlg->m_arrY.data(), path, thickness, colour,
                        name, shown, decimals);
    if (m_pLinesDlg->m_bReport)
        CMsgMan::InfoMsg(m_pLoadingLine->ReportText());
    // The time windows draw the line once they join; the local-dynamic criterion reads it then.
}
