// The project file (.zkp) as the frame opens it: read whole, its tree shown in the project window,
// the window placed as the file keeps it (brought onto the screen), every item offered its commands.
#include "FuzzEnv.h"
#include "FuzzReaders.h"

#include "common/TextField.h"
#include "desk/ProjectFile.h"
#include "desk/ProjectWnd.h"
#include "kernel/FileException.h"
#include "views/PlacementRect.h"

#include <QDir>
#include <QTreeWidget>

namespace zkfuzz
{

int ProjectFile(const uint8_t* data, size_t size)
{
    static CProjectWnd* wnd = new CProjectWnd(CProjectWnd::SHost{});
    const QString path = InputFile(data, size, "zkp");
    TAGProjectData project{};
    std::vector<TAGProjectTreeRec> records;
    CFileException error;
    if (CProjectFile::Read(path, &project, &records, &error) != CProjectFile::kOk)
        return 0;
    wnd->LoadTree(CProjectFile::Name(project), QDir::fromNativeSeparators(CProjectFile::Folder(project)),
                  records);
    const TAGWindowPlacement& wp = project.Placement;
    const QRect r = PlacementRect(wp.rcLeft, wp.rcTop, wp.rcRight, wp.rcBottom);
    if (wp.length == sizeof(TAGWindowPlacement) && !r.isEmpty())
        wnd->setGeometry(BoundToScreen(r));
    QTreeWidget* tree = wnd->Tree();
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = tree->topLevelItem(i);
        (void)CProjectWnd::Offer(top);
        for (int j = 0; j < top->childCount(); ++j)
            (void)CProjectWnd::Offer(top->child(j));
    }
    (void)wnd->SaveTree();
    return 0;
}

} // namespace zkfuzz
