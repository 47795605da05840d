// The scheme dialogs on a screen of 1280 x 1000: the rows of the top boxes as the dialog wraps them,
// and every scheme dialog, opened on a sample group and laid out for that screen, no larger than it
// with its frame, every control shown whole at the dialog's smallest size. With ZK_SHOT_DIR set, each
// is saved there as a picture to be looked at.
#include "../setup/SetupTestKit.h"

#include "3DDetailesDlg.h"
#include "3DSelectChannelsDlg.h"
#include "3DSelectDlg.h"
#include "BottomDetailDlg.h"
#include "BottomSelectDlg.h"
#include "ConeDetailDlg.h"
#include "ConeSelectDlg.h"
#include "CubeSphere.h"
#include "CubeSphereDlg.h"
#include "CylinderDetailDlg.h"
#include "DetailedInfoDlg.h"
#include "SchemeDlg.h"
#include "SectorSphereDlg.h"
#include "SphereCombinedDetailDlg.h"
#include "SphereSelectDlg.h"
#include "location/setup/Plane3Dlg.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLayout>
#include <QOpenGLWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace setuptest;

namespace
{

// Gives n points on channels 0 to n - 1, all with image code 0 and all at the origin. A caller
// that needs places or image codes writes them into the result afterwards.
std::vector<CLocalPoint> Sensors(int n)
{
    std::vector<CLocalPoint> out;
    for (int i = 0; i < n; ++i)
        out.push_back({i, 0, 0, 0, int32_t(SetupEnv().ChanColor(uint32_t(i)))});
    return out;
}

// m_nChannels and m_aPoints are both set from n, so the channel count and the list agree. Sizes
// suit a plain vessel, and a caller overwrites those its shape needs otherwise, as the cone does.
CGroup Shell(int type, int n)
{
    CGroup g;
    g.m_nType = type;
    g.m_nLength = 3000;
    g.m_nWidth = 1000;
    g.m_nHeight = 2000;
    g.m_nRowSensors = 2;
    g.m_nAntenna = ANTENNA_TRIADS;
    g.m_aPoints = Sensors(n);
    g.m_nChannels = n;
    g.m_nVelocity = 3000;
    g.m_nSensorSize = 10;
    return g;
}

// Fills m_aPoints3D and leaves m_aPoints as it is, unlike Shell.
CGroup Volume()
{
    CGroup g;
    g.m_nType = LOC_TYPE_VOLUME;
    g.m_nChannels = 4;
    for (int32_t ch = 0; ch < 4; ++ch)
        g.m_aPoints3D.push_back({ch, 0, 0, 0, 0, int32_t(SetupEnv().ChanColor(uint32_t(ch)))});
    g.m_nLength = 3000;
    g.m_nWidth = 2000;
    g.m_nHeight = 1000;
    g.m_nVelocity = 3000;
    g.m_nCutoffZone = 4000;
    g.m_nSensorSize = 10;
    return g;
}

// Each call of open builds a new dialog, so a test may resize or change one without the next test
// seeing it. The name goes into the failure trace and the picture's file name.
struct SDialog {
    const char* name;
    std::function<std::unique_ptr<QDialog>()> open;
};

// Call it last, once the dialog has its group or its fields: OnInitDialog runs here on whatever
// data is there by then. The template keeps the dialog's own type for that call, and the return
// hands it over as a plain QDialog.
template <typename D> std::unique_ptr<QDialog> Opened(std::unique_ptr<D> d)
{
    d->OnInitDialog();
    return d;
}

// Nothing but the lambdas is made at static initialisation. The widgets, which need a running
// QApplication, and the colours from SetupEnv come into being when a test calls open.
const SDialog kDialogs[] = {
    {"planar",
     [] {
         auto d = std::make_unique<CPlane3Dlg>();
         CGroup g = Shell(LOC_TYPE_PLANAR, 4);
         // Places the four sensors at the corners of the 3000 x 1000 sheet that Shell describes:
         // (0, 0), (3000, 0), (0, 1000) and (3000, 1000).
         for (size_t i = 0; i < g.m_aPoints.size(); ++i) {
             g.m_aPoints[i].nX = int32_t(i % 2) * 3000;
             g.m_aPoints[i].nY = int32_t(i / 2) * 1000;
         }
         d->TakeGroup(g, 16);
         return Opened(std::move(d));
     }},
    {"linear",
     [] {
         auto d = std::make_unique<CDetailedInfoDlg>();
         d->TakeGroup(Shell(LOC_TYPE_LINEAR, 4), 16);
         return Opened(std::move(d));
     }},
    {"cylinder",
     [] {
         auto d = std::make_unique<CCylinderDetailDlg>();
         d->TakeGroup(Shell(LOC_TYPE_CYLINDER, 8), 16);
         return Opened(std::move(d));
     }},
    {"cone",
     [] {
         auto d = std::make_unique<CConeDetailDlg>();
         CGroup g = Shell(LOC_TYPE_CONE, 12);
         g.m_nWidth = 400;
         g.m_nHeight = 800;
         g.m_nLength = 1000;
         g.m_nRowSensors = 3;
         d->TakeGroup(g, 16);
         return Opened(std::move(d));
     }},
    {"head",
     [] {
         auto d = std::make_unique<CBottomDetailDlg>();
         // This dialog is filled through its fields instead of TakeGroup, so m_nSensors has to
         // match the length of m_arrPoints by hand.
         d->m_nSensors = 6;
         d->m_arrPoints = Sensors(6);
         d->m_nZoneShape = 1;
         d->m_nDiameter = 2000;
         d->m_nBandHeight = 200;
         d->m_nVelocity = 3000;
         return Opened(std::move(d));
     }},
    {"sector_sphere",
     [] {
         auto d = std::make_unique<CSectorSphereDlg>();
         d->m_nSensors = 6;
         d->m_arrPoints = Sensors(6);
         // Codes 6 and 7 are those the sector sweep tests give to the two poles. The other four
         // sensors keep code 0 and are left for the single belt.
         d->m_arrPoints[0].nImage = 6;
         d->m_arrPoints[5].nImage = 7;
         d->m_nDiameter = 2000;
         d->m_nBelts = 1;
         return Opened(std::move(d));
     }},
    {"cube_sphere",
     [] {
         auto d = std::make_unique<CCubeSphereDlg>();
         d->m_nSensors = 8;
         d->m_arrPoints = Sensors(8);
         // The images go behind the sensors in the same list: 8 sensors become 14 points, while
         // m_nSensors stays 8. The radius of 1000 here must agree with the diameter of 2000 below.
         CCubeSphere(1000).AppendImages(d->m_arrPoints, 8);
         d->m_nDiameter = 2000;
         return Opened(std::move(d));
     }},
    {"sphere_combined",
     [] {
         auto d = std::make_unique<CSphereCombinedDetailDlg>();
         d->m_nSensors = 6;
         d->m_arrPoints = Sensors(6);
         d->m_nZoneShape = 1;
         d->m_nRadius = 1000;
         return Opened(std::move(d));
     }},
    {"volume",
     [] {
         auto d = std::make_unique<C3DDetailesDlg>();
         d->TakeGroup(Volume(), 16);
         return Opened(std::move(d));
     }},
    {"cylinder_select",
     [] {
         auto d = std::make_unique<C3DSelectDlg>();
         d->m_bLeftIncluded = d->m_bRightIncluded = 1;
         d->m_arrPoints = Sensors(8);
         return Opened(std::move(d));
     }},
    {"cone_select",
     [] {
         auto d = std::make_unique<CConeSelectDlg>();
         d->m_arrPoints = Sensors(8);
         return Opened(std::move(d));
     }},
    {"head_select",
     [] {
         auto d = std::make_unique<CBottomSelectDlg>();
         d->m_arrPoints = Sensors(4);
         d->m_nSelected = 4;
         return Opened(std::move(d));
     }},
    {"sphere_select",
     [] {
         auto d = std::make_unique<CSphereSelectDlg>();
         d->m_nBelts = 2;
         d->m_arrPoints = Sensors(8);
         d->m_nSelected = 8;
         return Opened(std::move(d));
     }},
    {"channel_select",
     [] {
         S3DSelectChannelsEnv env;
         // Names count from one: channel 0 reads "1".
         env.chanName = [](uint32_t ch) { return QString::number(ch + 1); };
         env.isBoardEqual = [](uint32_t, uint32_t) { return true; };
         auto d = std::make_unique<C3DSelectChannelsDlg>(env);
         d->OnInitDialog();
         return std::unique_ptr<QDialog>(std::move(d));
     }},
};

// The layout brought up to date, with what the dialog does on a resize (its picture follows it).
void Settle(QWidget& w)
{
    // Activating a layout can resize children, whose resize handling may post further layout
    // requests, so one pass may not be enough. The loop stops after three passes without checking
    // that nothing is pending.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        if (w.layout())
            w.layout()->activate();
    }
}

// A control the dialog lays out: a box, a control in a box or in the dialog, the OK and Cancel.
bool LaidOut(const QWidget& dlg, const QWidget& w)
{
    // The third case wants a parent that is exactly a QWidget, a bare container lying directly in
    // the dialog. Comparing the meta-object shuts out subclasses, so the inner parts of a
    // composite control, such as the line edit inside a spin box, are not judged as controls of
    // the dialog.
    const QWidget* parent = w.parentWidget();
    return parent == &dlg || qobject_cast<const QGroupBox*>(parent) ||
           (parent && parent->parentWidget() == &dlg && parent->metaObject() == &QWidget::staticMetaObject);
}

// What of the dialog's controls is cut off, squeezed or covered, one line each (none: "").
std::string Faults(const QWidget& dlg)
{
    std::string out;
    // The search goes down through all levels, which is why LaidOut has to narrow the list again.
    const QList<QWidget*> all = dlg.findChildren<QWidget*>();
    auto name = [](const QWidget& w) {
        return std::string(w.metaObject()->className()) + " '" + w.property("text").toString().toStdString() +
               "' " + std::to_string(w.x()) + "," + std::to_string(w.y()) + " " + std::to_string(w.width()) +
               "x" + std::to_string(w.height());
    };
    for (const QWidget* w : all) {
        // Asks whether the control would show if the dialog did, so controls hidden on purpose are
        // passed over.
        if (!w->isVisibleTo(&dlg) || !LaidOut(dlg, *w))
            continue;
        // Both rectangles are in the parent's coordinates: geometry() is relative to the parent,
        // and rect() starts at 0, 0.
        if (!w->parentWidget()->rect().contains(w->geometry()))
            out += "outside its box: " + name(*w) + "\n";
        // The hint counts only where no minimum size was set. A widget without a hint reports -1 x
        // -1, which no real size falls below.
        const QSize least = w->minimumSize().isNull() ? w->minimumSizeHint() : w->minimumSize();
        if (w->width() < least.width() || w->height() < least.height())
            out += "squeezed: " + name(*w) + "\n";
        // Only siblings are compared, as their geometries share one origin. The pointer order w <
        // other reports a pair once instead of twice. Controls that merely touch pass: one at x 0
        // that is 100 wide does not intersect one at x 100.
        for (const QWidget* other : all)
            if (other != w && other->parentWidget() == w->parentWidget() && other->isVisibleTo(&dlg) &&
                LaidOut(dlg, *other) && w < other && w->geometry().intersects(other->geometry()))
                out += "overlapping: " + name(*w) + " and " + name(*other) + "\n";
    }
    return out;
}

// The screen the dialogs must fit, and what a window frame takes of it.
constexpr int kScreenWidth = 1280, kScreenHeight = 1000;
// With the frame taken off, a dialog's own area may be at most 1264 x 952.
constexpr int kFrameWidth = 16, kFrameHeight = 48;

TEST(SchemeRows, WrapFewestRowsWithTheWidestAsNarrowAsItCanBe)
{
    // rows[i] is the row of box i. Two boxes of 100 with a gap of 10 need exactly 210, so 209
    // breaks them. In the shared-out case, filling the first row first would give rows of 700 and
    // 300; the expected split gives 500 and 500. In the tie, both splits have a widest row of 810,
    // and the fuller first row wins. In the last case a pair takes 610 of 620, so five boxes need
    // three rows.
    const struct {
        const char* what;
        std::vector<int> widths;
        int spacing, available;
        std::vector<int> rows;
    } cases[] = {
        {"nothing", {}, 6, 100, {}},
        {"all in one row", {100, 100, 100}, 10, 400, {0, 0, 0}},
        {"one row exactly", {100, 100}, 10, 210, {0, 0}},
        {"a pixel short", {100, 100}, 10, 209, {0, 1}},
        {"shared out, not filled first", {300, 100, 100, 100, 100, 300}, 0, 700, {0, 0, 0, 1, 1, 1}},
        {"a tie keeps the first row fuller", {400, 400, 400}, 10, 820, {0, 0, 1}},
        {"a box wider than the screen alone", {100, 900, 100}, 10, 500, {0, 1, 2}},
        {"three rows", {300, 300, 300, 300, 300}, 10, 620, {0, 0, 1, 1, 2}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CBoxRows::WrapRows(c.widths, c.spacing, c.available), c.rows) << c.what;
}

// Adds nothing to DialogTest; it gives these tests a suite name of their own.
class SchemeFit : public DialogTest
{
};

TEST_F(SchemeFit, EveryDialogFitsTheScreenWithEveryControlWhole)
{
    for (const SDialog& entry : kDialogs) {
        SCOPED_TRACE(entry.name);
        std::unique_ptr<QDialog> dlg = entry.open();
        // The two types are fitted through separate casts. A dialog that is neither is measured
        // just as it opened and must fit all the same.
        if (auto* scheme = dynamic_cast<CSchemeDlg*>(dlg.get()))
            scheme->FitToScreen(QSize(kScreenWidth, kScreenHeight));
        if (auto* planar = dynamic_cast<CPlane3Dlg*>(dlg.get()))
            planar->FitToScreen(QSize(kScreenWidth, kScreenHeight));
        dlg->show();
        Settle(*dlg);
        // Takes the larger value in each direction: 600 x 0 and 500 x 400 would give 600 x 400.
        const QSize least = dlg->minimumSize().expandedTo(dlg->minimumSizeHint());
        EXPECT_LE(least.width() + kFrameWidth, kScreenWidth);
        EXPECT_LE(least.height() + kFrameHeight, kScreenHeight);
        EXPECT_LE(dlg->width() + kFrameWidth, kScreenWidth);
        EXPECT_LE(dlg->height() + kFrameHeight, kScreenHeight);
        // Controls are likeliest to be cut off at the smallest size. The dialog must settle again
        // before Faults reads the geometries, or they could still belong to the old size.
        dlg->resize(least);
        Settle(*dlg);
        EXPECT_EQ(Faults(*dlg), "");
        // Unset and empty both mean no pictures. The directory has to exist already, since save
        // does not create it.
        if (qEnvironmentVariableIsEmpty("ZK_SHOT_DIR"))
            continue;
        const QString dir = qEnvironmentVariable("ZK_SHOT_DIR");
        // Shows the dialog at its smallest size, as the resize above left it.
        dlg->grab().save(dir + QStringLiteral("/fit_") + QLatin1String(entry.name) + QStringLiteral(".png"));
        // And as it opens on the screen the tests run on.
        std::unique_ptr<QDialog> opened = entry.open();
        // A fresh dialog is needed because the first has been fitted and shrunk; the test does not
        // call FitToScreen on this one.
        opened->show();
        Settle(*opened);
        opened->grab().save(dir + QStringLiteral("/open_") + QLatin1String(entry.name) +
                            QStringLiteral(".png"));
    }
}

// A second of events after the dialogs opened changes no dialog's size: a picture laid out by hand
// never pushes its dialog wider, and every dialog still fits the screen. (The dialogs with a 3-D
// view are painted only where OpenGL runs.)
TEST_F(SchemeFit, EveryDialogHoldsItsSizeForASecond)
{
    // The three lists run in parallel. Names are kept because skipped dialogs make an index here
    // differ from the one in kDialogs.
    std::vector<std::unique_ptr<QDialog>> open;
    std::vector<QSize> sizes;
    std::vector<const char*> names;
    for (const SDialog& entry : kDialogs) {
        std::unique_ptr<QDialog> dlg = entry.open();
        if (!dlg->findChildren<QOpenGLWidget*>().isEmpty())
            continue;
        names.push_back(entry.name);
        // From here dlg is empty, so the rest of the loop goes through open.back().
        open.push_back(std::move(dlg));
        if (auto* scheme = dynamic_cast<CSchemeDlg*>(open.back().get()))
            scheme->FitToScreen(QSize(kScreenWidth, kScreenHeight));
        if (auto* planar = dynamic_cast<CPlane3Dlg*>(open.back().get()))
            planar->FitToScreen(QSize(kScreenWidth, kScreenHeight));
        open.back()->show();
        Settle(*open.back());
        // Recorded after settling, so the changes of the first layout do not count as growth.
        sizes.push_back(open.back()->size());
    }
    QElapsedTimer clock;
    clock.start();
    // All the dialogs stay open together and share this one second. Handling events, not just
    // sleeping, lets timers, paints and layout requests run, and these are what could push a size.
    while (clock.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    for (size_t i = 0; i < open.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(open[i]->size(), sizes[i]);
        EXPECT_LE(open[i]->width() + kFrameWidth, kScreenWidth);
        EXPECT_LE(open[i]->height() + kFrameHeight, kScreenHeight);
    }
}

// Texts that come after the dialog opened (the boxes grow) are laid out for the screen too.
TEST_F(SchemeFit, TextsSetWhenOpenStillFit)
{
    // Built here and not taken from kDialogs, because Opened would run OnInitDialog before the
    // fit, and this test needs it after.
    CCylinderDetailDlg dlg;
    dlg.TakeGroup(Shell(LOC_TYPE_CYLINDER, 8), 16);
    dlg.FitToScreen(QSize(kScreenWidth, kScreenHeight));
    dlg.show();
    Settle(dlg);
    // Fills in the controls of a dialog already fitted and shown. The test does not call
    // FitToScreen again, so the widths checked below must hold without it.
    dlg.OnInitDialog();
    Settle(dlg);
    EXPECT_LE(dlg.minimumSize().width() + kFrameWidth, kScreenWidth);
    EXPECT_LE(dlg.width() + kFrameWidth, kScreenWidth);
    EXPECT_EQ(Faults(dlg), "");
}

// On a screen wide enough the vessel dialogs keep their boxes in one row.
TEST_F(SchemeFit, AWideScreenKeepsTheBoxesInOneRow)
{
    for (const SDialog& entry : kDialogs) {
        std::unique_ptr<QDialog> dlg = entry.open();
        auto* scheme = dynamic_cast<CSchemeDlg*>(dlg.get());
        // The null test has to come first, as the others go through scheme. A dialog with both of
        // these boxes must also have IDC_PARAMS_BOX and IDC_POS_BOX, which are used below without
        // a test.
        if (!scheme || !scheme->Control(vesselctl::IDC_COORD_BOX) ||
            !scheme->Control(vesselctl::IDC_ZONES_BOX))
            continue;
        SCOPED_TRACE(entry.name);
        scheme->FitToScreen(QSize(2560, 1440));
        dlg->show();
        Settle(*dlg);
        // An equal y means the same row, since y is counted from the parent's top. The params box
        // sets the height the other three are held to.
        const int top = scheme->Control(vesselctl::IDC_PARAMS_BOX)->y();
        for (int box : {vesselctl::IDC_COORD_BOX, vesselctl::IDC_POS_BOX, vesselctl::IDC_ZONES_BOX})
            EXPECT_EQ(scheme->Control(box)->y(), top) << box;
        // Checked at the size the dialog took for the wide screen, not at its smallest.
        EXPECT_EQ(Faults(*dlg), "");
    }
}

} // namespace
