/*
 * Builds the tabbed system set-up sheet and carries its values between the caller's record and
 * four pages. Init fills the working copies and loads the pages from them, so it belongs before
 * the sheet is shown. On OK the pages are checked and written into m_Io, which Result then copies
 * out. After a cancel m_Io still holds what Init received.
 */
#include "MainSetupDlg.h"

#include "ExportDlg.h"
#include "GeneralSetupDlg.h"
#include "NetIPDlg.h"
#include "TextDlg.h"

#include "common/ModuleStrings.h"
#include "kernel/KernelIds.h"
#include "kernel/OrveskApp.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace kernelids;

CMainSetupDlg::CMainSetupDlg(const QString& caption, QWidget* parent, int startPage) : QDialog(parent)
{
    setWindowTitle(caption);
    auto* top = new QVBoxLayout(this);
    m_pTabs = new QTabWidget(this);
    m_pTabs->setUsesScrollButtons(false);
    m_pGeneral = new CGeneralSetupDlg(m_pTabs);
    // The page keeps a pointer to m_Net, so device edits land there at once but reach m_Io only in
    // accept.
    m_pNet = new CNetIPDlg(&m_Net, m_pTabs);
    m_pExport = new CExportDlg(m_pTabs);
    m_pText = new CTextDlg(m_pTabs);
    m_pTabs->addTab(m_pGeneral, zk::LoadString(IDS_GEN_TITLE));
    m_pTabs->addTab(m_pNet, zk::LoadString(IDS_NET_TITLE));
    m_pTabs->addTab(m_pExport, zk::LoadString(IDS_EXPORT_TITLE));
    m_pTabs->addTab(m_pText, zk::LoadString(IDS_TEXT_COLUMNS_TITLE));
    top->addWidget(m_pTabs);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(zk::LoadString(IDS_SHEET_OK), QDialogButtonBox::AcceptRole);
    buttons->addButton(zk::LoadString(IDS_SHEET_CANCEL), QDialogButtonBox::RejectRole);
    m_pApply = buttons->addButton(zk::LoadString(IDS_SHEET_APPLY), QDialogButtonBox::ApplyRole);
    m_pApply->setEnabled(false);
    // Help goes to the library's Help command: the program's help file, or a note that none was
    // named.
    m_pHelp = buttons->addButton(zk::LoadString(IDS_SHEET_HELP), QDialogButtonBox::HelpRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CMainSetupDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [] { GetOrveskApp().OnHelp(); });
    top->addWidget(buttons);
    connect(m_pTabs, &QTabWidget::currentChanged, this, [this](int i) {
        if (i >= 0 && i < 4)
            m_bShown[size_t(i)] = true;
    });
    m_pTabs->setCurrentIndex(startPage >= 0 && startPage < 4 ? startPage : 0);
    // Adding the first tab already made page 0 current, before the connection above, and choosing
    // the page that is current emits no signal. The start page is therefore marked here directly.
    m_bShown[size_t(m_pTabs->currentIndex())] = true;
}

void CMainSetupDlg::Init(const CHardDialogs::SSystemSheet& io, int systemType)
{
    m_Io = io;
    m_General.FromRecord(io.general, !io.bRunning);
    // The network page's Load reads m_Net through its pointer, so this copy has to be filled
    // first.
    m_Net.FromRecord(io.general, io.netDevices);
    m_pGeneral->Load(m_General);
    m_pNet->Load();
    m_pExport->Load(io.exportData, systemType);
    m_pText->Load(io.exportData, systemType);
}

void CMainSetupDlg::accept()
{
    // Each page exchanges its controls; a refused value shows its page and keeps the sheet open.
    if (!m_pGeneral->Save(m_General)) {
        m_pTabs->setCurrentWidget(m_pGeneral);
        return;
    }
    if (!m_pNet->Save()) {
        m_pTabs->setCurrentWidget(m_pNet);
        return;
    }
    // m_Io changes only after both checks have passed. The network values go in second, so their
    // fields win over whatever the general page wrote there.
    m_General.ToRecord(m_Io.general);
    m_Net.ToRecord(m_Io.general);
    m_Io.netDevices = m_Net.m_Devices;
    if (m_bShown[2])
        m_pExport->Save(m_Io.exportData);
    if (m_bShown[3])
        m_pText->Save(m_Io.exportData);
    QDialog::accept();
}

void CMainSetupDlg::Result(CHardDialogs::SSystemSheet& io) const
{
    io.general = m_Io.general;
    io.netDevices = m_Io.netDevices;
    io.exportData = m_Io.exportData;
}
