#include "ViewFrame.h"

#include "platform/FileFilter.h"

#include <QFileDialog>
#include <QFileInfo>

namespace
{
CViewFrame* g_pViewFrame = nullptr;
}

QString CViewFrame::PromptFileName(int save, const QString& filter, const QString& defaultExt)
{
    const QString filters = platform::FileDialogFilters(filter).join(QStringLiteral(";;"));
    QString path = save ? QFileDialog::getSaveFileName(FrameWidget(), QString(), QString(), filters)
                        : QFileDialog::getOpenFileName(FrameWidget(), QString(), QString(), filters);
    // A name typed without an extension takes the default one.
    if (!path.isEmpty() && !defaultExt.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + defaultExt;
    return path;
}

const TAGClusterParams& CViewFrame::ClusterSettings()
{
    static const TAGClusterParams defaults = CClusterParams::Defaults();
    return defaults;
}

CViewFrame* GetViewFrame()
{
    return g_pViewFrame;
}

void SetViewFrame(CViewFrame* frame)
{
    g_pViewFrame = frame;
}

CKernel* GetViewKernel()
{
    return g_pViewFrame ? &g_pViewFrame->ViewKernel() : nullptr;
}
