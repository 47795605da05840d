// The 3-D windows on screen (run under an X server with Mesa): a histogram's picture probed at its
// background and at a bar, the copy's width, the page-state record, the histogram's binning, the
// location views showing located sources, and pictures of each window for looking at
// (ZK_SHOT_DIR names a folder to write them to).
#include "../kernel/BoxRecorder.h"
#include "../kernel/DialogScript.h"
#include "../views/ViewFixture.h"
#include "Loc3DWindowsEnv.h"
#include "PlotPicture.h"
#include "tests/location/VesselScenes.h"

#include "views3d/3DHistWnd.h"
#include "views3d/3DLocalWnd.h"
#include "views3d/3DPostWnd.h"

#include "common/TextField.h"
#include "kernel/DataMessages.h"
#include "location/LGroup3DCalc.h"
#include "location/LocCritData.h"
#include "location/LocSetupData.h"
#include "location/LocalMan.h"
#include "platform/Win.h"
#include "views/GLSurfaceCheck.h"
#include "views/GSetupDlg.h"
#include "views/ScaleSetupDlg.h"
#include "views/ViewMessages.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace
{

QColor ColourOf(uint32_t colorRef)
{
    return QColor(int(colorRef & 0xFF), int((colorRef >> 8) & 0xFF), int((colorRef >> 16) & 0xFF));
}

bool Near(QColor a, QColor b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

void Shot(QWidget* w, const char* name)
{
    const QString dir = qEnvironmentVariable("ZK_SHOT_DIR");
    if (dir.isEmpty())
        return;
    // What the X server shows: the GL picture with the texts painted over it.
    QApplication::processEvents();
    const QRect r(w->mapToGlobal(QPoint(0, 0)), w->size());
    QGuiApplication::primaryScreen()
        ->grabWindow(0, r.x(), r.y(), r.width(), r.height())
        .save(dir + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png"));
}

// The frame around the windows, with the status-bar panes and the file prompt the 3-D plots use.
class C3DTestFrame : public CTestViewFrame
{
public:
    using CTestViewFrame::CTestViewFrame;
    void SetStatusText(int pane, const QString& text) override { panes[pane] = text; }
    QString panes[4];
    QStringList prompts;
    QString answer;
    // The file prompts, answered on the file-name seam while the frame lives.
    struct Answers {
        explicit Answers(C3DTestFrame& f)
        {
            m_previous = platform::SetFileNameHandler([&f](const platform::FileNameRequest& r, QStringList* chosen) {
                const int save = r.mode == platform::FileNameRequest::saveFile ? 1 : 0;
                f.prompts << QStringLiteral("%1|%2|%3").arg(save).arg(r.filter, r.defaultExt);
                *chosen = QStringList{f.answer};
                return !f.answer.isEmpty();
            });
        }
        ~Answers() { platform::SetFileNameHandler(m_previous); }
        platform::FileNameHandler m_previous;
    } answers{*this};
};

class Windows3D : public ::testing::Test
{
protected:
    Windows3D() : kernelPtr(MakeKernel(dir)), kernel(*kernelPtr), frame(kernel) { frame.m_Main.show(); }
    static std::unique_ptr<CKernel> MakeKernel(const QTemporaryDir& dir)
    {
        auto k = std::make_unique<CKernel>();
        EXPECT_EQ(k->InitKernel(1, dir.filePath(QStringLiteral("none.cfg")), QString()), 1);
        return k;
    }
    template <class W> W* Make(const QString& title, int classIndex, int kind, int param)
    {
        auto* w = new W;
        const QRect rect(10, 10, 420, 360);
        EXPECT_TRUE(w->Create(title, frame.Area(), classIndex, kind, param, &rect));
        w->Frame()->show();
        w->Frame()->setGeometry(rect);
        return w;
    }
    // Lets the window lay out and paint.
    static void Settle(QWidget* w)
    {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QTest::qWait(5);
        }
        w->repaint();
        QApplication::processEvents();
    }
    // A volume location window of a block, with a sensor at two opposite corners (the first at
    // first, placed where the caller says).
    C3DLocalWnd* MakeVolume(uint32_t length, uint32_t width, uint32_t height, int32_t x0 = 0, int32_t y0 = 0,
                            int32_t z0 = 0, int32_t second = 1)
    {
        C3DLocalWnd* vol = Make<C3DLocalWnd>(QStringLiteral("Объём"), 7, 5, 0);
        vol->m_nSchemeKind = 5;
        vol->m_nLength = length;
        vol->m_nWidth = width;
        vol->m_nRadius = height;
        vol->m_nSensors = 2;
        vol->m_arrPoints3D = {{0, 0, x0, y0, z0, 0x00FFFF},
                              {second, 0, int32_t(length), int32_t(width), int32_t(height), 0x00FF00}};
        EXPECT_TRUE(vol->SetupModel());
        return vol;
    }
    // The model of a location window on a surface: kind and param as the window is created with,
    // then its sizes.
    struct SSurface {
        int kind, param;
        uint32_t length, radius, width, head1, head2;
    };
    // A location window of that model with those sensors, set up; null when it cannot be.
    C3DLocalWnd* MakeSurface(const SSurface& m, std::vector<CLocalPoint> sensors)
    {
        C3DLocalWnd* w = Make<C3DLocalWnd>(QStringLiteral("3D"), 7, m.kind, m.param);
        w->m_nSchemeKind = m.kind;
        w->m_nLength = m.length;
        w->m_nRadius = m.radius;
        w->m_nWidth = m.width;
        w->m_nHead1 = m.head1;
        w->m_nHead2 = m.head2;
        w->m_nSensors = uint32_t(sensors.size());
        w->m_arrPoints = std::move(sensors);
        return w->SetupModel() ? w : nullptr;
    }
    // A histogram of amplitude (2 dB bins) against duration (bins of stepY), all channels summed
    // (one row: an off-line kernel has no channels); null when it cannot be made.
    C3DHistWnd* MakeHistogram(float stepY)
    {
        C3DHistWnd* w = Make<C3DHistWnd>(QStringLiteral("Гистограмма"), 5, 5, 0);
        CHistWin d;
        d.nX = 5;
        d.nY = 13;
        d.fStepX = 2.0f;
        d.fStepY = stepY;
        d.bSummed = 1;
        if (!w->SetDescriptor(d))
            return nullptr;
        C3DGraphWnd* g = w->Graph();
        if (g->RowCount() == 0 && !g->CreateFullLines(1, uint32_t(w->m_nBinX), uint32_t(w->m_nBinY), 0, 1))
            return nullptr;
        return w;
    }
    // The on-screen picture of the plot.
    static QImage Picture(C3DView* v)
    {
        Settle(v);
        return PlotPicture(v->Graph());
    }

    BoxRecorder boxes;
    QTemporaryDir dir;
    std::unique_ptr<CKernel> kernelPtr;
    CKernel& kernel;
    C3DTestFrame frame;
};

} // namespace

TEST_F(Windows3D, HistogramBarsAreDrawnWhereTheyBelong)
{
    C3DHistWnd* w = MakeHistogram(0.5f);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->m_nBinX, 2000); // 2 dB in thousandths
    EXPECT_EQ(w->m_nBinY, 1);    // 0.5 rounds to 1
    C3DGraphWnd* g = w->Graph();
    // 45.6 dB is counted in the bin at 46 dB.
    for (int i = 0; i < 9; ++i)
        w->CountValues(0, 45600, 5);
    w->CountValues(0, 20000, 2);
    ASSERT_EQ(g->m_arrRows[0].nCount, 2u);
    EXPECT_FLOAT_EQ(g->m_arrRows[0].pPoints[1].x, 46000);
    EXPECT_FLOAT_EQ(g->m_arrRows[0].pPoints[1].z, 9);
    g->UpdateShownChannels();

    const QImage image = Picture(w);
    ASSERT_FALSE(image.isNull());
    const double dpr = image.devicePixelRatio();
    auto at = [&](double x, double y) { return image.pixelColor(int(x * dpr), int(y * dpr)); };
    // The background shows in a corner of the plot area.
    EXPECT_TRUE(Near(at(3, 3), ColourOf(g->m_crBack), 8)) << at(3, 3).name().toStdString();
    // The top of the tall bar, in the colour of the summed row.
    const C3DPointRow& row = g->m_arrRows[0];
    const TAGPoint3D& bin = row.pPoints[1];
    const float fx = float((bin.x - g->m_nAxisMin[0]) * g->m_fScale[0]);
    const float fy = float((bin.y - g->m_nAxisMin[1]) * g->m_fScale[1]);
    const float fz = float(std::min(g->m_dEZ, double(bin.z - g->m_nAxisMin[2]) * g->m_fScale[2]));
    const TAGPoint3D top{fx + float(g->m_nMaxCell * g->m_fScale[0] / 2),
                         fy + float(g->m_nTotal * g->m_fScale[1] / 2), fz};
    double qx, qy;
    ASSERT_TRUE(g->ModelToClient(top, qx, qy));
    const uint32_t total = kernel.H_GetTotalColor();
    bool found = false;
    for (int dy = -3; dy <= 3 && !found; ++dy)
        for (int dx = -3; dx <= 3 && !found; ++dx)
            found = Near(at(qx + dx, qy + dy), ColourOf(total));
    EXPECT_TRUE(found) << "bar top at " << qx << ", " << qy << ": " << at(qx, qy).name().toStdString();
    Shot(w->Frame(), "hist3d");

    // The copy: width rounded up to a multiple of 4, white background.
    const QImage copy = g->RenderImage(301, 250);
    EXPECT_EQ(copy.width(), 304);
    EXPECT_EQ(copy.height(), 250);
    EXPECT_EQ(copy.pixelColor(1, 1), QColor(Qt::white));
}

namespace
{

// Hit values for a histogram of the logarithmic amplitude per count against duration: field 25 is
// the counts word in hundredths, the duration (field 15) the duration word.
class LogAmpConv : public IHitConv
{
public:
    double AmpDb(const TAG_EV_DATA_OUT&) override { return 0; }
    double AmpMkV(const TAG_EV_DATA_OUT&) override { return 0; }
    double AmpRms(const TAG_EV_DATA_OUT&) override { return 0; }
    double EnerDb(const TAG_EV_DATA_OUT&) override { return 0; }
    double EnerJ(const TAG_EV_DATA_OUT&) override { return 0; }
    double Marse(const TAG_EV_DATA_OUT&) override { return 0; }
    double Extract(const TAG_EV_DATA_OUT& h, int field) override
    {
        return field == 25 ? h.wCounts / 100.0 : field == 15 ? h.wDuration : 0;
    }
    uint32_t ExtractAv(const TAG_EV_AVG_OUT&, int) override { return 0; }
    double ChannelDadc(unsigned) override { return 1; }
    double Din() override { return 1; }
    double ParK1(unsigned, unsigned) override { return 1; }
    double ParK2(unsigned, unsigned) override { return 0; }
    int ParEnabled(unsigned, unsigned) override { return 0; }
};

} // namespace

// The 3-D histogram of the logarithmic amplitude per count (code 81) counts in the thousandths its
// axis shows: 40 hits of 0.83 to 3.4 (five each of eight values) stand in eight bins 0.2 wide, from
// 800 to 3400, five hits in each.
TEST_F(Windows3D, LogAmplitudePerCountIsCountedInThousandths)
{
    C3DHistWnd* w = Make<C3DHistWnd>(QStringLiteral("Гистограмма"), 5, 5, 0);
    CHistWin d;
    d.nX = 81;
    d.nY = 13;
    d.fStepX = 0.2f;
    d.fStepY = 1.0f;
    d.bSummed = 1;
    ASSERT_TRUE(w->SetDescriptor(d));
    EXPECT_EQ(w->m_nBinX, 200);
    C3DGraphWnd* g = w->Graph();
    if (g->RowCount() == 0) { // an off-line kernel has no channels: one channel, one summed row
        w->m_nChannels = 1;
        ASSERT_TRUE(g->CreateFullLines(1, uint32_t(w->m_nBinX), uint32_t(w->m_nBinY), 0, 1));
    }
    const uint16_t hundredths[] = {83, 120, 160, 200, 240, 280, 300, 340};
    std::vector<TAG_EV_DATA_OUT> hits(40);
    for (size_t i = 0; i < hits.size(); ++i) {
        hits[i].Time = {1, int32_t(i)};
        hits[i].wCounts = hundredths[i / 5];
        hits[i].wDuration = 100;
    }
    SPostBlock block;
    block.hits = {hits.data()};
    block.hitCounts = {uint32_t(hits.size())};
    LogAmpConv conv;
    w->CountBlock(conv, block, 0);
    std::map<float, float> bins; // bin on X: hits
    const C3DPointRow& row = g->m_arrRows[0];
    for (uint32_t i = 0; i < row.nCount; ++i)
        if (row.pPoints[i].z > 0)
            bins[row.pPoints[i].x] += row.pPoints[i].z;
    const std::map<float, float> expected{{800, 5},  {1200, 5}, {1600, 5}, {2000, 5},
                                          {2400, 5}, {2800, 5}, {3000, 5}, {3400, 5}};
    EXPECT_EQ(bins, expected);
    EXPECT_DOUBLE_EQ(w->m_dLastX, 3400);
    // Refitted and drawn as after a block of the kernel.
    SendMessage(w->GetSafeHwnd(), WM_VIEW_DATA, VIEW_SHOW_CHANGED, 0);
    Picture(w);
    Shot(w->Frame(), "hist3d_logamp");
}

// The axis numbers and titles are painted over the GL picture: where the glyphs of each text fall,
// the picture shows the text's colour.
TEST_F(Windows3D, AxisTextsShowOverThePicture)
{
    C3DHistWnd* w = Make<C3DHistWnd>(QStringLiteral("Гистограмма"), 5, 5, 0);
    CHistWin d;
    d.nX = 5;
    d.nY = 13;
    d.fStepX = 2.0f;
    d.fStepY = 0.5f;
    d.bSummed = 1;
    ASSERT_TRUE(w->SetDescriptor(d));
    C3DGraphWnd* g = w->Graph();
    if (g->RowCount() == 0) { // an off-line kernel has no channels: one summed row
        ASSERT_TRUE(g->CreateFullLines(1, uint32_t(w->m_nBinX), uint32_t(w->m_nBinY), 0, 1));
    }
    const QImage image = Picture(w).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(image.isNull());
    const auto& labels = g->Labels();
    ASSERT_GE(labels.size(), 3u); // at least the three axis titles
    const double dpr = image.devicePixelRatio();
    int glyphs = 0, shown = 0;
    for (const C3DGraphWnd::SLabel& l : labels) {
        ASSERT_FALSE(Near(l.colour, ColourOf(g->m_crBack), 60)) << l.text.toStdString();
        // The text alone, drawn where the plot draws it.
        QImage mask(image.size(), QImage::Format_ARGB32_Premultiplied);
        mask.setDevicePixelRatio(dpr);
        // The same font size in pixels as on the screen.
        mask.setDotsPerMeterX(qRound(g->logicalDpiX() / 0.0254));
        mask.setDotsPerMeterY(qRound(g->logicalDpiY() / 0.0254));
        mask.fill(Qt::transparent);
        {
            QPainter p(&mask);
            p.setFont(g->font());
            p.setPen(Qt::black);
            p.drawText(QPointF(l.pos.x() / dpr, (image.height() - l.pos.y()) / dpr), l.text);
        }
        for (int y = 0; y < mask.height(); ++y)
            for (int x = 0; x < mask.width(); ++x)
                if (qAlpha(mask.pixel(x, y)) > 220) {
                    ++glyphs;
                    shown += Near(image.pixelColor(x, y), l.colour, 60) ? 1 : 0;
                }
    }
    ASSERT_GT(glyphs, 20);
    EXPECT_GT(shown, glyphs * 6 / 10) << shown << " of " << glyphs << " glyph pixels";
}

// The window-parameters dialog shows the plot's grids and colours and gives the edited ones back;
// the mesh overlay cleared in it frees the mesh.
TEST_F(Windows3D, WindowParametersGoBackToThePlot)
{
    C3DHistWnd* w = Make<C3DHistWnd>(QStringLiteral("Гистограмма"), 5, 5, 0);
    C3DGraphWnd* g = w->Graph();
    g->SetAxisFrameModes(1, 0, 2);
    CGSetupDlg dlg(g, g->m_nGraphMode, g->m_nOrientation, int(g->m_arrRows.size()));
    g->FillSetupDialog(dlg);
    EXPECT_EQ(dlg.m_nLinesOrPoints, -1);
    EXPECT_EQ(dlg.m_bGridX, 1);
    EXPECT_EQ(dlg.m_bGridY, 0);
    EXPECT_EQ(dlg.m_bGridZ, 2);
    EXPECT_EQ(dlg.m_clrBack, g->m_crBack);
    EXPECT_EQ(dlg.m_clrLine, g->m_crFrame);
    EXPECT_EQ(dlg.m_Picture.bShow, 0);
    dlg.OnInitDialog();
    dlg.show();
    Settle(&dlg);
    Shot(&dlg, "params3d");
    // Each axis button opens the axis dialog of its own axis of the plot (the third one Z).
    const std::pair<int, int> buttons[] = {
        {CGSetupDlg::IDC_SCALE_X, 0}, {CGSetupDlg::IDC_SCALE_Y, 1}, {CGSetupDlg::IDC_SCALE_Y2, 2}};
    for (const auto& [id, axis] : buttons) {
        SCOPED_TRACE(axis);
        int before[3];
        for (int a = 0; a < 3; ++a)
            before[a] = g->m_pScales[a]->m_Data.nDivisions;
        const int divisions = before[axis] == 2 ? 3 : 2;
        const auto previous =
            platform::SetDialogHandler(platform::DialogHandlerFor<CScaleSetupDlg>([&](CScaleSetupDlg& d) {
                static_cast<QLineEdit*>(d.Control(CScaleSetupDlg::IDC_DIVISIONS))
                    ->setText(QString::number(divisions));
                if (axis == 2 && !qEnvironmentVariableIsEmpty("ZK_SHOT_DIR")) {
                    d.show();
                    Settle(&d);
                    Shot(&d, "scale3d_z");
                }
                d.OnOK();
                return d.result() == IDOK ? IDOK : IDCANCEL;
            }));
        auto* button = qobject_cast<QPushButton*>(dlg.Control(id));
        ASSERT_TRUE(button && button->isEnabled());
        button->click();
        platform::SetDialogHandler(previous);
        for (int a = 0; a < 3; ++a)
            EXPECT_EQ(g->m_pScales[a]->m_Data.nDivisions, a == axis ? divisions : before[a]) << "axis " << a;
    }
    dlg.m_clrBack = 0x102030;
    dlg.m_clrLine = 0x0000FF;
    dlg.m_bGridY = 1;
    g->ApplySetupDialog(dlg);
    EXPECT_EQ(g->m_crBack, 0x102030u);
    EXPECT_EQ(g->m_crFrame, 0x0000FFu);
    EXPECT_EQ(g->m_nAxisFrame[1], 1);
    EXPECT_EQ(g->m_nAxisFrame[2], 2);
    dlg.hide();
}

// A 3-D location window's parameters grey the «Локация» box and keep its buttons usable: «Очистить»
// takes the located events off the picture and «Вернуть» brings them back, from a dialog opened on
// the window as it stands and from one opened on a window already cleared.
TEST_F(Windows3D, WindowParametersClearAndRestoreALocationWindow)
{
    const int32_t x = 1000, y = 700;
    C3DLocalWnd* w = MakeSurface({2, 0, 2000, 500, 0, 0, 0},
                                 {{0, 0, x - 300, y, 0x00FFFF}, {1, 0, x + 300, y - 200, 0x00FF00}});
    ASSERT_NE(w, nullptr);
    for (int i = 0; i < 150; ++i)
        w->AddLocatedPoint(x + i % 3, y + i % 2, 0, 1);
    C3DGraphWnd* g = w->Graph();
    // The source's cell in the top level colour where the plot draws it.
    const auto sourceShown = [&] {
        const QImage image = Picture(w);
        TAGPoint3D p;
        g->ProjectSurface(p, x + g->m_nX0, y + g->m_nY0);
        double qx, qy;
        if (image.isNull() || !g->ModelToClient(p, qx, qy))
            return false;
        const QColor red = ColourOf(g->m_Cells.crLevels[4]);
        const double dpr = image.devicePixelRatio();
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx)
                if (Near(image.pixelColor(int((qx + dx) * dpr), int((qy + dy) * dpr)), red, 60))
                    return true;
        return false;
    };
    const auto counted = [g] {
        uint64_t n = 0;
        for (const TAGLocal3DPixel& px : g->m_arrPixels)
            n += px.nValue;
        return n;
    };
    const uint64_t located = counted();
    ASSERT_EQ(located, 150u);
    ASSERT_TRUE(sourceShown());

    struct SSeen {
        bool box = true, clear = false, restore = false; // enabled
        uint64_t counted = 0;
        bool shown = false;
    };
    const auto button = [](CGSetupDlg& d, int id) { return qobject_cast<QPushButton*>(d.Control(id)); };
    // The dialog as it opens, then after «Очистить» (when pressed) and after «Вернуть».
    const auto run = [&](bool clear, SSeen& opened, SSeen& cleared, SSeen& restored) {
        const auto seen = [&](CGSetupDlg& d) {
            SSeen s;
            s.box = d.Control(CGSetupDlg::IDC_LOC_GROUP)->isEnabled();
            s.clear = button(d, CGSetupDlg::IDC_CLEAR)->isEnabled();
            s.restore = button(d, CGSetupDlg::IDC_RESTORE)->isEnabled();
            s.counted = counted();
            s.shown = sourceShown();
            return s;
        };
        const auto previous =
            platform::SetDialogHandler(platform::DialogHandlerFor<CGSetupDlg>([&](CGSetupDlg& d) {
                opened = seen(d);
                Shot(&d, clear ? "params3d_loc" : "params3d_loc_cleared");
                if (clear) {
                    button(d, CGSetupDlg::IDC_CLEAR)->click();
                    cleared = seen(d);
                }
                button(d, CGSetupDlg::IDC_RESTORE)->click();
                restored = seen(d);
                return IDCANCEL; // the location actions stay
            }));
        g->ShowProperties();
        platform::SetDialogHandler(previous);
    };

    SSeen opened, cleared, restored;
    run(true, opened, cleared, restored);
    EXPECT_FALSE(opened.box);
    EXPECT_TRUE(opened.clear);
    EXPECT_FALSE(opened.restore);
    EXPECT_EQ(cleared.counted, 0u);
    EXPECT_FALSE(cleared.shown);
    EXPECT_TRUE(cleared.restore);
    EXPECT_EQ(restored.counted, located);
    EXPECT_TRUE(restored.shown);
    EXPECT_FALSE(restored.restore);

    // Cleared by the window's own command: the dialog opens with «Вернуть» usable.
    w->ViewCommand(4);
    ASSERT_EQ(counted(), 0u);
    run(false, opened, cleared, restored);
    EXPECT_FALSE(opened.box);
    EXPECT_TRUE(opened.restore);
    EXPECT_EQ(restored.counted, located);
    EXPECT_TRUE(restored.shown);
}

TEST_F(Windows3D, PageStateRoundTrips)
{
    C3DHistWnd* a = Make<C3DHistWnd>(QStringLiteral("A"), 5, 5, 0);
    a->Scale(0)->m_Data.nTo = 77;
    a->Scale(2)->m_Data.bVisible = 0;
    a->Graph()->SetAxisFrameModes(2, 0, 1);
    unsigned char record[441];
    ASSERT_EQ(a->GetStateSize(), 441);
    ASSERT_TRUE(a->GetPageState(record, 441, 0));
    TAG3DPageState s;
    std::memcpy(&s, record, sizeof(s));
    // Fields of packed records are compared as values (unary plus): a reference to one may be misaligned.
    EXPECT_EQ(+s.X.nTo, 77);
    EXPECT_EQ(+s.Z.bVisible, 0);
    EXPECT_EQ(+s.Graph.nFrameX, 2);
    EXPECT_EQ(+s.nShow, 0);

    C3DHistWnd* b = Make<C3DHistWnd>(QStringLiteral("B"), 5, 5, 0);
    ASSERT_TRUE(b->SetPageState(record, 441, 0, 0));
    b->ShowPage(0);
    unsigned char again[441];
    ASSERT_TRUE(b->GetPageState(again, 441, 0));
    TAG3DPageState t;
    std::memcpy(&t, again, sizeof(t));
    EXPECT_EQ(std::memcmp(&s.Graph, &t.Graph, sizeof(s.Graph)), 0);
    EXPECT_EQ(std::memcmp(&s.X, &t.X, sizeof(s.X)), 0);
    EXPECT_EQ(std::memcmp(&s.Z, &t.Z, sizeof(s.Z)), 0);

    // A 317-byte record of a 2-D view restores graph state and placement, not the axes; shorter
    // ones are refused.
    std::memset(record + 52, 0, 17);
    record[68] = 3;
    EXPECT_TRUE(b->SetPageState(record, 317, 0, 0));
    EXPECT_FALSE(b->SetPageState(record, 68, 0, 0));
    // A hidden location window is stored as shown, another 3-D window as hidden.
    C3DLocalWnd* loc = Make<C3DLocalWnd>(QStringLiteral("L"), 7, 5, 0);
    for (C3DView* v : {static_cast<C3DView*>(b), static_cast<C3DView*>(loc)}) {
        v->Frame()->hide();
        unsigned char r[441];
        ASSERT_TRUE(v->GetPageState(r, 441, 0));
        EXPECT_EQ(r[68], v == loc ? 0 : 3);
    }
    // The axis toggles: enabled and checked for a volume, disabled for a cylinder.
    EXPECT_TRUE(a->AxisCommandEnabled());
    EXPECT_TRUE(a->AxisCommandChecked(C3DView::ID_SCALE_X));
    EXPECT_FALSE(a->AxisCommandChecked(C3DView::ID_SCALE_Z));
    C3DLocalWnd* cyl = Make<C3DLocalWnd>(QStringLiteral("C"), 7, 2, 0);
    EXPECT_FALSE(cyl->AxisCommandEnabled());
    EXPECT_FALSE(cyl->AxisCommandChecked(C3DView::ID_SCALE_X));
}

TEST_F(Windows3D, LocationViewsShowTheirSources)
{
    struct Case {
        SSurface model;
        int32_t x, y; // a source on the developed surface
        const char* shot;
    };
    const Case cases[] = {
        {{2, 0, 2000, 500, 0, 0, 0}, 1000, 700, "loc3d_cylinder"},
        {{3, 1, 0, 1000, 3000, 4, 0}, 600, 300, "loc3d_sphere"},
        {{8, 0, 2000, 500, 0, 500, 300}, 1000, 500, "loc3d_cone"},
        {{4, 1, 300, 1000, 0, 0, 0}, 200, 100, "loc3d_head"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        C3DLocalWnd* w = MakeSurface(c.model, {{0, 0, c.x - 300, c.y, 0x00FFFF}, {1, 0, c.x + 300, c.y - 200, 0x00FF00}});
        ASSERT_NE(w, nullptr);
        for (int i = 0; i < 150; ++i)
            w->AddLocatedPoint(c.x + i % 3, c.y + i % 2, 0, 1);
        C3DGraphWnd* g = w->Graph();
        EXPECT_EQ(g->m_nLocated, 150u);
        const QImage image = Picture(w);
        TAGPoint3D p;
        g->ProjectSurface(p, c.x + g->m_nX0, c.y + g->m_nY0);
        double qx, qy;
        ASSERT_TRUE(g->ModelToClient(p, qx, qy));
        // The source's cell holds 150 events: the top level colour.
        const QColor red = ColourOf(g->m_Cells.crLevels[4]);
        bool found = false;
        const double dpr = image.devicePixelRatio();
        // The head's density bar rises from the cell: look a little above it as well.
        for (int dy = -16; dy <= 4 && !found; ++dy)
            for (int dx = -4; dx <= 4 && !found; ++dx)
                found = Near(image.pixelColor(int((qx + dx) * dpr), int((qy + dy) * dpr)), red, 60);
        EXPECT_TRUE(found) << "source at " << qx << ", " << qy;
        Shot(w->Frame(), c.shot);
    }
}

// A vessel's dished heads end where the shell ends: each head is the cap of its sphere beyond the
// shell's end, never the whole sphere (whose radius is a quarter more than the shell's for a 2:1
// head). Every pixel of the picture that is not background lies inside the outline of the true
// vessel (the shell and the two caps) seen from the window's view, and the caps are there.
TEST_F(Windows3D, DishedHeadsEndWithTheShell)
{
    C3DLocalWnd* w = Make<C3DLocalWnd>(QStringLiteral("Сосуд"), 7, 2, 0);
    w->m_nSchemeKind = 2;
    w->m_nLength = 3000;
    w->m_nRadius = 1000;
    // A 2:1 head of a shell of radius 1000 is 500 deep: its developed height is sqrt(1000^2 + 500^2).
    w->m_nHead1 = w->m_nHead2 = 1118;
    // One sensor on the middle of the shell (its name stands beside it, outside the shell).
    const int32_t sx = (3000 + 4 * 1118) / 2, sy = 0;
    w->m_nSensors = 1;
    w->m_arrPoints = {{0, 0, sx, sy, 0x00FFFF}};
    ASSERT_TRUE(w->SetupModel());
    C3DGraphWnd* g = w->Graph();
    // Turned so that the shell's axis lies across the picture and the heads stand at its sides.
    g->m_a[0] = 70;
    g->m_a[2] = 20;
    g->m_a[4] = 0;
    const QImage image = Picture(w);
    ASSERT_FALSE(image.isNull());
    const double R = g->m_dR, L = g->m_fExtent, d = g->m_fD1, r = g->m_fS1;
    ASSERT_GT(d, 0);
    EXPECT_NEAR(r / R, 1.25, 0.01); // the sphere of a 2:1 head
    EXPECT_NEAR(d / R, 0.5, 0.01);

    // The outline: the convex hull of the true surface's points as the window projects them.
    QPolygonF points;
    auto add = [&](double x, double y, double z) {
        double qx = 0, qy = 0;
        if (g->ModelToClient(TAGPoint3D{float(x), float(y), float(z)}, qx, qy))
            points << QPointF(qx, qy);
    };
    const double capAngle = std::asin(R / r);
    for (int a = 0; a < 360; a += 3) {
        const double t = a * M_PI / 180, c = std::cos(t), s = std::sin(t);
        for (double z : {-L / 2, L / 2})
            add(R * c, R * s, z);
        for (int k = 0; k <= 12; ++k) {
            const double phi = capAngle * k / 12, e = r * std::sin(phi), h = r * std::cos(phi) - (r - d);
            add(e * c, e * s, -L / 2 - h);
            add(e * c, e * s, L / 2 + h);
        }
    }
    ASSERT_GT(points.size(), 100);
    // Andrew's monotone chain.
    std::vector<QPointF> p(points.begin(), points.end());
    std::sort(p.begin(), p.end(), [](QPointF a, QPointF b) { return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y()); });
    auto cross = [](QPointF o, QPointF a, QPointF b) {
        return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
    };
    std::vector<QPointF> hull(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p[i]) <= 0)
            --k;
        hull[k++] = p[i];
    }
    for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], p[i - 1]) <= 0)
            --k;
        hull[k++] = p[i - 1];
    }
    hull.resize(k - 1);
    // The distance of a point outside the hull (0 inside).
    auto outside = [&](QPointF q) {
        double worst = 0;
        for (size_t i = 0; i < hull.size(); ++i) {
            const QPointF a = hull[i], b = hull[(i + 1) % hull.size()];
            const double len = std::hypot(b.x() - a.x(), b.y() - a.y());
            if (len > 0)
                worst = std::max(worst, -cross(a, b, q) / len);
        }
        return worst;
    };
    const double dpr = image.devicePixelRatio();
    // The sensor's name is written at 1.06 times its place, beside the shell.
    TAGPoint3D sensor;
    ASSERT_TRUE(g->ProjectSurface(sensor, sx + g->m_nX0, sy + g->m_nY0));
    double lx = 0, ly = 0;
    ASSERT_TRUE(g->ModelToClient(TAGPoint3D{sensor.x * 1.06f, sensor.y * 1.06f, sensor.z * 1.06f}, lx, ly));
    const QRectF name(lx - 12, ly - 30, 100, 44);
    const QColor background = ColourOf(g->m_crBack);
    int model = 0, beyond = 0;
    double farthest = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (Near(image.pixelColor(x, y), background, 12) || name.contains(QPointF(x / dpr, y / dpr)))
                continue;
            ++model;
            const double out = outside(QPointF((x + 0.5) / dpr, (y + 0.5) / dpr));
            farthest = std::max(farthest, out);
            if (out > 2)
                ++beyond;
        }
    EXPECT_GT(model, 1000);
    EXPECT_EQ(beyond, 0) << "farthest " << farthest << " px beyond the shell";
    // Both caps are drawn: the head's tip on the axis is model, not background.
    for (double z : {-L / 2 - d * 0.8, L / 2 + d * 0.8}) {
        double qx = 0, qy = 0;
        ASSERT_TRUE(g->ModelToClient(TAGPoint3D{0, 0, float(z)}, qx, qy));
        EXPECT_FALSE(Near(image.pixelColor(int(qx * dpr), int(qy * dpr)), background, 12)) << "cap at z " << z;
    }
    Shot(w->Frame(), "vessel_heads");
}

// The names of the sensors the model hides are not written: a vessel in its default view and a
// sphere, each with one sensor facing the eye and one on the far side, show the near sensor's name
// and nothing of the far one (neither its name nor its marker); turned half round, the other way.
TEST_F(Windows3D, NamesBehindTheModelAreHidden)
{
    struct Case {
        SSurface model;
        int32_t nearX, nearY, farX, farY; // developed places of the two sensors
        const char* shot;
    };
    // The vessel lies with its axis across the picture and its circumference's quarter (y = +pi R / 2)
    // towards the eye; the sphere shows its longitude 0.
    const Case cases[] = {
        {{2, 0, 3000, 1000, 0, 1118, 1118}, 2618, 1571, 2618, -1571, "names_vessel"},
        {{3, 1, 0, 1000, 3000, 4, 0}, 0, 0, 3142, 0, "names_sphere"},
    };
    const uint32_t nearColour = 0x00FFFF, farColour = 0xFF00FF; // yellow, magenta
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        C3DLocalWnd* w = MakeSurface(c.model, {{0, 0, c.nearX, c.nearY, int32_t(nearColour)},
                                               {1, 0, c.farX, c.farY, int32_t(farColour)}});
        ASSERT_NE(w, nullptr);
        C3DGraphWnd* g = w->Graph();
        const auto shown = [&](uint32_t colour) {
            int n = 0;
            for (const C3DGraphWnd::SLabel& l : g->Labels())
                n += l.colour.rgb() == ColourOf(colour).rgb() ? 1 : 0;
            return n;
        };
        const auto pixels = [](const QImage& image, uint32_t colour) {
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    n += Near(image.pixelColor(x, y), ColourOf(colour), 60) ? 1 : 0;
            return n;
        };
        QImage image = Picture(w);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(shown(nearColour), 1);
        EXPECT_EQ(shown(farColour), 0);
        EXPECT_GT(pixels(image, nearColour), 0);
        EXPECT_EQ(pixels(image, farColour), 0);
        Shot(w->Frame(), c.shot);
        // Half round about the axis the picture stands on.
        g->m_a[c.model.kind == 3 ? 4 : 0] += 180;
        g->Invalidate();
        image = Picture(w);
        EXPECT_EQ(shown(nearColour), 0);
        EXPECT_EQ(shown(farColour), 1);
        EXPECT_EQ(pixels(image, nearColour), 0);
        EXPECT_GT(pixels(image, farColour), 0);
    }
}

// A mesh hides the names behind it as a vessel model does: a wall across the middle of the box
// (a flat mesh fills the box and sits half way along its flat axis) seen face on, one sensor in
// front of it and one behind, in the mesh view of a picture and in a box with a mesh. The near
// sensor's name is written; of the far one nothing shows, neither its marker nor its name.
TEST_F(Windows3D, NamesBehindAMeshAreHidden)
{
    const QString wall = dir.filePath(QStringLiteral("wall.ase"));
    {
        QFile file(wall);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("*MESH_NUMVERTEX 4\n*MESH_NUMFACES 2\n"
                   "*MESH_VERTEX 0 0 0 0\n*MESH_VERTEX 1 1 0 0\n*MESH_VERTEX 2 1 1 0\n*MESH_VERTEX 3 0 1 0\n"
                   "*MESH_FACE 0: A: 0 B: 1 C: 2 AB: 1 BC: 1 CA: 0\n"
                   "*MESH_FACE 1: A: 0 B: 2 C: 3 AB: 1 BC: 1 CA: 0\n");
    }
    const struct {
        int kind, param;
        const char* shot;
    } cases[] = {{7, 34, "names_mesh_view"}, {5, 0, "names_mesh_box"}};
    const uint32_t nearColour = 0x00FFFF, farColour = 0xFF00FF; // yellow, magenta
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shot);
        C3DLocalWnd* w = Make<C3DLocalWnd>(QStringLiteral("Модель"), 7, c.kind, c.param);
        w->m_nSchemeKind = c.kind;
        w->m_nLength = 1000;
        w->m_nWidth = 800;
        w->m_nRadius = 600;
        w->m_nSensors = 2;
        // The names stand at 1.06 times the sensors' places: the near one above the wall (z 300),
        // the far one under it.
        w->m_arrPoints3D = {{0, 0, 300, 240, 600, int32_t(nearColour)},
                            {1, 0, 600, 480, 0, int32_t(farColour)}};
        ASSERT_TRUE(w->SetupModel());
        ASSERT_TRUE(w->LoadMeshFile(wall));
        C3DGraphWnd* g = w->Graph();
        // Looked at from above, along -z.
        g->m_a[0] = g->m_a[2] = g->m_a[4] = 0;
        g->Invalidate();
        const QImage image = Picture(w);
        ASSERT_FALSE(image.isNull());
        int nearNames = 0, farNames = 0;
        for (const C3DGraphWnd::SLabel& l : g->Labels()) {
            nearNames += l.colour.rgb() == ColourOf(nearColour).rgb() ? 1 : 0;
            farNames += l.colour.rgb() == ColourOf(farColour).rgb() ? 1 : 0;
        }
        int nearPixels = 0, farPixels = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                nearPixels += Near(image.pixelColor(x, y), ColourOf(nearColour), 60) ? 1 : 0;
                farPixels += Near(image.pixelColor(x, y), ColourOf(farColour), 60) ? 1 : 0;
            }
        EXPECT_EQ(nearNames, 1);
        EXPECT_EQ(farNames, 0);
        EXPECT_GT(nearPixels, 0);
        EXPECT_EQ(farPixels, 0);
        Shot(w->Frame(), c.shot);
    }
}

// A 3-D histogram over a data file read at once draws nothing while the blocks come and draws
// itself once when the file ends; replayed, it draws after every block.
TEST_F(Windows3D, HistogramDrawsAFileReadAtOnceWhenItEnds)
{
    C3DHistWnd* w = MakeHistogram(1.0f);
    ASSERT_NE(w, nullptr);
    C3DGraphWnd* g = w->Graph();
    Picture(w);
    const int renders = g->m_nSceneRenders;
    ASSERT_GT(renders, 0);
    kernel.m_bFileLoaded = 1;
    kernel.m_bReadingFile = 1;
    kernel.m_bFastRead = 1;
    for (int block = 0; block < 5; ++block) {
        w->OnNewData(0);
        Picture(w);
    }
    EXPECT_EQ(g->m_nSceneRenders, renders);
    // The kernel tells the end of the file.
    SendMessage(w->GetSafeHwnd(), WM_VIEW_DATA, VIEW_END_OF_BATCH, 0);
    Picture(w);
    EXPECT_EQ(g->m_nSceneRenders, renders + 1);
    // Replayed: every block is drawn.
    kernel.m_bFastRead = 0;
    for (int block = 0; block < 3; ++block) {
        w->OnNewData(0);
        Picture(w);
    }
    EXPECT_EQ(g->m_nSceneRenders, renders + 4);
    kernel.m_bFileLoaded = 0;
    kernel.m_bReadingFile = 0;
}

// The box axes of a 3-D window divide each axis into the divisions the operator set (six unless
// changed), and every tick reads its value in the length unit: a block of 2000 x 1500 x 1000 mm in
// six gives 0, 333, 667 ... on X; three and seven divisions stay three and seven.
TEST_F(Windows3D, AxisTicksStandAtTheValuesTheyRead)
{
    C3DLocalWnd* vol = MakeVolume(2000, 1500, 1000);
    const double sizes[3] = {2000, 1500, 1000};
    for (int divisions : {6, 3, 7}) {
        SCOPED_TRACE(divisions);
        for (int a = 0; a < 3; ++a) {
            C3DScale* scale = vol->Scale(a);
            TAGScaleData rec;
            scale->GetScaleData(&rec);
            rec.nDivisions = divisions;
            ASSERT_TRUE(scale->SetScaleData(rec, TRUE));
        }
        Picture(vol);
        QStringList ticks;
        for (const C3DGraphWnd::SLabel& l : vol->Graph()->Labels())
            ticks << l.text;
        QStringList expected;
        for (int a = 0; a < 3; ++a) {
            for (int j = 0; j <= divisions; ++j)
                expected << QString::asprintf("%.0f", j * sizes[a] / divisions);
            expected << QString(QChar(u"XYZ"[a]));
        }
        ASSERT_GE(ticks.size(), expected.size());
        EXPECT_EQ(ticks.mid(0, expected.size()).join(QLatin1Char('|')).toStdString(),
                  expected.join(QLatin1Char('|')).toStdString());
    }
    Shot(vol->Frame(), "axes_volume");
}

TEST_F(Windows3D, VolumeAndCorrelationPictures)
{
    // The model window of a box located in space, as the location manager makes it with its
    // group, drawn once.
    loctest::C3DWindowsEnv env;
    env.channels = 8;
    CLocalMan man(env);
    const CGroup box = loctest::BoxRecord();
    {
        CLocSetupData setup(1, 0, {QStringLiteral("1")}, &env);
        setup.m_nSystemChannels = env.channels;
        setup.m_pGroups = {box};
        const QString path = dir.filePath(QStringLiteral("box.lfg"));
        ASSERT_EQ(setup.SaveFile(path), 1);
        ASSERT_EQ(man.OpenLocation(path, 0), 1);
    }
    ASSERT_EQ(env.groups.size(), 1u);
    C3DLocalWnd* vol = env.groups[0]->ModelWnd();
    ASSERT_NE(vol, nullptr);
    vol->Frame()->setGeometry(10, 10, 420, 360);
    const QImage bare = Picture(vol);
    ASSERT_FALSE(bare.isNull());
    const auto located = [&man] { return static_cast<CLGroup3DCalc*>(man.GetGroup(0))->LocatedEvents(); };
    const auto changed = [](const QImage& a, const QImage& b) {
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    };
    // Forty sources in a row across the middle of the box, each heard at the eight corners, 25 ms
    // apart (almost a second in all), handed over live in a portion that is not the last: the
    // sources of its last half second wait for the next portion, those before it are located and
    // show at once, without anything but the location asking the window to draw them.
    std::vector<TAG_EV_DATA_OUT> hits;
    for (int i = 0; i < 40; ++i) {
        const std::vector<TAG_EV_DATA_OUT> event = loctest::HitsAt(
            loctest::SpaceDistances(box, {500.0 + 25 * i, 750, 500}), int64_t(i) * 25000, 70, 5.0);
        hits.insert(hits.end(), event.begin(), event.end());
    }
    env.SetBlock(hits);
    man.ProcessNewData(-1, 0, 0);
    const uint32_t early = located();
    ASSERT_GT(early, 0u);
    ASSERT_LT(early, 40u);
    const QImage live = Picture(vol);
    ASSERT_EQ(live.size(), bare.size());
    EXPECT_GT(changed(live, bare), int(early));
    // The last portion brings no hits and locates those held back: a row of points across the
    // middle of the box.
    env.SetBlock({});
    man.ProcessNewData(-1, 0, 1);
    ASSERT_EQ(located(), 40u);
    const QImage image = Picture(vol);
    ASSERT_EQ(image.size(), bare.size());
    EXPECT_GT(changed(image, live), 0);
    EXPECT_GT(changed(image, bare), 40);
    Shot(vol->Frame(), "loc3d_volume");
    man.CloseLocation();

    C3DPostWnd* post = Make<C3DPostWnd>(QStringLiteral("Корреляция"), 3, 5, 0);
    CPostWin d;
    d.nX = 5;
    d.nY = 11;
    d.nZ = 1;
    ASSERT_TRUE(post->SetDescriptor(d));
    EXPECT_EQ(post->m_bTimeAxis, 1);
    C3DGraphWnd* g = post->Graph();
    // An off-line kernel has no channels, so the window makes no row; the row made here stands for
    // channel 1, which such a kernel does not show (asked, it would hide the row): it is shown as
    // the channel of a loaded file is.
    if (g->RowCount() == 0) {
        ASSERT_TRUE(g->CreateLinesDiff(1, 1000));
    }
    g->m_arrRows[0].bShown = 1;
    g->Invalidate();
    const QColor colour = ColourOf(kernel.H_GetChannelColor(0));
    const auto coloured = [&](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += Near(image.pixelColor(x, y), colour);
        return n;
    };
    const QImage empty = Picture(post);
    ASSERT_FALSE(empty.isNull());
    for (int i = 0; i < 500; ++i)
        g->AddPoint(0, 300 + (i * 37) % 400, 200 + (i * 11) % 300, i * 10);
    g->UpdateAxisRanges();
    g->Invalidate();
    const QImage cloud = Picture(post);
    ASSERT_FALSE(cloud.isNull());
    // The cloud shows: many more pixels in the channel's colour than without it.
    EXPECT_GT(coloured(cloud), coloured(empty) + 500) << "channel colour " << colour.name().toStdString();
    Shot(post->Frame(), "post3d");
}

// Points that arrive after a picture are drawn over it: the scene is not drawn again, and the
// picture is the one a whole redraw gives. Each row keeps to its own part of the box, so no two
// rows meet on one place (where the order of drawing would decide the colour).
TEST_F(Windows3D, NewPointsAreDrawnOverTheKeptPicture)
{
    C3DPostWnd* post = Make<C3DPostWnd>(QStringLiteral("Корреляция"), 3, 5, 0);
    CPostWin d;
    d.nX = 5;
    d.nY = 11;
    d.nZ = 13;
    ASSERT_TRUE(post->SetDescriptor(d));
    C3DGraphWnd* g = post->Graph();
    if (g->RowCount() < 2) {
        ASSERT_TRUE(g->CreateLinesDiff(2, 1000));
    }
    const auto point = [](int row, int i, double out[3]) {
        out[0] = row * 400 + 20 + (i * 37) % 360;
        out[1] = 50 + (i * 53) % 700;
        out[2] = 10 + (i * 29) % 500;
    };
    // The first batch spans the ranges; the picture is drawn whole.
    for (int row = 0; row < 2; ++row) {
        const double corners[2][3] = {{double(row * 400), 0, 0}, {double(row * 400 + 399), 799, 599}};
        for (const auto& c : corners)
            g->AddPoint(unsigned(row), c[0], c[1], c[2]);
        for (int i = 0; i < 120; ++i) {
            double p[3];
            point(row, i, p);
            g->AddPoint(unsigned(row), p[0], p[1], p[2]);
        }
    }
    // Both rows shown (an off-line kernel shows no channel).
    for (C3DPointRow& row : g->m_arrRows)
        row.bShown = 1;
    g->UpdateAxisRanges();
    g->Invalidate();
    const QImage before = Picture(post);
    ASSERT_FALSE(before.isNull());
    const int renders = g->m_nSceneRenders, draws = g->m_nPointDraws;
    ASSERT_GT(renders, 0);

    // The second batch stays inside the ranges: the end of the batch draws only it.
    for (int row = 0; row < 2; ++row)
        for (int i = 120; i < 300; ++i) {
            double p[3];
            point(row, i, p);
            ASSERT_FALSE(g->AddPoint(unsigned(row), p[0], p[1], p[2])) << "a range moved at " << i;
        }
    SendMessage(post->GetSafeHwnd(), WM_VIEW_DATA, VIEW_END_OF_BATCH, 0);
    const QImage added = Picture(post);
    EXPECT_EQ(g->m_nSceneRenders, renders);
    EXPECT_EQ(g->m_nPointDraws, draws + 1);
    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(g->m_arrRows[size_t(row)].nDrawn, g->m_arrRows[size_t(row)].nCount);
    EXPECT_NE(added, before); // the new points show

    // A whole redraw gives the same picture.
    g->Invalidate();
    const QImage whole = Picture(post);
    EXPECT_EQ(g->m_nSceneRenders, renders + 1);
    ASSERT_EQ(added.size(), whole.size());
    int differing = 0;
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x)
            differing += added.pixel(x, y) != whole.pixel(x, y);
    EXPECT_EQ(differing, 0);
    Shot(post->Frame(), "post3d_added");

    // Nothing new: a repaint copies the kept picture.
    post->Graph()->update();
    EXPECT_EQ(Picture(post), whole);
    EXPECT_EQ(g->m_nSceneRenders, renders + 1);
}

namespace
{

// Parametric inputs as value = 1 + 2 x (raw / weight); the rest is not read here.
class InputConv : public IHitConv
{
public:
    double AmpDb(const TAG_EV_DATA_OUT&) override { return 0; }
    double AmpMkV(const TAG_EV_DATA_OUT&) override { return 0; }
    double AmpRms(const TAG_EV_DATA_OUT&) override { return 0; }
    double EnerDb(const TAG_EV_DATA_OUT&) override { return 0; }
    double EnerJ(const TAG_EV_DATA_OUT&) override { return 0; }
    double Marse(const TAG_EV_DATA_OUT&) override { return 0; }
    double Extract(const TAG_EV_DATA_OUT&, int) override { return 0; }
    uint32_t ExtractAv(const TAG_EV_AVG_OUT&, int) override { return 0; }
    double ChannelDadc(unsigned) override { return 1; }
    double Din() override { return 1; }
    double ParK1(unsigned, unsigned) override { return 2; }
    double ParK2(unsigned, unsigned) override { return 1; }
    int ParEnabled(unsigned, unsigned) override { return 1; }
};

TAG_UNI_PARAM_OUT Uni(uint16_t channel, uint32_t seconds, uint8_t input, float value)
{
    TAG_UNI_PARAM_OUT r{};
    r.Time.nSec = seconds;
    r.wChannel = channel;
    r.bInput = input;
    r.fValue = value;
    return r;
}

TAG_EV_PARAM_OUT Param(uint16_t channel, uint32_t seconds, uint16_t first, uint16_t second)
{
    TAG_EV_PARAM_OUT r{};
    r.Time.nSec = seconds;
    r.wChannel = channel;
    r.wWeight = 2;
    r.wValue[0] = first;
    r.wValue[1] = second;
    return r;
}

} // namespace

// Inputs against time: the block's records of the window's channel are stepped through, each
// setting what it carries; what no record of the block sets keeps its value.
TEST_F(Windows3D, ParametricTimeSourceStepsThroughTheRecords)
{
    C3DPostWnd* post = Make<C3DPostWnd>(QStringLiteral("Параметры"), 3, 5, 0);
    CPostWin d;
    d.nX = 1;
    d.nY = 1001;
    d.nZ = 1002;
    d.nChannel = 0;
    ASSERT_TRUE(post->SetDescriptor(d));
    int timeAxis = -1;
    ASSERT_EQ(C3DPostWnd::ChooseSource(post->m_nParam, &timeAxis), C3DPostWnd::SOURCE_PARAMETRIC_TIME);
    ASSERT_EQ(timeAxis, 0);
    const double timeScale = post->Scale(0)->m_dValueScale; // seconds per unit of the time axis
    InputConv conv;
    struct Case {
        const char* name;
        std::vector<TAG_UNI_PARAM_OUT> uni;
        std::vector<TAG_EV_PARAM_OUT> param;
        bool point;
        double time, y, z;
    };
    const Case cases[] = {
        {"single inputs, the last of each",
         {Uni(0, 10, 1, 5), Uni(0, 10, 2, 7), Uni(1, 12, 1, 99), Uni(0, 11, 1, 6)},
         {},
         true,
         11,
         6,
         7},
        {"one input in the block: the other keeps its value", {Uni(0, 13, 2, 8)}, {}, true, 13, -1, 8},
        {"whole records, the last one",
         {},
         {Param(0, 20, 10, 20), Param(0, 21, 30, 40), Param(1, 22, 0, 0)},
         true,
         21,
         31,
         41},
        {"no record of the channel", {Uni(1, 30, 1, 1)}, {}, false, -3, -1, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SPostBlock block;
        block.uni = c.uni.empty() ? nullptr : c.uni.data();
        block.uniCount = uint32_t(c.uni.size());
        block.param = c.param.empty() ? nullptr : c.param.data();
        block.paramCount = uint32_t(c.param.size());
        double v[3] = {-3 / timeScale, -1, -2};
        EXPECT_EQ(post->ParametricTimePoint(conv, block, timeAxis, v), c.point);
        EXPECT_DOUBLE_EQ(v[0], c.time / timeScale);
        EXPECT_DOUBLE_EQ(v[1], c.y);
        EXPECT_DOUBLE_EQ(v[2], c.z);
    }
}

// A mesh view shows the mesh of its file: a box of twelve triangles fills the model's box, so the
// middle of the picture is the mesh's colour.
TEST_F(Windows3D, MeshViewShowsItsMesh)
{
    C3DLocalWnd* w = Make<C3DLocalWnd>(QStringLiteral("Модель"), 7, 7, 34);
    w->m_nSchemeKind = 7;
    w->m_nLength = 1000;
    w->m_nWidth = 800;
    w->m_nRadius = 600;
    w->m_nSensors = 2;
    w->m_arrPoints3D = {{0, 0, 0, 0, 0, 0x00FFFF}, {1, 0, 1000, 800, 600, 0x00FF00}};
    ASSERT_TRUE(w->SetupModel());
    QByteArray ase = "*MESH_NUMVERTEX 8\n*MESH_NUMFACES 12\n";
    for (int i = 0; i < 8; ++i)
        ase += QStringLiteral("*MESH_VERTEX %1 %2 %3 %4\n")
                   .arg(i)
                   .arg(i & 1 ? 10 : -10)
                   .arg(i & 2 ? 20 : -20)
                   .arg(i & 4 ? 5 : -5)
                   .toLatin1();
    const int faces[12][3] = {{0, 1, 3}, {0, 3, 2}, {4, 6, 7}, {4, 7, 5}, {0, 4, 5}, {0, 5, 1},
                              {2, 3, 7}, {2, 7, 6}, {0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3}};
    for (int f = 0; f < 12; ++f)
        ase += QStringLiteral("*MESH_FACE %1: A: %2 B: %3 C: %4 AB: 1 BC: 1 CA: 0\n")
                   .arg(f)
                   .arg(faces[f][0])
                   .arg(faces[f][1])
                   .arg(faces[f][2])
                   .toLatin1();
    const QString path = dir.filePath(QStringLiteral("box.ase"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ase);
    }
    ASSERT_TRUE(w->LoadMeshFile(path));
    QString name;
    ASSERT_TRUE(w->GetMeshFileName(&name));
    EXPECT_EQ(name, path);
    C3DGraphWnd* g = w->Graph();
    const QImage image = Picture(w);
    ASSERT_FALSE(image.isNull());
    const double dpr = image.devicePixelRatio();
    const double sw = g->m_dScrollWidth;
    const QColor middle =
        image.pixelColor(int((g->width() - sw) / 2 * dpr), int((g->height() - sw) / 2 * dpr));
    const QColor back = ColourOf(g->m_crBack), mesh = ColourOf(g->m_crFrame);
    EXPECT_FALSE(Near(middle, back, 8)) << middle.name().toStdString();
    EXPECT_TRUE(Near(middle, mesh, 16)) << middle.name().toStdString();
    Shot(w->Frame(), "loc3d_mesh");
}

// A zone lit by an alarm is drawn in the colour of the highest level its count has passed, with its
// name (a format of its count) beside it: in a box as its slab, on a vessel shell where its
// display points lie on the developed surface. Put out again, it is gone.
TEST_F(Windows3D, LitZonesShowInTheColourOfTheirLevel)
{
    constexpr uint32_t kLevel2 = 0xFF00FF, kLevel1 = 0x0080FF;
    auto zone = [](const int32_t x[4], const int32_t y[4], const int32_t z[4]) {
        TAGLocCritData r{};
        CopyWideToAnsi(QStringLiteral("Сварной шов: %u"), r.szName, int(sizeof r.szName));
        r.nThickness = 100;
        for (int i = 0; i < 4; ++i) {
            r.anDispX[i] = x[i];
            r.anDispY[i] = y[i];
            r.anDispZ[i] = z[i];
        }
        r.abAccumOn[0] = r.abAccumOn[1] = 1;
        r.anAccumLevel[0] = 1;
        r.anAccumLevel[1] = 10;
        r.anAccumLevel[2] = 100;
        r.acrAccumColor[0] = kLevel1;
        r.acrAccumColor[1] = kLevel2;
        r.acrAccumColor[2] = 0x0000FF; // level 3 is switched off
        r.nAccumCount = 250;
        zk::zones::ComputeSlab(r);
        return r;
    };
    // The pixel of a model point in the window's picture.
    auto colourAt = [](C3DGraphWnd* g, const QImage& image, const TAGPoint3D& p) {
        double qx = 0, qy = 0;
        EXPECT_TRUE(g->ModelToClient(p, qx, qy));
        const double dpr = image.devicePixelRatio();
        return image.pixelColor(int(qx * dpr), int(qy * dpr));
    };
    auto hasLabel = [](C3DGraphWnd* g, const QString& text) {
        for (const C3DGraphWnd::SLabel& l : g->Labels())
            if (l.text == text)
                return true;
        return false;
    };

    // A box of 1000 x 800 x 600 mm with a zone lying flat at half height.
    C3DLocalWnd* vol = Make<C3DLocalWnd>(QStringLiteral("Объём"), 7, 5, 0);
    vol->m_nSchemeKind = 5;
    vol->m_nLength = 1000;
    vol->m_nWidth = 800;
    vol->m_nRadius = 600;
    vol->m_nSensors = 2;
    vol->m_arrPoints3D = {{0, 0, 0, 0, 0, 0x00FFFF}, {1, 0, 1000, 800, 600, 0x00FF00}};
    ASSERT_TRUE(vol->SetupModel());
    const int32_t bx[4] = {300, 700, 700, 300}, by[4] = {200, 200, 600, 600}, bz[4] = {300, 300, 300, 300};
    const TAGLocCritData boxZone = zone(bx, by, bz);
    C3DGraphWnd* g = vol->Graph();
    const TAGPoint3D centre{500, 400, 350};
    EXPECT_FALSE(Near(colourAt(g, Picture(vol), centre), ColourOf(kLevel2)));
    vol->LightZone(&boxZone);
    const QImage lit = Picture(vol);
    EXPECT_TRUE(Near(colourAt(g, lit, centre), ColourOf(kLevel2)))
        << colourAt(g, lit, centre).name().toStdString();
    EXPECT_TRUE(hasLabel(g, QStringLiteral("Сварной шов: 250")));
    Shot(vol->Frame(), "loc3d_volume_lit_zone");
    vol->ExtinguishZone(&boxZone);
    EXPECT_FALSE(Near(colourAt(g, Picture(vol), centre), ColourOf(kLevel2)));
    EXPECT_FALSE(hasLabel(g, QStringLiteral("Сварной шов: 250")));

    // A cylinder of 2000 mm length and 500 mm radius: a zone of 400 x 400 mm of its shell, lit
    // before its count passed the first level (the first level's colour).
    C3DLocalWnd* cyl = Make<C3DLocalWnd>(QStringLiteral("Сосуд"), 7, 2, 0);
    cyl->m_nSchemeKind = 2;
    cyl->m_nLength = 2000;
    cyl->m_nRadius = 500;
    cyl->m_nSensors = 2;
    cyl->m_arrPoints = {{0, 0, 700, 700, 0x00FFFF}, {1, 0, 1300, 500, 0x00FF00}};
    ASSERT_TRUE(cyl->SetupModel());
    const int32_t sx[4] = {800, 1200, 1200, 800}, sy[4] = {500, 500, 900, 900}, sz[4] = {0, 0, 0, 0};
    TAGLocCritData shellZone = zone(sx, sy, sz);
    shellZone.nAccumCount = 0;
    g = cyl->Graph();
    cyl->LightZone(&shellZone);
    TAGPoint3D middle;
    g->ProjectSurface(middle, 1000 + g->m_nX0, 700 + g->m_nY0);
    const QImage shell = Picture(cyl);
    EXPECT_TRUE(Near(colourAt(g, shell, middle), ColourOf(kLevel1), 60))
        << colourAt(g, shell, middle).name().toStdString();
    EXPECT_TRUE(hasLabel(g, QStringLiteral("Сварной шов: 0")));
    Shot(cyl->Frame(), "loc3d_cylinder_lit_zone");
}

// The cursor read-out over a location model reaches the frame's status bar; the context menu's
// "Экспорт маркеров" writes the sensors where the location group put them (greyed in a plot that
// has none).
TEST_F(Windows3D, ReadOutInTheStatusBarAndTheMarkersExported)
{
    C3DLocalWnd* vol = MakeVolume(1000, 800, 600, 10, 20, 30, 3);
    C3DLocalWnd* cyl = Make<C3DLocalWnd>(QStringLiteral("Сосуд"), 7, 2, 0);
    cyl->m_nSchemeKind = 2;
    cyl->m_nLength = 2000;
    cyl->m_nRadius = 500;
    cyl->m_nSensors = 2;
    cyl->m_arrPoints = {{0, 0, 700, 700, 0x00FFFF}, {1, 0, 1300, 500, 0x00FF00}};
    ASSERT_TRUE(cyl->SetupModel());
    for (int i = 0; i < 5; ++i)
        cyl->AddLocatedPoint(1000, 700, 0, 1);
    C3DGraphWnd* g = cyl->Graph();
    Picture(cyl);
    TAGPoint3D p;
    g->ProjectSurface(p, 1000 + g->m_nX0, 700 + g->m_nY0);
    double qx = 0, qy = 0;
    ASSERT_TRUE(g->ModelToClient(p, qx, qy));
    const QPointF at{double(int(qx)), double(int(qy))};
    QMouseEvent move(QEvent::MouseMove, at, g->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(g, &move);
    QString expected[3];
    g->ReadOut(QPoint(int(qx), int(qy)), expected);
    EXPECT_FALSE(expected[0].isEmpty());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(frame.panes[i + 1], expected[i]) << i;
    EXPECT_TRUE(frame.panes[3].startsWith(QStringLiteral("N = 5"))) << frame.panes[3].toStdString();

    auto markerAction = [](C3DGraphWnd* graph, QMenu& menu) -> QAction* {
        graph->FillContextMenu(menu);
        for (QAction* a : menu.actions())
            if (a->data().toInt() == int(viewcmd::ID_GRAPH_EXPORT_MARKERS))
                return a;
        return nullptr;
    };
    QMenu menu;
    QAction* markers = markerAction(vol->Graph(), menu);
    ASSERT_NE(markers, nullptr);
    EXPECT_EQ(markers->text(), QStringLiteral("Экспорт маркеров"));
    ASSERT_TRUE(markers->isEnabled());
    frame.answer = dir.filePath(QStringLiteral("sensors.csv"));
    markers->trigger();
    ASSERT_EQ(frame.prompts.size(), 1);
    EXPECT_TRUE(frame.prompts[0].startsWith(QStringLiteral("1|"))); // a file to write
    QFile file(frame.answer);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_GE(bytes.size(), 2);
    EXPECT_EQ(bytes.left(2), QByteArray("\xFF\xFE", 2));
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << text.toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(";10;20;30"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(";1000;800;600"))) << lines[2].toStdString();
    EXPECT_EQ(lines[1].section(QLatin1Char(';'), 0, 0), kernel.H_GetChanString(0, 0, 1, -1));
    EXPECT_EQ(lines[2].section(QLatin1Char(';'), 0, 0), kernel.H_GetChanString(3, 0, 1, -1));
    // Cancelling the prompt writes nothing.
    ASSERT_TRUE(file.remove());
    frame.answer.clear();
    markers->trigger();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("sensors.csv"))));

    C3DHistWnd* hist = Make<C3DHistWnd>(QStringLiteral("Гистограмма"), 5, 5, 0);
    QMenu histMenu;
    QAction* none = markerAction(hist->Graph(), histMenu);
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->isEnabled());
}

// When the GL surface cannot be made, the window tells which step failed, once, in a box without a
// caption, and stays without a picture.
TEST_F(Windows3D, SurfaceFailuresAreToldOnce)
{
    using zk::gl::SurfaceFailure;
    struct Case {
        SurfaceFailure failure;
        const char* text;
    };
    const Case cases[] = {{SurfaceFailure::ChoosePixelFormat, "Не удалось ChoosePixelFormat"},
                          {SurfaceFailure::SetPixelFormat, "Не удалось SetPixelFormat"},
                          {SurfaceFailure::CreateContext, "ошибка"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const zk::gl::SurfaceProbe previous =
            zk::gl::SetSurfaceProbe([&c](const QOpenGLContext*) { return c.failure; });
        boxes.Clear();
        C3DLocalWnd* w = Make<C3DLocalWnd>(QStringLiteral("3D"), 7, 2, 0);
        w->m_nSchemeKind = 2;
        w->m_nLength = 2000;
        w->m_nRadius = 500;
        w->m_nSensors = 2;
        w->m_arrPoints = {{0, 0, 700, 700, 0x00FFFF}, {1, 0, 1300, 500, 0x00FF00}};
        ASSERT_TRUE(w->SetupModel());
        Picture(w);
        Picture(w);
        ASSERT_EQ(boxes.texts.size(), 1) << boxes.texts.join('|').toStdString();
        EXPECT_EQ(boxes.texts[0], QString::fromUtf8(c.text));
        EXPECT_EQ(boxes.captions[0], QString());
        EXPECT_EQ(w->Graph()->m_nSceneRenders, 0);
        EXPECT_TRUE(w->Graph()->RenderImage(100, 100).isNull());
        zk::gl::SetSurfaceProbe(previous);
        w->Frame()->close();
    }
}
