#include "CalibrControl.h"

#include "CalibrGroup.h"
#include "ClbStrings.h"
#include "CalibrSettings.h"
#include "CalibrSurface.h"
#include "CalibrWnd.h"

#include "common/ModuleStrings.h"

#include <QMdiSubWindow>

CCalibrControl::CCalibrControl(ICalibrEnv& env, ICalibrRunEnv& run, QMdiArea* area, SWindowList windows)
    : m_Env(env), m_Run(run), m_pArea(area), m_Windows(std::move(windows))
{
}

CCalibrControl::~CCalibrControl()
{
    Close();
}

bool CCalibrControl::Open(const CCalibrSettings& settings)
{
    Close();
    auto* wnd = new CCalibrWnd(m_Env);
    const QRect rc(0, 0, 450, 300);
    if (!wnd->Create(zk::LoadString(clbrun::IDS_TITLE), m_pArea, 0, 0, &rc)) {
        delete wnd;
        return false;
    }
    m_pWnd = wnd;
    if (wnd->Frame())
        wnd->Frame()->show();
    if (m_Windows.add)
        m_Windows.add(wnd);
    m_pSurface = std::make_unique<CCalibrWndSurface>(*wnd);
    m_pGroup = std::make_unique<CCalibrGroup>(m_Env, m_Run, *m_pSurface);
    m_pGroup->SetSettings(settings.m_nChannels, settings.m_Params, settings.m_ChanList, settings.m_EmitList,
                          settings.m_FixedList);
    m_pGroup->CalculateAll();
    m_pRunner = std::make_unique<CCalibrRunner>(*m_pGroup);
    if (!m_pGroup->InitRun(true)) {
        Close();
        return false;
    }
    return true;
}

void CCalibrControl::Close()
{
    // The worker first (an operation in progress ends, serving what it sends us), then the
    // engine, then the window the engine drew into.
    m_pRunner.reset();
    m_pGroup.reset();
    m_pSurface.reset();
    if (m_pWnd) {
        if (m_Windows.remove)
            m_Windows.remove(m_pWnd);
        m_pWnd->DestroyWindow();
        m_pWnd = nullptr;
    }
}

void CCalibrControl::InitRun()
{
    if (m_pRunner)
        m_pRunner->Quiesce([this] { m_pGroup->InitRun(true); });
}

void CCalibrControl::OnNewData(bool moreFollows)
{
    if (m_pGroup)
        m_pGroup->OnNewData(moreFollows);
}

void CCalibrControl::Post(CCalibrRunner::Op op)
{
    if (m_pRunner)
        m_pRunner->Post(op);
}

void CCalibrControl::OnStageStartStop(int32_t subState, uint32_t modeWord, int32_t view, int32_t flag)
{
    if (m_pRunner)
        m_pRunner->Quiesce([&] { m_pGroup->OnStageStartStop(subState, modeWord, view, flag); });
}
