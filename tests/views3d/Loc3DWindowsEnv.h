// A location environment without a kernel whose groups have the program's windows, the 3-D window
// with them (after the 2-D windows, as the program makes them), in an MDI area of their own; the
// frame's window list is kept as the windows are added and removed.
#pragma once

#include "tests/location/LocTestEnv.h"

#include "views/MyWnd.h"
#include "views3d/LocGroup3DWindows.h"

#include <QMdiArea>

#include <algorithm>
#include <vector>

namespace loctest
{

class C3DWindowsEnv : public CTestEnv
{
public:
    C3DWindowsEnv()
    {
        area.resize(1000, 800);
        area.show();
    }
    CLocGroupViews* CreateGroupViews(CLGroup& g) override
    {
        SLocWndHost host;
        host.pArea = &area;
        host.fnAdd = [this](CMyWnd* w) { listed.push_back(w); };
        host.fnRemove = [this](CMyWnd* w) { listed.erase(std::remove(listed.begin(), listed.end(), w), listed.end()); };
        auto* v = new CLocGroup3DWindows(g, std::move(host));
        v->CreateWindows();
        v->Create3DWindow();
        groups.push_back(v);
        return v;
    }
    void DestroyGroupViews(CLocGroupViews* v) override
    {
        groups.erase(std::remove(groups.begin(), groups.end(), v), groups.end());
        delete v;
    }

    QMdiArea area;
    std::vector<CLocGroup3DWindows*> groups;
    std::vector<CMyWnd*> listed; // the frame's window list
};

} // namespace loctest
