// The device-preparation window: the step codes on its rows, its endings and its watchdog (the
// model), and the window itself offscreen: rows found by device index, the connection question,
// the cancel button by mode, and a picture of it.
#include "kernel/setup/LoadProgress.h"
#include "kernel/setup/LoadDlg.h"

#include "BoxRecorder.h"

#include "kernel/Kernel.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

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

    // The first waiting text of the window's life counts down two more seconds; later ones do not.
    P d(P::LOAD_PREPARE, 1, QStringLiteral("Ждём"), 5000);
    d.OnProgress(10, 1);
    EXPECT_TRUE(d.OnTimer().arCountdown.empty());
    const P::STick first = d.OnTimer();
    EXPECT_EQ(first.strStatus, QStringLiteral("Ждём ожидание ответа аппаратной части 3 секунд"));
    EXPECT_EQ(first.arCountdown,
              (std::vector<QString>{QStringLiteral("Ждём ожидание ответа аппаратной части 2 секунд"),
                                    QStringLiteral("Ждём ожидание ответа аппаратной части 1 секунд")}));
    d.OnProgress(9, 1);
    EXPECT_TRUE(d.OnTimer().arCountdown.empty());
    const P::STick later = d.OnTimer();
    EXPECT_EQ(later.strStatus, QStringLiteral("Ждём ожидание ответа аппаратной части 3 секунд"));
    EXPECT_TRUE(later.arCountdown.empty());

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

// The silence the window allows a device, with the general record a new system writes: a filter
// upload's window waits out the two command time-outs in which the upload's exchanges send a module
// nothing to answer, plus the information time-out; the connection window the network connection
// time-out; the other windows the information time-out.
TEST(LoadDlg, TheSilenceAllowedFollowsTheWindowsMode)
{
    CKernel kernel;
    CZelkorHard hard(&kernel);
    const struct {
        int mode;
        uint32_t timeout;
    } cases[] = {
        {CZelkorHard::LOAD_FILTERS, 11000},   {CZelkorHard::LOAD_PREPARE, 1000},
        {CZelkorHard::LOAD_TEST, 1000},       {CZelkorHard::LOAD_CONNECT, 10000},
        {CZelkorHard::LOAD_SWITCH_OFF, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        CZelkorHard::SLoadWindow w;
        w.nMode = c.mode;
        CLoadDlg dlg(&hard, w);
        EXPECT_EQ(dlg.Model().Timeout(), c.timeout);
    }
    // The upload's window, told the count of acknowledgements awaited, stays through ten silent
    // seconds and ends at the eleventh.
    P upload(P::LOAD_FILTERS, 1, QString(), hard.GetLoadWindowTimeout(CZelkorHard::LOAD_FILTERS));
    upload.OnProgress(172, 1);
    for (int tick = 1; tick <= 10; ++tick)
        ASSERT_EQ(upload.OnTimer().nFailedRow, -1) << tick;
    EXPECT_EQ(upload.OnTimer().nFailedRow, 0);
}

// The first waiting text shows three times one second apart while the watchdog rests; the window
// takes its devices' messages meanwhile.
TEST(LoadDlg, TheFirstWaitingTextCountsDownWithoutStoppingTheWindow)
{
    CLoadDlg::SetCountdownStep(5);
    // A manager whose information time-out leaves the devices 5 seconds.
    CKernel kernel;
    CZelkorHard hard(&kernel);
    hard.m_General.nInfoTimeout = 5000;
    CZelkorHard::SLoadWindow w;
    w.nMode = CZelkorHard::LOAD_PREPARE;
    w.nRows = 2;
    w.strCaption = QStringLiteral("Идёт подготовка к работе ...");
    CLoadDlg dlg(&hard, w);
    dlg.WindowProc(WM_LOAD_PROGRESS, WPARAM(10), 1);
    const int timeout = dlg.Model().Timeout();
    ASSERT_EQ(timeout, 5000);
    dlg.OnTimer();
    dlg.OnTimer();
    const QString text =
        QStringLiteral("Идёт подготовка к работе ... ожидание ответа аппаратной части %1 секунд");
    const int seconds = (timeout - 2000) / 1000;
    QStringList shown{dlg.StatusShown()};
    dlg.WindowProc(WM_LOAD_PROGRESS, WPARAM(10), 2);
    dlg.WindowProc(WM_LOAD_PROGRESS, WPARAM(5), 2);
    const QDeadlineTimer guard(20000); // a hang, not a timing check
    while (shown.size() < 3 && !guard.hasExpired()) {
        // One pass of the events at a time: each text is timed from the one before it, so no pass
        // shows two of them.
        QCoreApplication::processEvents();
        if (dlg.StatusShown() != shown.last())
            shown << dlg.StatusShown();
    }
    EXPECT_EQ(shown, (QStringList{text.arg(seconds), text.arg(seconds - 1), text.arg(seconds - 2)}));
    EXPECT_EQ(dlg.RowPercent(1), QStringLiteral("50"));
    CLoadDlg::SetCountdownStep(1000);
}

// The share of a progress bar that a picture shows filled: the pixels of the style's highlight
// along a line a quarter down the bar (above the percentage text).
double FilledShare(const QImage& shot, const QRect& bar, const QColor& highlight)
{
    const int y = bar.top() + bar.height() / 4;
    int filled = 0;
    for (int x = bar.left(); x <= bar.right(); ++x) {
        const QColor c = shot.pixelColor(x, y);
        filled += c.saturation() > 80 && std::abs(c.hue() - highlight.hue()) <= 12 ? 1 : 0;
    }
    return double(filled) / bar.width();
}

// The picture shows what the window holds: the picture with Cancel in its lower right corner, the
// status line, and each device's row with its progress drawn as far as it has come (the first
// device has 40 of 100 steps left, the second 1 of 10, the third has not reported).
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
    if (const char* out = std::getenv("ZK_SHOT_DIR"))
        shot.save(QDir(QString::fromUtf8(out)).filePath(QStringLiteral("load_dlg.png")));
    ASSERT_FALSE(shot.isNull());
    const qreal dpr = shot.devicePixelRatio();
    const auto inShot = [&](QWidget* c) {
        return QRect((QPointF(c->mapTo(&dlg, QPoint(0, 0))) * dpr).toPoint(), (QSizeF(c->size()) * dpr).toSize());
    };

    // The picture on top, as wide as the window's contents, Cancel inside its lower right corner.
    QLabel* picture = nullptr;
    QLabel* status = nullptr;
    for (QLabel* l : dlg.findChildren<QLabel*>()) {
        if (!l->pixmap().isNull())
            picture = l;
        else if (l->text() == w.strCaption)
            status = l;
    }
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->isVisibleTo(&dlg));
    const QRect pic = inShot(picture);
    EXPECT_TRUE(QRect(QPoint(0, 0), shot.size()).contains(pic));
    EXPECT_EQ(shot.pixelColor(pic.center()), picture->pixmap().toImage().pixelColor(picture->width() / 2,
                                                                                    picture->height() / 2));
    QPushButton* cancel = dlg.findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    const QRect button = inShot(cancel);
    EXPECT_TRUE(pic.contains(button));
    EXPECT_GT(button.left(), pic.center().x());
    EXPECT_GT(button.top(), pic.center().y());
    EXPECT_LT(inShot(status).top(), inShot(dlg.findChild<QTableWidget*>()).top());

    // The rows, in device order, each drawn as far as its device has come.
    auto* list = dlg.findChild<QTableWidget*>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rowCount(), 3);
    const QStringList labels{QStringLiteral("плата 01"), QStringLiteral("плата 02"), QStringLiteral("плата 03")};
    const double shares[] = {0.6, 0.9, 0.0};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(list->item(r, 0)->text(), labels[r]);
        auto* bar = qobject_cast<QProgressBar*>(list->cellWidget(r, 1));
        ASSERT_NE(bar, nullptr) << r;
        const QRect rect = inShot(bar);
        ASSERT_TRUE(QRect(QPoint(0, 0), shot.size()).contains(rect)) << r;
        EXPECT_NEAR(FilledShare(shot, rect, bar->palette().color(QPalette::Highlight)), shares[r], 0.03)
            << labels[r].toStdString();
    }

    // Switching off: every row waits for its device's switched-off event; one has come.
    CLoadDlg::SetEndPause(0);
    w.nMode = CZelkorHard::LOAD_SWITCH_OFF;
    w.strCaption = QStringLiteral("Выключение аппаратной части...");
    CLoadDlg off(nullptr, w);
    off.WindowProc(WM_LOAD_PROGRESS, WPARAM(-2), 2);
    EXPECT_EQ(off.RowPercent(1), QStringLiteral("100"));
    off.adjustSize();
    const QImage offShot = off.grab().toImage();
    if (const char* out = std::getenv("ZK_SHOT_DIR"))
        offShot.save(QDir(QString::fromUtf8(out)).filePath(QStringLiteral("load_dlg_off.png")));
    auto* offList = off.findChild<QTableWidget*>();
    ASSERT_NE(offList, nullptr);
    for (int r = 0; r < 3; ++r) {
        auto* bar = qobject_cast<QProgressBar*>(offList->cellWidget(r, 1));
        ASSERT_NE(bar, nullptr) << r;
        const QRect rect((QPointF(bar->mapTo(&off, QPoint(0, 0))) * offShot.devicePixelRatio()).toPoint(),
                         (QSizeF(bar->size()) * offShot.devicePixelRatio()).toSize());
        EXPECT_NEAR(FilledShare(offShot, rect, bar->palette().color(QPalette::Highlight)), r == 1 ? 1.0 : 0.0,
                    0.03)
            << r;
    }
    CLoadDlg::SetEndPause(2000);
}

} // namespace
