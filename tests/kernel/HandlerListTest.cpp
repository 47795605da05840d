// The handler lists: registration, reuse and removal of entries, the 256-entry limit of a list, the
// delivery order, windows destroyed without unregistering, and delivery from another thread.
#include "DataSideFixture.h"

#include "kernel/DataMessages.h"

#include <memory>

using namespace dstest;

namespace
{

class HandlerLists : public DataSide
{
protected:
    // A window of the program with its own tag.
    CLogWnd* Window(int tag)
    {
        windows.push_back(std::make_unique<CLogWnd>(&log, tag));
        return windows.back().get();
    }
    // The tags of the windows that received message msg, in order.
    std::vector<int> Receivers(UINT msg) const
    {
        std::vector<int> tags;
        for (const SLogged& m : log)
            if (m.msg == msg)
                tags.push_back(m.tag);
        return tags;
    }
    std::vector<std::unique_ptr<CLogWnd>> windows;
};

TEST_F(HandlerLists, ListNumbersOutsideOneToEightAreRefused)
{
    CLogWnd* w = Window(1);
    EXPECT_EQ(kernel.D_RegisterHandler(0, w->GetSafeHwnd(), 0x4580), 0u);
    EXPECT_EQ(kernel.D_RegisterHandler(9, w->GetSafeHwnd(), 0x4580), 0u);
    for (UINT list = 1; list <= 8; ++list)
        EXPECT_EQ(Data().GetHandlerList(list)->nCount.load(), 0u) << list;
    EXPECT_EQ(Data().GetHandlerList(0), nullptr);
    EXPECT_EQ(Data().GetHandlerList(9), nullptr);
}

TEST_F(HandlerLists, FreedEntriesAreReusedExceptTheLast)
{
    CLogWnd* a = Window(1);
    CLogWnd* b = Window(2);
    CLogWnd* c = Window(3);
    const UINT ha = kernel.D_RegisterHandler(6, a->GetSafeHwnd(), 0x4580);
    const UINT hb = kernel.D_RegisterHandler(6, b->GetSafeHwnd(), 0x4580);
    const UINT hc = kernel.D_RegisterHandler(6, c->GetSafeHwnd(), 0x4580);
    EXPECT_EQ(ha, 6u * 256 + 0);
    EXPECT_EQ(hb, 6u * 256 + 1);
    EXPECT_EQ(hc, 6u * 256 + 2);

    // The first entry freed: the next window takes its index; message and flag of a freed entry stay.
    kernel.D_UnRegisterHandler(ha);
    const SHandlerList* list = Data().GetHandlerList(6);
    EXPECT_EQ(list->Entries[0].hWnd, nullptr);
    EXPECT_EQ(list->Entries[0].nMsg, 0x4580u);
    EXPECT_EQ(list->Entries[0].bLive, 1u);
    CLogWnd* d = Window(4);
    EXPECT_EQ(kernel.D_RegisterHandler(6, d->GetSafeHwnd(), 0x4581), 6u * 256 + 0);
    EXPECT_EQ(list->Entries[0].hWnd, d->GetSafeHwnd());
    EXPECT_EQ(list->Entries[0].nMsg, 0x4581u);

    // Only the last entry freed: it is not reused, a new entry is appended.
    kernel.D_UnRegisterHandler(hc);
    CLogWnd* e = Window(5);
    EXPECT_EQ(kernel.D_RegisterHandler(6, e->GetSafeHwnd(), 0x4580), 6u * 256 + 3);
    EXPECT_EQ(list->nCount.load(), 4u);
}

TEST_F(HandlerLists, HandlesThatNameNoEntryChangeNothing)
{
    CLogWnd* a = Window(1);
    kernel.D_RegisterHandler(2, a->GetSafeHwnd(), 0x4577);
    for (UINT bad : {2u * 256 + 1, 2u * 256 + 200, 9u * 256, 0u, 0xFFFFFFFFu})
        kernel.D_UnRegisterHandler(bad);
    EXPECT_EQ(Data().GetHandlerList(2)->Entries[0].hWnd, a->GetSafeHwnd());
    Data().NotifyHandlers(2, QUERYSTART, 0);
    EXPECT_EQ(Receivers(0x4577), std::vector<int>{1});
}

TEST_F(HandlerLists, AFullListRefusesInsteadOfAliasingTheNextList)
{
    CLogWnd* w = Window(1);
    for (UINT i = 0; i < 256; ++i)
        ASSERT_EQ(kernel.D_RegisterHandler(3, w->GetSafeHwnd(), 0x4580), 3u * 256 + i);
    // A 257th entry would carry index 256, i.e. the handle of list 4's first entry.
    EXPECT_EQ(kernel.D_RegisterHandler(3, w->GetSafeHwnd(), 0x4580), 0u);
    EXPECT_EQ(Data().GetHandlerList(3)->nCount.load(), 256u);
    EXPECT_EQ(Data().GetHandlerList(4)->nCount.load(), 0u);
    // A freed entry of the full list is still reused.
    kernel.D_UnRegisterHandler(3 * 256 + 17);
    EXPECT_EQ(kernel.D_RegisterHandler(3, w->GetSafeHwnd(), 0x4580), 3u * 256 + 17);
}

TEST_F(HandlerLists, DeliveryFollowsTheIndexOrderAndSkipsFreedAndDestroyedWindows)
{
    CLogWnd* a = Window(1);
    CLogWnd* b = Window(2);
    CLogWnd* c = Window(3);
    CLogWnd* d = Window(4);
    kernel.D_RegisterHandler(6, a->GetSafeHwnd(), 0x4580);
    const UINT hb = kernel.D_RegisterHandler(6, b->GetSafeHwnd(), 0x4580);
    kernel.D_RegisterHandler(6, c->GetSafeHwnd(), 0x4590); // each window with its own message
    kernel.D_RegisterHandler(6, d->GetSafeHwnd(), 0x4580);
    kernel.D_UnRegisterHandler(hb);
    windows[3].reset(); // d destroyed without unregistering

    Data().NotifyHandlers(6, VIEW_BLOCK_READY, 0);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].tag, 1);
    EXPECT_EQ(log[0].msg, 0x4580u);
    EXPECT_EQ(log[1].tag, 3);
    EXPECT_EQ(log[1].msg, 0x4590u);

    // A list whose windows are all gone delivers nothing and raises nothing.
    log.clear();
    windows.clear();
    Data().NotifyHandlers(6, VIEW_BLOCK_READY, 0);
    Data().NotifyHandlers(5, QUERYSTART, 0); // an empty list
    EXPECT_TRUE(log.empty());
}

TEST_F(HandlerLists, TheMembersSendTheirCodesToTheirLists)
{
    // One window per list, tagged with its list number.
    for (int list = 1; list <= 8; ++list)
        kernel.D_RegisterHandler(UINT(list), Window(list)->GetSafeHwnd(), 0x4600 + UINT(list));
    struct Case {
        const char* what;
        std::function<void()> call;
        WPARAM code;
        LPARAM arg;
        std::vector<int> lists;
    } cases[] = {
        {"show channel", [&] { kernel.D_UpdateShowChannel(); }, VIEW_SHOW_CHANGED, 0, {6, 2}},
        {"show threshold", [&] { kernel.D_UpdateShowThresh(5); }, VIEW_SHOW_CHANGED, 5, {8}},
        {"channel colours", [&] { kernel.D_UpdateColorChannel(); }, VIEW_CHANNEL_COLORS, 0, {7, 6, 2}},
        {"colour to all", [&] { kernel.D_SetColorToAll(); }, VIEW_COLOR_ALL, 0, {6, 2}},
        {"background to all", [&] { kernel.D_SetBackColorToAll(); }, VIEW_BACKCOLOR_ALL, 0, {6, 2}},
        {"oscillograph restart", [&] { kernel.H_RestartOSC(); }, QUERYSTART, 0, {2}},
        {"preparation", [&] { Data().NotifyQueryStart(); }, QUERYSTART, 0, {7, 1, 2, 3, 5, 4, 6}},
    };
    for (const Case& c : cases) {
        log.clear();
        c.call();
        std::vector<int> lists;
        for (const SLogged& m : log) {
            lists.push_back(m.tag);
            EXPECT_EQ(m.msg, 0x4600u + UINT(m.tag)) << c.what;
            EXPECT_EQ(m.wParam, c.code) << c.what;
            EXPECT_EQ(m.lParam, c.arg) << c.what;
        }
        EXPECT_EQ(lists, c.lists) << c.what;
    }
}

TEST_F(HandlerLists, AnotherThreadsDeliveryRunsOnTheWindowsThreadAndWaitsForIt)
{
    CLogWnd* a = Window(1);
    kernel.D_RegisterHandler(6, a->GetSafeHwnd(), 0x4580);
    std::thread::id handledOn;
    a->hook = [&](UINT, WPARAM, LPARAM) { handledOn = std::this_thread::get_id(); };
    bool returnedAfterHandler = false;
    OnAcquisitionThread([&] {
        Data().NotifyHandlers(6, VIEW_BLOCK_READY, 0);
        returnedAfterHandler = log.size() == 1;
    });
    EXPECT_EQ(handledOn, std::this_thread::get_id());
    EXPECT_TRUE(returnedAfterHandler);
}

} // namespace
