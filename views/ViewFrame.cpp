/*
 * Holds the single installed frame that views reach through the free functions, plus the
 * CViewFrame bodies that need types its header leaves out.
 */
#include "ViewFrame.h"

#include "files/FilePrompt.h"

namespace
{
CViewFrame* g_pViewFrame = nullptr;
}

QString CViewFrame::PromptFileName(int save, const QString& filter, const QString& defaultExt)
{
    QString path;
    // Ask takes the opposite flag, so save 1 passes false.
    if (!CFilePrompt::Ask(&path, !save, filter, defaultExt, QString(), QString(), FrameWidget()))
        return QString();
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
