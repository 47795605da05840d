// The device-preparation window's rows, step codes and watchdog (see LoadProgress.h).
#include "LoadProgress.h"

#include <algorithm>

namespace
{

// QString::asprintf reads %s as UTF-8, hence the toUtf8() on each argument.
const char* const kAttempt = "%s %s (попытка %d)...";
const char* const kDisconnect = "Отключение сетевого соединения с %s...";
const char* const kWaiting = "%s ожидание ответа аппаратной части %d секунд";

// Silence is counted in ticks, not read from a clock, so this must match the interval of the timer
// that calls OnTimer.
constexpr int32_t kTickMs = 1000;
constexpr int32_t kWaitShownMs = 2000;

} // namespace

CLoadProgress::CLoadProgress(int mode, uint16_t rows, const QString& caption, uint32_t timeoutMs)
    : m_nMode(mode), m_nRows(rows), m_arDone(rows, 0), m_arExpected(rows, 0), m_arSilence(rows, 0),
      m_strStatus(caption), m_strCaption(caption), m_nTimeout(timeoutMs)
{
    // These modes expect every row from the start, so a device that never reports is still waited
    // for and timed. In the other modes a row counts only once a message has set its total.
    if (mode == LOAD_CONNECT || mode == LOAD_SWITCH_OFF)
        std::fill(m_arExpected.begin(), m_arExpected.end(), 100);
}

int CLoadProgress::Percent(uint32_t row) const
{
    if (row >= m_nRows || m_arExpected[row] == 0)
        return -1;
    // Widened to 64 bits so that the multiplication cannot overflow; 125 of 500 gives 25.
    return int(int64_t(m_arDone[row]) * 100 / m_arExpected[row]);
}

CLoadProgress::SOutcome CLoadProgress::OnProgress(int32_t code, int64_t lParam)
{
    SOutcome out;
    if (code == LOAD_STEP_FINISHED) {
        out.nEnd = END_OK;
        out.bPause = true;
        return out;
    }
    // The row check also protects filter mode, which uses row 0 without looking at lParam.
    if (code == LOAD_STEP_NO_LINK || m_nRows == 0)
        return out;
    // The row: the device index + 1 in the low half; the single row in filter mode.
    uint32_t row = 0;
    if (m_nMode != LOAD_FILTERS) {
        // The high half carries the attempt number: 0x00030002 means row 1, attempt 3.
        const uint32_t n = uint32_t(lParam) & 0xFFFF;
        if (n == 0 || n > m_nRows)
            return out;
        row = n - 1;
    }
    const int32_t before = m_arDone[row];
    int32_t& done = m_arDone[row];
    int32_t& expected = m_arExpected[row];
    switch (code) {
    case LOAD_STEP_BUSY:
        if (m_nMode == LOAD_CONNECT || m_nMode == LOAD_FILTERS)
            return out;
        // Busy messages give no total, so the bar runs over 500 of them and starts again at 0.
        // When switching off, it may instead reach its total and complete the row.
        if (expected == 0)
            expected = 500;
        ++done;
        if (done == expected && m_nMode != LOAD_SWITCH_OFF)
            done = 0;
        break;
    case LOAD_STEP_DONE:
        // While connecting, only LOAD_STEP_CONNECTED completes a row.
        if (m_nMode == LOAD_CONNECT)
            return out;
        [[fallthrough]];
    case LOAD_STEP_CONNECTED:
        if (expected == 0)
            expected = 100;
        done = expected;
        break;
    case LOAD_STEP_ATTEMPT:
    case LOAD_STEP_DISCONNECT: {
        // Puts the row back to pending, so the window cannot complete until it connects again.
        done = 0;
        const QString address = fnAddress ? fnAddress(row) : QString();
        if (code == LOAD_STEP_ATTEMPT)
            m_strStatus =
                QString::asprintf(kAttempt, m_strCaption.toUtf8().constData(), address.toUtf8().constData(),
                                  int((uint64_t(lParam) >> 16) & 0xFFFF));
        else
            m_strStatus = QString::asprintf(kDisconnect, address.toUtf8().constData());
        out.bStatus = true;
        break;
    }
    default:
        if (code < 0)
            return out;
        // Remaining steps.
        if (m_nMode == LOAD_CONNECT || (code == 0 && expected == 0))
            return out;
        // The first or a larger remainder sets the total: 40 gives 0 of 40, then 30 gives 10 of
        // 40, and a later 60 starts over at 0 of 60.
        if (expected == 0 || code >= expected)
            expected = code;
        done = expected - code;
        break;
    }
    // An accepted message restarts the row's timeout even when its count stays the same.
    m_arSilence[row] = 0;
    if (done != before) {
        out.nRow = int(row);
        // Tested only on a change, so a repeated end message does not report the same test twice.
        if (m_nMode == LOAD_TEST && expected != 0 && done >= expected)
            out.bTestDone = true;
    }
    // A full row does not end filter mode; LOAD_STEP_FINISHED does.
    if (m_nMode == LOAD_FILTERS)
        return out;
    // Every row with an expected count has done it (rows without a message hold nothing open).
    bool complete = true;
    for (uint32_t i = 0; i < m_nRows; ++i)
        if (m_arExpected[i] != 0 && m_arDone[i] < m_arExpected[i])
            complete = false;
    if (complete) {
        out.nEnd = END_OK;
        out.bPause = true;
    }
    return out;
}

CLoadProgress::STick CLoadProgress::OnTimer()
{
    STick t;
    if (m_bQuestionOpen)
        return t;
    int32_t longest = 0;
    for (uint32_t i = 0; i < m_nRows; ++i) {
        if (m_arExpected[i] == 0 || m_arDone[i] >= m_arExpected[i])
            continue;
        m_arSilence[i] += kTickMs;
        if (m_arSilence[i] >= int32_t(m_nTimeout)) {
            // A silent connection is dropped and its timeout starts anew while the window stays
            // open; in other modes the silence ends the wait.
            if (m_nMode == LOAD_CONNECT) {
                m_arSilence[i] = 0;
                t.nDropRow = int(i);
            } else {
                t.nFailedRow = int(i);
            }
            return t;
        }
        longest = std::max(longest, m_arSilence[i]);
    }
    t.bShowStatus = true;
    if (longest < kWaitShownMs) {
        t.strStatus = m_strStatus;
        return t;
    }
    const auto waiting = [this](int seconds) {
        return QString::asprintf(kWaiting, m_strStatus.toUtf8().constData(), seconds);
    };
    // With a timeout of 10000 and 2000 ms of silence this shows 8, and the first countdown adds 7
    // and 6.
    const int seconds = int((int32_t(m_nTimeout) - longest) / 1000);
    t.strStatus = waiting(seconds);
    // The first wait of the window's life counts down two more seconds before the watchdog goes on.
    if (!m_bCountdownShown) {
        m_bCountdownShown = true;
        t.arCountdown = {waiting(seconds - 1), waiting(seconds - 2)};
    }
    return t;
}

int CLoadProgress::OnCancel(bool* stopTest) const
{
    if (stopTest)
        *stopTest = m_nMode == LOAD_TEST;
    // Only preparing and connecting report a cancel; in the other modes the button ends the window
    // as OK.
    return m_nMode == LOAD_PREPARE || m_nMode == LOAD_CONNECT ? END_CANCEL : END_OK;
}
