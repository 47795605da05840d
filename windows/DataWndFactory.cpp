/*
 * Turns a window type number into a live window by looking first among the registered makers, then
 * in the built-in table, then in the parametric range. Title, CanCreate and Create use the same
 * lookups, so a registered range also takes over any built-in type inside it. The makers sit in
 * one list shared by the whole program, and a maker has to be registered before its types are
 * asked for. A built-in window is constructed, created, placed and initialised in that order, and
 * its first data request is queued last.
 */
#include "DataWndFactory.h"

#include "WndStrings.h"
#include "EnergySumWnd.h"
#include "MaxAmpCountWnd.h"
#include "NoiseParamWnd.h"
#include "ParametWnd.h"
#include "RadioParamWnd.h"
#include "ServDataWnd.h"
#include "TigSumWnd.h"
#include "TimeWnd.h"

#include "common/ModuleStrings.h"
#include "common/MsgMan.h"
#include "kernel/Kernel.h"
#include "views/BarWnd.h"
#include "views/ViewMessages.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>
#include <vector>

namespace
{

using namespace dwnd;

// Each row gives the type, the quantity text, the axis text and the class index. A new row is
// shown by a CTimeWnd unless Construct gets a case for its type.
const CDataWndFactory::STypeInfo kTypes[] = {
    {1, IDS_THRESHOLD, IDS_TIME, 1},     {2, IDS_GAIN, IDS_TIME, 1},
    {4, IDS_AVG_AMP, IDS_TIME, 1},       {5, IDS_SUM_AVG_AMP, IDS_TIME, 1},
    {6, IDS_ACTIVITY, IDS_TIME, 1},      {7, IDS_HIT_TOTAL, IDS_CHANNEL, 2},
    {8, IDS_HIT_TOTAL, IDS_TIME, 1},     {9, IDS_SUM_ACTIVITY, IDS_TIME, 1},
    {10, IDS_AVG_RISE, IDS_TIME, 1},     {11, IDS_AVG_DURATION, IDS_TIME, 1},
    {14, IDS_AVG_ENERGY, IDS_TIME, 1},   {17, IDS_NOISE, IDS_CHANNEL, 2},
    {18, IDS_AVG_COUNTS, IDS_TIME, 1},   {20, IDS_MAX_AMP, IDS_TIME, 5},
    {26, IDS_ENERGY_SUM, IDS_TIME, 1},   {28, IDS_COUNT_TOTAL, IDS_TIME, 1},
    {29, IDS_NOISE, IDS_TIME, 1},        {30, IDS_COUNT_TOTAL, IDS_CHANNEL, 2},
    {32, IDS_MAX_COUNTS, IDS_MAX_AMP, 3}, {39, IDS_CONTROLLERS, IDS_TIME, 1},
    {41, IDS_COUNT_RATE, IDS_TIME, 1},   {42, IDS_RADIO_TX, IDS_TIME, 1},
    {43, IDS_RADIO_RX, IDS_TIME, 1},     {44, IDS_RADIO_RATE, IDS_TIME, 1},
    {45, IDS_RADIO_ERRORS, IDS_TIME, 1}, {46, IDS_RADIO_BATTERY, IDS_TIME, 1},
    {48, IDS_HIT_NUMBER, IDS_TIME, 1},   {49, IDS_RMS, IDS_TIME, 1},
    {50, IDS_ASL, IDS_TIME, 1},
};

// make builds the window, and nMessage is the message that carries its QUERYSTART. An empty title
// function gives an empty title.
struct SRegistered {
    int nFrom;
    int nTo;
    UINT nMessage;
    CDataWndFactory::Maker make;
    std::function<QString(int)> title;
};

// A function-local static is built on the first call, so a maker can be registered even while
// other static objects are still being set up.
std::vector<SRegistered>& Registered()
{
    static std::vector<SRegistered> list;
    return list;
}

// Searches from the newest entry back, which lets later registrations win: with 101 to 149 added
// first and 120 to 130 afterwards, type 125 finds the second. The result points into the vector
// and is invalid once an entry is added or removed.
const SRegistered* FindRegistered(int type)
{
    const auto& list = Registered();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (type >= it->nFrom && type <= it->nTo)
            return &*it;
    return nullptr;
}

// Types 200 to 203 stand for the inputs 0 to 3, the type less 200.
bool IsParametric(int type)
{
    return type >= 200 && type < 204;
}

// Constructs the built-in window of a type (not yet created).
C2DView* Construct(int type)
{
    switch (type) {
    case 7:
    case 17:
    case 30:
        return new CBarWnd;
    case 26:
        return new CEnergySumWnd;
    case 28:
        return new CTigSumWnd;
    case 32:
        return new CMaxAmpCountWnd;
    case 39:
        return new CServDataWnd;
    case 42:
    case 43:
    case 44:
    case 45:
    case 46:
        return new CRadioParamWnd(CBlockValues::RadioParam(type));
    case 49:
        return new CNoiseParamWnd;
    default:
        break;
    }
    if (IsParametric(type))
        return new CParametWnd(type - 200);
    // Create has already turned unknown types away, so what is left is a table type without a case
    // above, such as 1 or 20.
    return new CTimeWnd;
}

// The first match wins, and qobject_cast also accepts derived classes, so a class derived from
// CTimeWnd is initialised by the last branch. A window that matches none gets no call.
void Initialise(C2DView* w, int type)
{
    if (auto* bar = qobject_cast<CBarWnd*>(w))
        bar->InitGraph();
    else if (auto* scatter = qobject_cast<CMaxAmpCountWnd*>(w))
        scatter->InitWnd();
    else if (auto* time = qobject_cast<CTimeWnd*>(w))
        time->InitWnd();
    (void)type;
}

} // namespace

void CDataWndFactory::RegisterMaker(int from, int to, UINT message, Maker maker, std::function<QString(int)> title)
{
    Registered().push_back({from, to, message, std::move(maker), std::move(title)});
}

// Both ends must match exactly: taking away 101 to 120 leaves a maker of 101 to 149 in place.
// Repeated registrations of the same range all go.
void CDataWndFactory::UnregisterMaker(int from, int to)
{
    auto& list = Registered();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const SRegistered& r) { return r.nFrom == from && r.nTo == to; }),
               list.end());
}

const CDataWndFactory::STypeInfo* CDataWndFactory::TypeInfo(int type)
{
    for (const STypeInfo& t : kTypes)
        if (t.nType == type)
            return &t;
    return nullptr;
}

bool CDataWndFactory::CanCreate(int type)
{
    return FindRegistered(type) || TypeInfo(type) || IsParametric(type);
}

QString CDataWndFactory::Title(int type, CKernel* kernel)
{
    if (const SRegistered* r = FindRegistered(type))
        return r->title ? r->title(type) : QString();
    if (const STypeInfo* t = TypeInfo(type))
        return zk::LoadString(t->nQuantity) + QStringLiteral(" / ") + zk::LoadString(t->nAxis);
    if (IsParametric(type)) {
        QString name;
        if (kernel)
            kernel->H_GetParName(&name, UINT(type - 200));
        // Both texts go into one arg call, so a parameter name that itself contains %2 is not
        // expanded. Without a kernel the name is empty and the title starts with the slash.
        return QStringLiteral("%1 / %2").arg(name, zk::LoadString(IDS_TIME));
    }
    return QString();
}

CMyWnd* CDataWndFactory::Create(int type, QMdiArea* area, CKernel* kernel, const QRect* rect, bool report)
{
    if (!area)
        return nullptr;
    const QString title = Title(type, kernel);
    // r is read again after the maker returns, so a maker must not register or unregister ranges
    // while it runs. A null from it is final: no built-in window is tried and no message is shown.
    if (const SRegistered* r = FindRegistered(type)) {
        CMyWnd* w = r->make ? r->make(type, title, area, rect) : nullptr;
        if (w)
            PostMessage(w->GetSafeHwnd(), r->nMessage, QUERYSTART, 0);
        return w;
    }
    const STypeInfo* info = TypeInfo(type);
    if (!info && !IsParametric(type)) {
        if (report)
            CMsgMan::ErrMsg(zk::LoadString(IDS_NO_WINDOW_TYPE).arg(type));
        return nullptr;
    }
    C2DView* w = Construct(type);
    // Parametric types have no table row and take index 1, as most time windows do.
    const int classIndex = info ? info->nClassIndex : 1;
    if (!w->Create(title, area, classIndex, type, nullptr)) {
        // A failed creation has removed the window's frame; the object is ours to delete.
        delete w;
        return nullptr;
    }
    // Placed before Initialise, so the initialisation already finds the requested size.
    if (rect)
        w->Frame()->setGeometry(*rect);
    Initialise(w, type);
    // These flags tell the kernel that a window of type 20 or 32 exists; Create only sets them.
    if (kernel) {
        if (type == 20)
            kernel->m_bMaxAmpWnd = 1;
        else if (type == 32)
            kernel->m_bMaxCountWnd = 1;
    }
    // The request is posted, not sent, so it is handled from the message loop after the caller has
    // the window.
    PostMessage(w->GetSafeHwnd(), WM_VIEW_DATA, QUERYSTART, 0);
    return w;
}
