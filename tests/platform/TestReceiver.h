// A receiver whose handler is a function, and a wait that runs the calling thread's Qt loop.
#pragma once

#include "platform/Win.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <chrono>
#include <functional>
#include <thread>

class TestReceiver : public CMsgTarget
{
public:
    using Handler = std::function<LRESULT(UINT, WPARAM, LPARAM)>;
    explicit TestReceiver(Handler handler = {}) : m_handler(std::move(handler)) {}
    ~TestReceiver() override { DestroyHandle(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        return m_handler ? m_handler(message, wParam, lParam) : 0;
    }

private:
    Handler m_handler;
};

// Runs the Qt loop of the calling thread until done() holds; false if it never does (a guard
// against a hang, not a timing check).
inline bool SpinQtUntil(const std::function<bool()>& done)
{
    const QDeadlineTimer guard(20000);
    while (!done()) {
        if (guard.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}
