// A measurement on the simulated board with data windows on the desktop: the kernel on-line, its
// poll thread reading the driver while the simulated clock is moved by hand, a window of the base
// class registered in lists 6 and 8 that receives every block notice and, once closed, none, and
// the three bar windows whose bars equal the kernel's rows of every block.
#include "ViewFixture.h"
#include "tests/common/SimBoardFixture.h"

#include "../kernel/BoxRecorder.h"

#include "views/BarWnd.h"
#include "views/MyWnd.h"
#include "views/ViewMessages.h"

#include "common/TextField.h"
#include "driver/ZKD_Drv_M.h"
#include "kernel/ConfigMan.h"
#include "kernel/DataMan.h"
#include "kernel/Kernel.h"
#include "kernel/hardware/Channel.h"
#include "kernel/hardware/ZelkorHard.h"

#include <QCoreApplication>
#include <QDir>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using simtest::AdvanceAndDrain;
using simtest::Serve;

namespace
{

// What a probe window saw; kept outside the window, which is deleted when closed.
struct SProbeLog {
    int queryStarts = 0;
    int blocks = 0;
    int others = 0;
};

// The smallest data window: the base class with no plot, registered for the 2-D data messages and
// the threshold notices.
class CProbeWnd : public CMyWnd
{
public:
    explicit CProbeWnd(SProbeLog& log) : m_Log(log) { m_bNoGraph = 1; }
    ~CProbeWnd() override { DestroyHandle(); }

    int SetPageState(const void*, int size, int, int) override { return size >= GetStateSize(); }
    int SetGraphState(const void*, int) override { return 1; }
    int GetPageState(void*, int size, int) override { return size >= GetStateSize(); }
    int GetGraphState(void*, int) override { return 1; }
    void ShowPage(int) override {}
    void StorePage(int) override {}
    void SetPageCount(unsigned count) override { m_nPageCount = count; }
    int RemapPages(unsigned, unsigned, const int32_t*) override { return 1; }
    int GetStateSize() override { return 16; }
    int GetGraphStateSize() override { return 0; }
    void ZoomIn(int, int) override {}
    void ZoomBack() override {}
    void ResetScales() override {}
    void CancelPolygon() override {}
    int PrintView(QPainter*, const QRect&, int) override { return 0; }
    void SetRanges(int, int, int, int, int) override {}

protected:
    int OnCreate() override
    {
        return RegisterHandler(HANDLER_LIST_VIEW, WM_VIEW_DATA) &&
                       RegisterHandler(HANDLER_LIST_BARS, WM_VIEW_DATA)
                   ? 0
                   : -1;
    }
    LRESULT OnDataMessage(UINT message, WPARAM wParam, LPARAM) override
    {
        if (message != WM_VIEW_DATA)
            return 0;
        if (wParam == QUERYSTART)
            ++m_Log.queryStarts;
        else if (wParam == VIEW_BLOCK_READY)
            ++m_Log.blocks;
        else
            ++m_Log.others;
        return 1;
    }

private:
    SProbeLog& m_Log;
};

// A receiver of the kernel's messages that keeps what it got (the reference for the windows).
class CRecorder : public CMsgTarget
{
public:
    LRESULT WindowProc(UINT, WPARAM wParam, LPARAM lParam) override
    {
        return onMessage ? onMessage(wParam, lParam) : 0;
    }
    std::function<LRESULT(WPARAM, LPARAM)> onMessage;
};

class SimBoard : public simtest::CSimBoardTest
{
protected:
    BoxRecorder boxes;
};

TEST_F(SimBoard, DataWindowsReceiveEveryBlockAndShowTheKernelsValues)
{
    CKernel kernel;
    ASSERT_EQ(kernel.InitKernel(0, dir.filePath(QStringLiteral("zelkor.cfg")), QString()), 1);
    CZelkorHard& hard = *kernel.GetHardPtr();
    CDataMan& dm = *kernel.GetDataManPtr();
    ASSERT_TRUE(Serve([&] {
        ZKD_Sim_Advance(10000);
        return hard.RunningThreads() == 0;
    }));

    // The desktop: the shared container, a probe window and the three bar windows, all made before
    // the measurement is prepared, as the frame makes them.
    auto frame = std::make_unique<CTestViewFrame>(kernel, true);
    frame->m_Main.show();
    SProbeLog probeLog;
    auto* probe = new CProbeWnd(probeLog);
    ASSERT_EQ(probe->Create(QStringLiteral("Проба"), frame->Area(), 0, 99), 1);
    ASSERT_EQ(probe->m_arrHandlers.size(), 2u);
    const UINT probeHandles[2] = {probe->m_arrHandlers[0], probe->m_arrHandlers[1]};
    EXPECT_EQ(probeHandles[0] >> 8, 6u);
    EXPECT_EQ(probeHandles[1] >> 8, 8u);
    std::vector<CBarWnd*> bars;
    for (int type : {CBarWnd::kTypeHits, CBarWnd::kTypeNoise, CBarWnd::kTypeCounts}) {
        auto* w = new CBarWnd;
        ASSERT_EQ(w->Create(QStringLiteral("Бар / Канал"), frame->Area(), 2, type), 1);
        w->InitGraph();
        w->Frame()->show();
        bars.push_back(w);
    }

    // The reference: every block notice with the values of its rows, read from list 6.
    int notices = 0;
    uint32_t channels = 0;
    std::vector<int> hits, counts, noise;
    CRecorder reference;
    reference.onMessage = [&](WPARAM w, LPARAM l) -> LRESULT {
        if (w == QUERYSTART) {
            channels = kernel.H_GetMaxChannel();
            hits.assign(channels, 0);
            counts.assign(channels, 0);
            noise.assign(channels, 0);
            return 1;
        }
        if (w != VIEW_BLOCK_READY)
            return 1;
        ++notices;
        const std::vector<int> before = hits;
        const double* e = kernel.D_GetAvgEvents(0);
        const double* t = kernel.D_GetAvgTig(0);
        const double* n = kernel.D_GetNoiseEvents(0);
        for (uint32_t i = 0; i < channels; ++i) {
            const unsigned rows = l == 0 ? 1 : unsigned(l);
            for (unsigned j = 0; j < rows; ++j) {
                const size_t at = size_t(j) * channels + i;
                hits[i] += RoundToInt(e[at]);
                counts[i] += RoundToInt(e[at] * t[at]);
                noise[i] = RoundToInt(l == 0 ? kernel.Calc_Amp_dB(n[at], i, 0, 0)
                                             : kernel.Calc_Amp_dB(n[at], i, LONG(j), 1));
            }
        }
        return 1;
    };
    ASSERT_NE(kernel.D_RegisterHandler(6, reference.GetSafeHwnd(), WM_VIEW_DATA), 0u);

    // New measurement: the devices are set up and the data side prepared (QUERYSTART to every list).
    ASSERT_EQ(kernel.NewMeas(0, 0), 1);
    ASSERT_TRUE(Serve([&] {
        ZKD_Sim_Advance(10000);
        return kernel.m_bStartAllowed != 0 && hard.RunningThreads() == 0;
    }));
    ASSERT_EQ(channels, 8u);
    EXPECT_EQ(probeLog.queryStarts, 1);
    EXPECT_EQ(frame->m_GDI.m_nChannels, 8u);

    RunOnWorker([&] { kernel.H_StartSystem(); });
    ASSERT_EQ(kernel.GetSystemState(), SYS_RUNNING);
    for (int step = 0; step < 40; ++step)
        ASSERT_TRUE(AdvanceAndDrain(dm, 100000));

    // Every block notice so far reached the probe, and the bars hold the rows' values.
    ASSERT_GE(notices, 3);
    EXPECT_EQ(probeLog.blocks, notices);
    EXPECT_EQ(bars[0]->m_pBars, hits);
    EXPECT_EQ(bars[1]->m_pBars, noise);
    EXPECT_EQ(bars[2]->m_pBars, counts);
    int total = 0;
    for (int h : hits)
        total += h;
    EXPECT_GT(total, 0);

    // The probe is closed (the frame destroys it): it unregisters at once, and the notices that
    // follow reach nothing of it.
    probe->DestroyWindow();
    const SHandlerList* list6 = dm.GetHandlerList(6);
    const SHandlerList* list8 = dm.GetHandlerList(8);
    EXPECT_EQ(list6->Entries[probeHandles[0] & 0xFF].hWnd, nullptr);
    EXPECT_EQ(list8->Entries[probeHandles[1] & 0xFF].hWnd, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const int seen = probeLog.blocks;
    const int before = notices;
    for (int step = 0; step < 20; ++step)
        ASSERT_TRUE(AdvanceAndDrain(dm, 100000));
    RunOnWorker([&] { kernel.H_StopSystem(); });
    ASSERT_EQ(kernel.GetSystemState(), SYS_STOPPED);
    EXPECT_GT(notices, before);
    EXPECT_EQ(probeLog.blocks, seen);
    EXPECT_EQ(bars[0]->m_pBars, hits);
    EXPECT_EQ(bars[2]->m_pBars, counts);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    frame.reset();
}

} // namespace
