// A stand-in for the main frame around the data windows: a main window with an MDI area, the
// mouse-tool switches, the polygon list and its mapping, the shared pens and fonts, the
// notifications the windows post (kept for the tests to read) and the frame's additional line.
#pragma once

#include "views/GDIContainer.h"
#include "views/ViewFrame.h"

#include "kernel/Kernel.h"

#include <QMainWindow>
#include <QMdiArea>

#include "platform/Win.h"

#include <atomic>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

class CTestViewFrame : public CViewFrame
{
public:
    // withGdi: the shared container registers with the kernel (which then needs its data manager).
    explicit CTestViewFrame(CKernel& kernel, bool withGdi = false) : m_Kernel(kernel)
    {
        m_Main.resize(1000, 700);
        m_pArea = new QMdiArea(&m_Main);
        m_Main.setCentralWidget(m_pArea);
        SetViewFrame(this);
        if (withGdi)
            m_GDI.Create(&m_Main, kernel);
    }
    ~CTestViewFrame() override
    {
        // A worker a window started returns first, as before the real frame goes.
        platform::MsgWaitUntil([this] { return m_nWorkers.load() == 0; }, INFINITE);
        // The windows go with the MDI area, before the frame's services do.
        delete m_pArea;
        SetViewFrame(nullptr);
    }
    CTestViewFrame(const CTestViewFrame&) = delete;
    CTestViewFrame& operator=(const CTestViewFrame&) = delete;

    CKernel& ViewKernel() override { return m_Kernel; }
    CGDIContainer& GDIContainer() override { return m_GDI; }
    QWidget* FrameWidget() override { return &m_Main; }
    int& ZoomMode() override { return m_bZoomMode; }
    int& ShiftMode() override { return m_bShiftMode; }
    int& RegionMode() override { return m_bRegionMode; }
    int ShowMarkers() override { return 1; }
    std::vector<QPoint>& Polygon() override { return m_arrPolygon; }
    TAGPolyMapping& PolyMapping() override { return m_PolyMapping; }
    void RefreshPage() override { ++m_nRefreshes; }
    void RestoreTitle() override {}
    void PostNotify(WPARAM code, LPARAM arg) override { m_Notices.emplace_back(code, arg); }
    bool RunMeasWorker(std::function<void()> fn) override
    {
        ++m_nWorkers;
        std::thread([this, fn = std::move(fn)] {
            fn();
            --m_nWorkers;
            platform::NotifyWaiters();
        }).detach();
        return true;
    }

    bool JbtCritSettings(int* show, int* mode, float limits[3]) override
    {
        *show = m_nJbtShow;
        *mode = m_nJbtMode;
        for (int i = 0; i < 3; ++i)
            limits[i] = m_fJbtLimits[i];
        return true;
    }

    bool AdditionalLine(const TAGImportLineData** record, const std::vector<TAGImpPoint>** points) override
    {
        *record = &m_ImportLine;
        *points = &m_arrImportPoints;
        return true;
    }

    QMdiArea* Area() const { return m_pArea; }

    CKernel& m_Kernel;
    QMainWindow m_Main;
    QMdiArea* m_pArea = nullptr;
    CGDIContainer m_GDI;
    int m_bZoomMode = 0;
    int m_bShiftMode = 0;
    int m_bRegionMode = 0;
    std::vector<QPoint> m_arrPolygon;
    TAGPolyMapping m_PolyMapping{};
    int m_nRefreshes = 0;
    int m_nJbtShow = 0, m_nJbtMode = 0; // the JB/T criterion's show flag and mode
    float m_fJbtLimits[3] = {};
    std::vector<std::pair<WPARAM, LPARAM>> m_Notices;
    std::atomic<int> m_nWorkers{0}; // the windows' workers not yet returned
    // The frame's additional line (none shown until a test sets one).
    TAGImportLineData m_ImportLine{};
    std::vector<TAGImpPoint> m_arrImportPoints;
};
