// The plot area's commands in a 2-D view on a frame that records what reaches it: the graph and
// marker exports byte for byte, the context menu's checks and grey states by graph, the hits
// collected with the rubber band and handed over, the window-parameters dialog's location and
// smoothing controls, and the read-out panes a mouse move writes.
#include "../kernel/DialogScript.h"
#include "ViewFixture.h"

#include "views/2DView.h"
#include "views/GSetupDlg.h"
#include "views/GraphWnd.h"
#include "views/ImportLine.h"
#include "views/ImportPicture.h"
#include "views/ScaleWnd.h"
#include "views/TableExport.h"
#include "views/ViewStrings.h"

#include "common/TextField.h"
#include "kernel/Kernel.h"

#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace
{

class CRecordingFrame : public CTestViewFrame
{
public:
    using CTestViewFrame::CTestViewFrame;
    void SetStatusText(int pane, const QString& text) override { panes[pane] = text; }
    QString GetMarkerText(int index) override
    {
        return index < markerTexts.size() ? markerTexts[index] : QString();
    }
    void LoadEventHits(int count, const std::vector<int64_t>& values, const std::vector<QPointF>&) override
    {
        handed = count;
        handedValues.assign(values.begin(), values.begin() + 2 * count);
    }
    std::map<int, QString> panes;
    QString answer;
    int prompts = 0;
    int lastSave = -1;
    QString lastExt;
    // The file prompts, answered on the file-name seam while the frame lives.
    struct Answers {
        explicit Answers(CRecordingFrame& f)
        {
            m_previous = platform::SetFileNameHandler([&f](const platform::FileNameRequest& r, QStringList* chosen) {
                ++f.prompts;
                f.lastSave = r.mode == platform::FileNameRequest::saveFile ? 1 : 0;
                f.lastExt = r.defaultExt;
                *chosen = QStringList{f.answer};
                return !f.answer.isEmpty();
            });
        }
        ~Answers() { platform::SetFileNameHandler(m_previous); }
        platform::FileNameHandler m_previous;
    } answers{*this};
    QStringList markerTexts;
    int handed = -1;
    std::vector<int64_t> handedValues;
};

// The bytes of a UTF-16LE file with its byte-order mark.
QByteArray Utf16(const QString& text)
{
    QByteArray b("\xFF\xFE", 2);
    for (QChar c : text) {
        b.append(char(c.unicode() & 0xFF));
        b.append(char(c.unicode() >> 8));
    }
    return b;
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// ZK_SHOTS=<folder> keeps a picture of a dialog or menu for a look.
void Shot(QWidget* w, const char* name)
{
    const QString shots = qEnvironmentVariable("ZK_SHOTS");
    if (shots.isEmpty())
        return;
    w->show();
    w->adjustSize();
    QCoreApplication::processEvents();
    w->grab().save(QStringLiteral("%1/%2.png").arg(shots, QString::fromLatin1(name)));
}

QString Pad(const char* s)
{
    return QString::fromUtf8(s).rightJustified(20, QLatin1Char(' '));
}

class GraphCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        frame = std::make_unique<CRecordingFrame>(kernel);
        frame->m_Main.show();
        view = new C2DView;
        ASSERT_TRUE(view->Create(QStringLiteral("Вид"), frame->Area(), 1, 4));
        view->Frame()->resize(520, 400);
        view->Frame()->show();
        plot = view->m_pGraph;
        ASSERT_NE(plot, nullptr);
        QCoreApplication::processEvents();
    }
    void TearDown() override { frame.reset(); }
    QString Path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    void Fixed(int type, int xFrom, int yTop, int xTo, int yBottom)
    {
        plot->SetGraphType(type, 0);
        view->m_pScaleX->SetAutoRange(0);
        view->m_pScaleY->SetAutoRange(0);
        view->SetRanges(xFrom, yTop, xTo, yBottom, 0);
    }
    // Two per-channel bars holding 5 and 7.
    void TwoBars()
    {
        plot->SetGraphType(2, 0);
        ASSERT_EQ(plot->CreateBars(2, 0), 1);
        const int v[2] = {5, 7};
        plot->AddLineValues(1, v);
    }
    // A location window of location bars: 30 bars over 3000 mm.
    void LocationBars(unsigned bars = 30)
    {
        view->m_bLocation = 1;
        Fixed(4, 0, 10, 3000, 0);
        ASSERT_EQ(plot->CreateLocalBars(bars, 3000, 0, 0), 1);
    }
    QAction* Item(QMenu* menu, UINT id)
    {
        for (QAction* a : menu->actions())
            if (a->data().toUInt() == id)
                return a;
        return nullptr;
    }

    CKernel kernel;
    QTemporaryDir dir;
    std::unique_ptr<CRecordingFrame> frame;
    C2DView* view = nullptr;
    CGraphWnd* plot = nullptr;
};

TEST_F(GraphCommands, GraphExportFilesAreByteExact)
{
    TwoBars();
    ASSERT_TRUE(plot->ExportGraphTo(Path("bars.csv")));
    EXPECT_EQ(ReadFile(Path("bars.csv")), Utf16(Pad("X") + ";Y\r\n1;5\r\n2;7\r\n"));
    // The extension is tested without case; ".csv.txt" is a text file.
    ASSERT_TRUE(plot->ExportGraphTo(Path("bars.CSV")));
    EXPECT_EQ(ReadFile(Path("bars.CSV")), ReadFile(Path("bars.csv")));
    ASSERT_TRUE(plot->ExportGraphTo(Path("bars.csv.txt")));
    EXPECT_EQ(ReadFile(Path("bars.csv.txt")), Utf16(Pad("X") + "\t" + Pad("Y") + "\r\n" + Pad("1") + "\t" +
                                                    Pad("5") + "\r\n" + Pad("2") + "\t" + Pad("7") + "\r\n"));

    // Location bars: the header's cells "X" and "N", then each bar's start and count.
    LocationBars(3);
    plot->AddLocalPoint(1500, 1);
    ASSERT_TRUE(plot->ExportGraphTo(Path("loc.csv")));
    EXPECT_EQ(ReadFile(Path("loc.csv")), Utf16(Pad("X") + ";N\r\n0;0\r\n1000;1\r\n2000;0\r\n"));

    // Two oscillogram buffers with steps 2 and 4 and 3 samples each: lines only where a sample is.
    plot->SetGraphType(0, 0);
    ASSERT_EQ(plot->CreateBuffers(2), 1);
    ASSERT_EQ(plot->FillBuffer(0, 3, 0, 0, 10, 0, 2), 1);
    ASSERT_EQ(plot->FillBuffer(1, 3, 4, 0, 10, 0, 4), 1);
    const TAGOscSample a[3] = {{0, 5}, {2, 6}, {4, 7}}, b[3] = {{0, 1}, {4, 2}, {8, 3}};
    std::copy(a, a + 3, plot->GetBufferSamples(0));
    std::copy(b, b + 3, plot->GetBufferSamples(1));
    ASSERT_TRUE(plot->ExportGraphTo(Path("osc.csv")));
    EXPECT_EQ(ReadFile(Path("osc.csv")),
              Utf16(Pad("X") + ";Y1;Y5\r\n0.000;5;1\r\n2.000;6;\r\n4.000;7;2\r\n8.000;;3\r\n"));

    // A histogram without a bin width is refused: it has no rows, so the command asks for no file
    // and writes none (and nothing divides by the width 0).
    plot->SetGraphType(7, 0);
    ASSERT_EQ(plot->CreateFullLines(1, 0, 1), 0);
    frame->answer = Path("nobins.csv");
    plot->OnExportGraph();
    EXPECT_EQ(frame->prompts, 0);
    EXPECT_FALSE(QFile::exists(Path("nobins.csv")));

    // With a bin width of 5: a line per bin from 0 to the largest x (40 x 1.05), each with the
    // count of the hits in that bin.
    ASSERT_EQ(plot->CreateFullLines(1, 5, 1), 1);
    for (double v : {10.0, 10.0, 10.0, 20.0, 40.0, 40.0})
        plot->AddHistValue(0, v);
    frame->answer = Path("bins.csv");
    plot->OnExportGraph();
    EXPECT_EQ(frame->prompts, 1);
    EXPECT_EQ(ReadFile(Path("bins.csv")), Utf16(Pad("X") + ";Y1\r\n0;0\r\n5;0\r\n10;3\r\n15;0\r\n20;1\r\n25;0\r\n"
                                                              "30;0\r\n35;0\r\n40;2\r\n"));
}

TEST_F(GraphCommands, MarkerExportAndThePrompt)
{
    Fixed(1, 0, 100, 1000, 0);
    view->m_pScaleX->m_nDecimals = 1;
    // A window opened after the frame's first marker: it holds the second and the third, each
    // exported with its own text.
    plot->m_arrTimeMarkers = {120, 3456};
    plot->m_arrMarkerNumbers = {1, 2};
    frame->markerTexts = {QStringLiteral("Пуск"), QStringLiteral("Нагрузка 50%s"), QStringLiteral("Стоп")};
    // Cancelling the prompt writes nothing.
    frame->answer.clear();
    plot->OnExportMarkers();
    EXPECT_EQ(frame->prompts, 1);
    EXPECT_EQ(frame->lastSave, 1);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    frame->answer = Path("m.csv");
    plot->OnExportMarkers();
    // 10^(6-1) x marker / 10^6 rounded; a per-cent sign in a text stays as it is; lines end in LF.
    EXPECT_EQ(ReadFile(Path("m.csv")), Utf16(QStringLiteral("12;Нагрузка 50%s\n346;Стоп\n")));
    frame->answer = Path("m.txt");
    plot->OnExportMarkers();
    EXPECT_EQ(ReadFile(Path("m.txt")),
              Utf16(Pad("12") + "\t" + Pad("Нагрузка 50%s") + "\n" + Pad("346") + "\t" + Pad("Стоп") + "\n"));
    // A graph without data offers no prompt.
    const int before = frame->prompts;
    plot->OnExportGraph();
    EXPECT_EQ(frame->prompts, before);
}

TEST_F(GraphCommands, ContextMenuChecksAndGreysByGraph)
{
    struct Case {
        const char* what;
        std::function<void()> setUp;
        bool pulses, markers, y2;
    };
    const Case cases[] = {
        {"lines", [&] { Fixed(1, 0, 100, 1000, 0); }, false, false, false},
        {"lines with markers", [&] { plot->m_arrTimeMarkers = {10}; }, false, true, false},
        {"histogram with a band",
         [&] {
             plot->m_arrTimeMarkers.clear();
             Fixed(7, 0, 100, 1000, 0);
             plot->m_bBand = 1;
             plot->CollectSelectedHits();
         },
         false, false, false},
        {"second axis",
         [&] {
             plot->m_bBand = 0;
             ASSERT_EQ(view->AddSecondY(1, 0.1, QStringLiteral("Нагрузка")), 1);
         },
         false, false, true},
    };
    for (const Case& c : cases) {
        c.setUp();
        std::unique_ptr<QMenu> menu(plot->CreateContextMenu());
        ASSERT_EQ(menu->actions().size(), 11) << c.what;
        EXPECT_EQ(Item(menu.get(), viewcmd::ID_GRAPH_PROPERTIES)->text(), QStringLiteral("&Свойства"))
            << c.what;
        EXPECT_EQ(Item(menu.get(), viewcmd::ID_GRAPH_SHOW_PULSES)->isEnabled(), c.pulses) << c.what;
        EXPECT_EQ(Item(menu.get(), viewcmd::ID_GRAPH_EXPORT_MARKERS)->isEnabled(), c.markers) << c.what;
        EXPECT_FALSE(Item(menu.get(), viewcmd::ID_GRAPH_SCALE_Z)->isEnabled()) << c.what;
        EXPECT_FALSE(Item(menu.get(), viewcmd::ID_GRAPH_SCALE_Z)->isChecked()) << c.what;
        EXPECT_EQ(Item(menu.get(), viewcmd::ID_GRAPH_SCALE_Y2)->isEnabled(), c.y2) << c.what;
        EXPECT_TRUE(Item(menu.get(), viewcmd::ID_VIEW_SCALE_X)->isChecked()) << c.what;
        EXPECT_TRUE(Item(menu.get(), viewcmd::ID_GRAPH_EXPORT)->isEnabled()) << c.what;
        EXPECT_TRUE(Item(menu.get(), viewcmd::ID_GRAPH_COPY)->isEnabled()) << c.what;
    }
    // Hiding the Y strip through the menu unchecks it.
    plot->OnCommand(viewcmd::ID_VIEW_SCALE_Y);
    std::unique_ptr<QMenu> menu(plot->CreateContextMenu());
    Shot(menu.get(), "context-menu");
    EXPECT_FALSE(Item(menu.get(), viewcmd::ID_VIEW_SCALE_Y)->isChecked());
}

TEST_F(GraphCommands, ABandCollectsTheHitsOfLocatedPointsAndShowPulsesHandsThemOver)
{
    view->m_bLocation = 1;
    Fixed(3, 0, 1000, 1000, 0);
    const int origin[2] = {0, 0};
    ASSERT_EQ(plot->PreparePixel(1000, 1000, {}, 10, origin, 0, 0, 0, 0, 0, 0, 0), 1);
    Fixed(3, 0, 1000, 1000, 0);
    const int32_t two[2] = {101, 102}, three[3] = {201, 202, 203};
    plot->AddLocalPixel(uint64_t(100) | (uint64_t(100) << 32), 0, 2, two);
    plot->AddLocalPixel(uint64_t(200) | (uint64_t(200) << 32), 0, 3, three);
    plot->AddLocalPixel(uint64_t(300) | (uint64_t(300) << 32), 0); // no hits
    plot->AddLocalPixel(uint64_t(900) | (uint64_t(900) << 32), 0, 2, two);
    // A band over the first three points.
    plot->m_bBand = 1;
    const CClientMapping& m = plot->Mapping();
    plot->m_rcBandStart = QPoint(m.XToLogicalD(50), m.YToLogicalD(350));
    plot->m_rcBandEnd = QPoint(m.XToLogicalD(350), m.YToLogicalD(50));
    plot->CollectSelectedHits();
    EXPECT_EQ(plot->m_nRegionPoints, 5);
    std::unique_ptr<QMenu> menu(plot->CreateContextMenu());
    EXPECT_TRUE(Item(menu.get(), viewcmd::ID_GRAPH_SHOW_PULSES)->isEnabled());
    plot->OnCommand(viewcmd::ID_GRAPH_SHOW_PULSES);
    EXPECT_EQ(plot->m_bRegionFixed, 1);
    EXPECT_EQ(plot->m_bBand, 0);
    EXPECT_EQ(frame->handed, 5);
    EXPECT_EQ(frame->handedValues[0], 101);
    EXPECT_EQ(frame->handedValues[4], 201);
    EXPECT_EQ(plot->m_arrRegionPix[2], QPointF(200, 200));
    menu.reset(plot->CreateContextMenu());
    EXPECT_FALSE(Item(menu.get(), viewcmd::ID_GRAPH_SHOW_PULSES)->isEnabled());
}

TEST_F(GraphCommands, WindowParametersRadiusAndLocationControls)
{
    LocationBars(30);
    plot->m_Loc.m_nSmoothRadius = 2;
    auto edit = [](CGSetupDlg& d) {
        return qobject_cast<QLineEdit*>(d.Control(CGSetupDlg::IDC_RADIUS_EDIT))->text();
    };
    {
        CGSetupDlg dlg(plot, 0, 0, 0);
        dlg.OnInitDialog();
        EXPECT_EQ(dlg.m_nRadiusMin, 1);
        EXPECT_EQ(dlg.m_nRadiusMax, 19);
        EXPECT_EQ(edit(dlg), QStringLiteral("5"));
        EXPECT_TRUE(dlg.Control(CGSetupDlg::IDC_SMOOTH)->isEnabled());
        EXPECT_FALSE(dlg.Control(CGSetupDlg::IDC_RESTORE)->isEnabled());
        EXPECT_TRUE(dlg.Control(CGSetupDlg::IDC_MESH)->isHidden()); // bars have no mesh
        Shot(&dlg, "window-parameters");
        dlg.OnRadius(3);
        EXPECT_EQ(edit(dlg), QStringLiteral("7"));
        // Clear: smoothing off, restore on; restore: smoothing on again (no measurement runs).
        plot->AddLocalPoint(50, 1);
        dlg.OnClear();
        EXPECT_FALSE(dlg.Control(CGSetupDlg::IDC_SMOOTH)->isEnabled());
        EXPECT_TRUE(dlg.Control(CGSetupDlg::IDC_RESTORE)->isEnabled());
        dlg.OnRestore();
        EXPECT_TRUE(dlg.Control(CGSetupDlg::IDC_SMOOTH)->isEnabled());
        EXPECT_FALSE(dlg.Control(CGSetupDlg::IDC_RESTORE)->isEnabled());
        dlg.reject();
    }
    // The radius stays after Cancel.
    EXPECT_EQ(plot->m_Loc.m_nSmoothRadius, 3);
    // Fewer cells than the radius + 1: the edit shows 0 and smoothing is off.
    LocationBars(3);
    {
        CGSetupDlg dlg(plot, 0, 0, 0);
        dlg.OnInitDialog();
        EXPECT_EQ(edit(dlg), QStringLiteral("0"));
        EXPECT_FALSE(dlg.Control(CGSetupDlg::IDC_SMOOTH)->isEnabled());
        EXPECT_FALSE(dlg.Control(CGSetupDlg::IDC_RADIUS_EDIT)->isEnabled());
    }
    // A window that is no location window hides the location and clustering controls.
    view->m_bLocation = 0;
    Fixed(1, 0, 100, 1000, 0);
    CGSetupDlg dlg(plot, 0, 0, 0);
    dlg.OnInitDialog();
    for (int id : {CGSetupDlg::IDC_LOC_GROUP, CGSetupDlg::IDC_CLUSTER_GROUP, CGSetupDlg::IDC_SMOOTH,
                   CGSetupDlg::IDC_MESH, CGSetupDlg::IDC_RADIUS_EDIT, CGSetupDlg::IDC_LINE_COLOUR})
        EXPECT_TRUE(dlg.Control(id)->isHidden()) << id;
    Shot(&dlg, "window-parameters-plain");
    EXPECT_EQ(qobject_cast<QPushButton*>(dlg.Control(CGSetupDlg::IDC_SCALE_Y2))->text(),
              QStringLiteral("Шкала Z"));
    EXPECT_FALSE(dlg.Control(CGSetupDlg::IDC_SCALE_Y2)->isEnabled());
    ASSERT_EQ(view->AddSecondY(1, 0.1, QStringLiteral("Нагрузка")), 1);
    CGSetupDlg withY2(plot, 0, 0, 0);
    withY2.OnInitDialog();
    EXPECT_EQ(qobject_cast<QPushButton*>(withY2.Control(CGSetupDlg::IDC_SCALE_Y2))->text(),
              QStringLiteral("Шкала Y2"));
    EXPECT_TRUE(withY2.Control(CGSetupDlg::IDC_SCALE_Y2)->isEnabled());
}

TEST_F(GraphCommands, WindowParametersPictureAndLineRecords)
{
    Fixed(1, 0, 100, 1000, 0);
    CGSetupDlg dlg(plot, 0, 0, 0);
    dlg.m_Picture.nLeft = 100;
    dlg.m_Picture.nRight = 300;
    dlg.m_Picture.nBottom = 50;
    dlg.m_Picture.nTop = 150;
    dlg.m_dFactorX = 0.5;
    dlg.m_dFactorY = 2;
    dlg.OnInitDialog();
    int shown[4] = {};
    auto previous = platform::SetDialogHandler(platform::DialogHandlerFor<CImportPicture>([&](CImportPicture& p) {
        shown[0] = p.m_nShiftX;
        shown[1] = p.m_nShiftY;
        shown[2] = p.m_nSizeH;
        shown[3] = p.m_nSizeV;
        p.m_nShiftX = 60;
        return 1;
    }));
    dlg.OnPicture();
    platform::SetDialogHandler(previous);
    EXPECT_EQ(std::vector<int>(shown, shown + 4), (std::vector<int>{50, 100, 100, 200}));
    EXPECT_EQ(dlg.m_bPictureChanged, 1);
    EXPECT_EQ(dlg.m_Picture.nLeft, 120);
    EXPECT_EQ(dlg.m_Picture.nRight, 320);

    // A line name ending in CR LF is stored without both.
    auto previousLine = platform::SetDialogHandler(platform::DialogHandlerFor<CImportLine>([](CImportLine& l) {
        l.m_strName = QStringLiteral("Давление\r\n");
        l.m_bShow = 1;
        return 1;
    }));
    dlg.OnLine();
    platform::SetDialogHandler(previousLine);
    EXPECT_EQ(dlg.m_bLineChanged, 1);
    EXPECT_EQ(CopyAnsiToWide(dlg.m_ImportLine.szName, 260), QStringLiteral("Давление"));
}

TEST_F(GraphCommands, AMouseMoveWritesTheThreeReadoutPanes)
{
    Fixed(1, 0, 100, 1000, 0);
    view->m_pScaleX->m_nDecimals = 0;
    view->m_pScaleY->m_nDecimals = 1;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame->m_Main));
    const int w = plot->width(), h = plot->height();
    QTest::mouseMove(plot, QPoint(w / 2, h / 4));
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->panes[1], QString::asprintf("x = %.0f", (w / 2) * (1000.0 / w)));
    EXPECT_EQ(frame->panes[2], QString::asprintf("y = %.1f", 100 - (h / 4) * (100.0 / h)));
    EXPECT_EQ(frame->panes[3], QStringLiteral(" "));
}

} // namespace
