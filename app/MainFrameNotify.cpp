// What the kernel's notifications do on the data windows and managers that the frame holds.
#include "MainFrame.h"

#include "ZELKOR16RApp.h"

#include "views/2DView.h"
#include "views/GraphWnd.h"

// ---- what the notifications do on windows and managers ------------------------------------------------
// The correlation and histogram manager, the criterion windows and the data windows join the frame
// with their subsystems; while one is absent its step does nothing and nothing of it is open. The
// location's steps are in MainFrameLocation.


void CMainFrame::OnTimeMarker(int time)
{
    // A marker read back from a data file (its text record follows it in the file).
    AddTimeMarker(time);
}

// ---- time markers --------------------------------------------------------------------------------------

void CMainFrame::ForEachTimeGraph(const std::function<void(CGraphWnd&)>& fn)
{
    for (CMyWnd* w : m_arrWindows) {
        auto* view = qobject_cast<C2DView*>(w);
        if (view && view->m_bTimeAxis && view->m_pGraph)
            fn(*view->m_pGraph);
    }
}

void CMainFrame::AddTimeMarker(LONG time)
{
    // Each window's mark carries the marker's number, so that a window opened after earlier markers
    // shows and exports this marker's own text.
    const int number = m_nMarkedTimes++;
    ForEachTimeGraph([time, number](CGraphWnd& g) { g.AddTimeMarker(int(time), number); });
    CMeasControl::AddTimeMarker(time);
}

void CMainFrame::ClearMarkers(int withTexts)
{
    // The marks come again numbered from 0 (a file read again keeps its texts meanwhile).
    m_nMarkedTimes = 0;
    ForEachTimeGraph([](CGraphWnd& g) { g.ClearTimeMarkers(); });
    CMeasControl::ClearMarkers(withTexts);
}

void CMainFrame::PumpPendingMessages()
{
    if (CZELKOR16RApp* app = CZELKOR16RApp::GetApp())
        app->PumpPendingMessages();
}
