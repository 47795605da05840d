// What the kernel's notifications do on the data windows and managers that the frame holds.
#include "MainFrame.h"

#include "ZELKOR16RApp.h"

// ---- what the notifications do on windows and managers ------------------------------------------------
// The correlation and histogram manager, the criterion windows and the data windows join the frame
// with their subsystems; while one is absent its step does nothing and nothing of it is open. The
// location's steps are in MainFrameLocation.


void CMainFrame::OnTimeMarker(int)
{
    // Every 2-D window adds the marker to its plot (none exists yet); its text starts empty.
    m_arrMarkerText.append(QString());
}

void CMainFrame::PumpPendingMessages()
{
    if (CZELKOR16RApp* app = CZELKOR16RApp::GetApp())
        app->PumpPendingMessages();
}
