// The reports of the check of waits for the window thread (platform/LockWatch.h), recorded while an
// object of this class lives, in place of the handler that fails the test.
#pragma once

#include "platform/LockWatch.h"

#include <QStringList>

#include <mutex>

class UiWaitReports
{
public:
    UiWaitReports()
        : m_Previous(platform::SetUiWaitHandler([this](const QString& report) {
              std::lock_guard lock(m_Mutex);
              m_Reports.append(report);
          }))
    {
    }
    ~UiWaitReports() { platform::SetUiWaitHandler(std::move(m_Previous)); }
    UiWaitReports(const UiWaitReports&) = delete;
    UiWaitReports& operator=(const UiWaitReports&) = delete;
    QStringList Reports()
    {
        std::lock_guard lock(m_Mutex);
        return m_Reports;
    }

private:
    std::mutex m_Mutex;
    QStringList m_Reports;
    platform::UiWaitHandler m_Previous;
};
