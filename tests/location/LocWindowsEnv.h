// A location environment without a kernel whose groups have the program's windows (the location
// map, the amplitude, accumulation and Ef windows, the zone table) in an MDI area of their own.
#pragma once

#include "LocTestEnv.h"

#include "location/LocGroupWindows.h"

#include <QMdiArea>

#include <algorithm>
#include <vector>

namespace loctest
{

class CWindowsEnv : public CTestEnv
{
public:
    CWindowsEnv()
    {
        area.resize(1400, 1000);
        area.show();
    }
    CLocGroupViews* CreateGroupViews(CLGroup& g) override
    {
        SLocWndHost host;
        host.pArea = &area;
        auto* v = new CLocGroupWindows(g, std::move(host));
        v->CreateWindows();
        groups.push_back(v);
        return v;
    }
    void DestroyGroupViews(CLocGroupViews* v) override
    {
        groups.erase(std::remove(groups.begin(), groups.end(), v), groups.end());
        delete v;
    }
    // The window of a kind (CLocGroupViews::EStateWindow) of group position group, null none.
    CMyWnd* Window(size_t group, int kind) const
    {
        return group < groups.size() ? groups[group]->StateWindow(kind) : nullptr;
    }

    QMdiArea area;
    std::vector<CLocGroupWindows*> groups;
};

} // namespace loctest
