/*
 * Runs the setup dialogs modally for the hardware side and carries their data in and out of the
 * caller's structures. Results are written back only after the user accepts, so a cancelled dialog
 * leaves the caller's data as it was. The channel sheet is kept between calls, and m_pOpen names
 * it only while it is executing, which is how reports from other threads find it. The other
 * dialogs live on the stack for one call.
 */
#include "SetupDialogs.h"

#include "CfgCreateDlg.h"
#include "GenChanSetupMod.h"
#include "GeneralSetupDlg.h"
#include "MainSetupDlg.h"
#include "ProfileDlg.h"

#include "common/ModuleStrings.h"
#include "kernel/Kernel.h"
#include "kernel/KernelIds.h"
#include "kernel/hardware/ZelkorHard.h"
#include "platform/Dialogs.h"
#include "platform/PostCall.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace kernelids;

CSetupDialogs::CSetupDialogs(CKernel* kernel) : m_pKernel(kernel)
{
}

CGenChanSetupMod* CSetupDialogs::Sheet() const
{
    return m_pSheet.data();
}

CSetupDialogs::~CSetupDialogs()
{
    // Widgets go only while the application still exists.
    if (m_pSheet && QCoreApplication::instance())
        delete m_pSheet.data();
}

// Creates the sheet on first use and reuses it later. Returns false both when Init refuses the
// data and when the user cancels.
bool CSetupDialogs::ChannelSheet(SChannelSheet& io)
{
    if (!m_pSheet) {
        m_pSheet = new CGenChanSetupMod(zk::LoadString(IDS_CHAN_SETUP_TITLE), nullptr, 0);
        m_pSheet->m_nThreshUnit = 0;
    }
    // Set on each call, before Init, because the kernel's hardware manager may have changed since
    // the sheet was made.
    m_pSheet->SetHard(m_pKernel ? m_pKernel->m_pHard : nullptr, m_pKernel);
    if (!m_pSheet->Init(io, io.bProfile != 0))
        return false;
    // Published only after Init has succeeded and withdrawn as soon as exec returns, so reports
    // are not queued for a sheet that is still being filled or is already closed.
    m_pOpen = m_pSheet.data();
    const bool ok = m_pSheet->exec() == QDialog::Accepted;
    m_pOpen = nullptr;
    if (ok)
        m_pSheet->Result(io);
    // Result must come first, while the pages still exist. Removing them leaves the kept sheet
    // empty for the next Init.
    m_pSheet->RemoveAllPages();
    return ok;
}

void CSetupDialogs::ChannelReported(uint32_t channel, const TAGChanRecord& record, const TAGChanCaps& caps,
                                    int keepSelection, uint32_t filterId)
{
    CGenChanSetupMod* sheet = m_pOpen.load();
    if (!sheet)
        return;
    // Copies travel with the call (queued through the platform's queue, see PostCall.h); the sheet
    // takes them on its own thread, unless it is gone by then.
    platform::PostToWindowThread(sheet, [sheet, channel, record, caps, keepSelection, filterId] {
        // The sheet outlives its exec, so a queued report can arrive after it was closed; the
        // visibility test drops it.
        if (sheet->isVisible())
            sheet->OnChannelReport(channel, record, caps, keepSelection != 0, filterId);
    });
}

void CSetupDialogs::TimerStateChanged()
{
    CGenChanSetupMod* sheet = m_pOpen.load();
    if (!sheet)
        return;
    platform::PostToWindowThread(sheet, [sheet] {
        if (sheet->isVisible())
            sheet->RefreshIfVisible();
    });
}

// Works on a local copy of the names, indices and records, which the dialog edits in place. The
// records come as one block for all profiles.
bool CSetupDialogs::Profiles(SProfiles& io)
{
    CProfileListData data;
    data.m_Names = io.names;
    data.m_nCurrent = int32_t(io.nCurrent);
    data.m_nSelected = int32_t(io.nSelected);
    const uint32_t count = uint32_t(io.names.size());
    // 48 records for 3 profiles mean 16 channels. With no names the count is 0, which avoids the
    // division by zero.
    data.m_nChannels = count ? uint32_t(io.records.size() / count) : 0;
    data.m_Records = io.records;
    // The wizard's call (argument 1) follows a new configuration whose devices are not enabled
    // yet: its profiles and their channel settings are still taken, as the sheet's mode flag lets
    // them be edited.
    const int mode = io.nArgument;
    // Changes need a kernel with no file loaded, and either a ready system or a nonzero argument.
    const bool changeable =
        m_pKernel && !m_pKernel->m_bFileLoaded && (m_pKernel->m_bReady || mode != 0);
    CProfileDlg dlg(&data, changeable, nullptr);
    // The hardware manager's sheet call with the dialog's buffer, as for the live settings.
    dlg.m_fnChannelSheet = [kernel = m_pKernel, mode](std::vector<TAGChanRecord>& records) {
        // An empty buffer is refused before its data pointer is passed on.
        return kernel && kernel->m_pHard && !records.empty() &&
               kernel->m_pHard->SetupChannels(0, mode, records.data());
    };
    if (platform::RunModal(dlg) != IDOK)
        return false;
    io.names = data.m_Names;
    // Both indices take the profile made current in the dialog; a row merely selected there is not
    // carried back. A negative index becomes 0 before the unsigned conversion.
    io.nCurrent = io.nSelected = uint32_t(std::max(0, data.m_nCurrent));
    io.records = std::move(data.m_Records);
    return true;
}

bool CSetupDialogs::SystemSheet(SSystemSheet& io)
{
    CMainSetupDlg sheet(zk::LoadString(IDS_SYS_SETUP_TITLE), nullptr, 0);
    sheet.Init(io, m_pKernel ? int(m_pKernel->GetSystemType()) : 0);
    // The font button works through the kernel, so without one the function stays unset.
    if (m_pKernel)
        sheet.m_pGeneral->m_fnSelectFont = [kernel = m_pKernel] { kernel->N_SelectFont(0); };
    if (platform::RunModal(sheet) != IDOK)
        return false;
    sheet.Result(io);
    return true;
}

// The type and the units are written only on OK; otherwise out is left alone.
bool CSetupDialogs::Wizard(SWizard& out)
{
    CCfgCreateDlg wizard(nullptr);
    if (platform::RunModal(wizard) != IDOK)
        return false;
    out.nType = wizard.m_Data.m_nType;
    out.units = wizard.m_Data.Result();
    return true;
}

void CSetupDialogs::ModuleInfo(const QStringList& lines)
{
    QDialog dlg(nullptr);
    dlg.setObjectName(QStringLiteral("ModuleInfo"));
    dlg.setWindowTitle(zk::LoadString(IDS_MODULES_INFO_TITLE));
    auto* layout = new QVBoxLayout(&dlg);
    auto* list = new QListWidget(&dlg);
    list->addItems(lines);
    // Wide enough for the longest line, within a screen.
    int width = 560;
    // The 40 pixels leave room around the text. A longest line of 700 pixels gives a width of 740,
    // and one of 1200 is held at 1000.
    for (const QString& line : lines)
        width = std::max(width, list->fontMetrics().horizontalAdvance(line) + 40);
    list->setMinimumSize(std::min(width, 1000), 300);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dlg);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    layout->addWidget(buttons);
    dlg.exec();
}

// The caller owns the returned object. It keeps the bare kernel pointer, so a kernel that is given
// must stay valid for as long as the dialogs are used.
std::unique_ptr<CHardDialogs> MakeSetupDialogs(CKernel* kernel)
{
    return std::make_unique<CSetupDialogs>(kernel);
}
