// CLoadProgress: what the device-preparation window keeps and decides, without the widgets: one row
// per device (or network device) with its steps done, steps expected and milliseconds of silence,
// the status text, the step codes of WM_LOAD_PROGRESS and the one-second watchdog. The window
// (CLoadDlg) shows the model and carries out the outcomes it returns.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class CLoadProgress
{
public:
    // The modes of the window (the hardware manager's values).
    enum EMode { LOAD_PREPARE = 0, LOAD_TEST = 1, LOAD_CONNECT = 2, LOAD_FILTERS = 3, LOAD_SWITCH_OFF = 4 };
    // Step codes below 0 (0 and above: remaining steps).
    enum EStep {
        LOAD_STEP_BUSY = -1,
        LOAD_STEP_DONE = -2,
        LOAD_STEP_ATTEMPT = -3,
        LOAD_STEP_DISCONNECT = -4,
        LOAD_STEP_CONNECTED = -5,
        LOAD_STEP_NO_LINK = -6,
        LOAD_STEP_FINISHED = -7,
    };
    // How the window ends (0: it does not).
    enum EEnd { END_NONE = 0, END_OK = 1, END_CANCEL = 2 };

    // rows: fixed for the window's life; caption: the text the creator gives; timeoutMs: the
    // silence a row is allowed (CZelkorHard::GetLoadWindowTimeout).
    CLoadProgress(int mode, uint16_t rows, const QString& caption, uint32_t timeoutMs);

    // The address text of network device k for the attempt and disconnect codes.
    std::function<QString(uint32_t)> fnAddress;

    struct SOutcome {
        int nRow = -1;          // the row whose done count changed (-1 none)
        bool bStatus = false;   // the status text changed: show it at once
        bool bTestDone = false; // LOAD_TEST: the row's module test is complete
        int nEnd = END_NONE;    // the window ends ...
        bool bPause = false;    // ... after a pause of 2 seconds
    };
    // A progress message (every code but -6).
    SOutcome OnProgress(int32_t code, int64_t lParam);

    struct STick {
        int nDropRow = -1;   // LOAD_CONNECT: the hardware manager drops this row's connection
        int nFailedRow = -1; // other modes: this row stopped reporting (protocol line, end)
        bool bShowStatus = false;
        QString strStatus; // the status line to show when bShowStatus
        // The first time the waiting text is due: the texts shown after it, one second apart,
        // while the watchdog rests.
        std::vector<QString> arCountdown;
    };
    // The watchdog's one-second tick.
    STick OnTimer();

    // The cancel button: the window's result, and whether the module test must be stopped first.
    int OnCancel(bool* stopTest) const;

    int Mode() const { return m_nMode; }
    uint16_t Rows() const { return m_nRows; }
    int32_t Done(uint32_t row) const { return row < m_nRows ? m_arDone[row] : 0; }
    int32_t Expected(uint32_t row) const { return row < m_nRows ? m_arExpected[row] : 0; }
    int32_t Silence(uint32_t row) const { return row < m_nRows ? m_arSilence[row] : 0; }
    // The percentage of a row (-1 while its expected count is 0).
    int Percent(uint32_t row) const;
    QString Status() const { return m_strStatus; }
    QString Caption() const { return m_strCaption; }
    uint32_t Timeout() const { return m_nTimeout; }
    // The question of code -6 is on screen: the watchdog rests.
    bool m_bQuestionOpen = false;

private:
    int m_nMode;
    uint16_t m_nRows;
    std::vector<int32_t> m_arDone;
    std::vector<int32_t> m_arExpected;
    std::vector<int32_t> m_arSilence;
    QString m_strStatus;
    QString m_strCaption;
    uint32_t m_nTimeout;
    bool m_bCountdownShown = false; // the first waiting text has counted down
};
