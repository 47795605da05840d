// The kernel library's application object and its process-wide globals: the pointer to the
// program's one kernel (every piece of library code finds the kernel here), the registered
// messages by which the driver reports device events and ready oscillograms, and the mutex the
// network reader threads take around reading one packet. All are made when the library is
// loaded.
#pragma once

#include "platform/Win.h"

#include <QString>

#include <mutex>

class CKernel;

class COrveskApp
{
public:
    COrveskApp() = default;
    COrveskApp(const COrveskApp&) = delete;
    COrveskApp& operator=(const COrveskApp&) = delete;

    BOOL InitInstance() { return TRUE; }

    // Called by the kernel's constructor (and with null by its destructor).
    void SetKernel(CKernel* kernel) { m_pKernel = kernel; }
    CKernel* GetKernel() const { return m_pKernel; }

    // Help-file path of the library's windows (set through CKernel::SetHelpFile).
    void SetHelpFilePath(const QString& path) { m_strHelpFilePath = path; }
    const QString& GetHelpFilePath() const { return m_strHelpFilePath; }
    // The Help command (ID_HELP) of the library's dialogs: opens the help file, or says that no
    // valid help file was named.
    void OnHelp();

private:
    CKernel* m_pKernel = nullptr; // not owned
    QString m_strHelpFilePath;
};

// The library's application object.
COrveskApp& GetOrveskApp();

// "AE: Err Message": device events from the driver to the data manager's window.
extern const UINT g_nErrMessage;
// "AE: Sdo Message": a ready oscillogram announced by the driver.
extern const UINT g_nSdoMessage;
// Taken by each network reader thread around reading one packet.
std::mutex& GetAcquisitionMutex();
