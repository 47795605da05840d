// CCalibrControl: the open channel calibration of the program: the calibration window, the
// engine (CCalibrGroup) over it and the worker that runs its stage operations (CCalibrRunner).
// The frame makes one from accepted settings, feeds it the kernel's notifications (5: InitRun,
// 4 and 8: OnNewData), its one-second tick (Step) and the calibration bar's starts and state, and
// deletes it to close the calibration: the worker is stopped and joined first, then the engine
// goes, then the window.
#pragma once

#include "CalibrRunner.h"

#include <functional>
#include <memory>

class CCalibrGroup;
class CCalibrSettings;
class CCalibrWnd;
class CCalibrWndSurface;
class CMyWnd;
class ICalibrEnv;
class ICalibrRunEnv;
class QMdiArea;

class CCalibrControl
{
public:
    // The frame's window list: a window joins it when made and leaves it before it is destroyed.
    struct SWindowList {
        std::function<void(CMyWnd*)> add;
        std::function<void(CMyWnd*)> remove;
    };

    CCalibrControl(ICalibrEnv& env, ICalibrRunEnv& run, QMdiArea* area, SWindowList windows);
    ~CCalibrControl();
    CCalibrControl(const CCalibrControl&) = delete;
    CCalibrControl& operator=(const CCalibrControl&) = delete;

    // Builds the window and the engine from the settings and prepares a run; false (nothing
    // held) when the window or the run cannot be had.
    bool Open(const CCalibrSettings& settings);

    // ---- the frame's calls (user-interface thread) ----
    void InitRun();
    void OnNewData(bool moreFollows);
    void Post(CCalibrRunner::Op op);
    void OnStageStartStop(int32_t subState, uint32_t modeWord, int32_t view, int32_t flag);

    CCalibrGroup* Group() const { return m_pGroup.get(); }
    CCalibrWnd* Window() const { return m_pWnd; }
    CCalibrRunner* Runner() const { return m_pRunner.get(); }

private:
    void Close();

    ICalibrEnv& m_Env;
    ICalibrRunEnv& m_Run;
    QMdiArea* m_pArea;
    SWindowList m_Windows;
    CCalibrWnd* m_pWnd = nullptr;
    std::unique_ptr<CCalibrWndSurface> m_pSurface;
    std::unique_ptr<CCalibrGroup> m_pGroup;
    std::unique_ptr<CCalibrRunner> m_pRunner;
};
