// A location map's ranges in its window: with the keep-shape option the tighter axis is widened so
// that a millimetre is as long across as up (when the scheme is laid out, when the window is
// resized, when the ranges go back to automatic), and only while both strips are automatic; a
// metafile behind a map spans the scheme's X extent.
#include "ViewFixture.h"

#include "views/2DView.h"
#include "views/GraphWnd.h"
#include "views/ScaleWnd.h"

#include "common/TextField.h"
#include "kernel/Kernel.h"

#include <QCoreApplication>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

#include <memory>

namespace
{

class MapShape : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = std::make_unique<CTestViewFrame>(kernel);
        frame->m_Main.show();
        view = new C2DView;
        ASSERT_TRUE(view->Create(QStringLiteral("Карта"), frame->Area(), 1, 0));
        view->m_bLocation = 1;
        view->Frame()->show();
        plot = view->m_pGraph;
        ASSERT_NE(plot, nullptr);
        PlotSize(400, 400);
    }
    void TearDown() override { frame.reset(); }
    // Sizes the window so that its plot area is w x h pixels (the strips take the rest).
    void PlotSize(int w, int h)
    {
        for (int i = 0; i < 6 && (plot->width() != w || plot->height() != h); ++i) {
            view->Frame()->resize(view->Frame()->size() + QSize(w - plot->width(), h - plot->height()));
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(plot->size(), QSize(w, h));
    }
    // A planar scheme of width x height millimetres from the origin.
    void Scheme(int type, int keep, int width, int height)
    {
        plot->SetGraphType(type, 0);
        plot->SetKeepAspect(keep);
        const int origin[2] = {0, 0};
        ASSERT_EQ(plot->PreparePixel(width, height, {}, 10, origin, 0, 0, 0, 0, 0, 0, 0), 1);
    }
    // The strips' ranges: x from, y top, x to, y bottom.
    SDataRange Strips() const
    {
        return {view->m_pScaleX->m_State.nFrom, view->m_pScaleY->m_State.nTo, view->m_pScaleX->m_State.nTo,
                view->m_pScaleY->m_State.nFrom};
    }

    CKernel kernel;
    std::unique_ptr<CTestViewFrame> frame;
    C2DView* view = nullptr;
    CGraphWnd* plot = nullptr;
};

struct ShapeCase {
    const char* name;
    int type, keep, width, height;
    SDataRange expected;
};

const ShapeCase kShapes[] = {
    {"ThePlainSchemeIsStretched", 3, 0, 1000, 500, {0, 500, 1000, 0}},
    {"AWideSchemeGetsATallerYRange", 3, 1, 1000, 500, {0, 1000, 1000, 0}},
    {"ALongPlateIsDrawnSquare", 3, 1, 2000, 500, {0, 2000, 2000, 0}},
    {"ATallSchemeGetsAWiderXRange", 3, 1, 500, 1000, {0, 1000, 1000, 0}},
    {"ThePictureSchemeToo", 13, 1, 2000, 500, {0, 2000, 2000, 0}},
    // The linear layout's Y axis counts events: no shape to keep.
    {"LocationBarsAreNotScaled", 4, 1, 1000, 500, {0, 500, 1000, 0}},
};

class MapShapes : public MapShape, public ::testing::WithParamInterface<ShapeCase>
{
};

TEST_P(MapShapes, OnASquarePlot)
{
    const ShapeCase& c = GetParam();
    if (c.type == 4) {
        ASSERT_EQ(plot->CreateLocalBars(10, c.width, 0, 0), 1);
    }
    Scheme(c.type, c.keep, c.width, c.height);
    EXPECT_EQ(Strips(), c.expected);
    EXPECT_EQ(plot->GetDataRange(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, MapShapes, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MapShape, AResizedWindowKeepsTheShapeAndAFixedRangeIsLeftAlone)
{
    Scheme(3, 1, 1000, 500);
    // Twice as wide as high: the scheme fits as it is.
    PlotSize(800, 400);
    EXPECT_EQ(Strips(), (SDataRange{0, 500, 1000, 0}));
    // Twice as high as wide: four times the scheme's height.
    PlotSize(300, 600);
    EXPECT_EQ(Strips(), (SDataRange{0, 2000, 1000, 0}));
    // The operator's fixed X range stays, whatever the size.
    view->m_pScaleX->SetAutoRange(0);
    view->SetRanges(100, 2000, 600, 0, 0);
    PlotSize(400, 400);
    EXPECT_EQ(Strips(), (SDataRange{100, 2000, 600, 0}));
}

TEST_F(MapShape, TheOptionSwitchedOnAndTheRangesBackToAutomaticKeepTheShape)
{
    Scheme(3, 0, 2000, 500);
    ASSERT_EQ(Strips(), (SDataRange{0, 500, 2000, 0}));
    plot->SetKeepAspect(1);
    EXPECT_EQ(Strips(), (SDataRange{0, 2000, 2000, 0}));
    // A zoom and the way back to the start: the automatic ranges are the scheme's, its shape kept.
    plot->m_bBand = 1;
    plot->m_rcBandStart = QPoint(200, 200);
    plot->m_rcBandEnd = QPoint(900, 900);
    view->ZoomIn(1, 1);
    ASSERT_NE(Strips(), (SDataRange{0, 2000, 2000, 0}));
    view->ZoomBack();
    EXPECT_EQ(Strips(), (SDataRange{0, 2000, 2000, 0}));
    view->ResetScales();
    EXPECT_EQ(Strips(), (SDataRange{0, 2000, 2000, 0}));
}

// The background picture of a map spans the scheme's X extent, from the left edge the record keeps;
// under location bars its height follows its width and the Y range stays fixed.
TEST_F(MapShape, ABackgroundPictureSpansTheSchemesXExtent)
{
    Scheme(3, 0, 2000, 1000);
    const QString path = QStringLiteral("/nowhere/scheme.wmf");
    view->LoadPicture(path);
    const TAGPictureData& p = plot->m_Picture;
    EXPECT_EQ(p.bShow, 1);
    EXPECT_EQ((std::array<int, 4>{p.nLeft, p.nTop, p.nRight, p.nBottom}),
              (std::array<int, 4>{0, 1000, 2000, 0}));
    EXPECT_EQ(p.bKeepAspect, 0);
    EXPECT_EQ(p.nKind, PICTURE_WMF);
    EXPECT_EQ(CopyAnsiToWide(p.szPath, int(sizeof p.szPath)), path);

    ASSERT_EQ(plot->CreateLocalBars(10, 3000, 0, 0), 1);
    Scheme(4, 0, 3000, 100);
    plot->m_Picture.nBottom = -7;
    ASSERT_EQ(+view->m_pScaleY->m_State.bAuto, 1);
    view->LoadPicture(path);
    EXPECT_EQ(p.nRight, 3000);
    EXPECT_EQ(p.nTop, 100);
    EXPECT_EQ(p.nBottom, -7);
    EXPECT_EQ(p.bKeepAspect, 1);
    EXPECT_EQ(+view->m_pScaleY->m_State.bAuto, 0);
}

} // namespace
