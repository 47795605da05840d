// The main frame's side of the 3-D views: the mesh files handed to the mesh windows.
#include "MainFrame.h"

#include "views3d/3DView.h"

#include <QMdiSubWindow>

namespace
{

// The window type of the 3-D views that can show a mesh.
constexpr int kMeshWndType = 34;

// Every window of type 34 loads the mesh file and is shown maximised.
void LoadMeshIntoViews(const std::vector<CMyWnd*>& windows, const QString& path)
{
    for (CMyWnd* w : windows) {
        auto* view = qobject_cast<C3DView*>(w);
        if (!view || w->m_nWndType != kMeshWndType)
            continue;
        view->LoadMeshFile(path);
        if (QMdiSubWindow* frame = w->Frame())
            frame->showMaximized();
    }
}

} // namespace

void CMainFrame::AseFileOpen(const QString& path)
{
    LoadMeshIntoViews(m_arrWindows, path);
}
