// What the real frame hands to the subsystems' hooks, driven as the operator drives it: a polygon
// drawn on a correlation window of a measurement filters that measurement's stored hits by region
// (the kept hits are exactly those inside the polygon, counted here on their own); the oscillogram
// header names the channels as the file does; the alarm editor chooses a picture section.
#include "FrameHarness.h"
#include "PlateLocation.h"

#include "datafiles/FilterDlg.h"
#include "datafiles/FilterDlgModel.h"
#include "datafiles/FilterView.h"
#include "desk/AlarmEditDlg.h"
#include "desk/AlarmMan.h"
#include "desk/MeasHdrShow.h"
#include "location/LocCritData.h"
#include "location/LocSetupData.h"
#include "location/setup/LocDistListDlg.h"
#include "kernel/KernelRecords.h"
#include "kernel/RecordReader.h"
#include "kernel/RecordStream.h"
#include "common/TextField.h"
#include "datafiles/HitParams.h"
#include "views/ClientMapping.h"
#include "views/GraphWnd.h"
#include "views/ScaleWnd.h"
#include "windows/PostMan.h"
#include "windows/SdoMeasHdrShow.h"
#include "windows/PostWnd.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>
#include <cstring>
#include <set>
#include <tuple>

namespace
{

// Where the screenshots go when ZK_SHOTS names a folder (none otherwise).
void Shot(QWidget* w, const QString& name)
{
    const QString folder = qEnvironmentVariable("ZK_SHOTS");
    if (folder.isEmpty() || !w)
        return;
    QDir().mkpath(folder);
    w->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

class FrameHooks : public FrameHarness
{
protected:
    void SetUp() override { SetUpFrame(true); }

    std::vector<CFilterView*> FilterViews() const
    {
        std::vector<CFilterView*> views;
        for (QMdiSubWindow* sub : frame->m_pMdiArea->subWindowList())
            if (auto* v = qobject_cast<CFilterView*>(sub->widget()))
                views.push_back(v);
        return views;
    }
    struct MeasFileHeads {
        bool ok = false;
        TAG_MEAS_HEADER rec{};
    };
    static MeasFileHeads ReadHeads(const QString& path)
    {
        MeasFileHeads m;
        QFile file(path);
        TAG_FILE_HEADER h{};
        m.ok = file.open(QIODevice::ReadOnly) && CFileHeaders::ReadFileHeader(&file, &h, 1) &&
               CFileHeaders::ReadMeasHeader(&file, &m.rec);
        return m;
    }
    // The hit records of a measured-data file, in file order.
    std::vector<TAG_EV_DATA_OUT> Hits(const QString& path)
    {
        std::vector<TAG_EV_DATA_OUT> hits;
        QFile file(path);
        TAG_FILE_HEADER h{};
        TAG_MEAS_HEADER m{};
        if (!file.open(QIODevice::ReadOnly) || !CFileHeaders::ReadFileHeader(&file, &h, 1) ||
            !CFileHeaders::ReadMeasHeader(&file, &m) || !kernel->ReadCfgFileData(&file))
            return hits;
        CRecordReader reader;
        if (!reader.Allocate())
            return hits;
        reader.Begin(&file);
        CRecordReader::SRecord r{};
        while (reader.Next(&r) == CRecordReader::Record) {
            if (r.nKind != zk::records::REC_HIT || r.nLength != sizeof(TAG_EV_DATA_OUT))
                continue;
            TAG_EV_DATA_OUT hit;
            std::memcpy(&hit, r.pPayload, sizeof hit);
            hits.push_back(hit);
        }
        return hits;
    }
};

// Where a point lies against a polygon given by its corners (the last joined to the first), by
// counting the edges a ray to the right of it crosses, in exact integer arithmetic: 1 inside,
// 0 outside, -1 on an edge.
int InsidePolygon(const std::vector<QPoint>& poly, QPoint p)
{
    bool inside = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const QPoint a = poly[j], b = poly[i];
        const int64_t cross = int64_t(b.x() - a.x()) * (p.y() - a.y()) - int64_t(b.y() - a.y()) * (p.x() - a.x());
        if (cross == 0 && std::min(a.x(), b.x()) <= p.x() && p.x() <= std::max(a.x(), b.x()) &&
            std::min(a.y(), b.y()) <= p.y() && p.y() <= std::max(a.y(), b.y()))
            return -1;
        if ((a.y() > p.y()) != (b.y() > p.y())) {
            // The edge crosses the ray's line at x = a.x + (p.y - a.y) (b.x - a.x) / (b.y - a.y);
            // compared with p.x without dividing.
            const int64_t dy = b.y() - a.y();
            const int64_t lhs = int64_t(p.x() - a.x()) * dy;
            const int64_t rhs = int64_t(p.y() - a.y()) * (b.x() - a.x());
            if (dy > 0 ? lhs < rhs : lhs > rhs)
                inside = !inside;
        }
    }
    return inside ? 1 : 0;
}

} // namespace

// The operator draws a polygon with the region tool on a correlation window (channel against time)
// of a measurement; in that measurement's stored-data view the filtering dialog names the window
// and offers the region; the pass keeps exactly the hits whose point lies inside the polygon as the
// window maps it.
TEST_F(FrameHooks, ARegionDrawnOnACorrelationWindowFiltersTheStoredHits)
{
    CPostWin post;
    post.nX = zk::hitparams::HP_TIME;
    post.nY = zk::hitparams::HP_CHANNEL;
    frame->PostMan()->ApplyDescriptors({post}, {});
    ASSERT_EQ(frame->PostMan()->m_arrPostWnd.size(), 1u);
    CPostWnd* correlation = frame->PostMan()->m_arrPostWnd[0];
    const QString data = Measure(6000000);
    ASSERT_FALSE(data.isEmpty()) << qPrintable(boxes.texts.join(QLatin1Char('|')));
    CGraphWnd* g = correlation->m_pGraph;
    ASSERT_NE(g, nullptr);

    // The region tool over the window, and a slanted quadrilateral clicked on it from a third to
    // two thirds of the time axis and from channel 2 to channel 6 (half-way between the rows).
    auto* sub = qobject_cast<QMdiSubWindow*>(correlation->parentWidget());
    ASSERT_NE(sub, nullptr);
    frame->m_pMdiArea->setActiveSubWindow(sub);
    Idle();
    Command(cmd::ID_REGION_MODE);
    ASSERT_EQ(frame->m_bRegionMode, 1);
    const MeasFileHeads heads = ReadHeads(data);
    ASSERT_TRUE(heads.ok);
    const std::vector<TAG_EV_DATA_OUT> source = Hits(data);
    ASSERT_GT(source.size(), 50u);
    // Milliseconds from the start, as the window's time axis counts.
    auto ms = [&](const TAG_EV_DATA_OUT& h) {
        return (double(uint32_t(h.Time.nSec - heads.rec.dwStartTime)) + h.Time.nMicroSec / 1000000.0) * 1000;
    };
    const double x0 = ms(source.front()), x1 = ms(source.back());
    // The operator fits the time axis to the measurement (as a zoom does).
    correlation->SetRanges(0, 9, RoundToInt(x1) + 500, 0, 0);
    Idle();
    // The corners in the window's pixels (where the clicks go) and the logical points they give.
    const CClientMapping& m = g->Mapping();
    auto pixel = [&](double x, double channel) {
        return m.LogicalToDevice(QPointF(g->XToLogicalD(x), g->YToLogicalD(channel))).toPoint();
    };
    const double third = (x1 - x0) / 3.0;
    std::vector<QPoint> pixels = {pixel(x0 + third, 1.5), pixel(x0 + 2.2 * third, 1.5), pixel(x0 + 1.8 * third, 5.5),
                                  pixel(x0 + 0.9 * third, 5.5)};
    // No hit may lie on an edge (where inside and outside are a matter of convention): a slanted
    // edge must cross every row of points between lattice points. Hits lie on the rows of the
    // channels; a corner is moved by a pixel until no edge meets a row at a whole logical unit.
    auto clean = [&] {
        for (size_t i = 0; i < pixels.size(); ++i) {
            const QPoint a = m.DeviceToLogical(pixels[i]), b = m.DeviceToLogical(pixels[(i + 1) % pixels.size()]);
            if (a.y() == b.y())
                continue;
            for (int channel = 1; channel <= 9; ++channel) {
                const int64_t y = g->YToLogicalD(channel);
                if (y <= std::min(a.y(), b.y()) || y >= std::max(a.y(), b.y()))
                    continue;
                if ((y - a.y()) * int64_t(b.x() - a.x()) % int64_t(b.y() - a.y()) == 0)
                    return int(i);
            }
        }
        return -1;
    };
    for (int bad = clean(), tries = 0; bad >= 0 && tries < 50; bad = clean(), ++tries)
        pixels[size_t(bad)].rx() += 1;
    ASSERT_EQ(clean(), -1);
    auto click = [&](QPoint p) {
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, QPointF(p), g->mapToGlobal(QPointF(p)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(g, &e);
        }
    };
    for (const QPoint& p : pixels)
        click(p);
    click(pixels.front());
    ASSERT_EQ(correlation->IsPolygonClosed(), 1);
    const std::vector<QPoint> polygon = frame->m_arrPolygon;
    ASSERT_GE(polygon.size(), 4u);
    const TAGPolyMapping mapping = frame->m_PolyMapping;
    Shot(frame.get(), QStringLiteral("region_on_correlation"));

    // Which stored hits lie inside: each hit's time (seconds from the measurement's start, in the
    // axis's unit) and channel (counted from 1) as the window draws them, placed by the window's
    // mapping, and tested against the polygon here.
    std::multiset<std::tuple<uint32_t, int32_t, uint16_t>> expected;
    int outside = 0;
    for (const TAG_EV_DATA_OUT& h : source) {
        const double seconds = double(uint32_t(h.Time.nSec - heads.rec.dwStartTime)) + h.Time.nMicroSec / 1000000.0;
        const int x = RoundToInt(seconds / mapping.dLabelFactorX), y = h.wChannel + 1;
        const bool onAxes = std::min(mapping.nXFrom, mapping.nXTo) <= x && x <= std::max(mapping.nXFrom, mapping.nXTo) &&
                            std::min(mapping.nYFrom, mapping.nYTo) <= y && y <= std::max(mapping.nYFrom, mapping.nYTo);
        const QPoint p(RoundToInt((x - mapping.nOrgX) * mapping.dScaleX), RoundToInt((y - mapping.nOrgY) * mapping.dScaleY));
        const int where = onAxes ? InsidePolygon(polygon, p) : 0;
        ASSERT_NE(where, -1) << "a hit on the polygon's edge";
        if (where == 1)
            expected.insert({h.Time.nSec, h.Time.nMicroSec, h.wChannel});
        else
            ++outside;
    }
    ASSERT_GT(expected.size(), 3u);
    ASSERT_GT(outside, 3);

    // The stored-data view of the measurement and its filter command.
    ASSERT_EQ(frame->OpenFilterView(data, QString(), QString(), QString()), 1);
    ASSERT_EQ(FilterViews().size(), 1u);
    CFilterView* view = FilterViews()[0];
    const QString result = root + QStringLiteral("region.zkd");
    chooseFile = [&](bool open, const QString& ext) { return !open && ext == QStringLiteral("zkd") ? result : QString(); };
    int dialogs = 0;
    QString regionWindow;
    answer = [&](QWidget* w) {
        auto* dlg = qobject_cast<CFilterDlg*>(w);
        if (!dlg)
            return false;
        ++dialogs;
        auto* region = qobject_cast<QCheckBox*>(dlg->Control(CFilterDlgModel::IDC_REGION));
        if (!region || !region->isEnabled())
            return false; // cancelled: the test fails below
        regionWindow = qobject_cast<QLineEdit*>(dlg->Control(CFilterDlgModel::IDC_REGION_WND))->text();
        region->click();
        Shot(dlg, QStringLiteral("filter_region"));
        dlg->findChild<QPushButton*>(QStringLiteral("1"))->click();
        return true;
    };
    boxes.answers = {IDNO}; // the result is not loaded into the view
    qobject_cast<QPushButton*>(view->findChild<QPushButton*>(QString::number(CFilterView::IDC_FILTER)))->click();
    Idle();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(regionWindow.toStdString(), correlation->GetTitle().toStdString());

    std::multiset<std::tuple<uint32_t, int32_t, uint16_t>> kept;
    for (const TAG_EV_DATA_OUT& h : Hits(result))
        kept.insert({h.Time.nSec, h.Time.nMicroSec, h.wChannel});
    EXPECT_EQ(kept.size(), expected.size());
    EXPECT_TRUE(kept == expected);
}

// The header dialog of an oscillogram file names each frame's channel as the file's own settings
// name it: after the operator changed the channel numbering, the frames of a file recorded before
// still read as they were recorded.
TEST_F(FrameHooks, TheOscillogramHeaderNamesChannelsAsTheFileDoes)
{
    hard->m_General.nSingleNumber = 0; // device and channel, "1-03"
    hard->m_General.chSep = '-';
    hard->m_General.chSepEnd = 0;
    ASSERT_TRUE(MeasureWithOscillograms(3000000));
    std::vector<QString> recorded;
    for (uint32_t c = 0; c < hard->GetMaxChannel(); ++c)
        recorded.push_back(kernel->H_GetChanString(c, 0, 1, -1) + kernel->AddRadioNum(c, nullptr));
    // The operator numbers the channels another way now.
    hard->m_General.chSep = '/';
    ASSERT_NE(kernel->H_GetChanString(2, 0, 1, -1), recorded[2]);

    QStringList shown;
    std::vector<uint32_t> channels;
    answer = [&](QWidget* w) {
        auto* hdr = qobject_cast<CSdoMeasHdrShow*>(w);
        if (!hdr)
            return false;
        auto* list = hdr->findChild<QTableWidget*>(QString::number(CSdoMeasHdrShow::IDC_LIST));
        for (int r = 0; list && r < list->rowCount(); ++r) {
            shown << list->item(r, 2)->text();
            channels.push_back(hdr->m_pFrames[list->item(r, 0)->text().toInt() - 1].nChannel);
        }
        Shot(hdr, QStringLiteral("osc_header"));
        hdr->accept();
        return true;
    };
    ASSERT_EQ(frame->SdoFileOpen(root + QStringLiteral("vessel#01.osc"), 0), 1);
    ASSERT_GE(shown.size(), 2);
    for (qsizetype r = 0; r < shown.size(); ++r)
        EXPECT_EQ(shown[r].toStdString(), recorded[channels[size_t(r)]].toStdString()) << r;
}

namespace
{

class FrameHooksOffline : public FrameHarness
{
protected:
    void SetUp() override { SetUpFrame(false); }
};

} // namespace

// The alarm editor's section choice lists the zones of the location's group and names the chosen
// one with the picture group that shows it.
TEST_F(FrameHooksOffline, TheAlarmEditorChoosesASectionOfAPictureGroup)
{
    CGroup picture;
    picture.m_nType = LOC_TYPE_PICTURE;
    picture.m_strName = QStringLiteral("Схема");
    picture.m_nLength = picture.m_nWidth = 1000;
    picture.m_nChannels = 1;
    picture.m_nAntenna = 1;
    picture.m_aPoints = {{0, 0, 100, 100, 0}};
    CGroup plate = PlateGroup();
    TAGLocCritData weld{};
    CopyWideToAnsi(QStringLiteral("Шов"), weld.szName, int(sizeof weld.szName));
    weld.nXMax = 500;
    weld.nYMax = 500;
    weld.nGroup = 0; // shown in the picture group
    plate.m_pZoneRecs = {weld};
    CLocSetupData setup(1, 0, {QStringLiteral("1")});
    setup.m_pGroups = {picture, plate};
    const QString lfg = root + QStringLiteral("sections.lfg");
    ASSERT_EQ(setup.SaveFile(lfg), 1);
    boxes.answers = {IDYES};
    ASSERT_EQ(frame->LocFileOpen(lfg, 0), 1) << qPrintable(boxes.texts.join('|'));

    int lists = 0;
    QString section;
    answer = [&](QWidget* w) {
        if (auto* list = qobject_cast<CLocDistListDlg*>(w)) {
            ++lists;
            auto* table = list->findChild<QTableWidget*>();
            if (!table || table->rowCount() != 1)
                return false;
            table->selectRow(0);
            list->Click(IDOK);
            return true;
        }
        if (auto* editor = qobject_cast<CAlarmEditDlg*>(w)) {
            auto* on = editor->findChild<QCheckBox*>(QString::number(CAlarmEditDlg::IDC_SECTION_ON));
            if (!on->isChecked())
                on->click();
            editor->findChild<QComboBox*>(QString::number(CAlarmEditDlg::IDC_GROUP))->setCurrentIndex(1);
            editor->findChild<QPushButton*>(QString::number(CAlarmEditDlg::IDC_CHOOSE))->click();
            section = editor->findChild<QLineEdit*>(QString::number(CAlarmEditDlg::IDC_SECTION))->text();
            Shot(editor, QStringLiteral("alarm_section"));
            editor->reject();
            return true;
        }
        if (auto* man = qobject_cast<CAlarmMan*>(w)) {
            man->OnAdd();
            man->reject();
            return true;
        }
        return false;
    };
    Command(cmd::ID_ALARM_MAN);
    EXPECT_EQ(lists, 1);
    EXPECT_EQ(section.toStdString(), "1.Схема :: 1.Шов");
}
