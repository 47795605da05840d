/*
 * Defines the library's process-wide objects at namespace scope and hands them out by reference,
 * so callers share one application object and one mutex.
 */
#include "OrveskApp.h"

#include "common/MsgMan.h"
#include "kernel/KernelIds.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

using namespace kernelids;

namespace
{

// Made when the library is loaded, in this order.
COrveskApp s_theApp;

} // namespace

const UINT g_nErrMessage = RegisterWindowMessage(QStringLiteral("AE: Err Message"));
const UINT g_nSdoMessage = RegisterWindowMessage(QStringLiteral("AE: Sdo Message"));

namespace
{
std::mutex s_acquisitionMutex;
} // namespace

COrveskApp& GetOrveskApp()
{
    return s_theApp;
}

std::mutex& GetAcquisitionMutex()
{
    return s_acquisitionMutex;
}

void COrveskApp::OnHelp()
{
    // An empty path, a missing file and a failed open all fall through to the message.
    if (!m_strHelpFilePath.isEmpty() && QFileInfo::exists(m_strHelpFilePath) &&
        QDesktopServices::openUrl(QUrl::fromLocalFile(m_strHelpFilePath)))
        return;
    CMsgMan::InfoMsg(IDS_BAD_HELP_FILE);
}
