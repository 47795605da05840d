/*
 * Shows one progress window for each step of the zone builder: a report with a new step number
 * closes the window before it and opens the next, and further reports of that step only move the
 * bar.
 */
#include "ZoneProgress.h"

#include "SetupStrings.h"

#include "common/ModuleStrings.h"
#include "common/ProgressDlg.h"

CZoneProgress::CZoneProgress(QWidget* owner) : m_pOwner(owner), m_bOwned(owner != nullptr) {}

CZoneProgress::~CZoneProgress()
{
    Close();
}

void CZoneProgress::Step(int step, int percent, uint64_t total)
{
    if (step != m_nStep) {
        Close();
        // Recorded before the window is made, so a window that cannot be created is not tried
        // again at each report.
        m_nStep = step;
        // An owner that has gone leaves no window to show the progress over.
        if (m_bOwned && !m_pOwner)
            return;
        auto dlg = std::make_unique<CProgressDlg>(0);
        if (dlg->Create(m_pOwner.data())) {
            dlg->setWindowTitle(step == 0 ? zk::LoadString(locsetup::IDS_ZONES_CANDIDATES) +
                                                QStringLiteral(" (%1)...").arg(total)
                                          : zk::LoadString(locsetup::IDS_ZONES_CHECKING));
            dlg->SetRange(0, 100);
            dlg->SetPos(0);
            m_pDlg = std::move(dlg);
        }
    }
    if (m_pDlg)
        m_pDlg->SetPos(percent);
}

void CZoneProgress::Close()
{
    if (m_pDlg)
        m_pDlg->DestroyWindow();
    m_pDlg.reset();
}
