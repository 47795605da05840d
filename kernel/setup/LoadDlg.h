// CLoadDlg: the modal progress window the hardware manager shows while the devices are prepared,
// tested, connected over the network, switched off or given filter banks: a picture with the
// Cancel button in its corner, a status line and one list row per device with a progress bar. It
// does no device work itself: the hardware manager's threads drive it with WM_LOAD_PROGRESS
// (posted; the connection question -6 is sent and answered), and a one-second watchdog ends the
// wait when a device stops reporting. The rows and decisions live in CLoadProgress.
//
// The window lives on the user-interface thread. RunLoadDlg, called on one of the hardware
// manager's worker threads, creates it there, publishes its handle to the manager, waits until it
// ends (serving messages sent to the worker) and deletes it.
#pragma once

#include "LoadProgress.h"

#include "kernel/hardware/ZelkorHard.h"
#include "platform/Win.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;
class QProgressBar;
class QTimer;
class QKeyEvent;

class CLoadDlg : public QDialog, public CMsgTarget
{
    Q_OBJECT
public:
    CLoadDlg(CZelkorHard* hard, const CZelkorHard::SLoadWindow& window, QWidget* parent = nullptr);
    ~CLoadDlg() override;

    // The opening steps that call the hardware manager (connection attempts, the filter worker) and
    // start the watchdog; called once the manager knows the window.
    void Start();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The pause before the window ends after its last step (2 s; tests shorten it).
    static void SetEndPause(int ms);
    // The step of the first waiting text's countdown (1 s; tests shorten it).
    static void SetCountdownStep(int ms);
    // Headless runs (the offscreen platform) show no window unless this is set.
    static void SetShowHeadless(bool on);

    const CLoadProgress& Model() const { return m_Model; }
    QString StatusShown() const;
    // The text of a row's progress column (found by the row's device index).
    QString RowPercent(uint32_t index) const;
    QString RowLabel(uint32_t index) const;

    // The watchdog's tick (the timer calls it every second).
    void OnTimer();
    void OnCancelButton();
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildLayout(const CZelkorHard::SLoadWindow& window);
    void ShowRow(uint32_t index);
    void EndWindow(int result, bool pause);
    int AskConnection(uint32_t k);
    void ShowCountdown(std::vector<QString> texts, size_t k);
    int TableRowOf(uint32_t index) const;

    CZelkorHard* m_pHard;
    CLoadProgress m_Model;
    int m_nExtra;
    QLabel* m_pPicture = nullptr;     // 1032
    QLabel* m_pStatus = nullptr;      // 26028
    QTableWidget* m_pList = nullptr;  // 1063
    QPushButton* m_pCancel = nullptr; // 1009
    QTimer* m_pTimer = nullptr;
    bool m_bEnding = false;
    static int s_nEndPauseMs;
    static int s_nCountdownStepMs;
};

// Runs the window for the hardware manager (the runner it calls; see CZelkorHard::RunLoadWindow);
// -1 when no window can be shown here.
int RunLoadDlg(CZelkorHard& hard, const CZelkorHard::SLoadWindow& window);
