// The frame's 3-D windows on an X server: a zone of a volumetric group lit by the alarm action of
// the frame's location shows in the 3-D window of the picture group it is displayed in, in the colour of its
// level with its name, and goes out again; the frame's status bar shows the cursor read-out of a
// 3-D window; a stored file replayed by the frame is drawn whole in a 3-D correlation window; the
// 3-D windows leave the frame a raster window; a 3-D window that never painted prints and copies
// its picture, and one GL cannot draw is told not printed.
// ZK_SHOT_DIR names a folder for a picture of the frame (and for the printed files and copies).
#include "../datafiles/DataFileMaker.h"
#include "../location/VesselScenes.h"
#include "../views3d/PlotPicture.h"
#include "BoxRecorder.h"
#include "OneBoard.h"
#include "PdfPrinter.h"
#include "PlateLocation.h"
#include "WorkFolder.h"
#include "MainFrame.h"

#include "desk/MeasHdrShow.h"
#include "desk/PrintSetupDlg.h"
#include "kernel/Kernel.h"
#include "kernel/hardware/ZelkorHard.h"
#include "location/LGroup3DCalc.h"
#include "location/LocCritData.h"
#include "location/LocSetupData.h"
#include "location/LocalMan.h"
#include "platform/Dialogs.h"
#include "views/GLSurfaceCheck.h"
#include "views/PagesRecord.h"
#include "views3d/3DLocalWnd.h"
#include "views3d/3DPostWnd.h"
#include "windows/PostMan.h"
#include "windows/PostRecords.h"

#include "common/TextField.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QOpenGLWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

constexpr uint32_t kLevel1 = 0xFF00FF;

// The picture a 3-D window shows on the screen, as its plot draws it.
QImage Picture(C3DGraphWnd* g)
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    g->repaint();
    QApplication::processEvents();
    return PlotPicture(g);
}


// The box with one zone shown in the picture group; the picture group of the same box (a 3-D
// picture).
QString WriteLocation(const QString& path)
{
    CLocSetupData setup(1, 0, {QStringLiteral("1")});
    CGroup box = BoxGroup();
    TAGLocCritData z{};
    zk::zones::InitDefaults(z, 1);
    CopyWideToAnsi(QStringLiteral("Опора %u"), z.szName, int(sizeof z.szName));
    const int32_t x[4] = {300, 700, 700, 300}, y[4] = {200, 200, 600, 600};
    for (int i = 0; i < 4; ++i) {
        z.anDispX[i] = x[i];
        z.anDispY[i] = y[i];
        z.anDispZ[i] = 300;
    }
    z.nThickness = 100;
    zk::zones::ComputeSlab(z);
    z.abAccumOn[0] = 1;
    z.acrAccumColor[0] = kLevel1;
    z.nGroup = 1;
    box.m_bLocCriterion = 1;
    box.m_pZoneRecs = {z};
    CGroup picture = box;
    picture.m_nType = LOC_TYPE_PICTURE;
    picture.m_strName = QStringLiteral("Picture");
    picture.m_nAntenna = 0;
    picture.m_bLocCriterion = 0;
    picture.m_pZoneRecs.clear();
    setup.m_pGroups = {box, picture};
    EXPECT_EQ(setup.SaveFile(path), 1);
    return path;
}

} // namespace

TEST(FrameGL, AnAlarmLightsItsZoneInTheThreeDimensionalPicture)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString saved = QDir::currentPath();
    QDir::setCurrent(dir.path());
    BoxRecorder boxes;
    CKernel kernel;
    ASSERT_EQ(kernel.InitKernel(1, dir.filePath(QStringLiteral("none.cfg")), QString()), 1);
    {
        CMainFrame frame(kernel);
        ASSERT_TRUE(frame.LoadFrame());
        frame.resize(1200, 800);
        frame.show();
        boxes.answers = {IDYES, IDYES};
        ASSERT_EQ(frame.LocFileOpen(WriteLocation(dir.filePath(QStringLiteral("box.lfg"))), 0), 1)
            << boxes.texts.join('|').toStdString();
        ASSERT_EQ(frame.GetLocalMan()->GetGroupCount(), 2u);
        // The picture's 3-D window (a model of the picture) and the box's own.
        C3DLocalWnd* model = nullptr;
        for (C3DLocalWnd* w : frame.findChildren<C3DLocalWnd*>())
            if (w->m_nSchemeKind == LOC_TYPE_PICTURE)
                model = w;
        ASSERT_NE(model, nullptr);
        // The frame shows the window on the group's page by itself: only its size is set here.
        model->Frame()->setGeometry(0, 0, 500, 500);
        model->Frame()->raise();
        ASSERT_TRUE(model->Frame()->isVisible());
        C3DGraphWnd* g = model->Graph();
        ASSERT_TRUE(g->m_arrLitZones.empty());

        // The alarm action the frame runs for a picture alarm: section 0 of group 1 lit.
        CLocalMan* man = frame.GetLocalMan();
        man->PictureSectionAction(0, 0, nullptr, nullptr, 1);
        ASSERT_EQ(g->m_arrLitZones.size(), 1u);
        const QImage image = Picture(g);
        double qx = 0, qy = 0;
        ASSERT_TRUE(g->ModelToClient({500, 400, 350}, qx, qy));
        const QColor at =
            image.pixelColor(int(qx * image.devicePixelRatio()), int(qy * image.devicePixelRatio()));
        EXPECT_LE(std::abs(at.red() - 255) + std::abs(at.green()) + std::abs(at.blue() - 255), 60)
            << at.name().toStdString();
        bool labelled = false;
        for (const C3DGraphWnd::SLabel& l : g->Labels())
            labelled = labelled || l.text == QStringLiteral("Опора 0");
        EXPECT_TRUE(labelled);
        const QString shots = qEnvironmentVariable("ZK_SHOT_DIR");
        if (!shots.isEmpty()) {
            QApplication::processEvents();
            const QRect r(frame.mapToGlobal(QPoint(0, 0)), frame.size());
            QGuiApplication::primaryScreen()
                ->grabWindow(0, r.x(), r.y(), r.width(), r.height())
                .save(shots + QStringLiteral("/frame_lit_zone.png"));
        }

        // The read-out of the cursor over a vessel model in the frame reaches its status bar.
        auto* vessel = new C3DLocalWnd;
        ASSERT_TRUE(vessel->Create(QStringLiteral("Сосуд"), frame.PostArea(), 7, LOC_TYPE_CYLINDER, 0));
        vessel->m_nSchemeKind = LOC_TYPE_CYLINDER;
        vessel->m_nLength = 2000;
        vessel->m_nRadius = 500;
        vessel->m_nSensors = 2;
        vessel->m_arrPoints = {{0, 0, 700, 700, 0x00FFFF}, {1, 0, 1300, 500, 0x00FF00}};
        ASSERT_TRUE(vessel->SetupModel());
        vessel->Frame()->setGeometry(500, 0, 400, 400);
        vessel->Frame()->show();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        C3DGraphWnd* vg = vessel->Graph();
        TAGPoint3D onShell;
        vg->ProjectSurface(onShell, 1000 + vg->m_nX0, 700 + vg->m_nY0);
        ASSERT_TRUE(vg->ModelToClient(onShell, qx, qy));
        const QPointF p{double(int(qx)), double(int(qy))};
        QMouseEvent move(QEvent::MouseMove, p, vg->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(vg, &move);
        QString texts[3];
        vg->ReadOut(p.toPoint(), texts);
        ASSERT_FALSE(texts[0].isEmpty());
        QStringList panes;
        for (QLabel* l : frame.statusBar()->findChildren<QLabel*>())
            panes << l->text();
        for (const QString& t : texts)
            if (!t.isEmpty()) {
                EXPECT_TRUE(panes.contains(t)) << t.toStdString() << " in " << panes.join('|').toStdString();
            }
        vessel->DestroyWindow();

        man->PictureSectionAction(0, 0, nullptr, nullptr, -1); // put out
        EXPECT_TRUE(g->m_arrLitZones.empty());
    }
    QDir::setCurrent(saved);
}

namespace
{

// A kernel with one board of eight channels in a work folder of its own (current until the test's
// end, whatever ends it), for a frame that opens a data file: the file's header the frame shows is
// accepted.
class FrameGLFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = folder.Enter();
        ASSERT_FALSE(root.isEmpty());
        ASSERT_EQ(kernel.InitKernel(1, root + QStringLiteral("none.cfg"), QString()), 1);
        SetUpOneBoardOfEightChannels(*kernel.GetHardPtr());
        kernel.H_UpdateMaxChan();
        previous = platform::SetDialogHandler(
            [](QDialog& d) { return dynamic_cast<CMeasHdrShow*>(&d) ? int(IDOK) : int(IDCANCEL); });
    }
    void TearDown() override { platform::SetDialogHandler(previous); }

    CWorkFolder folder;
    QString root;
    BoxRecorder boxes;
    CKernel kernel;
    platform::DialogHandler previous;
};

} // namespace

// A 40-second file of 160 hits on eight channels (a hit every quarter second, the channels taking
// turns, amplitude and duration stepping within their first ranges) replayed by the frame: every
// hit is a point of the 3-D correlation window of amplitude, duration and time, drawn by the end of
// the replay, and the picture is the one a whole redraw gives.
TEST_F(FrameGLFile, AReplayedFileIsDrawnWholeInThe3DCorrelationWindow)
{
    const QString path = root + QStringLiteral("replay.zkd");
    TAG_MEAS_HEADER rec = dftest::MeasRecord(path, QString());
    rec.dwInterval = 1000000; // one-second intervals
    rec.dwIntervalUnit = 1;
    dftest::WriteDataFile(kernel, path, rec, [](dftest::CStream& s) {
        for (int i = 0; i < 160; ++i)
            s.AddHit(dftest::Hit(uint16_t(i % 8), 300 + 40 * uint32_t(i % 5), uint64_t(i) * 250000,
                                 200 + 150 * uint32_t(i % 7)));
    });
    {
        CMainFrame frame(kernel);
        ASSERT_TRUE(frame.LoadFrame());
        frame.resize(1200, 800);
        frame.show();
        CPostWin d;
        d.nX = 5;  // amplitude, dB
        d.nY = 13; // duration
        d.nZ = 1;  // time
        frame.PostMan()->ApplyDescriptors({d}, {});
        C3DPostWnd* post = frame.findChild<C3DPostWnd*>();
        ASSERT_NE(post, nullptr);
        post->Frame()->setGeometry(0, 0, 500, 500);
        post->Frame()->showNormal();
        post->Frame()->raise();
        C3DGraphWnd* g = post->Graph();
        ASSERT_NE(g, nullptr);

        // Replayed at the fastest speed (80 ms), not read at once.
        frame.m_bNoReplay = 0;
        kernel.m_nReplaySpeed = 9;
        ASSERT_EQ(frame.DataFileOpen(path, 0, 0), 1) << boxes.texts.join('|').toStdString();
        EXPECT_EQ(kernel.m_bFastRead, 0u);
        EXPECT_EQ(kernel.m_bReadingFile, 0u);
        const QImage replayed = Picture(g);
        ASSERT_FALSE(replayed.isNull());
        uint32_t points = 0, drawn = 0;
        for (const C3DPointRow& row : g->m_arrRows) {
            points += row.nCount;
            drawn += row.nDrawn;
        }
        EXPECT_EQ(points, 160u);
        EXPECT_EQ(drawn, 160u);

        // A whole redraw adds nothing to the picture the replay left.
        g->Invalidate();
        const QImage whole = Picture(g);
        ASSERT_EQ(replayed.size(), whole.size());
        int differing = 0;
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x)
                differing += replayed.pixel(x, y) != whole.pixel(x, y);
        EXPECT_EQ(differing, 0);
        const QString shots = qEnvironmentVariable("ZK_SHOT_DIR");
        if (!shots.isEmpty()) {
            const QRect r(frame.mapToGlobal(QPoint(0, 0)), frame.size());
            QGuiApplication::primaryScreen()
                ->grabWindow(0, r.x(), r.y(), r.width(), r.height())
                .save(shots + QStringLiteral("/frame_replayed_correlation.png"));
        }
    }
}

// A data file opened in the frame with a volumetric group open: the sources its reading locates
// show in the group's 3-D window, which was drawn before (without them), with nothing but the
// location asking it to draw them.
TEST_F(FrameGLFile, AVolumetricGroupsWindowDrawsTheSourcesAFileLocates)
{
    // A box of 2 x 1.5 x 1 m with a sensor in each corner; forty sources in a row through it, a
    // tenth of a second apart, heard at the eight corners.
    const CGroup box = loctest::BoxRecord();
    const QString path = root + QStringLiteral("box.zkd");
    dftest::WriteDataFile(kernel, path, dftest::MeasRecord(path, QString()), [&](dftest::CStream& s) {
        std::vector<TAG_EV_DATA_OUT> hits;
        for (int i = 0; i < 40; ++i) {
            const uint64_t t0 = 1000000 + uint64_t(i) * 100000;
            const std::vector<double> d = loctest::SpaceDistances(box, {500.0 + 25 * i, 750, 500});
            for (size_t c = 0; c < d.size(); ++c)
                hits.push_back(dftest::Hit(uint16_t(c), 2000, t0 + uint64_t(std::llround(d[c] / 5.0))));
        }
        std::stable_sort(hits.begin(), hits.end(), [](const TAG_EV_DATA_OUT& a, const TAG_EV_DATA_OUT& b) {
            return a.Time.nSec != b.Time.nSec ? a.Time.nSec < b.Time.nSec
                                              : a.Time.nMicroSec < b.Time.nMicroSec;
        });
        for (const TAG_EV_DATA_OUT& h : hits)
            s.AddHit(h);
    });
    {
        CMainFrame frame(kernel);
        ASSERT_TRUE(frame.LoadFrame());
        frame.resize(1200, 800);
        frame.show();
        CLocSetupData setup(1, 0, {QStringLiteral("1")});
        setup.m_nSystemChannels = 8;
        setup.m_pGroups = {box};
        ASSERT_EQ(setup.SaveFile(root + QStringLiteral("box.lfg")), 1);
        boxes.answers = {IDYES, IDYES};
        ASSERT_EQ(frame.LocFileOpen(root + QStringLiteral("box.lfg"), 0), 1)
            << boxes.texts.join('|').toStdString();
        C3DLocalWnd* model = frame.findChild<C3DLocalWnd*>();
        ASSERT_NE(model, nullptr);
        model->Frame()->setGeometry(0, 0, 500, 500);
        model->Frame()->raise();
        C3DGraphWnd* g = model->Graph();
        const QImage bare = Picture(g);
        ASSERT_FALSE(bare.isNull());

        ASSERT_EQ(frame.DataFileOpen(path, 0, 0), 1) << boxes.texts.join('|').toStdString();
        EXPECT_EQ(static_cast<CLGroup3DCalc*>(frame.GetLocalMan()->GetGroup(0))->LocatedEvents(), 40u);
        const QImage located = Picture(g);
        ASSERT_EQ(located.size(), bare.size());
        int changed = 0;
        for (int y = 0; y < located.height(); ++y)
            for (int x = 0; x < located.width(); ++x)
                changed += located.pixel(x, y) != bare.pixel(x, y);
        EXPECT_GT(changed, 40);
        if (const QString shots = qEnvironmentVariable("ZK_SHOT_DIR"); !shots.isEmpty())
            located.save(shots + QStringLiteral("/frame_volume_located.png"));
    }
}

// The 3-D windows draw off the screen and paint their pictures as the 2-D windows do: the frame
// holds no GL widget and its window stays a raster surface (a GL widget would have the toolkit
// compose every repaint of the whole frame through GL, shown or minimised), and a 3-D window that
// paints draws its picture.
TEST(FrameGL, ThreeDimensionalWindowsLeaveTheFrameARasterWindow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString saved = QDir::currentPath();
    QDir::setCurrent(dir.path());
    BoxRecorder boxes;
    CKernel kernel;
    ASSERT_EQ(kernel.InitKernel(1, dir.filePath(QStringLiteral("none.cfg")), QString()), 1);
    {
        CMainFrame frame(kernel);
        ASSERT_TRUE(frame.LoadFrame());
        frame.resize(1000, 700);
        frame.show();
        auto* vessel = new C3DLocalWnd;
        ASSERT_TRUE(vessel->Create(QStringLiteral("Сосуд"), frame.PostArea(), 7, LOC_TYPE_CYLINDER, 0));
        vessel->m_nSchemeKind = LOC_TYPE_CYLINDER;
        vessel->m_nLength = 2000;
        vessel->m_nRadius = 500;
        vessel->m_nSensors = 2;
        vessel->m_arrPoints = {{0, 0, 700, 700, 0x00FFFF}, {1, 0, 1300, 500, 0x00FF00}};
        ASSERT_TRUE(vessel->SetupModel());
        vessel->Frame()->setGeometry(0, 0, 400, 400);
        vessel->Frame()->show();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        vessel->Graph()->repaint();
        EXPECT_GT(vessel->Graph()->m_nSceneRenders, 0);
        EXPECT_TRUE(frame.findChildren<QOpenGLWidget*>().isEmpty());
        ASSERT_NE(frame.windowHandle(), nullptr);
        EXPECT_EQ(frame.windowHandle()->surfaceType(), QSurface::RasterSurface);
        // Minimised, it keeps the frame as it is.
        vessel->Frame()->showMinimized();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        EXPECT_EQ(frame.windowHandle()->surfaceType(), QSurface::RasterSurface);
        vessel->DestroyWindow();
    }
    QDir::setCurrent(saved);
}

namespace
{

// A picture placed on a page of a PDF file written by Qt: its size, its filter and its stream as
// stored (Qt stores the pixels of a colour picture as a JPEG stream).
struct SPdfImage {
    int width = 0, height = 0;
    QByteArray filter, stream;
    QImage Decoded() const
    {
        return filter == "DCTDecode" ? QImage::fromData(stream, "JPEG").convertToFormat(QImage::Format_RGB32)
                                     : QImage();
    }
};

std::vector<SPdfImage> PdfImages(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray pdf = f.readAll();
    std::vector<SPdfImage> out;
    static const QRegularExpression size(QStringLiteral("/Width (\\d+)\\s*/Height (\\d+)"));
    static const QRegularExpression filter(QStringLiteral("/Filter /(\\w+)"));
    for (qsizetype at = pdf.indexOf("/Subtype /Image"); at >= 0;
         at = pdf.indexOf("/Subtype /Image", at + 1)) {
        const qsizetype begin = pdf.indexOf("stream\n", at);
        const qsizetype end = pdf.indexOf("endstream", begin);
        if (begin < 0 || end < 0)
            break;
        const QString dict = QString::fromLatin1(pdf.mid(at, begin - at));
        SPdfImage image;
        if (const auto m = size.match(dict); m.hasMatch()) {
            image.width = m.captured(1).toInt();
            image.height = m.captured(2).toInt();
        }
        if (const auto m = filter.match(dict); m.hasMatch())
            image.filter = m.captured(1).toLatin1();
        image.stream = pdf.mid(begin + 7, end - begin - 7);
        while (image.stream.endsWith('\n') || image.stream.endsWith('\r'))
            image.stream.chop(1);
        out.push_back(image);
    }
    return out;
}

// The frame with two pages, the first shown, and a volumetric group of a 1000 x 800 x 600 mm box
// on the second: its 3-D window is hidden before it ever paints. The print settings dialog chooses
// that window alone; the printer writes a PDF file.
class FramePrint3D : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_root = m_folder.Enter();
        ASSERT_FALSE(m_root.isEmpty());
        ASSERT_EQ(kernel.InitKernel(1, m_root + QStringLiteral("none.cfg"), QString()), 1);
        QByteArray pages(int(CPagesRecord::kHeadSize + 2 * CPagesRecord::kNameSize), '\0');
        const uint32_t head[3] = {uint32_t(pages.size()), 2, 0};
        std::memcpy(pages.data(), head, sizeof head);
        std::memcpy(pages.data() + CPagesRecord::kHeadSize, "One", 3);
        std::memcpy(pages.data() + CPagesRecord::kHeadSize + CPagesRecord::kNameSize, "Two", 3);
        kernel.UpdateConfigBlock(CPagesRecord::kBlockId, pages.data(), UINT(pages.size()));
        frame = std::make_unique<CMainFrame>(kernel);
        ASSERT_TRUE(frame->LoadFrame());
        ASSERT_EQ(frame->Pages().Count(), 2u);
        frame->resize(1200, 800);
        frame->show();

        CLocSetupData setup(2, 0, {QStringLiteral("One"), QStringLiteral("Two")});
        CGroup box = BoxGroup();
        box.m_nPage = 1;
        setup.m_pGroups = {box};
        const QString path = m_root + QStringLiteral("box.lfg");
        ASSERT_EQ(setup.SaveFile(path), 1);
        boxes.answers = {IDYES, IDYES};
        ASSERT_EQ(frame->LocFileOpen(path, 0), 1) << boxes.texts.join('|').toStdString();
        Idle();
        const auto views = frame->findChildren<C3DLocalWnd*>();
        ASSERT_EQ(views.size(), 1);
        view = views[0];
        boxes.Clear();

        PrintIntoPdf(frame->Printer());
        m_prevHook = platform::SetDialogHandler([this](QDialog& dlg) {
            auto* setup = qobject_cast<CPrintSetupDlg*>(&dlg);
            if (!setup)
                return int(IDCANCEL);
            qobject_cast<QPushButton*>(setup->Control(CPrintSetupDlg::IDC_UNCHOOSE_ALL))->click();
            auto* existing = qobject_cast<QListWidget*>(setup->Control(CPrintSetupDlg::IDC_EXISTING));
            const auto items = existing->findItems(view->GetTitle(), Qt::MatchExactly);
            EXPECT_EQ(items.size(), 1);
            if (!items.isEmpty())
                existing->setCurrentItem(items[0]);
            qobject_cast<QPushButton*>(setup->Control(CPrintSetupDlg::IDC_CHOOSE))->click();
            qobject_cast<QSpinBox*>(setup->Control(CPrintSetupDlg::IDC_COPIES))->setValue(copies);
            qobject_cast<QPushButton*>(setup->Control(IDOK))->click();
            return setup->result() == QDialog::Accepted ? int(IDOK) : int(IDCANCEL);
        });
    }
    void TearDown() override
    {
        platform::SetDialogHandler(m_prevHook);
        frame.reset();
        m_folder.Leave();
    }
    static void Idle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    // The frame's print command into the named PDF file: the pictures on its pages.
    std::vector<SPdfImage> Print(const QString& name)
    {
        const QString path = m_root + name;
        frame->Printer()->setOutputFileName(path);
        // The frame's own print command, as the operator chooses it.
        frame->UpdateCommandStates();
        QAction* print = frame->Action(cmd::ID_PRINT);
        EXPECT_TRUE(print && print->isEnabled());
        if (print)
            print->trigger();
        Idle();
        const std::vector<SPdfImage> images = PdfImages(path);
        // The file, and its picture as it decodes.
        if (const QString shots = qEnvironmentVariable("ZK_SHOT_DIR"); !shots.isEmpty()) {
            QFile::remove(shots + QLatin1Char('/') + name);
            QFile::copy(path, shots + QLatin1Char('/') + name);
            for (const SPdfImage& image : images)
                image.Decoded().save(shots + QLatin1Char('/') + QFileInfo(name).baseName() +
                                     QStringLiteral(".png"));
        }
        return images;
    }
    // Ctrl+C in the window: the picture it puts on the clipboard (null when it puts none).
    QImage Copy(const QString& name)
    {
        QApplication::clipboard()->clear();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
        QApplication::sendEvent(view, &press);
        Idle();
        const QImage image = QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
        if (const QString shots = qEnvironmentVariable("ZK_SHOT_DIR"); !shots.isEmpty() && !image.isNull())
            image.save(shots + QLatin1Char('/') + name + QStringLiteral(".png"));
        return image;
    }

    CWorkFolder m_folder;
    QString m_root;
    int copies = 1; // the copies the print settings dialog asks for
    BoxRecorder boxes;
    CKernel kernel;
    std::unique_ptr<CMainFrame> frame;
    C3DLocalWnd* view = nullptr;
    platform::DialogHandler m_prevHook;
};

// Share of the pixels of a picture that are not white.
double Drawn(const QImage& image)
{
    qsizetype n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) != QColor(Qt::white);
    return image.isNull() ? 0 : double(n) / (double(image.width()) * image.height());
}

} // namespace

// A 3-D window that has never painted (hidden on a page not shown) prints and copies the picture
// it prints and copies once shown: the sheet holds the picture, not only the title.
TEST_F(FramePrint3D, AWindowNeverShownPrintsAndCopiesItsPicture)
{
    C3DGraphWnd* g = view->Graph();
    ASSERT_FALSE(view->Frame()->isVisible());
    ASSERT_EQ(g->m_nPaints, 0);
    const std::vector<SPdfImage> hidden = Print(QStringLiteral("hidden.pdf"));
    const QImage hiddenCopy = Copy(QStringLiteral("hidden_copy"));
    EXPECT_EQ(g->m_nPaints, 0);

    frame->ShowPage(1, 0);
    Idle();
    g->repaint();
    ASSERT_TRUE(view->Frame()->isVisible());
    ASSERT_GT(g->m_nSceneRenders, 0);
    const std::vector<SPdfImage> shown = Print(QStringLiteral("shown.pdf"));
    const QImage shownCopy = Copy(QStringLiteral("shown_copy"));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('|').toStdString();

    // The copy: the client's width rounded up to 4, the box's edges and the sensors on white; the
    // same picture hidden as shown.
    ASSERT_FALSE(shownCopy.isNull());
    EXPECT_EQ(shownCopy.width(), (g->width() + 3) / 4 * 4);
    EXPECT_GT(Drawn(shownCopy), 0.005);
    EXPECT_EQ(shownCopy.pixelColor(2, 2), QColor(Qt::white));
    EXPECT_TRUE(hiddenCopy == shownCopy) << "the copies differ";

    // The sheet holds the picture, the same hidden as shown.
    ASSERT_EQ(shown.size(), 1u);
    const QImage picture = shown[0].Decoded();
    ASSERT_FALSE(picture.isNull());
    EXPECT_GT(Drawn(picture), 0.005);
    EXPECT_EQ(picture.pixelColor(2, 2), QColor(Qt::white));
    ASSERT_EQ(hidden.size(), 1u);
    EXPECT_EQ(hidden[0].width, shown[0].width);
    EXPECT_EQ(hidden[0].height, shown[0].height);
    EXPECT_TRUE(hidden[0].stream == shown[0].stream) << "the printed pictures differ";
}

// Where GL cannot draw at all, the print of a 3-D window is no success with its title alone: the
// operator is told which window was not printed, once for the print of two copies (and, once, that
// the window's surface failed).
TEST_F(FramePrint3D, AWindowGLCannotDrawIsToldNotPrinted)
{
    copies = 2;
    const zk::gl::SurfaceProbe previous =
        zk::gl::SetSurfaceProbe([](const QOpenGLContext*) { return zk::gl::SurfaceFailure::CreateContext; });
    const std::vector<SPdfImage> printed = Print(QStringLiteral("failed.pdf"));
    EXPECT_TRUE(printed.empty());
    EXPECT_TRUE(Copy(QStringLiteral("failed_copy")).isNull());
    zk::gl::SetSurfaceProbe(previous);
    const QString text = QStringLiteral("Ошибка печати: не напечатаны окна:\n") + view->GetTitle();
    EXPECT_EQ(boxes.texts.count(text), 1) << boxes.texts.join('|').toStdString();
    EXPECT_EQ(boxes.texts.count(QStringLiteral("ошибка")), 1) << boxes.texts.join('|').toStdString();
}
