// The modeless progress window of long operations on the main thread (loading and exporting
// files, calibration, location runs). It disables its owner while it is shown and lets waiting
// messages through on every update, so that the screen stays alive and the operation can be
// cancelled: Cancel (Escape, the close box) only sets m_bCancel, which the operation polls.
#pragma once

#include "platform/Win.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;

class CProgressDlg : public QDialog
{
    Q_OBJECT
public:
    // nCaptionId: string of the caption, 0 for the default 106.
    explicit CProgressDlg(UINT nCaptionId = 0);
    ~CProgressDlg() override;

    // Finds the owner (pParent's top-level window, else the main window), disables it when it is
    // enabled, and shows the window. 1 on success, 0 (owner enabled again) on failure.
    int Create(QWidget* pParent = nullptr);
    // Enables the owner again when this window disabled it, and hides the window.
    BOOL DestroyWindow();

    void SetRange(int nLower, int nUpper);
    // Returns the previous step.
    int SetStep(int nStep);
    void SetStatus(const QString& text);
    // Both let waiting messages through first and return the previous position.
    int SetPos(int nPos);
    int StepIt();
    // Writes the percent text of position nPos when it differs from the text shown.
    void UpdatePercent(int nPos);
    // Serves every message waiting for this thread (Qt events and platform messages).
    void PumpMessages();

    // The percentage of nPos in the range: (pos - lower) * 100 / (upper - lower) in integer
    // arithmetic, 100 shown as 100 and any other value v as v % 100; 0 for an empty range.
    static int PercentOf(int nPos, int nLower, int nUpper);
    static QString PercentText(int nPos, int nLower, int nUpper);
    // The bar's position after stepping to nPos: past the upper end it wraps round to the lower
    // end (lower + (pos - lower) % (upper - lower)); below the lower end it stays there.
    static int WrapPos(int nPos, int nLower, int nUpper);

    QString PercentShown() const;
    QString StatusShown() const;
    int GetPos() const { return m_nPos; }

    QPointer<QWidget> m_pOwner;
    int m_bCancel = 0;
    UINT m_nCaptionId = 106;
    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nStep = 10;
    int m_bOwnerDisabled = 0;

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OnCancel();
    void ApplyRange();

    int m_nPos = 0;
    QProgressBar* m_wndProgress = nullptr; // 1003
    QLabel* m_wndPercent = nullptr;        // 1004
    QLabel* m_wndStatus = nullptr;         // 1005
};
