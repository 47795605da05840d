// The alarm editor's conditions: parameter kinds and which may share an alarm, the lists each
// condition offers, what a change of parameter clears, the enabled controls, and the rows OK
// writes with their checks.
#include "AlarmConditions.h"

#include "common/TextField.h"
#include "datafiles/FilterStrings.h"
#include "desk/DeskStrings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace
{

using C = CAlarmConditions;

QString ItemText(int code)
{
    return code == 5 ? QStringLiteral("Амплитуда (дБ)") : QStringLiteral("p%1").arg(code);
}

// "3", "#3" name channel 3; other texts name none.
uint32_t ParseChannel(const QString& text)
{
    bool ok = false;
    const uint32_t n = QString(text).remove(QLatin1Char('#')).toUInt(&ok);
    return ok ? n : 0;
}

bool Offers(const C& c, int k, int code)
{
    return std::find(c.List(k).begin(), c.List(k).end(), code) != c.List(k).end();
}

} // namespace

TEST(AlarmConditions, KindsRangesAndWhichParametersGoTogether)
{
    struct SKind {
        int code;
        int kind;
        bool ranges;
    };
    const SKind kinds[] = {
        {2, C::KIND_CHANNEL, true}, {56, C::KIND_CHANNEL, false}, {59, C::KIND_HIT, false},
        {60, C::KIND_HIT, false},   {5, C::KIND_HIT, true},       {19, C::KIND_HIT, false},
        {23, C::KIND_HIT, true},    {58, C::KIND_HIT, false},     {27, C::KIND_BLOCK, true},
        {33, C::KIND_BLOCK, true},  {1003, C::KIND_BLOCK, true},  {34, C::KIND_EVENT, false},
        {47, C::KIND_EVENT, false}, {52, C::KIND_EVENT, false},   {53, C::KIND_NONE, false},
        {55, C::KIND_EVENT, false}, {1000, C::KIND_NONE, false},  {-1, C::KIND_NONE, false},
    };
    for (const SKind& k : kinds) {
        EXPECT_EQ(C::GetParamKind(k.code), k.kind) << k.code;
        EXPECT_EQ(C::HasRanges(k.code), k.ranges) << k.code;
    }
    struct SPair {
        int a, b;
        bool compatible;
    };
    const SPair pairs[] = {
        {5, 13, true},   {5, 2, true},   {2, 27, true},  {27, 1001, true}, {5, 27, false},   {27, 5, false},
        {42, 43, false}, {42, 2, false}, {5, 42, false}, {1000, 42, true}, {42, 1000, true}, {60, 59, true},
    };
    for (const SPair& p : pairs)
        EXPECT_EQ(C::AreCompatible(p.a, p.b), p.compatible) << p.a << " with " << p.b;

    // The first list: hit, block and event parameters in their order, "none" last; the third
    // parametric input only beside three inputs.
    const std::vector<int> list = C::ParamList(0);
    EXPECT_EQ(list.front(), 59);
    EXPECT_EQ(list.back(), C::NONE);
    EXPECT_EQ(std::count(list.begin(), list.end(), 1003), 1);
    EXPECT_EQ(list.size(), 44u);
    for (int type : {2, 5}) {
        const std::vector<int> two = C::ParamList(type);
        EXPECT_EQ(std::count(two.begin(), two.end(), 1003), 0);
        EXPECT_EQ(two.size(), 43u);
    }
}

TEST(AlarmConditions, EachListOffersWhatGoesWithTheConditionsBefore)
{
    C c;
    QString name;
    EXPECT_TRUE(c.List(1).empty()) << "lists 2 to 4 start empty";
    // An amplitude first names a new alarm.
    c.Choose(0, 5, &name, ItemText);
    EXPECT_EQ(name, QStringLiteral("Амплитуда (дБ)"));
    EXPECT_TRUE(Offers(c, 1, 13));
    EXPECT_TRUE(Offers(c, 1, 2));
    EXPECT_FALSE(Offers(c, 1, 27)) << "no block parameter beside a hit";
    EXPECT_FALSE(Offers(c, 1, 42)) << "never an event in lists 2 to 4";
    EXPECT_TRUE(Offers(c, 1, C::NONE));
    c.Choose(0, 11, &name, ItemText);
    EXPECT_EQ(name, QStringLiteral("Амплитуда (дБ)")) << "a name is kept";

    // A block parameter first: the channel, the block parameters, the inputs and "none".
    C block;
    block.Choose(0, 27, nullptr, ItemText);
    EXPECT_EQ(block.List(1), (std::vector<int>{2, 27, 28, 29, 30, 31, 32, 33, 1001, 1002, 1003, C::NONE}));
    EXPECT_TRUE(block.List(2).empty());

    // An event stands alone: the other lists and every join are disabled.
    C event;
    event.Choose(0, 42, nullptr, ItemText);
    EXPECT_TRUE(event.IsListEnabled(0));
    for (int k = 1; k < 4; ++k) {
        EXPECT_FALSE(event.IsListEnabled(k)) << k;
        EXPECT_FALSE(event.IsJoinEnabled(k)) << k;
    }
    EXPECT_EQ(event.List(1), std::vector<int>{C::NONE});
}

TEST(AlarmConditions, AChangeOfParameterClearsWhatNoLongerFits)
{
    auto three = [] {
        C c;
        c.Choose(0, 5, nullptr, ItemText);
        c.Choose(1, 2, nullptr, ItemText);
        c.Bound(1, 0) = QStringLiteral("1");
        c.Choose(2, 15, nullptr, ItemText);
        c.Bound(2, 1) = QStringLiteral("30");
        return c;
    };
    // To a duration (another hit parameter): conditions 2 and 3 stay.
    C kept = three();
    kept.Choose(0, 13, nullptr, ItemText);
    EXPECT_EQ(kept.Code(1), 2);
    EXPECT_EQ(kept.Code(2), 15);
    EXPECT_EQ(kept.Bound(2, 1), QStringLiteral("30"));
    // To a continuous activity (a block parameter): conditions 2 to 4 go, with their bounds.
    C cleared = three();
    cleared.Choose(0, 30, nullptr, ItemText);
    EXPECT_EQ(cleared.Code(0), 30);
    for (int k = 1; k < 4; ++k) {
        EXPECT_EQ(cleared.Code(k), C::NONE) << k;
        EXPECT_FALSE(cleared.InUse(k)) << k;
    }
    EXPECT_TRUE(cleared.Bound(1, 0).isEmpty());
    EXPECT_TRUE(cleared.Bound(2, 1).isEmpty());
    EXPECT_TRUE(Offers(cleared, 1, 31));
    EXPECT_TRUE(cleared.List(2).empty());

    // "None" for condition 2: conditions 2 to 4 lose their parameters, condition 2 keeps its list
    // and bound texts, the later ones lose theirs.
    C none = three();
    none.Choose(1, C::NONE, nullptr, ItemText);
    EXPECT_EQ(none.Code(0), 5);
    EXPECT_FALSE(none.InUse(1));
    EXPECT_FALSE(none.List(1).empty());
    EXPECT_EQ(none.Bound(1, 0), QStringLiteral("1"));
    EXPECT_TRUE(none.List(2).empty());
    EXPECT_TRUE(none.Bound(2, 1).isEmpty());
    EXPECT_FALSE(none.IsListEnabled(2));
    // "None" for condition 1 clears its own bounds too.
    C first = three();
    first.Bound(0, 0) = QStringLiteral("40");
    first.Choose(0, C::NONE, nullptr, ItemText);
    EXPECT_TRUE(first.Bound(0, 0).isEmpty());
    EXPECT_FALSE(first.InUse(0));
    // A parameter the list does not offer counts as none.
    C stray = three();
    stray.Choose(1, 42, nullptr, ItemText);
    EXPECT_FALSE(stray.InUse(1));

    // Enabling: bounds only for parameters with ranges, the channel column beside an input.
    C e;
    e.Choose(0, 59, nullptr, ItemText);
    EXPECT_FALSE(e.AreBoundsEnabled(0));
    EXPECT_TRUE(e.IsListEnabled(1));
    EXPECT_TRUE(e.IsJoinEnabled(1));
    EXPECT_FALSE(e.IsJoinEnabled(2));
    EXPECT_FALSE(e.IsListEnabled(2));
    e.Choose(1, 2, nullptr, ItemText);
    EXPECT_TRUE(e.AreBoundsEnabled(1));
    EXPECT_FALSE(e.IsChannelColumnShown());
    C input;
    input.Choose(0, 1002, nullptr, ItemText);
    EXPECT_TRUE(input.IsChannelColumnShown());
}

TEST(AlarmConditions, OkWritesTheRowsFromTheBoundTexts)
{
    struct SCase {
        const char* name;
        int code;
        std::array<const char*, 6> bounds; // lower and upper of ranges 1, 2, 3
        UINT message;
        std::array<uint8_t, 3> flags;
        std::array<double, 6> values;
    };
    const SCase cases[] = {
        {"closed and one-sided ranges",
         5,
         {"10", "20", "", "", "50", ""},
         0,
         {3, 0, 1},
         {10, 20, 0, 0, 50, 0}},
        {"a range of one bound above", 13, {"", " 7.5 ", "", "", "", ""}, 0, {2, 0, 0}, {0, 7.5, 0, 0, 0, 0}},
        {"lower above upper", 5, {"50", "20", "", "", "", ""}, zk::ids::IDS_BAD_RANGE, {}, {}},
        {"an unreadable number", 5, {"abc", "", "", "", "", ""}, 0, {1, 0, 0}, {0, 0, 0, 0, 0, 0}},
        {"channels", 2, {"#2", "5", "", "", "", ""}, 0, {3, 0, 0}, {2, 5, 0, 0, 0, 0}},
        {"a text that names no channel", 2, {"plate", "", "", "", "", ""}, zk::ids::IDS_BAD_RANGE, {}, {}},
        {"channels the wrong way round", 2, {"6", "5", "", "", "", ""}, zk::ids::IDS_BAD_RANGE, {}, {}},
    };
    for (const SCase& t : cases) {
        SCOPED_TRACE(t.name);
        C c;
        c.Choose(0, t.code, nullptr, ItemText);
        for (int i = 0; i < 6; ++i)
            c.Bound(0, i) = QString::fromUtf8(t.bounds[size_t(i)]);
        std::array<TAGFilterCond, 4> rows{};
        ASSERT_EQ(c.MakeRows(&rows, ItemText, ParseChannel), t.message);
        if (t.message)
            continue;
        EXPECT_EQ(rows[0].nParam, t.code);
        EXPECT_EQ(rows[0].bUse, 1);
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(rows[0].nBounds[r], t.flags[size_t(r)]) << "range " << r;
            EXPECT_DOUBLE_EQ(rows[0].dMin[r], t.values[size_t(r * 2)]) << "range " << r;
            EXPECT_DOUBLE_EQ(rows[0].dMax[r], t.values[size_t(r * 2 + 1)]) << "range " << r;
        }
        for (int k = 1; k < 4; ++k) {
            EXPECT_EQ(rows[size_t(k)].nParam, -1);
            EXPECT_EQ(rows[size_t(k)].bUse, 0);
        }
    }

    // No condition at all.
    std::array<TAGFilterCond, 4> rows{};
    EXPECT_EQ(C().MakeRows(&rows, ItemText, ParseChannel), desk::IDS_ALARM_NO_NOTICE);

    // Written rows come back as they were shown; a row not in use ends the conditions.
    C c;
    c.Choose(0, 2, nullptr, ItemText);
    c.Bound(0, 0) = QStringLiteral("3");
    c.Choose(1, 5, nullptr, ItemText);
    c.Bound(1, 2) = QStringLiteral("40");
    c.Bound(1, 3) = QStringLiteral("60");
    ASSERT_EQ(c.MakeRows(&rows, ItemText, ParseChannel), 0u);
    EXPECT_EQ(CopyAnsiToWide(rows[1].szName, int(sizeof rows[1].szName)), QStringLiteral("Амплитуда (дБ)"));
    C back;
    back.SetRows(rows, [](uint32_t channel) { return QStringLiteral("#%1").arg(channel); });
    EXPECT_EQ(back.Code(0), 2);
    EXPECT_EQ(back.Bound(0, 0), QStringLiteral("#3"));
    EXPECT_EQ(back.Code(1), 5);
    EXPECT_EQ(back.Bound(1, 2), QStringLiteral("40"));
    EXPECT_EQ(back.Bound(1, 3), QStringLiteral("60"));
    EXPECT_TRUE(back.Bound(1, 0).isEmpty());
    EXPECT_TRUE(Offers(back, 2, 13));
    rows[0].bUse = 0;
    C gap;
    gap.SetRows(rows, nullptr);
    EXPECT_FALSE(gap.InUse(0));
    EXPECT_FALSE(gap.InUse(1)) << "a condition shows only after all before it";
}

TEST(AlarmConditions, OnlyAnAlarmThatCanTellNothingIsRefused)
{
    // active, marker, sound on, playable, section on, complete
    EXPECT_FALSE(C::NoticeWorks(true, false, true, false, true, false));
    EXPECT_TRUE(C::NoticeWorks(false, false, true, false, true, false));
    EXPECT_TRUE(C::NoticeWorks(true, true, true, false, true, false));
    EXPECT_TRUE(C::NoticeWorks(true, false, false, false, true, false));
    EXPECT_TRUE(C::NoticeWorks(true, false, true, true, true, false));
    EXPECT_TRUE(C::NoticeWorks(true, false, true, false, false, false));
    EXPECT_TRUE(C::NoticeWorks(true, false, true, false, true, true));
}
