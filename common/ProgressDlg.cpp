/*
 * Drives a progress window from inside a long operation on the same thread. Create disables the
 * owner and shows the window; the operation then calls SetPos or StepIt, which first serve waiting
 * events and then move the bar and the percent text. Cancel requests arrive during that event
 * processing and only set a flag, so the operation has to poll it between updates. DestroyWindow,
 * also run by the destructor, gives the owner back.
 */
#include "ProgressDlg.h"

#include "ModuleStrings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace
{

constexpr UINT kDefaultCaptionId = 106;

QWidget* FindMainWindow()
{
    // The first main window found wins, visible or not; the fallback may be null, and Create then
    // runs without an owner.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(w))
            return w;
    }
    return QApplication::activeWindow();
}

} // namespace

CProgressDlg::CProgressDlg(UINT nCaptionId)
    : QDialog(nullptr), m_nCaptionId(nCaptionId ? nCaptionId : kDefaultCaptionId)
{
    // No Qt parent: a child window would be disabled together with the owner.
    m_wndProgress = new QProgressBar(this);
    m_wndProgress->setTextVisible(false);
    m_wndPercent = new QLabel(QStringLiteral(" 0 %"), this);
    m_wndPercent->setAlignment(Qt::AlignCenter);
    m_wndStatus = new QLabel(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_wndProgress);
    layout->addWidget(m_wndPercent);
    layout->addWidget(m_wndStatus);
    setMinimumWidth(360);
}

CProgressDlg::~CProgressDlg()
{
    DestroyWindow();
}

int CProgressDlg::Create(QWidget* pParent)
{
    m_pOwner = pParent ? pParent->window() : FindMainWindow();
    if (m_pOwner && m_pOwner->isEnabled()) {
        m_pOwner->setEnabled(false);
        // Set only when this window did the disabling, so an owner that something else had
        // disabled stays disabled afterwards.
        m_bOwnerDisabled = 1;
    }

    // Dialog initialisation: range, step, position and caption.
    ApplyRange();
    m_nPos = m_nLower;
    m_wndProgress->setValue(m_nLower);
    setWindowTitle(zk::LoadString(m_nCaptionId));

    winId(); // creates the native window so that it can stay above its owner
    if (m_pOwner && windowHandle() && m_pOwner->windowHandle())
        windowHandle()->setTransientParent(m_pOwner->windowHandle());
    show();
    if (!isVisible()) {
        DestroyWindow();
        return 0;
    }
    return 1;
}

BOOL CProgressDlg::DestroyWindow()
{
    if (m_bOwnerDisabled) {
        // The guarded pointer turns null if the owner was deleted while the operation ran.
        if (m_pOwner)
            m_pOwner->setEnabled(true);
        m_bOwnerDisabled = 0;
    }
    hide();
    return TRUE;
}

void CProgressDlg::ApplyRange()
{
    // Reversed ends collapse the bar to the lower value, while m_nUpper keeps the number given and
    // the percentage is computed from it.
    m_wndProgress->setRange(m_nLower, std::max(m_nLower, m_nUpper));
}

void CProgressDlg::SetRange(int nLower, int nUpper)
{
    m_nLower = nLower;
    m_nUpper = nUpper;
    ApplyRange();
}

int CProgressDlg::SetStep(int nStep)
{
    const int old = m_nStep;
    m_nStep = nStep;
    return old;
}

void CProgressDlg::SetStatus(const QString& text)
{
    m_wndStatus->setText(text);
}

int CProgressDlg::SetPos(int nPos)
{
    // Handlers run in here and may change this object, so the old position is read only
    // afterwards.
    PumpMessages();
    const int old = m_nPos;
    // The bar keeps its position inside its range.
    m_nPos = std::clamp(nPos, m_nLower, std::max(m_nLower, m_nUpper));
    m_wndProgress->setValue(m_nPos);
    // The text uses the unclamped position: 150 in 0..100 leaves the bar at 100 but shows 50 %.
    UpdatePercent(nPos);
    return old;
}

int CProgressDlg::StepIt()
{
    PumpMessages();
    const int old = m_nPos;
    // Added in 64 bits, because position plus step may exceed an int; the sum is clamped before it
    // is narrowed.
    const int64_t stepped = int64_t(old) + m_nStep;
    m_nPos = WrapPos(int(std::clamp<int64_t>(stepped, INT32_MIN, INT32_MAX)), m_nLower, m_nUpper);
    m_wndProgress->setValue(m_nPos);
    UpdatePercent(int(std::clamp<int64_t>(stepped, INT32_MIN, INT32_MAX)));
    return old;
}

int CProgressDlg::PercentOf(int nPos, int nLower, int nUpper)
{
    const int64_t span = int64_t(nUpper) - nLower;
    if (span == 0)
        return 0;
    // 64 bits: a range of file bytes would overflow 32-bit products.
    const int64_t percent = (int64_t(nPos) - nLower) * 100 / span;
    // A finished range must read 100, not 0, hence the special case; 250 in 0..200 is 125 and
    // shows as 25.
    return percent == 100 ? 100 : int(percent % 100);
}

QString CProgressDlg::PercentText(int nPos, int nLower, int nUpper)
{
    return QString::asprintf("%d%c", PercentOf(nPos, nLower, nUpper), '%');
}

int CProgressDlg::WrapPos(int nPos, int nLower, int nUpper)
{
    if (nPos < nLower)
        return nLower;
    // The upper end itself does not wrap, so a full bar stays full until the next step.
    if (nPos <= nUpper)
        return nPos;
    const int64_t span = int64_t(nUpper) - nLower;
    if (span <= 0)
        return nLower;
    // In 0..100, a step of 10 from 95 reaches 105 and wraps to 5.
    return int(nLower + (int64_t(nPos) - nLower) % span);
}

void CProgressDlg::UpdatePercent(int nPos)
{
    const QString text = PercentText(nPos, m_nLower, m_nUpper);
    if (m_wndPercent->text() != text)
        m_wndPercent->setText(text);
}

QString CProgressDlg::PercentShown() const
{
    return m_wndPercent->text();
}

QString CProgressDlg::StatusShown() const
{
    return m_wndStatus->text();
}

void CProgressDlg::PumpMessages()
{
    platform::PumpMessages();
    // User input is included, since Escape and the close box could not reach the window otherwise.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void CProgressDlg::OnCancel()
{
    // Nothing in this class clears the flag again, so it stays set if the window is reused.
    m_bCancel = 1;
}

void CProgressDlg::reject()
{
    // Escape: the operation decides when to stop; the window stays.
    OnCancel();
}

void CProgressDlg::closeEvent(QCloseEvent* event)
{
    // The close box: only the cancel flag. The window goes with DestroyWindow (which hides it
    // without a close request).
    OnCancel();
    event->ignore();
}
