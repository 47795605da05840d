// CCalibrControl: the open channel calibration of the program: the calibration window, the
// accumulation window (when the settings show it), the engine (CCalibrGroup) over them and the
// worker that runs its stage operations (CCalibrRunner). The frame makes one from accepted settings
// and hands it to the location manager, which feeds it the kernel's notifications (5: InitRun,
// 4 and 8: OnNewData), the one-second tick and the calibration bar's starts and state, and
// deletes it to close the calibration: the worker is stopped and joined first, then the engine
// goes, then the windows.
#pragma once

#include "CalibrGroup.h"
#include "CalibrRunner.h"

#include "location/CalibrSession.h"

#include <functional>
#include <memory>

class CCalibrSettings;
class CCalibrWnd;
class CCalibrWndSurface;
class CLocEnv;
class CLocEventsWnd;
class CMyWnd;
class ICalibrEnv;
class ICalibrRunEnv;
class QMdiArea;

class CCalibrControl : public ICalibrSession
{
public:
    // The frame's window list: a window joins it when made and leaves it before it is destroyed.
    struct SWindowList {
        std::function<void(CMyWnd*)> add;
        std::function<void(CMyWnd*)> remove;
    };

    // frame: the program's location environment for the group (null: none).
    CCalibrControl(ICalibrEnv& env, ICalibrRunEnv& run, QMdiArea* area, SWindowList windows,
                   CLocEnv* frame = nullptr);
    ~CCalibrControl() override;
    CCalibrControl(const CCalibrControl&) = delete;
    CCalibrControl& operator=(const CCalibrControl&) = delete;

    // Builds the window and the engine from the settings and prepares a run; false (nothing
    // held) when the window or the run cannot be had.
    bool Open(const CCalibrSettings& settings);

    // ---- the manager's calls (user-interface thread) ----
    bool InitRun() override;
    void OnNewData(bool moreFollows) override;
    void Post(CCalibrRunner::Op op);
    void Post(ICalibrSession::Op op) override { Post(CCalibrRunner::Op(int32_t(op))); }
    void OnStageStartStop(int32_t subState, uint32_t modeWord, int32_t view, int32_t flag) override;
    void Quiesce(const std::function<void()>& fn) override;
    void StoreLocParams() override;
    void LoadLocParams() override;
    void RefreshView() override;
    CCalibrGroup* Group() override { return m_pGroup.get(); }
    CMyWnd* WindowA() const override;
    CMyWnd* WindowB() const override;

    CCalibrWnd* Window() const { return m_pWnd; }
    CLocEventsWnd* AccumWindow() const { return m_pAccum; }
    CCalibrRunner* Runner() const { return m_pRunner.get(); }

private:
    class CAccumViews;
    void Close();

    ICalibrEnv& m_Env;
    ICalibrRunEnv& m_Run;
    QMdiArea* m_pArea;
    SWindowList m_Windows;
    CLocEnv* m_pFrame;
    CCalibrWnd* m_pWnd = nullptr;
    CLocEventsWnd* m_pAccum = nullptr;
    std::unique_ptr<CAccumViews> m_pViews;
    std::unique_ptr<CCalibrWndSurface> m_pSurface;
    std::unique_ptr<CCalibrGroup> m_pGroup;
    std::unique_ptr<CCalibrRunner> m_pRunner;
};
