/*
 * The feeding hooks take a plain window pointer and find its class with qobject_cast, so null or a
 * window of another class passes through without effect. Both create hooks share one template that
 * makes the window, then hands over its descriptor.
 */
#include "Post3DHooks.h"

#include "3DHistWnd.h"
#include "3DPostWnd.h"
#include "3DView.h"

namespace
{

// The caller gets a created window, or null when Create fails; the half-made object is deleted
// here.
template <class W, class D> CMyWnd* Make3DWindow(const D& d, QMdiArea* area, int classIndex)
{
    auto* w = new W;
    // Scheme kind 5: a plain box of axes; the title comes from the manager.
    if (!w->Create(QStringLiteral(" "), area, classIndex, 5, 0)) {
        delete w;
        return nullptr;
    }
    w->SetDescriptor(d);
    return w;
}

} // namespace

SPost3DHooks MakePost3DHooks()
{
    SPost3DHooks hooks;
    hooks.fnCreatePost = [](const CPostWin& d, QMdiArea* area) {
        return Make3DWindow<C3DPostWnd>(d, area, 3);
    };
    hooks.fnCreateHist = [](const CHistWin& d, QMdiArea* area) {
        return Make3DWindow<C3DHistWnd>(d, area, 5);
    };
    // The histogram window has no use for the start time in this call.
    hooks.fnQueryStart = [](CMyWnd* w, uint32_t startTime) {
        if (auto* post = qobject_cast<C3DPostWnd*>(w))
            post->QueryStart(startTime, 0);
        else if (auto* hist = qobject_cast<C3DHistWnd*>(w))
            hist->QueryStart(0);
    };
    hooks.fnSetStartTime = [](CMyWnd* w, uint32_t startTime) {
        if (auto* post = qobject_cast<C3DPostWnd*>(w))
            post->SetStartTime(startTime);
    };
    hooks.fnNewData = [](CMyWnd* w, uint32_t flags) {
        if (auto* post = qobject_cast<C3DPostWnd*>(w))
            post->OnNewData(flags);
        else if (auto* hist = qobject_cast<C3DHistWnd*>(w))
            hist->OnNewData(flags);
    };
    // Casting to C3DView lets one branch serve its subclasses; a view without a graph is skipped.
    hooks.fnClearAccumulation = [](CMyWnd* w, int hide) {
        if (auto* view = qobject_cast<C3DView*>(w); view && view->Graph()) {
            view->Graph()->ClearAccumulation(hide);
            view->Graph()->Invalidate();
        }
    };
    return hooks;
}
