// Turning by scroll bars and the auto-rotation timer, the text export of rows and cells, and the
// rubber band of the zoom.
#include "ModelFixture.h"

#include "../kernel/BoxRecorder.h"
#include "views3d/3DClientWnd.h"

#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace
{

QStringList ReadUtf16Lines(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_GE(bytes.size(), 2);
    EXPECT_EQ(uint8_t(bytes[0]), 0xFF);
    EXPECT_EQ(uint8_t(bytes[1]), 0xFE);
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    QStringList lines = text.split(QStringLiteral("\r\n"));
    lines.removeLast();
    return lines;
}

// A window whose zooms are recorded, driven by mouse events.
class CBandWnd : public C3DClientWnd
{
public:
    void UpdateZoom(bool reset) override { zooms.push_back(reset ? QRect() : Band()); }
    void DragToPoint(QPoint) override {}
    bool PickPoint(QPoint) override { return false; }
    QRect Band() const { return QRect(QPoint(m_rcBand[0], m_rcBand[1]), QPoint(m_rcBand[2], m_rcBand[3])); }
    void Drag(QPoint from, QPoint to)
    {
        QMouseEvent press(QEvent::MouseButtonPress, from, mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        mousePressEvent(&press);
        MoveHeld(from, to);
        Release(to);
    }
    // Moves with the left button held, without a press.
    void MoveHeld(QPoint from, QPoint to)
    {
        for (QPoint p : {from, to}) {
            QMouseEvent move(QEvent::MouseMove, p, mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            mouseMoveEvent(&move);
        }
    }
    void Release(QPoint at)
    {
        QMouseEvent release(QEvent::MouseButtonRelease, at, mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        mouseReleaseEvent(&release);
    }
    std::vector<QRect> zooms;
};

} // namespace

TEST(Interact3D, ScrollBarPositions)
{
    using M = C3DGraphModel;
    struct Case {
        int code, q, given, p;
    };
    const Case cases[] = {
        {M::SB_LINERIGHT, 359, 0, 360},  {M::SB_LINERIGHT, 360, 0, 0},     {M::SB_LINELEFT, 0, 0, 360},
        {M::SB_LINELEFT, 7, 0, 6},       {M::SB_PAGELEFT, 5, 0, 355},      {M::SB_PAGELEFT, 10, 0, 360},
        {M::SB_PAGELEFT, 11, 0, 1},      {M::SB_PAGERIGHT, 355, 0, 5},     {M::SB_PAGERIGHT, 349, 0, 359},
        {M::SB_THUMBTRACK, 3, 200, 200}, {M::SB_THUMBPOSITION, 3, 90, 90}, {M::SB_ENDSCROLL, 42, 0, 42},
    };
    for (const Case& c : cases)
        EXPECT_EQ(M::ScrollPosition(c.code, c.q, c.given), c.p) << c.code << " at " << c.q;
}

TEST(Interact3D, StepsTurnOnceAtTheEndOfTheScroll)
{
    struct Case {
        int mode, orientation;
        bool vertical;
        int axis; // 0 X, 1 Y, 2 Z
    };
    const Case cases[] = {
        {GRAPH3D_CYLINDER, 0, false, 1}, {GRAPH3D_CYLINDER, 0, true, 2}, {GRAPH3D_CYLINDER, 1, false, 2},
        {GRAPH3D_VOLUME, 0, false, 2},   {GRAPH3D_VOLUME, 0, true, 0},   {GRAPH3D_SPHERE, 0, true, 0},
    };
    const int angleIndex[3] = {2, 0, 4}; // current X, Y, Z angles
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.mode << "/" << c.orientation << (c.vertical ? " vertical" : " horizontal"));
        CountingModel m;
        m.SetGraphMode(c.mode, c.orientation);
        const float before = m.m_a[angleIndex[c.axis]];
        int turn[3];
        for (int i = 0; i < 3; ++i) {
            m.OnScroll(c.vertical, C3DGraphModel::SB_LINERIGHT, 0, turn);
            EXPECT_EQ(turn[0] | turn[1] | turn[2], 0); // nothing turns while scrolling
        }
        EXPECT_EQ(c.vertical ? m.m_nRotA : m.m_nRotB, 3);
        m.OnScroll(c.vertical, C3DGraphModel::SB_ENDSCROLL, 0, turn);
        EXPECT_EQ(turn[c.axis], 3);
        float expected = before + 3;
        if (expected >= 360)
            expected -= 360;
        else if (expected < 0)
            expected += 360;
        EXPECT_FLOAT_EQ(m.m_a[angleIndex[c.axis]], expected);
        m.OnScroll(c.vertical, C3DGraphModel::SB_ENDSCROLL, 0, turn); // nothing pending
        EXPECT_EQ(turn[0] | turn[1] | turn[2], 0);
    }
    // Turning by 30 from 350 about X gives 20; the timer wraps 359 to 0.
    CountingModel m;
    m.SetGraphMode(GRAPH3D_VOLUME, 0);
    m.m_a[2] = 350;
    m.ApplyRotation(30, 0, 0);
    EXPECT_FLOAT_EQ(m.m_a[2], 20);
    m.m_nRotA = 359;
    m.m_nRotB = 10;
    int turn[3];
    m.AutoRotateStep(turn);
    EXPECT_EQ(m.m_nRotA, 0);
    EXPECT_EQ(m.m_nRotB, 11);
    EXPECT_EQ(turn[0], 1);
    EXPECT_EQ(turn[2], 1);
}

TEST(Interact3D, ExportOfRows)
{
    QTemporaryDir dir;
    CountingModel m;
    m.scales[0]->m_nDecimals = 1;
    m.scales[0]->m_dValueScale = 0.001;
    m.ResetPlot(POINT3D_CELLS);
    ASSERT_TRUE(m.CreateFullLines(2, 1000, 1, 0, 0));
    m.AddHistValue(1, 46000, 3);
    m.AddHistValue(1, 46000, 3);
    const QString csv = dir.filePath(QStringLiteral("t.CSV"));
    ASSERT_TRUE(m.ExportTable(csv));
    const QStringList lines = ReadUtf16Lines(csv);
    ASSERT_EQ(lines.size(), 2);
    // The header keeps its 20-character fields even in a CSV file.
    EXPECT_EQ(lines[0], QStringLiteral("%1;%2;%3;%4")
                            .arg(QStringLiteral("Канал"), 20)
                            .arg(QStringLiteral("X"), 20)
                            .arg(QStringLiteral("Y"), 20)
                            .arg(QStringLiteral("Z"), 20));
    EXPECT_EQ(lines[1], QStringLiteral("2;46.0;3;2"));

    const QString txt = dir.filePath(QStringLiteral("t.txt"));
    ASSERT_TRUE(m.ExportTable(txt));
    const QStringList t = ReadUtf16Lines(txt);
    ASSERT_EQ(t.size(), 2);
    EXPECT_EQ(t[1], QStringLiteral("%1\t%2\t%3\t%4")
                        .arg(QStringLiteral("2"), 20)
                        .arg(QStringLiteral("46.0"), 20)
                        .arg(QStringLiteral("3"), 20)
                        .arg(QStringLiteral("2"), 20));
    // A file that cannot be made is reported to the caller.
    EXPECT_FALSE(m.ExportTable(dir.filePath(QStringLiteral("missing/t.csv"))));
}

// A failed export names the file in the error box and leaves nothing under the name: a write
// that fails (here the process may not write files beyond 8 bytes) is reported with its own
// error, and no empty file is made to find one; a pipe under the name is refused and stays a
// pipe.
TEST(Interact3D, AFailedExportLeavesNoFileBehind)
{
    QTemporaryDir dir;
    CountingModel m;
    m.ResetPlot(POINT3D_CELLS);
    ASSERT_TRUE(m.CreateFullLines(1, 1000, 1, 0, 0));
    for (int i = 0; i < 20; ++i)
        m.AddHistValue(0, 1000 * uint32_t(i), 1);
    BoxRecorder boxes;
    const QString path = dir.filePath(QStringLiteral("table.csv"));
    {
        struct rlimit before;
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
        const auto sigxfsz = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = before;
        small.rlim_cur = 8;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool written = m.ExportGraphTo(path);
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, sigxfsz);
        EXPECT_FALSE(written);
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(path));

    const QString pipe = dir.filePath(QStringLiteral("pipe.csv"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    boxes.Clear();
    EXPECT_FALSE(m.ExportGraphTo(pipe));
    EXPECT_EQ(boxes.texts.size(), 1);
    struct stat st;
    ASSERT_EQ(::lstat(QFile::encodeName(pipe).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST(Interact3D, ExportOfVolumeCells)
{
    QTemporaryDir dir;
    CountingModel m;
    m.SetGraphMode(GRAPH3D_VOLUME, 0);
    m.ResetPlot(POINT3D_CELLS);
    m.m_nCellsX = 2;
    m.m_nCellsY = 3;
    m.m_nCellsZ = 4;
    m.m_nXMin = -400;
    m.m_nYMin = -200;
    m.m_nZMin = 0;
    m.m_arrPixels.assign(24, TAGLocal3DPixel{});
    m.m_arrPixels[(1 + 4 * 1) * 3 + 2].nValue = 7; // x cell 1, z cell 1, y cell 2
    const QString path = dir.filePath(QStringLiteral("cells.csv"));
    ASSERT_TRUE(m.ExportTable(path));
    const QStringList lines = ReadUtf16Lines(path);
    ASSERT_EQ(lines.size(), 25);
    EXPECT_EQ(lines[0], QStringLiteral("X;Y;Z;N"));
    EXPECT_EQ(lines[1], QStringLiteral("-400;-200;0;0"));
    EXPECT_EQ(lines[2], QStringLiteral("-400;0;0;0"));
    EXPECT_EQ(lines[3], QStringLiteral("-400;200;0;0"));
    EXPECT_EQ(lines[4], QStringLiteral("-400;-200;200;0"));
    EXPECT_EQ(lines[1 + 12 + 3 + 2], QStringLiteral("-200;200;200;7"));
}

// The rubber band: a band at least 10 pixels wide and high zooms (when zooming with a rectangle is
// on), a narrower or lower one is dropped; with zooming off the band stays as drawn, however often
// the button is released over it.
TEST(Interact3D, RubberBandZoomsFromTenPixels)
{
    const int saved = C3DClientWnd::s_bRectZoom;
    C3DClientWnd::s_bRectZoom = 1;
    struct Case {
        QPoint from, to;
        bool zooms;
    };
    const Case cases[] = {
        {{50, 50}, {59, 150}, false}, // 9 x 100
        {{50, 50}, {150, 59}, false}, // 100 x 9
        {{50, 50}, {60, 60}, true},   // 10 x 10
        {{150, 160}, {50, 50}, true}, // drawn up and to the left
    };
    for (const Case& c : cases) {
        CBandWnd w;
        w.Drag(c.from, c.to);
        ASSERT_EQ(w.zooms.size(), c.zooms ? 1u : 0u) << c.to.x() << "," << c.to.y();
        EXPECT_FALSE(w.HasRubberBand());
        if (c.zooms) {
            EXPECT_EQ(w.zooms[0],
                      QRect(QPoint(std::min(c.from.x(), c.to.x()), std::min(c.from.y(), c.to.y())),
                            QPoint(std::max(c.from.x(), c.to.x()), std::max(c.from.y(), c.to.y()))));
        }
    }
    C3DClientWnd::s_bRectZoom = 0;
    CBandWnd w;
    w.Drag({40, 30}, {10, 10});
    ASSERT_TRUE(w.HasRubberBand());
    const QRect kept = w.Band();
    EXPECT_EQ(kept, QRect(QPoint(10, 10), QPoint(40, 30)));
    w.Release({10, 10});
    w.Release({10, 10});
    EXPECT_EQ(w.Band(), kept);
    EXPECT_TRUE(w.zooms.empty());
    C3DClientWnd::s_bRectZoom = saved;
}

// A drag whose press the window never received (the press went to another window, or was refused
// while the program waited) draws no band, so its release leaves none behind and the zoom-in
// command has nothing to zoom to; a press of the window's own starts the next band as usual.
TEST(Interact3D, AMoveWithoutThePressOfTheWindowDrawsNoBand)
{
    const int saved = C3DClientWnd::s_bRectZoom;
    C3DClientWnd::s_bRectZoom = 0;
    CBandWnd w;
    w.MoveHeld({10, 10}, {120, 90});
    w.Release({120, 90});
    EXPECT_FALSE(w.HasRubberBand());
    w.ApplyRubberBand();
    EXPECT_TRUE(w.zooms.empty());
    w.Drag({10, 10}, {120, 90});
    ASSERT_TRUE(w.HasRubberBand());
    w.ApplyRubberBand();
    EXPECT_EQ(w.zooms, std::vector<QRect>{QRect(QPoint(10, 10), QPoint(120, 90))});
    C3DClientWnd::s_bRectZoom = saved;
}
