// The receiver of the kernel's notifications to the main frame (WM_KERNEL_NOTIFY, a code in wParam
// and its argument in lParam), of the frame's one-second timer and of the closing notices of the
// stored-data views. Its handle is the frame's handle: the frame gives it to the kernel as the
// notify window at the end of its creation. Sent notifications run here on the user-interface
// thread while the kernel thread that sent them waits; posted ones arrive through the queue.
//
// The dispatcher decides what each notification means; the frame (CNotifySink) carries it out, and
// the location's, the velocity measurement's and the channel calibration's modules their share of
// it once the frame has plugged them in.
#pragma once

#include "FileHeaders.h"
#include "NotifySink.h"

#include "platform/Win.h"

class CKernel;

// Messages of the main frame.
constexpr UINT WM_KERNEL_NOTIFY = WM_USER + 1;     // the kernel's notifications
constexpr UINT WM_FILTERVIEW_CLOSED = WM_USER + 2; // a stored-data view has closed
constexpr UINT WM_FRAME_CALL = WM_USER + 60;       // runs a call (lParam: const std::function<void()>*)

// The frame's one-second timer.
constexpr UINT FRAME_TIMER_ID = 1;
constexpr UINT FRAME_TIMER_PERIOD = 1000;

class CNotifyDispatcher
{
public:
    CNotifyDispatcher(CKernel& kernel, CNotifySink& sink);

    // The modules that carry out what the notifications ask of the location, the velocity
    // measurement and the channel calibration; null: the sink answers (before a module is plugged
    // in and after it went).
    void SetLocation(ILocationNotify* module) { m_pLoc = module ? module : &m_Sink; }
    void SetVelocity(IVelocityNotify* module) { m_pVel = module ? module : &m_Sink; }
    void SetCalibration(ICalibrNotify* module) { m_pClb = module ? module : &m_Sink; }

    // Handles one message of the frame; 0 for a message that is not one of these.
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // Handles one notification; always 1.
    LRESULT OnKernelNotify(WPARAM code, LPARAM arg);
    // The one-second tick.
    void OnTimer();

    // The stop reason stored for a kernel stop reason (code 0), and the message shown with it
    // (0: none). False when the reason is not one the frame stores.
    static bool StopReasonOfStop(LPARAM kernelReason, uint32_t* reason, UINT* messageId);
    // The stop reason stored for a kernel repeat reason (code 2); false when not stored.
    static bool StopReasonOfRepeat(LPARAM kernelReason, uint32_t* reason);

private:
    // The block steps of codes 4 and 8; code 4 ends with the velocity measurement's step.
    void OnReadyNew(UINT block, int final, bool velocity);
    void OnReadyLoc();
    void OnStopLoc(UINT block);
    void OnChannelCount();
    static bool CopyKernelArray(LPARAM arg, std::vector<uint32_t>* out);

    CKernel& m_Kernel;
    CNotifySink& m_Sink;
    ILocationNotify* m_pLoc = &m_Sink;
    IVelocityNotify* m_pVel = &m_Sink;
    ICalibrNotify* m_pClb = &m_Sink;
};
