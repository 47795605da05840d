// The device-preparation progress window (see LoadDlg.h).
#include "LoadDlg.h"

#include "common/ModuleStrings.h"
#include "kernel/Kernel.h"
#include "kernel/KernelIds.h"
#include "kernel/hardware/HardStrings.h"
#include "platform/BusyWait.h"
#include "platform/GuiThread.h"
#include "platform/LockWatch.h"
#include "platform/MsgBox.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <cmath>
#include <memory>

using namespace kernelids;

namespace
{

const char* const kInputRow = "вход %02d";
const char* const kBoardRow = "плата %02d";
const char* const kNoLink = "Связь с сетевым устройством: %s не установлена!\n Попытаться установить связь?";
const char* const kHardError = "Аппаратная ошибка.";

constexpr int kPictureWidth = 588;
constexpr int kPictureHeight = 317;
constexpr int kVisibleRows = 8;

// The window's picture: an acoustic-emission burst over a vessel outline.
QPixmap Picture()
{
    QPixmap pm(kPictureWidth, kPictureHeight);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 0, kPictureHeight);
    bg.setColorAt(0, QColor(18, 38, 72));
    bg.setColorAt(1, QColor(6, 14, 30));
    p.fillRect(pm.rect(), bg);
    // The vessel: a horizontal cylinder with its sensors.
    p.setPen(QPen(QColor(120, 150, 190), 2));
    p.setBrush(QColor(40, 60, 95));
    p.drawRoundedRect(QRectF(60, 150, 468, 110), 55, 55);
    p.setBrush(QColor(230, 180, 60));
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 6; ++i)
        p.drawEllipse(QPointF(110 + i * 74, i % 2 ? 258 : 152), 6, 6);
    // A damped burst.
    QPainterPath wave;
    const double y0 = 80;
    wave.moveTo(30, y0);
    for (int x = 0; x <= 528; ++x) {
        const double t = x / 528.0;
        const double env = t < 0.08 ? t / 0.08 : std::exp(-(t - 0.08) * 6.0);
        wave.lineTo(30 + x, y0 - 55 * env * std::sin(x * 0.35));
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(90, 220, 140), 2));
    p.drawPath(wave);
    p.setPen(QPen(QColor(90, 220, 140, 90), 1, Qt::DashLine));
    p.drawLine(30, int(y0), 558, int(y0));
    return pm;
}

bool s_bShowHeadless = false;

} // namespace

int CLoadDlg::s_nEndPauseMs = 2000;
int CLoadDlg::s_nCountdownStepMs = 1000;

void CLoadDlg::SetCountdownStep(int ms)
{
    s_nCountdownStepMs = ms;
}

void CLoadDlg::SetEndPause(int ms)
{
    s_nEndPauseMs = ms;
}

void CLoadDlg::SetShowHeadless(bool on)
{
    s_bShowHeadless = on;
}

CLoadDlg::CLoadDlg(CZelkorHard* hard, const CZelkorHard::SLoadWindow& window, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_pHard(hard),
      m_Model(window.nMode, uint16_t(window.nRows), window.strCaption,
              hard ? hard->GetLoadWindowTimeout(window.nMode)
                   : (window.nMode == CLoadProgress::LOAD_CONNECT ? 10000u : 1000u)),
      m_nExtra(window.nExtra)
{
    m_Model.fnAddress = [hard](uint32_t k) { return hard ? hard->NetDeviceAddress(k) : QString(); };
    setModal(true);
    // A configuration opened while the window is up waits for the devices with it: the Cancel
    // button still works then.
    platform::TakeInputDuringWindowWaits(this);
    BuildLayout(window);
}

CLoadDlg::~CLoadDlg()
{
    DestroyHandle();
}

void CLoadDlg::BuildLayout(const CZelkorHard::SLoadWindow& window)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(5);

    m_pPicture = new QLabel(this);
    m_pPicture->setPixmap(Picture());
    m_pPicture->setFixedSize(kPictureWidth, kPictureHeight);
    layout->addWidget(m_pPicture);
    // Cancel sits in the picture's lower right corner.
    m_pCancel = new QPushButton(zk::hard::HardString(IDS_SHEET_CANCEL), m_pPicture);
    m_pCancel->adjustSize();
    m_pCancel->move(kPictureWidth - m_pCancel->width() - 6, kPictureHeight - m_pCancel->height() - 6);
    m_pCancel->setAutoDefault(false);
    connect(m_pCancel, &QPushButton::clicked, this, &CLoadDlg::OnCancelButton);

    m_pStatus = new QLabel(m_Model.Status(), this);
    layout->addWidget(m_pStatus);

    const uint32_t rows = window.nRows;
    m_pList = new QTableWidget(int(rows), 2, this);
    m_pList->horizontalHeader()->hide();
    m_pList->verticalHeader()->hide();
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pList->setShowGrid(true);
    m_pList->setColumnWidth(0, rows == 1 ? 0 : 70);
    m_pList->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    if (rows == 1)
        m_pList->setColumnHidden(0, true);

    // The rows' first-column texts.
    bool netModules = false;
    std::vector<uint32_t> display;
    std::vector<uint32_t> table;
    if (m_pHard) {
        netModules = m_pHard->IsNetModuleSystem() != 0;
        std::lock_guard lock(m_pHard->m_Lock);
        display = m_pHard->m_arDisplayNums;
        table = m_pHard->m_arDeviceTable;
    }
    for (uint32_t i = 0; i < rows; ++i) {
        QString label;
        if (m_Model.Mode() == CLoadProgress::LOAD_CONNECT) {
            label = m_pHard ? m_pHard->NetDeviceAddress(i) : QString();
        } else {
            uint32_t number = i < display.size() ? display[i] : 0;
            if (number == 0)
                number = i + 1;
            label = QString::asprintf(netModules ? kInputRow : kBoardRow, int(number));
        }
        auto* item = new QTableWidgetItem(label);
        item->setData(Qt::UserRole, i);
        m_pList->setItem(int(i), 0, item);
        auto* percent = new QTableWidgetItem();
        percent->setData(Qt::UserRole, i);
        m_pList->setItem(int(i), 1, percent);
        auto* bar = new QProgressBar(m_pList);
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(true);
        m_pList->setCellWidget(int(i), 1, bar);
    }
    // Sorted by the first column; rows are found by their device index, never by position.
    m_pList->sortItems(0);
    const int rowHeight = m_pList->verticalHeader()->defaultSectionSize();
    m_pList->setFixedHeight(rowHeight * int(std::min<uint32_t>(std::max<uint32_t>(rows, 1), kVisibleRows)) +
                            6);
    layout->addWidget(m_pList);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(1000);
    connect(m_pTimer, &QTimer::timeout, this, &CLoadDlg::OnTimer);
}

void CLoadDlg::Start()
{
    m_pTimer->start();
    if (!m_pHard)
        return;
    if (m_Model.Mode() == CLoadProgress::LOAD_CONNECT)
        m_pHard->RebuildModuleTables();
    else if (m_Model.Mode() == CLoadProgress::LOAD_FILTERS)
        m_pHard->StartLoadWorker(m_nExtra);
}

int CLoadDlg::TableRowOf(uint32_t index) const
{
    for (int r = 0; r < m_pList->rowCount(); ++r)
        if (QTableWidgetItem* item = m_pList->item(r, 0); item && item->data(Qt::UserRole).toUInt() == index)
            return r;
    return -1;
}

void CLoadDlg::ShowRow(uint32_t index)
{
    const int r = TableRowOf(index);
    const int percent = m_Model.Percent(index);
    if (r < 0 || percent < 0)
        return;
    const QString text = QString::asprintf("%d", percent);
    QTableWidgetItem* item = m_pList->item(r, 1);
    if (!item || item->text() == text)
        return;
    item->setText(text);
    if (auto* bar = qobject_cast<QProgressBar*>(m_pList->cellWidget(r, 1)))
        bar->setValue(std::clamp(percent, 0, 100));
    m_pList->viewport()->update();
}

QString CLoadDlg::RowPercent(uint32_t index) const
{
    const int r = TableRowOf(index);
    QTableWidgetItem* item = r >= 0 ? m_pList->item(r, 1) : nullptr;
    return item ? item->text() : QString();
}

QString CLoadDlg::RowLabel(uint32_t index) const
{
    const int r = TableRowOf(index);
    QTableWidgetItem* item = r >= 0 ? m_pList->item(r, 0) : nullptr;
    return item ? item->text() : QString();
}

QString CLoadDlg::StatusShown() const
{
    return m_pStatus->text();
}

LRESULT CLoadDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_LOAD_PROGRESS || m_bEnding)
        return 0;
    const auto code = int32_t(intptr_t(wParam));
    if (code == CLoadProgress::LOAD_STEP_NO_LINK)
        return AskConnection(uint32_t(lParam));
    const CLoadProgress::SOutcome out = m_Model.OnProgress(code, int64_t(lParam));
    if (out.bStatus)
        m_pStatus->setText(m_Model.Status());
    if (out.nRow >= 0) {
        ShowRow(uint32_t(out.nRow));
        if (out.bTestDone && m_pHard)
            m_pHard->OnModuleTestDone(uint32_t(out.nRow));
    }
    if (out.nEnd != CLoadProgress::END_NONE)
        EndWindow(out.nEnd == CLoadProgress::END_OK ? IDOK : IDCANCEL, out.bPause);
    return 0;
}

int CLoadDlg::AskConnection(uint32_t k)
{
    m_Model.m_bQuestionOpen = true;
    const QString address = m_pHard ? m_pHard->NetDeviceAddress(k) : QString();
    const int answer = platform::MessageBox(QString::asprintf(kNoLink, address.toUtf8().constData()),
                                            QString::fromUtf8(kHardError), MB_YESNO | MB_ICONERROR);
    if (answer == IDYES) {
        m_Model.m_bQuestionOpen = false;
        return 1;
    }
    EndWindow(IDCANCEL, true);
    return 0;
}

void CLoadDlg::OnTimer()
{
    if (m_bEnding)
        return;
    const CLoadProgress::STick t = m_Model.OnTimer();
    if (t.nDropRow >= 0) {
        if (m_pHard)
            m_pHard->OnLoadDlgTimer(uint32_t(t.nDropRow));
        return;
    }
    if (t.nFailedRow >= 0) {
        if (m_pHard)
            m_pHard->WriteReportStr(
                zk::FormatString<IDS_NO_LOAD_STATUS>(t.nFailedRow + 1),
                0);
        EndWindow(IDCANCEL, false);
        return;
    }
    if (t.bShowStatus)
        m_pStatus->setText(t.strStatus);
    // The countdown's texts one second apart; the watchdog rests meanwhile (the window goes on
    // taking its devices' messages, and the program's windows their painting).
    if (!t.arCountdown.empty()) {
        m_pTimer->stop();
        ShowCountdown(t.arCountdown, 0);
    }
}

// Each text is timed from the one before it, so each shows for its step however late the window
// thread came to the one before.
void CLoadDlg::ShowCountdown(std::vector<QString> texts, size_t k)
{
    QTimer::singleShot(s_nCountdownStepMs, this, [this, texts = std::move(texts), k]() mutable {
        if (m_bEnding)
            return;
        m_pStatus->setText(texts[k]);
        if (k + 1 < texts.size())
            ShowCountdown(std::move(texts), k + 1);
        else
            m_pTimer->start();
    });
}

void CLoadDlg::OnCancelButton()
{
    bool stopTest = false;
    const int end = m_Model.OnCancel(&stopTest);
    if (stopTest && m_pHard)
        m_pHard->StopModuleTest();
    EndWindow(end == CLoadProgress::END_OK ? IDOK : IDCANCEL, false);
}

void CLoadDlg::EndWindow(int result, bool pause)
{
    if (m_bEnding)
        return;
    m_bEnding = true;
    m_pTimer->stop();
    if (pause && s_nEndPauseMs > 0)
        QTimer::singleShot(s_nEndPauseMs, this, [this, result] { done(result); });
    else
        done(result);
}

void CLoadDlg::keyPressEvent(QKeyEvent* event)
{
    // Escape and Enter do nothing: the window ends by its devices or by the Cancel button.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CLoadDlg::reject()
{
    // The close box and Escape end nothing (see keyPressEvent).
}

// ---- The runner -----------------------------------------------------------------------------------

namespace
{

// Rows ended before the window existed: a device whose loading ended meanwhile (its loading flag
// is clear) sent its end before the window was made, and in the switching-off window the devices
// whose switched-off event came first (their command records are confirmed) and those that were
// not switched off at all. Without this the window would wait for them forever.
void EndEarlyRows(CZelkorHard& hard, CLoadDlg& dlg, int mode)
{
    std::vector<uint32_t> ended;
    {
        std::lock_guard lock(hard.m_Lock);
        if (mode == CZelkorHard::LOAD_PREPARE) {
            const size_t devices = std::min<size_t>(hard.m_arDevFlags1.size(), hard.m_nDevices);
            for (size_t i = 0; i < devices; ++i)
                if (!(hard.m_arDevFlags1[i] & 0x0008))
                    ended.push_back(uint32_t(i + 1));
        } else if (mode == CZelkorHard::LOAD_SWITCH_OFF) {
            const size_t devices = std::min<size_t>(hard.m_arCmdRecords.size(), hard.m_nDevices);
            for (size_t i = 0; i < devices; ++i)
                if (hard.m_arCmdRecords[i].nConfirmed != 0)
                    ended.push_back(uint32_t(i + 1));
        }
    }
    for (const uint32_t n : ended)
        PostMessage(dlg.GetSafeHwnd(), WM_LOAD_PROGRESS, WPARAM(CLoadProgress::LOAD_STEP_DONE), LPARAM(n));
}

} // namespace

int RunLoadDlg(CZelkorHard& hard, const CZelkorHard::SLoadWindow& window)
{
    // Unattended headless runs (the test suite) show no window unless asked: nobody would end it.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return -1;
    if (!s_bShowHeadless && QGuiApplication::platformName() == QStringLiteral("offscreen"))
        return -1;
    QWidget* parent = nullptr;
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
        // Asked on the program's own thread (switching the devices off when a configuration is
        // replaced or the program ends): the window runs its own message loop there, which also
        // delivers the progress messages the devices' threads post to it.
        parent = hard.m_pKernel ? hard.m_pKernel->GetNotifyWidget() : nullptr;
        // The window is its parent's child: the parent's end takes it along (a guard, not the
        // stack, tells whether it is still there).
        QPointer<CLoadDlg> dlg = new CLoadDlg(&hard, window, parent);
        hard.SetProgressWindow(dlg->GetSafeHwnd(), window.nMode);
        dlg->Start();
        EndEarlyRows(hard, *dlg, window.nMode);
        const int result = dlg->exec();
        hard.SetProgressWindow(nullptr, 0);
        if (!dlg)
            return IDCANCEL;
        delete dlg.data();
        return result;
    }
    auto finished = std::make_shared<platform::CEvent>(true, false);
    auto result = std::make_shared<std::atomic<int>>(IDCANCEL);
    // Made and deleted on the window thread; its parent's end may take it along first.
    QPointer<CLoadDlg> dlg;
    platform::detail::CallOnGuiThread([&]() -> LRESULT {
        parent = hard.m_pKernel ? hard.m_pKernel->GetNotifyWidget() : nullptr;
        dlg = new CLoadDlg(&hard, window, parent);
        QObject::connect(dlg, &QDialog::finished, dlg, [finished, result](int r) {
            result->store(r);
            finished->Set();
        });
        // Gone with its parent before it finished: the waiting worker goes on (cancelled).
        QObject::connect(dlg, &QObject::destroyed, [finished] { finished->Set(); });
        hard.SetProgressWindow(dlg->GetSafeHwnd(), window.nMode);
        dlg->show();
        dlg->Start();
        EndEarlyRows(hard, *dlg, window.nMode);
        return 0;
    }, "the progress window's opening");
    platform::CheckWaitForUi("the progress window's end");
    while (platform::MsgWaitForEvents({finished.get()}, false, 50) != WAIT_OBJECT_0) {
        if (hard.IsStopping()) {
            platform::detail::CallOnGuiThread([&]() -> LRESULT {
                if (!finished->IsSet() && dlg)
                    dlg->done(IDCANCEL);
                return 0;
            }, "the progress window's cancel");
            break;
        }
    }
    platform::detail::CallOnGuiThread([&]() -> LRESULT {
        hard.SetProgressWindow(nullptr, 0);
        delete dlg.data();
        return 0;
    }, "the progress window's destruction");
    return result->load();
}

namespace
{

// The kernel library's windows run the hardware manager's progress window.
const bool s_bRunnerInstalled = [] {
    CZelkorHard::SetLoadWindowRunner(&RunLoadDlg);
    return true;
}();

} // namespace
