// The frame's location: a location settings file opened from the File menu's opener and from the
// Location menu, the menu label that follows it, the protocol lines, the kernel's notifications
// that reach the location groups, and the set-up dialog that this program does not have yet.
#include "../kernel/DialogScript.h"
#include "BoxRecorder.h"
#include "MainFrame.h"
#include "PlateLocation.h"
#include "ZELKOR16RApp.h"

#include "kernel/Kernel.h"
#include "kernel/KernelTypes.h"
#include "kernel/hardware/ZelkorHard.h"
#include "location/LGroup2D.h"
#include "location/LocSetupData.h"
#include "location/LocalMan.h"
#include "location/module/LocationModule.h"
#include "desk/SyncView.h"

#include <QAction>
#include <QDir>
#include <QTemporaryDir>

#include "../views/PlaceableMetafile.h"
#include "calibration/CalibrKernelEnv.h"
#include "calibration/CalibrSettings.h"
#include "kernel/setup/ProfileDlg.h"
#include "location/setup/IdDialog.h"
#include "views/2DView.h"
#include "views/GraphWnd.h"
#include "views/MyWnd.h"
#include "views/PagesRecord.h"
#include "views/ScaleWnd.h"

#include <QMenu>
#include "location/setup/LinearLocSetupDlg.h"
#include "location/setup/LocFilterDlg.h"
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <array>
#include <cstring>

#include <QTableWidget>
#include <gtest/gtest.h>

namespace
{

class FrameLocation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_saved = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
        boxes = std::make_unique<BoxRecorder>();
        kernel = std::make_unique<CKernel>();
        ASSERT_EQ(kernel->InitKernel(1, m_dir.filePath(QStringLiteral("none.cfg")), QString()), 1);
        frame = std::make_unique<CMainFrame>(*kernel);
        ASSERT_TRUE(frame->LoadFrame());
        boxes->texts.clear();
    }
    void TearDown() override
    {
        platform::SetFileNameHandler({});
        frame.reset();
        kernel.reset();
        boxes.reset();
        QDir::setCurrent(m_saved);
    }
    // A planar group of length x width millimetres on channels 0-2, sensors in three corners.
    static CGroup Plate(int length, int width)
    {
        CGroup r;
        r.m_nType = LOC_TYPE_PLANAR;
        r.m_strName = QStringLiteral("Plate");
        r.m_nLength = uint32_t(length);
        r.m_nWidth = uint32_t(width);
        r.m_nChannels = 3;
        r.m_aPoints = {{0, 0, 0, 0, 0}, {1, 0, length, 0, 0}, {2, 0, 0, width, 0}};
        r.m_aTriads = {{{0, 1, 2}, {0, 1, 2}}};
        r.m_nZones = 1;
        return r;
    }
    // A location of the groups, written as a settings file.
    QString WriteGroups(const std::vector<CGroup>& groups)
    {
        CLocSetupData setup(1, 0, {QStringLiteral("1")});
        setup.m_pGroups = groups;
        const QString path = m_dir.filePath(QStringLiteral("plate.lfg"));
        EXPECT_EQ(setup.SaveFile(path), 1);
        return path;
    }
    // A location of one planar group on channels 0-2, written as a settings file.
    QString WriteLocation() { return WriteGroups({Plate(1000, 1000)}); }
    // The calibration of channels 0-3, 0 and 1 emitting, written as c.clb.
    bool WriteCalibration()
    {
        CCalibrKernelEnv env(*kernel);
        CCalibrSettings set;
        set.SetNew(4);
        set.m_ChanList = {0, 1, 2, 3};
        set.m_EmitList = {0, 1};
        set.m_Params.EmitCount = 9;
        return set.Save(m_dir.filePath(QStringLiteral("c.clb")), env) == 1;
    }
    // The planar map of the group (its position).
    C2DView* GroupMap(int group) const
    {
        for (QMdiSubWindow* sub : frame->m_pMdiArea->subWindowList())
            if (auto* v = qobject_cast<C2DView*>(sub->widget()))
                if (v->m_pGraph && v->m_pGraph->m_nGraphType == 3 &&
                    frame->Location()->FindGroupWindow(v) == group)
                    return v;
        return nullptr;
    }
    // The first location window of the graph type.
    C2DView* Map(int graphType) const
    {
        for (QMdiSubWindow* sub : frame->m_pMdiArea->subWindowList())
            if (auto* v = qobject_cast<C2DView*>(sub->widget()))
                if (v->m_bLocation && v->m_pGraph && v->m_pGraph->m_nGraphType == graphType)
                    return v;
        return nullptr;
    }
    // The frame's events served, the deferred deletions of closed windows too.
    static void Idle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Saved under ZK_SHOT_DIR when it names a folder, to be looked at.
    static void Shot(QWidget* w, const QString& name)
    {
        const QString dir = qEnvironmentVariable("ZK_SHOT_DIR");
        if (!dir.isEmpty())
            w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }
    // A left-button drag over the plot area from a to b (client pixels).
    static void Drag(QWidget* plot, QPoint a, QPoint b)
    {
        auto send = [plot](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
            QMouseEvent e(type, QPointF(at), QPointF(plot->mapToGlobal(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(plot, &e);
        };
        send(QEvent::MouseButtonPress, a, Qt::LeftButton);
        send(QEvent::MouseMove, (a + b) / 2, Qt::LeftButton);
        send(QEvent::MouseMove, b, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, b, Qt::NoButton);
    }
    // The window made the active one, as a click on it does.
    void Activate(CMyWnd* w)
    {
        frame->activateWindow();
        Idle();
        frame->m_pMdiArea->setActiveSubWindow(w->Frame());
        Idle();
        ASSERT_EQ(frame->m_pMdiArea->activeSubWindow(), w->Frame());
    }
    // The group's filter bounds: X low, X high, Y low, Y high.
    std::array<int32_t, 4> FilterBounds(int group) const
    {
        CGroup r;
        frame->GetLocalMan()->GetGroup(group)->GiveSettings(r);
        return {r.m_aCoordFilter[3], r.m_aCoordFilter[4], r.m_aCoordFilter[5], r.m_aCoordFilter[6]};
    }
    QAction* A(UINT command) const { return frame->Action(command); }

    QTemporaryDir m_dir;
    QString m_saved;
    std::unique_ptr<BoxRecorder> boxes;
    std::unique_ptr<CKernel> kernel;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(FrameLocation, OpenAndCloseFromTheMenus)
{
    const QString path = WriteLocation();
    // Off-line the system has no channels: the question about them is answered yes.
    boxes->answers = {IDYES};
    ASSERT_EQ(frame->LocFileOpen(path, 0), 1);
    ASSERT_TRUE(frame->IsLocationOpen());
    EXPECT_EQ(frame->GetLocalMan()->GetGroupCount(), 1u);
    EXPECT_EQ(A(32868)->text(), QStringLiteral("Изменить локацию"));
    frame->UpdateCommandStates();
    EXPECT_TRUE(A(32885)->isEnabled());

    // Editing opens the groups set-up with the open location's groups; Cancel keeps the location.
    boxes->texts.clear();
    int setups = 0;
    const auto runner =
        platform::SetDialogHandler(platform::DialogHandlerFor<CIdDialog>([&setups](CIdDialog& d) {
            auto* setup = dynamic_cast<CLinearLocSetupDlg*>(&d);
            if (!setup)
                return IDCANCEL;
            ++setups;
            EXPECT_EQ(setup->m_Data.GroupCount(), 1u);
            EXPECT_EQ(setup->m_List->rowCount(), 1);
            if (setups == 1)
                return IDCANCEL; // the edit is cancelled
            setup->OnOK();       // the opened file is accepted as it stands
            return setup->Result();
        }));
    A(32868)->trigger();
    EXPECT_EQ(setups, 1);
    EXPECT_TRUE(boxes->texts.isEmpty());
    EXPECT_TRUE(frame->IsLocationOpen());

    A(32885)->trigger();
    EXPECT_FALSE(frame->IsLocationOpen());
    EXPECT_EQ(A(32868)->text(), QStringLiteral("&Новая локация"));

    // The Location menu's open command asks for the file.
    platform::SetFileNameHandler(FileNameHandlerOf(
        [&](QString* p, bool open, const QString&, const QString& ext, const QString&, const QString&) {
            EXPECT_TRUE(open);
            EXPECT_EQ(ext, QStringLiteral("lfg"));
            *p = path;
            return true;
        }));
    boxes->answers = {IDYES};
    A(32866)->trigger();
    EXPECT_EQ(setups, 2);
    EXPECT_TRUE(frame->IsLocationOpen()) << boxes->texts.join(QLatin1Char('|')).toStdString();
    platform::SetDialogHandler(runner);
}

// The location filter opened for a running group lists the gate channels of the whole system
// (off-line: none), not as many as the group has sensors.
TEST_F(FrameLocation, TheLocationFilterOffersTheSystemsChannels)
{
    boxes->answers = {IDYES};
    ASSERT_EQ(frame->LocFileOpen(WriteLocation(), 0), 1);
    ASSERT_EQ(kernel->H_GetMaxChannel(), 0u);
    int shown = 0;
    const auto runner = platform::SetDialogHandler(platform::DialogHandlerFor<CIdDialog>([&](CIdDialog& d) {
        auto* filter = dynamic_cast<CLocFilterDlg*>(&d);
        if (!filter)
            return IDCANCEL;
        ++shown;
        EXPECT_EQ(filter->m_nChannels, kernel->H_GetMaxChannel());
        EXPECT_EQ(filter->m_strGroupName, QStringLiteral("Plate"));
        return IDCANCEL;
    }));
    QString file;
    EXPECT_EQ(frame->GetLocalMan()->EditLocFilter(0, &file), 0);
    platform::SetDialogHandler(runner);
    EXPECT_EQ(shown, 1);
}

TEST_F(FrameLocation, TheKernelsNotificationsReachTheGroups)
{
    boxes->answers = {IDYES};
    ASSERT_EQ(frame->LocFileOpen(WriteLocation(), 0), 1);
    CLGroup* g = frame->GetLocalMan()->GetGroup(0);
    ASSERT_NE(g, nullptr);
    // The channel count reported by the kernel (notification 15) reaches the groups.
    frame->LocalCloseAll(8);
    EXPECT_EQ(g->GetMaxChan(), 8u);
    // A prepared measurement restarts the groups, a block is processed, the last block too.
    kernel->N_ReadyLoc();
    kernel->N_ReadyNew(0);
    kernel->N_StopLoc(0);
    EXPECT_EQ(static_cast<CLGroup2D*>(g)->LocatedCount(), 0u);
    EXPECT_TRUE(frame->IsLocationOpen());
}

// A group added through "Изменить локацию" has its windows at once, shown beside the first group's.
TEST_F(FrameLocation, AGroupAddedByEditingHasItsWindowsAtOnce)
{
    frame->show();
    boxes->answers = {IDYES};
    ASSERT_EQ(frame->LocFileOpen(WriteLocation(), 0), 1);
    auto shown = [&] {
        int n = 0;
        for (QMdiSubWindow* sub : frame->m_pMdiArea->subWindowList())
            if (qobject_cast<CMyWnd*>(sub->widget()) && !sub->isHidden())
                ++n;
        return n;
    };
    const int one = shown();
    ASSERT_GT(one, 0);
    const auto runner = platform::SetDialogHandler(platform::DialogHandlerFor<CIdDialog>([](CIdDialog& d) {
        auto* setup = dynamic_cast<CLinearLocSetupDlg*>(&d);
        if (!setup)
            return IDCANCEL;
        setup->m_CopyCombo->setCurrentIndex(0);
        setup->OnCopyLocation(); // the plate once more, as a second group
        setup->OnOK();
        return setup->Result();
    }));
    boxes->answers = {IDYES, IDYES};
    frame->UpdateCommandStates();
    A(32868)->trigger(); // "Изменить локацию"
    platform::SetDialogHandler(runner);
    ASSERT_EQ(frame->GetLocalMan()->GetGroupCount(), 2u) << boxes->texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(shown(), 2 * one);
}

// A page shows only the windows that are on it: the location group's windows live on the group's
// page and the calibration's on theirs; another page hides them, their own shows them again.
TEST_F(FrameLocation, APageHidesTheLocationAndCalibrationWindowsNotOnIt)
{
    // Two pages, the first current.
    QByteArray pages(int(CPagesRecord::kHeadSize + 2 * CPagesRecord::kNameSize), '\0');
    const uint32_t head[3] = {uint32_t(pages.size()), 2, 0};
    std::memcpy(pages.data(), head, sizeof head);
    std::memcpy(pages.data() + CPagesRecord::kHeadSize, "One", 3);
    std::memcpy(pages.data() + CPagesRecord::kHeadSize + CPagesRecord::kNameSize, "Two", 3);
    kernel->UpdateConfigBlock(CPagesRecord::kBlockId, pages.data(), UINT(pages.size()));
    frame = std::make_unique<CMainFrame>(*kernel);
    ASSERT_TRUE(frame->LoadFrame());
    ASSERT_EQ(frame->Pages().Count(), 2u);
    frame->show();

    boxes->answers = {IDYES};
    ASSERT_EQ(frame->LocFileOpen(WriteLocation(), 0), 1);
    // The calibration of channels 0-3, 0 and 1 emitting.
    ASSERT_TRUE(WriteCalibration());
    boxes->answers = {IDYES, IDYES};
    ASSERT_EQ(frame->OpenCalibration(m_dir.filePath(QStringLiteral("c.clb")), false), 1)
        << boxes->texts.join(QLatin1Char('|')).toStdString();
    std::vector<CMyWnd*> windows;
    for (QMdiSubWindow* sub : frame->m_pMdiArea->subWindowList())
        if (auto* w = qobject_cast<CMyWnd*>(sub->widget()))
            windows.push_back(w);
    ASSERT_GE(windows.size(), 2u);
    auto shown = [&] {
        QStringList out;
        for (CMyWnd* w : windows)
            if (w->Frame() && !w->Frame()->isHidden())
                out << w->GetTitle();
        return out.join(QLatin1Char('|')).toStdString();
    };
    frame->ShowPage(0, 0);
    const std::string all = shown();
    EXPECT_EQ(std::count(all.begin(), all.end(), '|') + 1, std::ptrdiff_t(windows.size())) << all;
    frame->ShowPage(1, 0);
    EXPECT_EQ(shown(), "");
    frame->ShowPage(0, 0);
    EXPECT_EQ(shown(), all);
}

// A planar map with "keep shape": a plate of 2000 x 500 mm is drawn with one length per millimetre
// across and up, whatever the window's shape; without the option it fills the plot.
TEST_F(FrameLocation, AKeepShapeMapDrawsAMillimetreAsLongAcrossAsUp)
{
    frame->show();
    boxes->answers = {IDYES};
    ASSERT_EQ(frame->LocFileOpen(WriteGroups({Plate(2000, 500)}), 0), 1);
    C2DView* map = Map(3);
    ASSERT_NE(map, nullptr);
    map->Frame()->resize(520, 480);
    Idle();
    EXPECT_EQ(map->m_pGraph->GetDataRange(), (SDataRange{0, 500, 2000, 0}));
    frame->UpdateCommandStates();
    A(32885)->trigger();
    Idle();
    ASSERT_EQ(Map(3), nullptr);

    CGroup plate = Plate(2000, 500);
    plate.m_nSchemeOpt1 = 1; // "Сохранять форму объектов в двумерных окнах"
    boxes->answers = {IDYES};
    ASSERT_EQ(frame->LocFileOpen(WriteGroups({plate}), 0), 1);
    map = Map(3);
    ASSERT_NE(map, nullptr);
    CGraphWnd* plot = map->m_pGraph;
    for (const QSize size : {QSize(520, 480), QSize(900, 300), QSize(360, 640)}) {
        map->Frame()->resize(size);
        Idle();
        const SDataRange r = plot->GetDataRange();
        const double perPixelX = double(r.nXTo - r.nXFrom) / (plot->width() - 1);
        const double perPixelY = double(r.nYTop - r.nYBottom) / (plot->height() - 1);
        EXPECT_NEAR(perPixelX / perPixelY, 1.0, 0.02) << size.width() << " x " << size.height();
        // The whole plate stays in sight.
        EXPECT_LE(r.nXFrom, 0);
        EXPECT_GE(r.nXTo, 2000);
        EXPECT_LE(r.nYBottom, 0);
        EXPECT_GE(r.nYTop, 500);
        // The strips show the same ranges.
        EXPECT_EQ(+map->m_pScaleX->m_State.nTo, r.nXTo);
        EXPECT_EQ(+map->m_pScaleY->m_State.nTo, r.nYTop);
    }
    if (!qEnvironmentVariableIsEmpty("ZK_SHOT_DIR")) {
        // Events over the whole plate, to show its outline in the picture.
        for (int x = 0; x <= 2000; x += 100)
            for (int y = 0; y <= 500; y += 50)
                plot->AddLocalPixel(uint64_t(uint32_t(x)) | (uint64_t(uint32_t(y)) << 32), 60);
        map->Frame()->resize(640, 480);
        Idle();
        Shot(map->Frame(), QStringLiteral("keep_shape_plate_2000x500"));
    }
}

// A picture file given to the frame lies behind the picture group's map over the scheme's X range.
TEST_F(FrameLocation, APictureBehindALocationMapSpansTheSchemesXRange)
{
    frame->show();
    CGroup scheme = Plate(2000, 1000);
    scheme.m_strName = QStringLiteral("Scheme");
    scheme.m_nType = LOC_TYPE_PICTURE;
    scheme.m_nChannels = 1;
    scheme.m_nAntenna = 1;
    scheme.m_aPoints = {{0, 0, 100, 100, 0}};
    scheme.m_aTriads.clear();
    boxes->answers = {IDYES};
    ASSERT_EQ(frame->LocFileOpen(WriteGroups({scheme}), 0), 1);
    C2DView* map = Map(13);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->m_nWndType, 33);
    const QString path = m_dir.filePath(QStringLiteral("scheme.wmf"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(PlaceableMetafile(10)); // a red rectangle over the whole picture, 10 inches wide
    }
    frame->PictureFileOpen(path);
    Idle();
    CGraphWnd* plot = map->m_pGraph;
    const TAGPictureData& p = plot->m_Picture;
    EXPECT_EQ(p.bShow, 1);
    EXPECT_EQ(p.nKind, PICTURE_WMF);
    EXPECT_EQ((std::array<int, 4>{p.nLeft, p.nRight, p.nBottom, p.nTop}),
              (std::array<int, 4>{0, 2000, plot->GetDataRange().nYBottom, plot->GetDataRange().nYTop}));
    // Drawn: red from the left edge of the plot to its right edge.
    const QImage image = plot->grab().toImage();
    int left = image.width(), right = -1;
    const int row = image.height() / 2;
    for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, row);
        if (c.red() > 200 && c.green() < 80 && c.blue() < 80) {
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    EXPECT_LE(left, image.width() / 50);
    EXPECT_GE(right, image.width() - 1 - image.width() / 50);
    map->Frame()->showNormal();
    map->Frame()->resize(640, 480);
    Idle();
    Shot(map->Frame(), QStringLiteral("picture_behind_map"));
}

// A band drawn in a group's map becomes that group's filter bounds in "Изменить локацию" and in the
// view bar's "Фильтр"; a cancelled edit leaves nothing behind for a later save of the location.
TEST_F(FrameLocation, ABandDrawnOnAMapGivesTheGroupsFilterBounds)
{
    frame->show();
    boxes->answers = {IDYES};
    ASSERT_EQ(frame->LocFileOpen(WriteGroups({Plate(1000, 1000), Plate(1000, 1000)}), 0), 1);
    C2DView* map = GroupMap(1);
    ASSERT_NE(map, nullptr);
    map->Frame()->resize(500, 500);
    Activate(map);
    CGraphWnd* plot = map->m_pGraph;
    const auto drawBand = [&](QPoint a, QPoint b) {
        Drag(plot, a, b);
        const SDataRange band = map->GetZoomRect();
        EXPECT_EQ(plot->m_bBand, 1);
        EXPECT_LT(band.nXFrom, band.nXTo);
        EXPECT_LT(band.nYBottom, band.nYTop);
        return std::array<int32_t, 4>{band.nXFrom, band.nXTo, band.nYBottom, band.nYTop};
    };
    const std::array<int32_t, 4> before = FilterBounds(0);
    std::array<int32_t, 4> band = drawBand(QPoint(plot->width() / 5, plot->height() / 4),
                                           QPoint(plot->width() / 2, plot->height() * 3 / 4));

    // "Изменить локацию": the set-up shows the band as the second group's bounds; OK keeps them.
    std::array<int32_t, 4> offered{};
    bool accept = true;
    auto runner = platform::SetDialogHandler(platform::DialogHandlerFor<CIdDialog>([&](CIdDialog& d) {
        auto* setup = dynamic_cast<CLinearLocSetupDlg*>(&d);
        if (!setup)
            return IDCANCEL;
        const CGroup& g = setup->m_Data.m_pGroups[1];
        offered = {g.m_aCoordFilter[3], g.m_aCoordFilter[4], g.m_aCoordFilter[5], g.m_aCoordFilter[6]};
        if (!accept)
            return IDCANCEL;
        setup->OnOK();
        return setup->Result();
    }));
    boxes->answers = {IDYES, IDYES};
    frame->UpdateCommandStates();
    A(32868)->trigger();
    EXPECT_EQ(offered, band);
    EXPECT_EQ(FilterBounds(1), band);
    EXPECT_EQ(FilterBounds(0), before);

    // A band, an edit cancelled, then the location saved: the bounds stay as they were.
    map = GroupMap(1); // the windows were made anew
    ASSERT_NE(map, nullptr);
    plot = map->m_pGraph;
    map->Frame()->resize(500, 500);
    Activate(map);
    const std::array<int32_t, 4> kept = FilterBounds(1);
    const std::array<int32_t, 4> other = drawBand(QPoint(plot->width() / 2, plot->height() / 5),
                                                  QPoint(plot->width() * 4 / 5, plot->height() / 2));
    ASSERT_NE(other, kept);
    accept = false;
    A(32868)->trigger();
    EXPECT_EQ(offered, other);
    ASSERT_EQ(frame->GetLocalMan()->EditLocalCfg(1), 1);
    CLocSetupData saved(1, 0, {QStringLiteral("1")});
    saved.m_nSystemChannels = 8;
    ASSERT_EQ(saved.LoadFile(frame->GetLocalMan()->GetLocFile()), 1);
    ASSERT_EQ(saved.m_pGroups.size(), 2u);
    const auto& f = saved.m_pGroups[1].m_aCoordFilter;
    EXPECT_EQ((std::array<int32_t, 4>{f[3], f[4], f[5], f[6]}), kept);

    // The view bar's "Фильтр" for the second group: the dialog offers the band as its bounds.
    platform::SetDialogHandler(runner);
    auto* groups = frame->findChild<QComboBox*>(QStringLiteral("1437"));
    if (!groups)
        for (QComboBox* c : frame->findChildren<QComboBox*>())
            if (c->count() > 1 && c->itemText(1).startsWith(QStringLiteral("2. ")))
                groups = c;
    ASSERT_NE(groups, nullptr);
    groups->setCurrentIndex(1);
    emit groups->activated(1);
    ASSERT_EQ(frame->m_nSelGroup, 1);
    band = drawBand(QPoint(plot->width() / 3, plot->height() / 3),
                    QPoint(plot->width() * 2 / 3, plot->height() * 2 / 3));
    std::array<int32_t, 4> filtered{};
    runner = platform::SetDialogHandler(platform::DialogHandlerFor<CIdDialog>([&](CIdDialog& d) {
        auto* dlg = dynamic_cast<CLocFilterDlg*>(&d);
        if (!dlg)
            return IDCANCEL;
        filtered = {dlg->m_nXLow, dlg->m_nXHigh, dlg->m_nYLow, dlg->m_nYHigh};
        return IDOK;
    }));
    frame->UpdateCommandStates();
    QPushButton* filter = frame->findChild<QPushButton*>(QString::number(cmd::IDC_VIEWBAR_FILTER));
    ASSERT_NE(filter, nullptr);
    ASSERT_TRUE(filter->isEnabled());
    filter->click();
    platform::SetDialogHandler(runner);
    EXPECT_EQ(filtered, band);
    EXPECT_EQ(FilterBounds(1), band);
}

// "Профили аппаратуры..." refuses only while the calibration runs on the devices: while the system
// measures with a calibration open that is not running it opens the profiles, and a profile added
// there reaches the tool bar's list; while the calibration runs it is disabled and its handler does
// nothing. During a replay the menu disables it, and its hot key (guarded by the hot-key rules
// alone) opens the profiles all the same.
TEST_F(FrameLocation, TheProfilesRefuseOnlyWhileTheCalibrationRuns)
{
    ASSERT_TRUE(WriteCalibration());
    boxes->answers = {IDYES, IDYES};
    ASSERT_EQ(frame->ClbFileOpen(m_dir.filePath(QStringLiteral("c.clb")), 0), 1);
    kernel->m_bReady = 1; // the devices are ready: profiles may be added
    kernel->GetHardPtr()->SetSystemState(SYS_RUNNING);
    auto* combo = frame->m_wndProfileCombo;
    ASSERT_NE(combo, nullptr);
    const int profiles = combo->count();
    ASSERT_GE(profiles, 1);
    int shown = 0;
    const auto runner =
        platform::SetDialogHandler(platform::DialogHandlerFor<CProfileDlg>([&](CProfileDlg& d) {
            ++shown;
            d.OnAdd();
            return IDOK;
        }));
    const auto enabled = [&] {
        frame->UpdateCommandStates();
        return A(32787)->isEnabled();
    };
    for (const int run : {0, 3, 1}) {
        frame->SetCalibrModes(run, -1, -1, -1);
        const bool on = enabled();
        EXPECT_EQ(on, run != 1) << "run " << run;
        const int before = combo->count();
        const int dialogs = shown;
        // The handler itself, as a key or another route reaches it.
        frame->OnProfiles();
        EXPECT_EQ(shown - dialogs, on ? 1 : 0) << "run " << run;
        EXPECT_EQ(combo->count() - before, on ? 1 : 0) << "run " << run;
    }
    EXPECT_EQ(combo->count(), profiles + 2);
    frame->SetCalibrModes(0, -1, -1, -1);
    frame->CloseCalibration();
    kernel->GetHardPtr()->SetSystemState(SYS_STOPPED);

    // A stored file replayed: the menu's rule disables the command, the hot key opens the profiles.
    kernel->m_bReadingFile = 1;
    EXPECT_FALSE(enabled());
    const int dialogs = shown;
    frame->OnHotKey(32787);
    EXPECT_EQ(shown - dialogs, 1);
    EXPECT_EQ(combo->count(), profiles + 3);
    kernel->m_bReadingFile = 0;
    platform::SetDialogHandler(runner);
}

// The frame's side of the location engine: the hits of a picked event go when the groups restart
// or are built again; the synchronised view, the time markers and the data-file flags the groups
// use are the frame's.
TEST_F(FrameLocation, TheLocationEngineUsesTheFramesHitsViewAndMarkers)
{
    boxes->answers = {IDYES};
    const QString path = WriteLocation();
    ASSERT_EQ(frame->LocFileOpen(path, 0), 1);
    TAG_EV_DATA_OUT hit{};
    hit.wChannel = 1;
    auto pick = [&] {
        frame->m_arrHits = {hit, hit};
        frame->m_arrHitOscNums = {0, 0};
        frame->m_nHits = 2;
    };
    pick();
    kernel->N_ReadyLoc(); // a measurement prepared: the groups restart
    EXPECT_EQ(frame->m_nHits, 0u);
    EXPECT_TRUE(frame->m_arrHits.empty());
    pick();
    boxes->answers = {IDYES};
    ASSERT_EQ(frame->LocFileOpen(path, 0), 1); // the groups built again
    EXPECT_EQ(frame->m_nHits, 0u);
    EXPECT_TRUE(frame->m_arrHits.empty());

    CLocEnv& env = frame->Location()->Env();
    frame->show();
    frame->SyncView()->hide();
    EXPECT_FALSE(env.SyncViewVisible());
    frame->SyncView()->show();
    EXPECT_TRUE(env.SyncViewVisible());
    const int before = frame->SyncView()->Rows().rowCount();
    const TAG_EV_DATA_OUT portion[3] = {hit, hit, hit};
    env.SyncViewAddRecords(portion, 3);
    EXPECT_EQ(frame->SyncView()->Rows().rowCount(), before + 3);

    frame->m_arrMarkerText = {QStringLiteral("Нагрузка"), QString(), QStringLiteral("Выдержка")};
    EXPECT_EQ(env.MarkerTexts(), frame->m_arrMarkerText);
    // The hits the program records carry their own gain: bit 0 of the data files' flags.
    EXPECT_EQ(env.DataFileFlags(), 1u);
}

// A volumetric group's only location window, its 3-D window, is shown on the group's page as soon
// as the location is open, and the Window menu lists it.
TEST_F(FrameLocation, AVolumetricGroupsWindowIsShownAndListedOnceOpen)
{
    frame->show();
    CLocSetupData setup(1, 0, {QStringLiteral("1")});
    setup.m_pGroups = {BoxGroup()};
    const QString path = m_dir.filePath(QStringLiteral("box.lfg"));
    ASSERT_EQ(setup.SaveFile(path), 1);
    boxes->answers = {IDYES, IDYES};
    ASSERT_EQ(frame->LocFileOpen(path, 0), 1) << boxes->texts.join(QLatin1Char('|')).toStdString();
    CMyWnd* model = nullptr;
    for (QMdiSubWindow* sub : frame->m_pMdiArea->subWindowList())
        if (auto* w = qobject_cast<CMyWnd*>(sub->widget()); w && frame->GetLocalMan()->FindGroupWindow(w) == 0)
            model = w;
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetTitle(), QStringLiteral("1. Box - Локация/Координаты (мм) [Объемная]"));
    ASSERT_NE(model->Frame(), nullptr);
    EXPECT_TRUE(model->Frame()->isVisible());

    QMenu* windows = frame->Menu()->Popup(frame->Menu()->PopupOffset() + 6);
    ASSERT_NE(windows, nullptr);
    ASSERT_EQ(windows->title(), QStringLiteral("&Окно"));
    emit windows->aboutToShow();
    QStringList listed;
    for (QAction* a : windows->actions())
        listed << a->text();
    EXPECT_TRUE(listed.join(QLatin1Char('|')).contains(model->GetTitle())) << listed.join(QLatin1Char('|')).toStdString();
}

} // namespace
