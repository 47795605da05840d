/*
 * Makes, feeds and takes down one open calibration. Open builds upwards: the calibration window,
 * an optional accumulation window, the surface over the first, the engine over the surface and
 * last the runner, whose worker calls the engine. Close undoes this from the runner down, and Open
 * uses it both to start clean and to back out when the run cannot be prepared. InitRun and the
 * stage notifications go through the runner's Quiesce, while new data goes straight to the engine.
 * The windows are held by raw pointer and end through DestroyWindow.
 */
#include "CalibrControl.h"

#include "CalibrGroup.h"
#include "ClbStrings.h"
#include "CalibrSettings.h"
#include "CalibrSurface.h"
#include "CalibrWnd.h"

#include "common/ModuleStrings.h"
#include "location/LocGroupViews.h"
#include "windows/LocEventsWnd.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QStyle>

#include <vector>

// What the group shows of its located hits: the accumulation window's lines, one point per
// averaging interval.
class CCalibrControl::CAccumViews : public CLocGroupViews
{
public:
    // wnd may be null, when the settings hide the window or it could not be created; the calls
    // then do nothing and OwnsWindow is false.
    explicit CAccumViews(CLocEventsWnd* wnd) : m_pWnd(wnd) {}
    void RestartAccumulation() override
    {
        if (m_pWnd)
            m_pWnd->Restart();
    }
    void FlushAccumulation(const uint32_t* located, uint32_t channels, const int32_t*, const int32_t*) override
    {
        if (!m_pWnd || !located)
            return;
        // The counts are converted to int in a member, so its memory is reused from one interval
        // to the next.
        m_Values.assign(located, located + channels);
        m_pWnd->AddValues(m_Values.data(), channels);
    }
    bool OwnsWindow(const void* window) const override { return m_pWnd && window == m_pWnd; }

private:
    CLocEventsWnd* m_pWnd;
    std::vector<int> m_Values;
};

CCalibrControl::CCalibrControl(ICalibrEnv& env, ICalibrRunEnv& run, QMdiArea* area, SWindowList windows,
                               CLocEnv* frame)
    : m_Env(env), m_Run(run), m_pArea(area), m_Windows(std::move(windows)), m_pFrame(frame)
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
    const bool showAccum = settings.m_Params.ShowAccum != 0;
    if (showAccum) {
        // One caption and sizing frame below and right of the calibration window.
        QStyle* style = QApplication::style();
        const int d = style->pixelMetric(QStyle::PM_TitleBarHeight) +
                      style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
        auto* accum = new CLocEventsWnd;
        const QRect at(d, d, 450, 300);
        if (accum->Create(zk::LoadString(clbrun::IDS_ACCUM_TITLE), m_pArea, 7, 0)) {
            accum->SetLogWnd();
            if (accum->Frame()) {
                accum->Frame()->setGeometry(at);
                accum->Frame()->show();
            }
            // Only a created window is kept. A failure here does not stop Open: the views get null
            // and the calibration goes on without them.
            m_pAccum = accum;
            if (m_Windows.add)
                m_Windows.add(accum);
        } else {
            delete accum;
        }
    }
    m_pSurface = std::make_unique<CCalibrWndSurface>(*wnd);
    m_pGroup = std::make_unique<CCalibrGroup>(m_Env, m_Run, *m_pSurface, m_pFrame, showAccum);
    m_pViews = std::make_unique<CAccumViews>(m_pAccum);
    m_pGroup->SetViews(m_pViews.get());
    // The lists must be in the group before CalculateAll, which builds the point and emitter maps
    // from them. No runner exists yet, so no worker can be reading them.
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
    // engine, then the windows the engine drew into.
    m_pRunner.reset();
    m_pGroup.reset();
    // The group was given a raw pointer to the views and a reference to the surface, so both must
    // outlive it.
    m_pViews.reset();
    m_pSurface.reset();
    if (m_pAccum) {
        if (m_Windows.remove)
            m_Windows.remove(m_pAccum);
        m_pAccum->DestroyWindow();
        // Null here lets a second Close, such as the destructor's after a failed Open, pass over
        // the window.
        m_pAccum = nullptr;
    }
    if (m_pWnd) {
        if (m_Windows.remove)
            m_Windows.remove(m_pWnd);
        m_pWnd->DestroyWindow();
        m_pWnd = nullptr;
    }
}

bool CCalibrControl::InitRun()
{
    if (!m_pRunner)
        return false;
    // Left for the end of an operation that waits for the operator's answer, the run is prepared
    // then (and counts as prepared now).
    const auto ok = std::make_shared<bool>(true);
    // The flag is shared, not a local captured by reference, because a deferred call writes it
    // after this method has returned. The caller has then already been told true and does not see
    // that result.
    m_pRunner->Quiesce([this, ok] { *ok = m_pGroup->InitRun(true); });
    return *ok;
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
        m_pRunner->Quiesce([this, subState, modeWord, view, flag] {
            m_pGroup->OnStageStartStop(subState, modeWord, view, flag);
        });
}

void CCalibrControl::Quiesce(const std::function<void()>& fn)
{
    // Without a runner there is no worker to hold off, so fn runs at once; an empty fn is skipped.
    if (m_pRunner)
        m_pRunner->Quiesce(fn);
    else if (fn)
        fn();
}

void CCalibrControl::StoreLocParams()
{
    if (m_pGroup)
        m_pGroup->StoreLocParams();
}

void CCalibrControl::LoadLocParams()
{
    if (m_pGroup)
        m_pGroup->LoadLocParams();
}

void CCalibrControl::RefreshView()
{
    if (m_pSurface)
        m_pSurface->Refresh(TRUE);
}

CMyWnd* CCalibrControl::WindowA() const
{
    return m_pWnd;
}

CMyWnd* CCalibrControl::WindowB() const
{
    return m_pAccum;
}
