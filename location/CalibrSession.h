// ICalibrSession: the open channel calibration as the location manager holds it. The calibration
// (its group, windows and stage worker) is built above this library; the manager reaches it only
// through this interface: the group as a location group (its filtered file, its flags), the run
// preparation, the finished blocks, the stage operations on the worker, the calibration bar's state
// and the two windows whose page layout it keeps. Destroying a session stops and joins its worker
// before the group and the windows go.
#pragma once

#include <cstdint>
#include <functional>

class CLGroup;
class CMyWnd;

class ICalibrSession
{
public:
    // The stage operations of the worker.
    enum Op : int32_t { OP_STEP = 0, OP_MAIN = 1, OP_NOISE = 2, OP_TEST = 3 };

    virtual ~ICalibrSession() = default;

    virtual CLGroup* Group() = 0;
    // Prepares a run with the kernel's channel count read again; false when the calibration
    // cannot run.
    virtual bool InitRun() = 0;
    // A finished block (moreFollows) or the last one.
    virtual void OnNewData(bool moreFollows) = 0;
    // Asks the worker for an operation (a step asked while it is busy is skipped).
    virtual void Post(Op op) = 0;
    virtual void OnStageStartStop(int32_t subState, uint32_t modeWord, int32_t view, int32_t flag) = 0;
    // Runs fn with the worker held idle (for changes of the group's settings). While the worker
    // waits for the operator's answer to its question, fn is made once its operation is over, so
    // fn keeps by value what it needs.
    virtual void Quiesce(const std::function<void()>& fn) = 0;
    // The group's location options to its settings block, and back.
    virtual void StoreLocParams() = 0;
    virtual void LoadLocParams() = 0;
    virtual void RefreshView() = 0;
    // Window A, the calibration window; window B, the accumulation window (null when off).
    virtual CMyWnd* WindowA() const = 0;
    virtual CMyWnd* WindowB() const = 0;
};
