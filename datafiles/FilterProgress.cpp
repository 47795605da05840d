/*
 * The window lives from a successful Open until Close; outside that span the setters do nothing
 * and IsCancelled answers false, so callers need not check for a window first.
 */
#include "FilterProgress.h"

#include "common/ProgressDlg.h"

CFilterProgress::CFilterProgress(QWidget* owner) : m_pOwner(owner) {}

CFilterProgress::~CFilterProgress() = default;

bool CFilterProgress::Open(UINT captionId)
{
    m_pDlg = std::make_unique<CProgressDlg>(captionId);
    // A window that failed to open is dropped here, so later calls find none.
    if (!m_pDlg->Create(m_pOwner)) {
        m_pDlg.reset();
        return false;
    }
    return true;
}

void CFilterProgress::SetStatus(const QString& text)
{
    if (m_pDlg)
        m_pDlg->SetStatus(text);
}

void CFilterProgress::SetPos(int percent)
{
    if (m_pDlg)
        m_pDlg->SetPos(percent);
}

bool CFilterProgress::IsCancelled()
{
    return m_pDlg && m_pDlg->m_bCancel;
}

void CFilterProgress::ClearCancel()
{
    if (m_pDlg)
        m_pDlg->m_bCancel = 0;
}

void CFilterProgress::Close()
{
    if (m_pDlg)
        m_pDlg->DestroyWindow();
    m_pDlg.reset();
}
