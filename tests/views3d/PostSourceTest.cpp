// The 3-D correlation window picks where a block's points come from by its three parameter codes:
// time with two parametric inputs, one averaged parameter with time or inputs, all parametric, all
// averaged, and the hits for everything else.
#include "views3d/3DPostWnd.h"

#include <gtest/gtest.h>

TEST(PostSource, ChosenByTheThreeCodes)
{
    struct Case {
        int32_t codes[3];
        C3DPostWnd::ESource source;
        int axis;
    };
    const Case cases[] = {
        {{1, 1001, 1002}, C3DPostWnd::SOURCE_PARAMETRIC_TIME, 0},
        {{1001, 1, 1004}, C3DPostWnd::SOURCE_PARAMETRIC_TIME, 1},
        {{1003, 1002, 1}, C3DPostWnd::SOURCE_PARAMETRIC_TIME, 2},
        {{27, 1, 1001}, C3DPostWnd::SOURCE_AVERAGED_AXIS, 0},
        {{1, 32, 1}, C3DPostWnd::SOURCE_AVERAGED_AXIS, 1},
        {{1002, 1001, 29}, C3DPostWnd::SOURCE_AVERAGED_AXIS, 2},
        {{1001, 1002, 1003}, C3DPostWnd::SOURCE_PARAMETRIC, 0},
        {{27, 28, 30}, C3DPostWnd::SOURCE_AVERAGED, 0},
        // An averaged code beside a hit parameter, or two averaged beside time: the hits.
        {{27, 5, 1}, C3DPostWnd::SOURCE_HITS, 0},
        {{27, 28, 1}, C3DPostWnd::SOURCE_HITS, 0},
        {{1, 1001, 5}, C3DPostWnd::SOURCE_HITS, 0},
        {{5, 11, 1}, C3DPostWnd::SOURCE_HITS, 0},
        {{1, 1, 1001}, C3DPostWnd::SOURCE_HITS, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.codes[0] << ", " << c.codes[1] << ", " << c.codes[2]);
        int axis = -1;
        EXPECT_EQ(C3DPostWnd::ChooseSource(c.codes, &axis), c.source);
        EXPECT_EQ(axis, c.axis);
    }
}
