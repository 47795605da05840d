// The device-preparation window: the step codes on its rows, its endings and its watchdog (the
// model), and the window itself offscreen: rows found by device index, the connection question,
// the cancel button by mode, and a picture of it.
#include "kernel/setup/LoadProgress.h"
#include "kernel/setup/LoadDlg.h"

#include "BoxRecorder.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace
{

using P = CLoadProgress;

TEST(LoadProgress, StepCodesOnTheirRows)
{
    // Remaining steps: a count above the expected one restarts the row; 0 before any count is
    // ignored.
    P m(P::LOAD_PREPARE, 3, QStringLiteral("Идёт подготовка к работе ..."), 1000);
    EXPECT_EQ(m.OnProgress(0, 1).nRow, -1);
    EXPECT_EQ(m.Expected(0), 0);
    EXPECT_EQ(m.OnProgress(10, 1).nRow, -1); // expected 10, done 0: no change of done
    EXPECT_EQ(m.Expected(0), 10);
    EXPECT_EQ(m.OnProgress(4, 1).nRow, 0);
    EXPECT_EQ(m.Done(0), 6);
    EXPECT_EQ(m.Percent(0), 60);
    EXPECT_EQ(m.OnProgress(20, 1).nRow, 0);
    EXPECT_EQ(m.Expected(0), 20);
    EXPECT_EQ(m.Done(0), 0);
    // Out-of-range rows are ignored.
    EXPECT_EQ(m.OnProgress(5, 0).nRow, -1);
    EXPECT_EQ(m.OnProgress(5, 4).nRow, -1);

    // Busy steps wrap at 500 in preparation mode and never complete the row ...
    P busy(P::LOAD_PREPARE, 1, QString(), 1000);
    for (int i = 0; i < 499; ++i)
        busy.OnProgress(P::LOAD_STEP_BUSY, 1);
    EXPECT_EQ(busy.Done(0), 499);
    const P::SOutcome wrap = busy.OnProgress(P::LOAD_STEP_BUSY, 1);
    EXPECT_EQ(busy.Done(0), 0);
    EXPECT_EQ(wrap.nEnd, P::END_NONE);
    // ... but fill and complete a row when switching off (100 preset).
    P off(P::LOAD_SWITCH_OFF, 1, QString(), 1000);
    P::SOutcome last;
    for (int i = 0; i < 100; ++i)
        last = off.OnProgress(P::LOAD_STEP_BUSY, 1);
    EXPECT_EQ(off.Percent(0), 100);
    EXPECT_EQ(last.nEnd, P::END_OK);
    EXPECT_TRUE(last.bPause);

    // Connection mode ignores counts, busy and done steps; -5 completes a row, -3 and -4 speak.
    P conn(P::LOAD_CONNECT, 2, QStringLiteral("Соединение с сетевым устройством"), 10000);
    conn.fnAddress = [](uint32_t k) { return QStringLiteral("10.0.0.%1").arg(k + 1); };
    EXPECT_EQ(conn.OnProgress(30, 1).nRow, -1);
    EXPECT_EQ(conn.OnProgress(P::LOAD_STEP_DONE, 1).nRow, -1);
    P::SOutcome a = conn.OnProgress(P::LOAD_STEP_ATTEMPT, (2 << 16) | 2);
    EXPECT_TRUE(a.bStatus);
    EXPECT_EQ(conn.Status(), QStringLiteral("Соединение с сетевым устройством 10.0.0.2 (попытка 2)..."));
    conn.OnProgress(P::LOAD_STEP_DISCONNECT, 1);
    EXPECT_EQ(conn.Status(), QStringLiteral("Отключение сетевого соединения с 10.0.0.1..."));
    EXPECT_EQ(conn.OnProgress(P::LOAD_STEP_CONNECTED, 1).nEnd, P::END_NONE);
    EXPECT_EQ(conn.OnProgress(P::LOAD_STEP_CONNECTED, 2).nEnd, P::END_OK);

    // Filter mode: every message addresses the single row and only -7 ends the window.
    P flt(P::LOAD_FILTERS, 1, QString(), 1000);
    flt.OnProgress(9, 77);
    EXPECT_EQ(flt.Expected(0), 9);
    EXPECT_EQ(flt.OnProgress(0, 5).nEnd, P::END_NONE);
    EXPECT_EQ(flt.Percent(0), 100);
    const P::SOutcome fin = flt.OnProgress(P::LOAD_STEP_FINISHED, 0);
    EXPECT_EQ(fin.nEnd, P::END_OK);
    EXPECT_TRUE(fin.bPause);

    // Test mode reports the end of a module's test.
    P test(P::LOAD_TEST, 2, QString(), 1000);
    test.OnProgress(3, 2);
    EXPECT_FALSE(test.OnProgress(1, 2).bTestDone);
    EXPECT_TRUE(test.OnProgress(0, 2).bTestDone);
}

TEST(LoadProgress, TheWatchdog)
{
    // A row that has had a message but none for the information time-out ends the window.
    P m(P::LOAD_PREPARE, 2, QStringLiteral("Идёт подготовка к работе ..."), 1000);
    m.OnProgress(10, 2);
    m.OnProgress(5, 2);
    const P::STick t = m.OnTimer();
    EXPECT_EQ(t.nFailedRow, 1);

    // A time-out of 2500 ms fires at the third tick; the waiting text counts down from the second.
    P w(P::LOAD_PREPARE, 1, QStringLiteral("Ждём"), 2500);
    w.OnProgress(10, 1);
    w.OnProgress(5, 1);
    P::STick t1 = w.OnTimer();
    EXPECT_EQ(t1.nFailedRow, -1);
    EXPECT_EQ(t1.strStatus, QStringLiteral("Ждём"));
    P::STick t2 = w.OnTimer();
    EXPECT_EQ(t2.strStatus, QStringLiteral("Ждём ожидание ответа аппаратной части 0 секунд"));
    EXPECT_EQ(w.OnTimer().nFailedRow, 0);

    // Connection mode: the silent row is dropped and retried, the window stays; the question rests it.
    P c(P::LOAD_CONNECT, 1, QString(), 1000);
    EXPECT_EQ(c.OnTimer().nDropRow, 0);
    EXPECT_EQ(c.Silence(0), 0);
    c.m_bQuestionOpen = true;
    EXPECT_EQ(c.OnTimer().nDropRow, -1);

    // Cancel by mode.
    bool stop = false;
    EXPECT_EQ(P(P::LOAD_PREPARE, 1, {}, 1).OnCancel(&stop), P::END_CANCEL);
    EXPECT_EQ(P(P::LOAD_CONNECT, 1, {}, 1).OnCancel(&stop), P::END_CANCEL);
    EXPECT_EQ(P(P::LOAD_TEST, 1, {}, 1).OnCancel(&stop), P::END_OK);
    EXPECT_TRUE(stop);
    EXPECT_EQ(P(P::LOAD_FILTERS, 1, {}, 1).OnCancel(&stop), P::END_OK);
    EXPECT_FALSE(stop);
    EXPECT_EQ(P(P::LOAD_SWITCH_OFF, 1, {}, 1).OnCancel(&stop), P::END_OK);
}

TEST(LoadDlg, RowsAreFoundByDeviceIndexAndTheQuestionEndsTheWindow)
{
    CLoadDlg::SetEndPause(0);
    CZelkorHard::SLoadWindow w;
    w.nMode = CZelkorHard::LOAD_PREPARE;
    w.nRows = 12;
    w.strCaption = QStringLiteral("Идёт подготовка к работе ...");
    CLoadDlg dlg(nullptr, w);
    // Sorted by label, each row keeps its device index.
    EXPECT_EQ(dlg.RowLabel(0), QStringLiteral("плата 01"));
    EXPECT_EQ(dlg.RowLabel(11), QStringLiteral("плата 12"));
    dlg.WindowProc(WM_LOAD_PROGRESS, WPARAM(8), 12);
    dlg.WindowProc(WM_LOAD_PROGRESS, WPARAM(2), 12);
    EXPECT_EQ(dlg.RowPercent(11), QStringLiteral("75"));
    EXPECT_EQ(dlg.RowPercent(0), QString());

    int result = -1;
    QObject::connect(&dlg, &QDialog::finished, [&](int r) { result = r; });
    BoxRecorder boxes;
    boxes.answers = {IDYES, IDNO};
    EXPECT_EQ(dlg.WindowProc(WM_LOAD_PROGRESS, WPARAM(-6), 0), 1);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(dlg.WindowProc(WM_LOAD_PROGRESS, WPARAM(-6), 0), 0);
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_EQ(boxes.captions[0], QStringLiteral("Аппаратная ошибка."));
    EXPECT_TRUE(boxes.texts[0].endsWith(QStringLiteral(" не установлена!\n Попытаться установить связь?")));
    CLoadDlg::SetEndPause(2000);
}

TEST(LoadDlg, PictureOfTheWindow)
{
    CZelkorHard::SLoadWindow w;
    w.nMode = CZelkorHard::LOAD_PREPARE;
    w.nRows = 3;
    w.strCaption = QStringLiteral("Идёт подготовка к работе ...");
    CLoadDlg dlg(nullptr, w);
    dlg.WindowProc(WM_LOAD_PROGRESS, WPARAM(100), 1);
    dlg.WindowProc(WM_LOAD_PROGRESS, WPARAM(40), 1);
    dlg.WindowProc(WM_LOAD_PROGRESS, WPARAM(10), 2);
    dlg.WindowProc(WM_LOAD_PROGRESS, WPARAM(1), 2);
    dlg.adjustSize();
    const QImage shot = dlg.grab().toImage();
    EXPECT_GT(shot.width(), 500);
    if (const char* out = std::getenv("ZK_SHOT_DIR"))
        shot.save(QDir(QString::fromUtf8(out)).filePath(QStringLiteral("load_dlg.png")));

    // Switching off: every row waits for its device's switched-off event; one has come.
    CLoadDlg::SetEndPause(0);
    w.nMode = CZelkorHard::LOAD_SWITCH_OFF;
    w.strCaption = QStringLiteral("Выключение аппаратной части...");
    CLoadDlg off(nullptr, w);
    off.WindowProc(WM_LOAD_PROGRESS, WPARAM(-2), 2);
    EXPECT_EQ(off.RowPercent(1), QStringLiteral("100"));
    off.adjustSize();
    if (const char* out = std::getenv("ZK_SHOT_DIR"))
        off.grab().toImage().save(QDir(QString::fromUtf8(out)).filePath(QStringLiteral("load_dlg_off.png")));
    CLoadDlg::SetEndPause(2000);
}

} // namespace
