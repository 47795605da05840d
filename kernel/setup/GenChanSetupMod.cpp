/*
 * Builds the channel sheet, runs each opening of it and decides when edited settings leave the
 * working copy. Init loads the model first and creates the pages after it, since each page is
 * given a pointer to that model; RemoveAllPages undoes this before the next opening and in the
 * destructor. A tab change, OK and, outside profile mode, Apply go through the pages' Flush, so a
 * pending text is committed or refused before anything moves on. m_nLastTab remembers the page
 * being left, because the tab widget reports a change only after it has happened.
 */
#include "GenChanSetupMod.h"

#include "CalibrSetupMod.h"
#include "ChanSetupMod.h"
#include "GainDefDlg.h"
#include "OSCSetupMod.h"
#include "ParSetupMod.h"
#include "TimeSetupMod.h"

#include "common/ModuleStrings.h"
#include "common/TextField.h"
#include "kernel/Kernel.h"
#include "kernel/KernelIds.h"
#include "kernel/hardware/ZelkorHard.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace kernelids;

CGenChanSetupMod::CGenChanSetupMod(const QString& caption, QWidget* parent, int startPage)
    : QDialog(parent), m_nStartPage(startPage)
{
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    m_pTabs = new QTabWidget(this);
    layout->addWidget(m_pTabs, 1);
    m_pButtons = new QDialogButtonBox(this);
    QPushButton* ok = m_pButtons->addButton(zk::LoadString(IDS_SHEET_OK), QDialogButtonBox::AcceptRole);
    QPushButton* cancel =
        m_pButtons->addButton(zk::LoadString(IDS_SHEET_CANCEL), QDialogButtonBox::RejectRole);
    m_pApply = m_pButtons->addButton(zk::LoadString(IDS_SHEET_APPLY), QDialogButtonBox::ApplyRole);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CGenChanSetupMod::accept);
    connect(cancel, &QPushButton::clicked, this, &CGenChanSetupMod::reject);
    connect(m_pApply, &QPushButton::clicked, this, [this] { OnApplyNow(); });
    layout->addWidget(m_pButtons);
    connect(m_pTabs, &QTabWidget::currentChanged, this, &CGenChanSetupMod::OnTabChange);
    resize(900, 560);
}

CGenChanSetupMod::~CGenChanSetupMod()
{
    // The pages go while the working copy they point to still exists.
    RemoveAllPages();
}

// Without a hardware manager the name is the one-based number in two digits: channel 0 gives 01,
// channel 11 gives 12.
QString CGenChanSetupMod::ChanName(uint32_t c) const
{
    if (m_pHard)
        return m_pHard->GetChanString(c, 0, 1, -1);
    return QString::asprintf("%02u", c + 1);
}

bool CGenChanSetupMod::Init(const CHardDialogs::SChannelSheet& io, bool profile, const std::vector<TAGChanCaps>* givenCaps)
{
    RemoveAllPages();
    // A record with no matching hardware channel keeps this default block.
    std::vector<TAGChanCaps> caps(io.records.size(), TAGChanCaps{});
    double reference = 1000.0;
    QStringList names;
    if (m_pHard) {
        {
            // The module reports rewrite the capability blocks on the data reader's thread.
            const auto settings = CChannel::LockSettings();
            for (size_t c = 0; c < io.records.size(); ++c)
                if (const CChannel* ch = m_pHard->GetChannel(int64_t(c)))
                    caps[c] = ch->m_Caps;
        }
        reference = double(m_pHard->m_General.nDin);
        for (int i = 0; i < 4; ++i)
            names << CopyAnsiToWide(m_pHard->m_General.szParName[i], int(sizeof m_pHard->m_General.szParName[i]));
        m_Model.m_Env.nSystemType = m_pHard->GetSystemType();
        m_Model.m_Env.nSlotCount = m_pHard->GetDeviceSlotCount();
        m_Model.m_Env.bRunning = m_pHard->IsRunning() ? 1 : 0;
    }
    if (m_pKernel) {
        m_Model.m_Env.bDevicesEnabled = m_pKernel->m_bReady;
        m_Model.m_Env.bFileLoaded = m_pKernel->m_bFileLoaded;
        m_Model.m_Env.bOscLoaded = m_pKernel->m_bFileConfig;
    }
    // Given blocks replace the hardware's as a whole; the caller's input names do the same below,
    // but only when the list is not empty.
    if (givenCaps)
        caps = *givenCaps;
    if (!io.inputNames.isEmpty())
        names = io.inputNames;
    m_Model.Load(io.records, caps, names, io.autoThresh, io.nMode, reference);
    m_bProfile = profile;
    m_nChannelSet = io.nChannelSet;
    m_nStartPage = io.nPage;
    m_bModified = false;
    m_pApply->setEnabled(false);
    AddPages();
    // The clamp turns a start page of 7 into the last tab, index 4, and a negative one into tab 0.
    // AddPages leaves tab 0 current, so asking for 0 changes nothing and emits no signal; the
    // direct OnSetActive call below covers that case.
    m_pTabs->setCurrentIndex(std::clamp(m_nStartPage, 0, int(m_Pages.size()) - 1));
    if (CChanPageBase* page = CurrentPage())
        page->OnSetActive();
    m_nLastTab = m_pTabs->currentIndex();
    return true;
}

void CGenChanSetupMod::Result(CHardDialogs::SChannelSheet& io) const
{
    io.records = m_Model.m_Records;
    io.inputNames = m_Model.m_Names;
    io.autoThresh = m_Model.m_AutoThresh;
}

void CGenChanSetupMod::AddPages()
{
    m_bModified = false;
    m_pMain = new CChanSetupMod(this, &m_Model);
    m_pOsc = new COSCSetupMod(this, &m_Model);
    m_pTime = new CTimeSetupMod(this, &m_Model);
    const uint16_t type = m_Model.m_Env.nSystemType;
    CChanPageBase* fourth = nullptr;
    QString fourthTitle;
    // Types 0, 1 and 6 get the calibrator page and all others the offset page. Exactly one of
    // m_pCalibr and m_pOffset is therefore set, and code using either must test it for null.
    if (type < 2 || type == 6) {
        m_pCalibr = new CCalibrSetupMod(this, &m_Model);
        fourth = m_pCalibr;
        fourthTitle = zk::LoadString(IDS_CAL_TITLE);
    } else {
        m_pOffset = new CGainDefDlg(this, &m_Model);
        fourth = m_pOffset;
        fourthTitle = zk::LoadString(IDS_GAIN_TITLE);
    }
    m_pPar = new CParSetupMod(this, &m_Model);
    m_Pages = {m_pMain, m_pOsc, m_pTime, fourth, m_pPar};
    const QString titles[5] = {zk::LoadString(IDS_CHAN_TITLE), zk::LoadString(IDS_OSC_TITLE),
                               zk::LoadString(IDS_TIME_TITLE), fourthTitle, zk::LoadString(IDS_PAR_TITLE)};
    // Adding the first tab makes it current, which would otherwise run OnTabChange before the
    // remaining pages are filled.
    const QSignalBlocker block(m_pTabs);
    for (size_t i = 0; i < m_Pages.size(); ++i) {
        m_Pages[i]->Fill();
        m_pTabs->addTab(m_Pages[i], titles[i]);
    }
}

void CGenChanSetupMod::RemoveAllPages()
{
    const QSignalBlocker block(m_pTabs);
    // Going from the last page down keeps i equal to the tab's index. removeTab only takes the
    // page out of the tab widget, so the page has to be deleted separately.
    for (size_t i = m_Pages.size(); i-- > 0;) {
        m_pTabs->removeTab(int(i));
        // No control reports anything while its page goes.
        for (QWidget* w : m_Pages[i]->findChildren<QWidget*>())
            w->blockSignals(true);
        delete m_Pages[i];
    }
    m_Pages.clear();
    m_pMain = nullptr;
    m_pOsc = nullptr;
    m_pTime = nullptr;
    m_pOffset = nullptr;
    m_pCalibr = nullptr;
    m_pPar = nullptr;
    // With -1 the next tab change finds no page to leave and flushes nothing.
    m_nLastTab = -1;
}

CChanPageBase* CGenChanSetupMod::CurrentPage() const
{
    const int i = m_pTabs->currentIndex();
    return i >= 0 && size_t(i) < m_Pages.size() ? m_Pages[size_t(i)] : nullptr;
}

void CGenChanSetupMod::OnTabChange(int index)
{
    if (m_nLastTab >= 0 && size_t(m_nLastTab) < m_Pages.size() && m_nLastTab != index) {
        CChanPageBase* old = m_Pages[size_t(m_nLastTab)];
        // A page holding a refused value keeps the operator on it.
        if (!old->Flush() || !old->OnKillActive()) {
            // The new tab is already in front, so the old one is put back with signals blocked;
            // otherwise this method would be entered again. m_nLastTab still names the old page.
            const QSignalBlocker block(m_pTabs);
            m_pTabs->setCurrentIndex(m_nLastTab);
            return;
        }
    }
    m_nLastTab = index;
    if (CChanPageBase* page = CurrentPage())
        page->OnSetActive();
}

void CGenChanSetupMod::SetModified(bool on)
{
    m_bModified = on;
    // In profile mode the change is still recorded, but the button stays disabled.
    m_pApply->setEnabled(on && !m_bProfile);
}

bool CGenChanSetupMod::FlushAll()
{
    // The current page first: its refusal is the one the operator sees.
    if (CChanPageBase* page = CurrentPage())
        if (!page->Flush() || !page->CanLeave())
            return false;
    // This pass asks the current page a second time and brings the first page that refuses to the
    // front.
    for (CChanPageBase* page : m_Pages)
        if (!page->Flush() || !page->CanLeave()) {
            m_pTabs->setCurrentWidget(page);
            return false;
        }
    if (CChanPageBase* page = CurrentPage())
        page->StoreSelection();
    // Reached only when every page has agreed, so a refusal returns before either threshold store
    // runs.
    m_Model.StoreChannelThresholds();
    m_Model.StoreOscThresholds();
    return true;
}

// The result says whether the sheet may go on, not whether the hardware took anything: it is also
// true in profile mode and after the channel set has changed.
bool CGenChanSetupMod::OnApplyNow()
{
    if (m_bProfile)
        return true;
    if (!FlushAll())
        return false;
    // The channels were replaced while the sheet was open (a new measurement put the workstation's
    // channels back, a device set-up made them anew): the working copy describes channels that no
    // longer stand, and none of it is applied.
    if (m_pHard && m_pHard->m_nChannelSet.load() != m_nChannelSet)
        return true;
    int result = 0;
    if (m_pHard)
        result = m_pHard->ApplyChannelSetup(m_Model.m_Records, m_Model.m_Names, m_Model.m_AutoThresh, 0, 0);
    SetModified(false);
    // When the calibrator page is in front, it is refilled from the records the channels hold
    // after the apply, under the current profile. A channel without records keeps its working
    // copy.
    if (m_pCalibr && CurrentPage() == m_pCalibr && m_pHard) {
        for (uint32_t c = 0; c < m_Model.Channels(); ++c)
            if (const CChannel* ch = m_pHard->GetChannel(c))
                if (ch->HasRecords())
                    m_Model.m_Records[c] = ch->Rec(m_pHard->m_nCurProfile);
        m_pCalibr->Fill();
        m_pCalibr->RestoreSelection();
        m_pCalibr->UpdateControls();
    }
    // A nonzero result closes the sheet as rejected, although the working copy has already been
    // handed to the hardware manager.
    if (result != 0)
        reject();
    return true;
}

// Nothing is sent to the hardware here; after a successful close the caller collects the working
// copy through Result.
void CGenChanSetupMod::accept()
{
    if (!FlushAll())
        return;
    QDialog::accept();
}

void CGenChanSetupMod::RefreshIfVisible()
{
    // The pointer is null on systems that have the calibrator page instead.
    if (m_pOffset && m_pOffset->isVisible())
        m_pOffset->UpdateControls();
}

void CGenChanSetupMod::OnChannelReport(uint32_t channel, const TAGChanRecord& record, const TAGChanCaps& caps,
                                       bool keepSelection, uint32_t filterId)
{
    if (!m_Model.Valid(channel))
        return;
    m_Model.m_Info[channel] = caps;
    if (!keepSelection) {
        m_Model.m_Records[channel] = record;
        m_Model.SetSelected(channel, false);
    }
    // This runs after the record has been taken over, so it covers a freshly reported one too.
    // With filterId 3, a record whose bExtFilter is 3 ends at 0, while one holding 2 keeps it.
    if (m_Model.m_Records[channel].bExtFilter == int32_t(filterId))
        m_Model.m_Records[channel].bExtFilter = 0;
    if (m_pMain)
        m_pMain->FormatAutoThreshold(channel);
}
