// The time markers and the time windows of the real frame on the simulated board, driven by the
// frame's commands and notices. A marker of each producer (the operator's "Маркер", a calibration
// stage's text from the calibration's worker, an alarm's notice) is marked in every time window,
// in its list and in its picture, keeps its own text under its own number in the data file and
// comes back with it when the file is opened again; a new measurement clears them; the display
// command hides and shows them; the tip and the marker export show their texts, also in a window
// opened after a marker. The parameter-against-time and per-channel windows and the local-dynamic
// criterion's window are time windows: their X axis offers time units and scrolling, the read-out
// shows time forms, the window parameters offer lines or points and the additional line its
// parametric source and all time windows, where the line then goes; the local-dynamic criterion
// computes with it at once, gets the markers, and plots every interval of a file that holds more
// than its header's span.
// The frame switches the time windows' scrolling together, keeps a time axis's common settings to
// the time windows, and closes the stored file's threshold and gain windows at a new measurement.
//
// With ZK_SHOT_DIR naming a folder, the first test saves pictures of a time window with its three
// markers and the tip of each.
#include "FrameHarness.h"
#include "PlateLocation.h"

#include "calibration/CalibrKernelRun.h"
#include "common/TextField.h"
#include "desk/AlarmEditDlg.h"
#include "desk/AlarmList.h"
#include "desk/AlarmMan.h"
#include "desk/MarkerTextDlg.h"
#include "desk/PageManModel.h"
#include "desk/MeasHdrShow.h"
#include "files/FileHeaders.h"
#include "views/2DView.h"
#include "views/GSetupDlg.h"
#include "views/GraphWnd.h"
#include "views/ImportLine.h"
#include "views/ScaleSetupDlg.h"
#include "views/ScaleWnd.h"
#include "views/ViewStrings.h"
#include "location/Group.h"
#include "location/LocSetupData.h"
#include "location/setup/LinearLocSetupDlg.h"
#include "windows/LocEventsWnd.h"
#include "windows/LocalDynamicWnd.h"
#include "windows/WindowsMan.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabBar>

#include <atomic>
#include <cstring>
#include <thread>

namespace
{

class TimeWindows : public FrameHarness
{
protected:
    // The window of a type from the frame's factory, shown on the page and made the active one.
    C2DView* View(int type)
    {
        frame->ShowWindowType(type, 1);
        auto* view = qobject_cast<C2DView*>(frame->FindWindowByType(type));
        EXPECT_NE(view, nullptr) << type;
        if (!view)
            return nullptr;
        view->Frame()->showNormal();
        view->Frame()->resize(560, 340);
        frame->m_pMdiArea->setActiveSubWindow(view->Frame());
        Idle();
        return view;
    }
    // The window of a type opened as the operator opens one: ticked in "Менеджер окон".
    C2DView* OpenByWindowsMan(int type)
    {
        answer = [type](QWidget* w) {
            auto* man = qobject_cast<CWindowsMan*>(w);
            if (!man)
                return false;
            auto* list = man->findChild<QListWidget*>(QString::number(CWindowsMan::IDC_MAIN));
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->data(Qt::UserRole).toInt() == type)
                    list->item(i)->setCheckState(Qt::Checked);
            auto* buttons = man->findChild<QDialogButtonBox*>();
            for (QAbstractButton* b : buttons->buttons())
                if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole)
                    b->click();
            return true;
        };
        Command(cmd::ID_WINDOW_NEW);
        answer = nullptr;
        auto* view = qobject_cast<C2DView*>(frame->FindWindowByType(type));
        EXPECT_NE(view, nullptr) << type;
        if (view) {
            view->Frame()->showNormal();
            view->Frame()->resize(640, 360);
            Idle();
        }
        return view;
    }
    void Activate(C2DView* view)
    {
        frame->m_pMdiArea->setActiveSubWindow(view->Frame());
        Idle();
    }
    // The window's axis settings, reached through the frame's "Параметры окна" and the axis's
    // button (CGSetupDlg::IDC_SCALE_X or IDC_SCALE_Y), filled by fill and taken with OK.
    void SetAxis(C2DView* view, int axisButton, std::function<void(CScaleSetupDlg*)> fill)
    {
        Activate(view);
        answer = [axisButton, fill = std::move(fill)](QWidget* w) {
            if (auto* axis = qobject_cast<CScaleSetupDlg*>(w)) {
                fill(axis);
                qobject_cast<QPushButton*>(axis->Control(IDOK))->click();
                return true;
            }
            if (auto* dlg = qobject_cast<CGSetupDlg*>(w)) {
                qobject_cast<QPushButton*>(dlg->Control(axisButton))->click();
                dlg->reject();
                return true;
            }
            return false;
        };
        Command(viewcmd::ID_VIEW_GRAPH_PROPERTIES);
        answer = nullptr;
        Idle();
    }
    // Runs fn on another thread, as the calibration's worker calls the frame, serving what it
    // sends meanwhile.
    void FromWorker(const std::function<void()>& fn)
    {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            fn();
            done = true;
        });
        while (!done.load()) {
            platform::PumpMessages();
            platform::MsgWaitForEvents({}, false, 1, true);
        }
        worker.join();
        Idle();
    }
    // The plot area's picture as it is painted now.
    static QImage Picture(CGraphWnd* g)
    {
        g->repaint();
        return g->grab().toImage();
    }
    // The client column each time marker of a plot area is drawn at.
    static std::vector<int> MarkerColumns(const CGraphWnd* g)
    {
        std::vector<int> x;
        for (int32_t t : g->m_arrTimeMarkers)
            x.push_back(int(std::lround(g->Mapping().LogicalToDeviceX(g->LogToX(t)))));
        return x;
    }
    // The pixels of columns x - 1 to x + 1 that differ between two pictures.
    static int Differing(const QImage& a, const QImage& b, int x)
    {
        int n = 0;
        for (int c = std::max(x - 1, 0); c <= x + 1 && c < a.width() && c < b.width(); ++c)
            for (int y = 0; y < std::min(a.height(), b.height()); ++y)
                n += a.pixel(c, y) != b.pixel(c, y) ? 1 : 0;
        return n;
    }
    // The columns in which two pictures differ at all.
    static std::vector<int> DifferingColumns(const QImage& a, const QImage& b)
    {
        std::vector<int> columns;
        for (int c = 0; c < std::min(a.width(), b.width()); ++c)
            for (int y = 0; y < std::min(a.height(), b.height()); ++y)
                if (a.pixel(c, y) != b.pixel(c, y)) {
                    columns.push_back(c);
                    break;
                }
        return columns;
    }
    static void MoveMouse(QWidget* w, QPoint at)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(w, &move);
    }
    // The text the tip over each of a window's marks ends with, in the marks' order.
    QStringList TipTexts(C2DView* view)
    {
        Activate(view);
        QStringList texts;
        for (int x : MarkerColumns(view->m_pGraph)) {
            MoveMouse(view->m_pGraph, QPoint(x, view->m_pGraph->height() / 3));
            const QString tip = view->m_pGraph->TipText();
            texts << tip.mid(tip.indexOf(QLatin1Char('\n')) + 1);
        }
        MoveMouse(view->m_pGraph, QPoint(2, 2));
        return texts;
    }
    // The texts "Экспорт маркеров" writes for a window's marks, each after its time, in order.
    QStringList ExportedTexts(C2DView* view)
    {
        const QString path = root + QStringLiteral("exported.csv");
        QFile::remove(path);
        chooseFile = [&](bool open, const QString&) { return open ? QString() : path; };
        view->m_pGraph->OnCommand(viewcmd::ID_GRAPH_EXPORT_MARKERS);
        chooseFile = nullptr;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {QStringLiteral("no file")};
        const QByteArray bytes = file.readAll().mid(2);
        QStringList texts;
        for (const QString& line : QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()),
                                                      bytes.size() / 2)
                                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            texts << line.section(QLatin1Char(';'), 1);
        return texts;
    }
    // A loading curve from a file, shown with thickness 2 and asked for in all time windows, through
    // the window parameters of a window (the answers set before still answer what follows, such as
    // the header of a stored file read again).
    void ApplyLineToAll(C2DView* view, const QString& curve)
    {
        Activate(view);
        const std::function<bool(QWidget*)> before = answer;
        answer = [&](QWidget* w) {
            if (auto* line = qobject_cast<CImportLine*>(w)) {
                auto* show = qobject_cast<QCheckBox*>(line->Control(CImportLine::IDC_SHOW));
                if (!show->isChecked())
                    show->click();
                qobject_cast<QRadioButton*>(line->Control(CImportLine::IDC_FROM_FILE))->click();
                qobject_cast<QLineEdit*>(line->Control(CImportLine::IDC_PATH))->setText(curve);
                qobject_cast<QLineEdit*>(line->Control(CImportLine::IDC_THICKNESS))->setText(QStringLiteral("2"));
                qobject_cast<QCheckBox*>(line->Control(CImportLine::IDC_ALL_WINDOWS))->setChecked(true);
                qobject_cast<QPushButton*>(line->Control(IDOK))->click();
                return true;
            }
            if (auto* dlg = qobject_cast<CGSetupDlg*>(w)) {
                qobject_cast<QPushButton*>(dlg->Control(CGSetupDlg::IDC_LINE))->click();
                dlg->findChild<QPushButton*>(QStringLiteral("1"))->click();
                return true;
            }
            return before && before(w);
        };
        Command(viewcmd::ID_VIEW_GRAPH_PROPERTIES);
        answer = nullptr;
    }
    // The marker text dialog typed into and confirmed; the header of a stored file accepted with the
    // threshold and gain windows as asked.
    void Answers(const QString& markerText, bool fileWindows = false)
    {
        answer = [markerText, fileWindows](QWidget* w) {
            if (auto* marker = qobject_cast<CMarkerTextDlg*>(w)) {
                marker->findChild<CFieldEdit*>(QString::number(CMarkerTextDlg::IDC_TEXT))->SetText(markerText);
                marker->findChild<QPushButton*>(QString::number(IDOK))->click();
                return true;
            }
            if (auto* head = qobject_cast<CMeasHdrShow*>(w)) {
                for (int id : {CMeasHdrShow::IDC_THRESHOLD_GRAPH, CMeasHdrShow::IDC_GAIN_GRAPH})
                    if (auto* box = head->findChild<QCheckBox*>(QString::number(id)))
                        box->setChecked(fileWindows);
                head->findChild<QPushButton*>(QString::number(IDOK))->click();
                return true;
            }
            return false;
        };
    }
    // Opens a stored data file through the frame's "Открыть..." command.
    bool OpenFile(const QString& path)
    {
        chooseFile = [path](bool open, const QString&) { return open ? path : QString(); };
        Command(cmd::ID_DATA_OPEN);
        chooseFile = nullptr;
        return Run([&] { return kernel->m_bFileLoaded && !kernel->m_bReadingFile && frame->m_strDataFile == path; });
    }
    void Shot(QWidget* w, const QString& name)
    {
        const QString dir = qEnvironmentVariable("ZK_SHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        Idle();
        w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }
};

} // namespace

TEST_F(TimeWindows, EveryProducersMarkerIsMarkedInEveryTimeWindowAndComesBackWithItsTextFromTheFile)
{
    SetUpFrame(true);
    // An alarm of the frame's list whose notice the test sends as the kernel's evaluation does; it
    // is kept inactive, so that the kernel raises none of its own.
    answer = [](QWidget* w) {
        if (auto* editor = qobject_cast<CAlarmEditDlg*>(w)) {
            editor->findChild<QCheckBox*>(QString::number(CAlarmEditDlg::IDC_ACTIVE))->setChecked(false);
            editor->findChild<QCheckBox*>(QString::number(CAlarmEditDlg::IDC_MARKER))->setChecked(true);
            auto* param = editor->findChild<QComboBox*>(QStringLiteral("1172"));
            param->setCurrentIndex(param->findData(59));
            editor->findChild<QPushButton*>(QString::number(IDOK))->click();
            return true;
        }
        if (auto* man = qobject_cast<CAlarmMan*>(w)) {
            man->OnAdd();
            man->accept();
            return true;
        }
        return false;
    };
    Command(32951);
    ASSERT_EQ(frame->Alarms().GetCount(), 1u);
    const QString alarmName = CopyAnsiToWide(frame->Alarms().Record(0).szName, 80).trimmed();

    C2DView* hits = View(8);      // a parameter against time
    C2DView* counts = View(28);   // a per-channel window
    C2DView* bars = View(7);      // not a time window
    ASSERT_TRUE(hits && counts && bars);
    for (C2DView* v : {hits, counts})
        v->Frame()->resize(640, 360);

    ASSERT_TRUE(Prepare());
    const QString data = CopyAnsiToWide(frame->m_MeasData.szDataFile, 255);
    ASSERT_TRUE(Start());
    const QString operatorText = QStringLiteral("Трещина у штуцера");
    const QString stageText = QStringLiteral("Контроль уровня шума начат");
    // Five seconds apart: the marks stand apart on the axis of three minutes.
    Pass(5000000);
    Answers(operatorText);
    Command(cmd::ID_MARKER);
    Pass(5000000);
    FromWorker([&] { frame->CalibrRun().InsertMarker(stageText); });
    Pass(5000000);
    std::vector<UINT> conditions = {2, 1}; // the channel of the first input
    kernel->N_SendAlarmMarker(0, &conditions);
    Pass(2000000);
    ASSERT_TRUE(Stop());

    // One numbering: each producer's text at its own index.
    ASSERT_EQ(frame->m_arrMarkerText.size(), 3);
    EXPECT_EQ(frame->m_arrMarkerText[0], operatorText);
    EXPECT_EQ(frame->m_arrMarkerText[1], stageText);
    EXPECT_TRUE(frame->m_arrMarkerText[2].startsWith(alarmName + QLatin1Char('\n')))
        << qPrintable(frame->m_arrMarkerText[2]);
    EXPECT_TRUE(frame->m_arrMarkerText[2].endsWith(kernel->H_GetChanString(0, 0, 1, -1)))
        << qPrintable(frame->m_arrMarkerText[2]);
    const QStringList texts = frame->m_arrMarkerText;

    // Every time window lists the three markers at their moments; the bar window none.
    const std::vector<int32_t> marked = hits->m_pGraph->m_arrTimeMarkers;
    ASSERT_EQ(marked.size(), 3u);
    EXPECT_TRUE(marked[0] < marked[1] && marked[1] < marked[2]);
    EXPECT_EQ(counts->m_pGraph->m_arrTimeMarkers.size(), 3u);
    EXPECT_TRUE(bars->m_pGraph->m_arrTimeMarkers.empty());

    // Their pictures carry the marks: "Временные маркеры" takes them away and brings them back,
    // and nothing else of the picture changes.
    for (C2DView* v : {hits, counts}) {
        Activate(v);
        const QImage shown = Picture(v->m_pGraph);
        Command(cmd::ID_SHOW_MARKERS);
        EXPECT_EQ(frame->m_bShowMarkers, 0);
        const QImage hidden = Picture(v->m_pGraph);
        Command(cmd::ID_SHOW_MARKERS);
        EXPECT_EQ(Picture(v->m_pGraph), shown);
        const std::vector<int> columns = MarkerColumns(v->m_pGraph);
        for (int x : columns)
            EXPECT_GT(Differing(shown, hidden, x), shown.height() / 8) << v->m_nWndType << " at " << x;
        for (int c : DifferingColumns(shown, hidden))
            EXPECT_TRUE(std::any_of(columns.begin(), columns.end(), [c](int x) { return std::abs(c - x) <= 1; }))
                << v->m_nWndType << " column " << c;
    }

    // The tip over each mark tells its text.
    Activate(hits);
    const std::vector<int> columns = MarkerColumns(hits->m_pGraph);
    for (size_t i = 0; i < columns.size(); ++i) {
        MoveMouse(hits->m_pGraph, QPoint(columns[i], hits->m_pGraph->height() / 3));
        EXPECT_TRUE(hits->m_pGraph->TipText().endsWith(QLatin1Char('\n') + texts[int(i)]))
            << i << " " << qPrintable(hits->m_pGraph->TipText());
        Shot(hits, QStringLiteral("time_window_marker_%1").arg(i + 1));
    }
    MoveMouse(hits->m_pGraph, QPoint(2, 2));
    Shot(frame.get(), QStringLiteral("frame_time_windows_with_markers"));

    // "Экспорт маркеров": one line per marker with its time and text.
    const QString exported = root + QStringLiteral("markers.csv");
    chooseFile = [&](bool open, const QString&) { return open ? QString() : exported; };
    hits->m_pGraph->OnCommand(viewcmd::ID_GRAPH_EXPORT_MARKERS);
    chooseFile = nullptr;
    QFile file(exported);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll(); // UTF-16 after its byte-order mark, no terminator
    ASSERT_GE(bytes.size(), 2);
    const QString csv =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    for (int i = 0; i < 3; ++i) {
        const QString line = QString::number(marked[size_t(i)]) + QLatin1Char(';');
        EXPECT_TRUE(csv.contains(line + texts[i])) << i << " " << qPrintable(csv);
    }

    // Opened again, the file gives every marker back at its moment with its own text.
    Answers(QString());
    ASSERT_TRUE(OpenFile(data));
    EXPECT_EQ(frame->m_arrMarkerText, texts);
    EXPECT_EQ(hits->m_pGraph->m_arrTimeMarkers, marked);
    EXPECT_EQ(counts->m_pGraph->m_arrTimeMarkers, marked);
    EXPECT_TRUE(bars->m_pGraph->m_arrTimeMarkers.empty());
    // Read again for the location: the marks come again, the texts stay as they are.
    ASSERT_EQ(frame->ReloadDataFile(0), 1);
    EXPECT_EQ(frame->m_arrMarkerText, texts);
    EXPECT_EQ(hits->m_pGraph->m_arrTimeMarkers, marked);

    // A new measurement clears them.
    answer = nullptr;
    ASSERT_TRUE(Prepare());
    EXPECT_TRUE(frame->m_arrMarkerText.isEmpty());
    EXPECT_TRUE(hits->m_pGraph->m_arrTimeMarkers.empty());
    EXPECT_TRUE(counts->m_pGraph->m_arrTimeMarkers.empty());
    EXPECT_EQ(watcher.unanswered, 0);
}

// The parameter-against-time windows, the per-channel and service windows against time, a
// parametric input's window and the local-dynamic criterion's window are time windows; the
// per-channel bars, the maximum amplitude against counts, the oscillogram and spectrum windows are
// not. A time window's window parameters offer lines or points, its X axis time units and
// scrolling, its additional line the parametric source and all time windows; the read-out shows
// time forms. A line asked for in all time windows goes to every one of them and to no other
// window.
TEST_F(TimeWindows, TheParameterAndPerChannelWindowsAreTimeWindows)
{
    SetUpFrame(false);
    const int timeTypes[] = {4,  5,  6,  8,  9,  10, 11, 14, 18, 20, 26, 28,
                             29, 39, 41, 42, 43, 44, 45, 46, 48, 49, 50, 200};
    const int otherTypes[] = {7, 17, 30, 32, 101, 149, 151, 199};
    for (int type : timeTypes) {
        C2DView* v = View(type);
        ASSERT_NE(v, nullptr) << type;
        EXPECT_EQ(v->m_bTimeAxis, 1) << type;
    }
    for (int type : otherTypes) {
        C2DView* v = View(type);
        ASSERT_NE(v, nullptr) << type;
        EXPECT_EQ(v->m_bTimeAxis, 0) << type;
    }
    Command(cmd::ID_CLASS_LOCDYN);
    CLocalDynamicWnd* criterion = frame->LocDynWnd();
    ASSERT_NE(criterion, nullptr);
    EXPECT_EQ(criterion->m_bTimeAxis, 1);
    criterion->Frame()->resize(560, 340);

    struct Offered {
        bool linesOrPoints = false, timeUnits = false, scrolling = false, allWindows = false, input = false;
    };
    // What the window-parameters dialog (32804) of the active window, its X axis's settings and its
    // additional-line dialog offer.
    const auto offered = [this](C2DView* v) {
        Activate(v);
        Offered o;
        answer = [&o](QWidget* w) {
            if (auto* axis = qobject_cast<CScaleSetupDlg*>(w)) {
                o.timeUnits = !axis->Control(CScaleSetupDlg::IDC_UNITS_MIN)->isHidden() &&
                              axis->Control(CScaleSetupDlg::IDC_UNITS_MIN)->isEnabled();
                o.scrolling = axis->Control(CScaleSetupDlg::IDC_SCROLLING)->isEnabled();
                axis->reject();
                return true;
            }
            if (auto* line = qobject_cast<CImportLine*>(w)) {
                auto* show = qobject_cast<QCheckBox*>(line->Control(CImportLine::IDC_SHOW));
                if (!show->isChecked())
                    show->click();
                o.allWindows = line->Control(CImportLine::IDC_ALL_WINDOWS)->isEnabled();
                o.input = line->Control(CImportLine::IDC_FROM_INPUT)->isEnabled();
                line->reject();
                return true;
            }
            if (auto* dlg = qobject_cast<CGSetupDlg*>(w)) {
                o.linesOrPoints = dlg->Control(CGSetupDlg::IDC_LINES)->isEnabled() &&
                                  dlg->Control(CGSetupDlg::IDC_POINTS)->isEnabled();
                qobject_cast<QPushButton*>(dlg->Control(CGSetupDlg::IDC_SCALE_X))->click();
                qobject_cast<QPushButton*>(dlg->Control(CGSetupDlg::IDC_LINE))->click();
                dlg->reject();
                return true;
            }
            return false;
        };
        Command(viewcmd::ID_VIEW_GRAPH_PROPERTIES);
        answer = nullptr;
        return o;
    };
    C2DView* hits = View(8);
    C2DView* counts = View(28);
    C2DView* bars = View(7);
    ASSERT_TRUE(hits && counts && bars);
    for (C2DView* v : {hits, counts, static_cast<C2DView*>(criterion)}) {
        const Offered o = offered(v);
        EXPECT_TRUE(o.linesOrPoints && o.timeUnits && o.scrolling && o.allWindows && o.input) << v->m_nWndType;
    }
    const Offered o = offered(bars);
    EXPECT_FALSE(o.linesOrPoints || o.timeUnits || o.scrolling || o.allWindows || o.input);

    // The read-out under the cursor: seconds with hours, minutes and seconds on a time axis.
    Activate(hits);
    MoveMouse(hits->m_pGraph, QPoint(hits->m_pGraph->width() / 2, hits->m_pGraph->height() / 2));
    EXPECT_TRUE(frame->m_pStatusPanes[1]->text().contains(
        QRegularExpression(QStringLiteral("^x = \\d+   \\( \\d\\d:\\d\\d:\\d\\d \\)$"))))
        << qPrintable(frame->m_pStatusPanes[1]->text());
    Activate(bars);
    MoveMouse(bars->m_pGraph, QPoint(bars->m_pGraph->width() / 2, bars->m_pGraph->height() / 2));
    EXPECT_FALSE(frame->m_pStatusPanes[1]->text().contains(QRegularExpression(QStringLiteral("\\d\\d:\\d\\d:\\d\\d"))))
        << qPrintable(frame->m_pStatusPanes[1]->text());

    // "Применить ко всем окнам зависимости от времени": a loading curve from a file, shown in
    // every time window but not in the bar window.
    const QString curve = root + QStringLiteral("load.csv");
    {
        QFile f(curve);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("!Давление\n0;0\n10;1.5\n20;2.25\n40;3\n");
    }
    ApplyLineToAll(hits, curve);
    for (C2DView* v : {hits, counts, static_cast<C2DView*>(criterion)}) {
        ASSERT_NE(v->m_pGraph->m_pImpLine, nullptr) << v->m_nWndType;
        EXPECT_EQ(v->m_pGraph->m_pImpLine->nCount, 3u) << v->m_nWndType; // the line of 0 and 0 is none
        EXPECT_NE(v->m_pScaleY2, nullptr) << v->m_nWndType;
    }
    EXPECT_EQ(bars->m_pGraph->m_pImpLine, nullptr);
    EXPECT_EQ(bars->m_pScaleY2, nullptr);
    EXPECT_EQ(watcher.unanswered, 0);
}

// The new-measurement dialog's scrolling switches every time window and no other, and shows how
// they stand; a time axis's range given to all windows reaches the time windows only; with
// synchronous scrolling on, scrolling one time window scrolls the others. A stored file's
// threshold and gain windows are time windows and go when a new measurement is prepared.
TEST_F(TimeWindows, TheFrameScrollsItsTimeWindowsTogetherAndClosesTheStoredFilesWindows)
{
    SetUpFrame(true);
    C2DView* hits = View(8);
    C2DView* counts = View(28);
    C2DView* bars = View(7);
    ASSERT_TRUE(hits && counts && bars);

    // The dialog's scrolling box: on for all time windows; the dialog opened again shows all of
    // them scrolling, then, with one switched off, some.
    answer = [this](QWidget* w) {
        auto* meas = qobject_cast<CMeasSumm*>(w);
        if (!meas)
            return false;
        auto* box = qobject_cast<QCheckBox*>(meas->Control(CMeasSummModel::IDC_SCROLLING));
        for (int i = 0; i < 3 && box->checkState() != Qt::Checked; ++i)
            box->click();
        return AnswerMeas(meas);
    };
    ASSERT_TRUE(Prepare());
    EXPECT_EQ(+hits->m_pScaleX->m_State.bScrolling, 1);
    EXPECT_EQ(+counts->m_pScaleX->m_State.bScrolling, 1);
    EXPECT_EQ(+bars->m_pScaleX->m_State.bScrolling, 0);
    const auto shownInDialog = [this] {
        Qt::CheckState shown = Qt::Unchecked;
        answer = [&shown](QWidget* w) {
            auto* meas = qobject_cast<CMeasSumm*>(w);
            if (!meas)
                return false;
            shown = qobject_cast<QCheckBox*>(meas->Control(CMeasSummModel::IDC_SCROLLING))->checkState();
            meas->reject();
            return true;
        };
        Command(cmd::ID_NEW_MEAS);
        EXPECT_TRUE(Run([this] { return frame->RunningWorkers() == 0; }));
        answer = nullptr;
        return shown;
    };
    EXPECT_EQ(shownInDialog(), Qt::Checked);
    counts->SetScrolling(0);
    EXPECT_EQ(shownInDialog(), Qt::PartiallyChecked);
    counts->SetScrolling(1);
    const QString data = CopyAnsiToWide(frame->m_MeasData.szDataFile, 255);
    ASSERT_TRUE(Start());
    Pass(8000000);

    // Each time window's X axis set to scroll over 3 s in its settings; the first gives its range
    // to all windows, which reaches the other time window but not the bar window.
    const TAGScaleData barsAxis = bars->m_pScaleX->m_State;
    const auto scrollOver3s = [this](C2DView* v, bool toAll) {
        SetAxis(v, CGSetupDlg::IDC_SCALE_X, [toAll](CScaleSetupDlg* axis) {
            auto* scroll = qobject_cast<QCheckBox*>(axis->Control(CScaleSetupDlg::IDC_SCROLLING));
            if (!scroll->isChecked())
                scroll->click();
            qobject_cast<QLineEdit*>(axis->Control(CScaleSetupDlg::IDC_SCROLL_SECONDS))->setText(QStringLiteral("3"));
            if (toAll)
                qobject_cast<QPushButton*>(axis->Control(CScaleSetupDlg::IDC_RANGE_TO_ALL))->click();
        });
    };
    scrollOver3s(hits, true);
    EXPECT_EQ(std::memcmp(&bars->m_pScaleX->m_State, &barsAxis, sizeof barsAxis), 0);
    scrollOver3s(counts, false);
    Pass(2000000);
    ASSERT_TRUE(Stop());
    Idle();
    const auto span = [](C2DView* v) {
        const double f = v->m_pScaleX->m_dTimeFactor;
        return std::pair<double, double>(v->m_pScaleX->m_State.nFrom * f, v->m_pScaleX->m_State.nTo * f);
    };
    for (C2DView* v : {hits, counts}) {
        EXPECT_EQ(+v->m_pScaleX->m_State.bScrolling, 1) << v->m_nWndType;
        EXPECT_NEAR(span(v).second - span(v).first, 3.0, 0.5) << v->m_nWndType;
        EXPECT_GT(span(v).first, 3.0) << v->m_nWndType;
    }
    EXPECT_EQ(std::memcmp(&bars->m_pScaleX->m_State, &barsAxis, sizeof barsAxis), 0);

    // Synchronous scrolling: the other time window follows a window scrolled to its start.
    Command(32959);
    ASSERT_EQ(kernel->m_bSyncScroll, 1u);
    Activate(hits);
    hits->m_pScaleX->ScrollByKey(VK_HOME, 1);
    Idle();
    EXPECT_EQ(span(hits).first, 0.0);
    EXPECT_EQ(span(counts).first, 0.0);
    EXPECT_EQ(std::memcmp(&bars->m_pScaleX->m_State, &barsAxis, sizeof barsAxis), 0);
    Command(32959);

    // The stored file's threshold and gain windows: time windows, gone at the next new measurement,
    // which also ends the file's reading at once.
    Answers(QString(), true);
    ASSERT_TRUE(OpenFile(data));
    ASSERT_EQ(kernel->m_bFastRead, 1u);
    ASSERT_TRUE(frame->m_pThresholdWnd && frame->m_pGainWnd);
    EXPECT_EQ(frame->m_pThresholdWnd->m_bTimeAxis, 1);
    EXPECT_EQ(frame->m_pGainWnd->m_bTimeAxis, 1);
    const auto listed = [this](int type) {
        return std::count_if(frame->m_arrWindows.begin(), frame->m_arrWindows.end(),
                             [type](CMyWnd* w) { return w->m_nWndType == type; });
    };
    EXPECT_EQ(listed(1), 1);
    EXPECT_EQ(listed(2), 1);
    const QPointer<CMyWnd> threshold = frame->m_pThresholdWnd.data(), gain = frame->m_pGainWnd.data();
    answer = nullptr;
    ASSERT_TRUE(Prepare());
    Idle();
    EXPECT_TRUE(threshold.isNull());
    EXPECT_TRUE(gain.isNull());
    EXPECT_FALSE(frame->m_pThresholdWnd);
    EXPECT_FALSE(frame->m_pGainWnd);
    EXPECT_EQ(listed(1), 0);
    EXPECT_EQ(listed(2), 0);
    EXPECT_EQ(kernel->m_bFastRead, 0u);
    EXPECT_EQ(watcher.unanswered, 0);
}

// A time window opened after a marker holds the later markers only: the accumulation window of a
// location opened during the measurement. The tip over each of its marks and "Экспорт маркеров"
// give that marker's own text (not the text of the frame's marker at the window's own count). When
// the file's markers come again, every window, those opened by "Менеджер окон" after the
// measurement too, shows and exports each with its text, also as the file is read again for the
// location.
TEST_F(TimeWindows, AWindowOpenedAfterAMarkerShowsAndExportsEachMarkersOwnText)
{
    SetUpFrame(true);
    C2DView* hits = OpenByWindowsMan(8);
    ASSERT_TRUE(hits);
    // A plate of three sensors whose group has its accumulation window against time.
    CLocSetupData setup(1, 0, {QStringLiteral("1")});
    CGroup plate = PlateGroup();
    plate.m_bAccumWindow = 1;
    setup.m_pGroups = {plate};
    const QString lfg = root + QStringLiteral("plate.lfg");
    ASSERT_EQ(setup.SaveFile(lfg), 1);

    ASSERT_TRUE(Prepare());
    const QString data = CopyAnsiToWide(frame->m_MeasData.szDataFile, 255);
    ASSERT_TRUE(Start());
    const QString first = QStringLiteral("A-first"), second = QStringLiteral("B-second");
    Pass(5000000);
    Answers(first);
    Command(cmd::ID_MARKER);
    Pass(5000000);
    // "Открыть локацию" while measuring.
    chooseFile = [&](bool open, const QString&) { return open ? lfg : QString(); };
    answer = [](QWidget* w) {
        auto* locSetup = dynamic_cast<CLinearLocSetupDlg*>(w);
        if (!locSetup)
            return false;
        locSetup->OnOK();
        return true;
    };
    Command(cmd::ID_OPEN_LOCATION);
    chooseFile = nullptr;
    answer = nullptr;
    ASSERT_TRUE(frame->IsLocationOpen());
    C2DView* accum = nullptr;
    for (CMyWnd* w : frame->m_arrWindows)
        if (qobject_cast<CLocEventsWnd*>(w))
            accum = qobject_cast<C2DView*>(w);
    ASSERT_NE(accum, nullptr);
    EXPECT_EQ(accum->m_bTimeAxis, 1);
    accum->Frame()->showNormal();
    accum->Frame()->resize(640, 360);
    Pass(5000000);
    Answers(second);
    Command(cmd::ID_MARKER);
    Pass(2000000);
    ASSERT_TRUE(Stop());
    ASSERT_EQ(frame->m_arrMarkerText, (QStringList{first, second}));

    EXPECT_EQ(TipTexts(hits), (QStringList{first, second}));
    EXPECT_EQ(ExportedTexts(hits), (QStringList{first, second}));
    ASSERT_EQ(accum->m_pGraph->m_arrTimeMarkers.size(), 1u);
    EXPECT_EQ(accum->m_pGraph->m_arrTimeMarkers[0], hits->m_pGraph->m_arrTimeMarkers[1]);
    EXPECT_EQ(TipTexts(accum), QStringList{second});
    EXPECT_EQ(ExportedTexts(accum), QStringList{second});
    MoveMouse(accum->m_pGraph, QPoint(MarkerColumns(accum->m_pGraph)[0], accum->m_pGraph->height() / 3));
    Shot(accum, QStringLiteral("accumulation_window_opened_after_a_marker"));
    MoveMouse(accum->m_pGraph, QPoint(2, 2));

    // The file opened again and read again for the location: every window, those opened after
    // the measurement too, has both marks, each with its text.
    C2DView* counts = OpenByWindowsMan(28);
    C2DView* activity = OpenByWindowsMan(6);
    ASSERT_TRUE(counts && activity);
    Answers(QString());
    ASSERT_TRUE(OpenFile(data));
    for (int reading = 0; reading < 2; ++reading) {
        SCOPED_TRACE(reading ? "read again" : "opened");
        EXPECT_EQ(frame->m_arrMarkerText, (QStringList{first, second}));
        for (C2DView* v : {hits, accum, counts, activity}) {
            EXPECT_EQ(TipTexts(v), (QStringList{first, second})) << v->m_nWndType;
            EXPECT_EQ(ExportedTexts(v), (QStringList{first, second})) << v->m_nWndType;
        }
        if (!reading) {
            ASSERT_EQ(frame->ReloadDataFile(0), 1);
        }
    }
    EXPECT_EQ(watcher.unanswered, 0);
}

// The tip over a time marker stays only while the cursor is over the picture it was shown on: it
// goes when the cursor leaves the plot, when the window is hidden by another page, when a stored
// file is shown in the window and when a new measurement is prepared. The blocks a running
// measurement draws onto the picture, its ranges unchanged, leave it shown, in each kind of time
// window. Each time the picture is checked: the tip's pixels are there after the move, and after
// the change they are still there or gone from its box.
// The windows' Y axes are fixed, well above the values: with the automatic range the axis grows
// at whichever interval first exceeds it, and which interval a step of the test's clock draws
// depends on the simulated time the start took (the harness's clock moves on while the frame's
// start worker waits for the devices' answers; on a loaded machine that was a second more, and the
// per-channel window's step drew the interval that grows its axis to 2500: a full repaint, which
// rightly took the tip away).
TEST_F(TimeWindows, AMarkersTipGoesWhenTheCursorLeavesOrThePictureChanges)
{
    SetUpFrame(true);
    C2DView* hits = View(8);
    C2DView* counts = View(28);
    ASSERT_TRUE(hits && counts);
    // The local-dynamic criterion plots its values along a loading line: one from a file, given to
    // all time windows.
    Command(cmd::ID_CLASS_LOCDYN);
    C2DView* criterion = frame->LocDynWnd();
    ASSERT_NE(criterion, nullptr);
    criterion->Frame()->resize(560, 340);
    const QString curve = root + QStringLiteral("load.csv");
    {
        QFile f(curve);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("!Давление\n0;0\n2;1\n4;2\n6;3\n8;4\n10;5\n12;6\n14;7\n16;8\n");
    }
    ApplyLineToAll(hits, curve);
    // Each window's Y axis from 0 to top (in the axis's own units; the settings show them times its
    // label factor) with "Авто" off: a block drawn during the run keeps the ranges whatever its
    // values, and the lines stay in the lower quarter of the plot, below the tip's box.
    const auto fixY = [this](C2DView* v, int top) {
        const double factor = v->m_pScaleY->m_dLabelFactor != 0 ? v->m_pScaleY->m_dLabelFactor : 1.0;
        SetAxis(v, CGSetupDlg::IDC_SCALE_Y, [top, factor](CScaleSetupDlg* axis) {
            auto* automatic = qobject_cast<QCheckBox*>(axis->Control(CScaleSetupDlg::IDC_AUTO));
            if (automatic->isChecked())
                automatic->click();
            qobject_cast<QLineEdit*>(axis->Control(CScaleSetupDlg::IDC_FROM))->setText(QStringLiteral("0"));
            qobject_cast<QLineEdit*>(axis->Control(CScaleSetupDlg::IDC_TO))->setText(QString::number(top * factor));
        });
        EXPECT_EQ(+v->m_pScaleY->m_State.bAuto, 0) << v->m_nWndType;
        EXPECT_EQ(+v->m_pScaleY->m_State.nTo, top) << v->m_nWndType;
    };
    fixY(hits, 1000);
    fixY(counts, 10000);
    fixY(criterion, 1000);
    ASSERT_TRUE(Prepare());
    const QString data = CopyAnsiToWide(frame->m_MeasData.szDataFile, 255);
    ASSERT_TRUE(Start());
    Pass(5000000);
    Answers(QStringLiteral("Маркер 2"));
    Command(cmd::ID_MARKER);
    Pass(5000000);
    answer = nullptr;

    // A second page, empty: its tab hides the window, the first page's shows it again.
    std::vector<CPageManModel::SWindow> windows;
    for (CMyWnd* w : frame->m_arrWindows)
        windows.push_back({w ? w->GetTitle() : QString(), {}});
    CPageManModel pages;
    pages.Init({frame->Pages().Name(0)}, windows, [](int, int) { return true; });
    pages.AddPage(QStringLiteral("Вторая"));
    frame->ApplyPageMan(pages);
    QTabBar* tabs = frame->findChild<QTabBar*>(QStringLiteral("1001"));
    ASSERT_TRUE(tabs && tabs->count() == 2);

    CGraphWnd* g = nullptr;
    // The next interval's block, drawn onto the picture: the ranges stay as they were.
    const auto block = [&] {
        const SDataRange ranges = g->GetDataRange();
        ASSERT_GT(g->m_Lines.Count(), 0u);
        const uint32_t drawn = g->m_Lines[0].nCount;
        Pass(1000000);
        ASSERT_GT(g->m_Lines[0].nCount, drawn);
        ASSERT_EQ(g->GetDataRange(), ranges);
    };
    const struct {
        const char* change;
        C2DView* view;
        bool kept; // the tip is still shown after the change
        std::function<void()> make;
    } changes[] = {
        {"a block is drawn in the parameter window during the run", hits, true, block},
        {"a block is drawn in the per-channel window during the run", counts, true, block},
        {"a block is drawn in the local-dynamic window during the run", criterion, true, block},
        // The other changes come after the stop.
        {"the cursor leaves the plot", hits, false,
         [&] {
             QEvent leave(QEvent::Leave);
             QCoreApplication::sendEvent(g, &leave);
         }},
        {"another page is shown and then this one", hits, false,
         [&] {
             tabs->setCurrentIndex(1);
             Idle();
             tabs->setCurrentIndex(0);
             Activate(hits);
         }},
        {"the stored file is opened", hits, false,
         [&] {
             Answers(QString());
             ASSERT_TRUE(OpenFile(data));
             answer = nullptr;
         }},
        {"a new measurement is prepared", hits, false, [&] { ASSERT_TRUE(Prepare()); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.change);
        if (!c.kept && kernel->GetSystemState() == SYS_RUNNING) {
            ASSERT_TRUE(Stop());
        }
        g = c.view->m_pGraph;
        Activate(c.view);
        ASSERT_EQ(g->m_arrTimeMarkers.size(), 1u);
        MoveMouse(g, QPoint(2, 2));
        const QImage plain = Picture(g);
        MoveMouse(g, QPoint(MarkerColumns(g)[0], g->height() / 3));
        ASSERT_TRUE(g->TipText().endsWith(QStringLiteral("\nМаркер 2"))) << qPrintable(g->TipText());
        const QImage tipped = Picture(g);
        const QRect box = g->m_rcHit & g->rect();
        ASSERT_FALSE(box.isEmpty());
        // The tip's pixels: those its box changed.
        std::vector<QPoint> tip;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                if (tipped.pixel(x, y) != plain.pixel(x, y))
                    tip.emplace_back(x, y);
        ASSERT_GT(tip.size(), size_t(box.width() * box.height() / 2));

        c.make();
        EXPECT_EQ(g->TipText().isEmpty(), !c.kept) << qPrintable(g->TipText());
        const QImage after = Picture(g);
        const auto kept = std::count_if(tip.begin(), tip.end(), [&](QPoint p) {
            return after.pixel(p) == tipped.pixel(p);
        });
        EXPECT_EQ(kept, c.kept ? std::ptrdiff_t(tip.size()) : 0) << "of " << tip.size();
        if (c.kept) {
            // The block is on the picture beside the tip.
            int drawn = 0;
            for (int y = 0; y < after.height(); ++y)
                for (int x = 0; x < after.width(); ++x)
                    drawn += !box.contains(x, y) && after.pixel(x, y) != tipped.pixel(x, y) ? 1 : 0;
            EXPECT_GT(drawn, 0);
        }
        if (g->m_arrTimeMarkers.empty())
            break; // the new measurement: no marker left to hover
    }
    EXPECT_TRUE(g->m_arrTimeMarkers.empty());
    EXPECT_EQ(watcher.unanswered, 0);
}

// The local-dynamic criterion's window, made by its command over a stored file, is a time window:
// a loading curve applied in another time window's additional-line dialog for all time windows
// reaches it and its criterion, which shows its values at once (the file is read again with the
// line): the values the file gives when it is opened again. During the next measurement it gets
// the time markers with their texts and computes with the line as the intervals come.
TEST_F(TimeWindows, TheLocalDynamicCriterionTakesTheLineForAllTimeWindowsAndTheMarkers)
{
    SetUpFrame(true);
    const QString data = Measure(13000000);
    ASSERT_FALSE(data.isEmpty());
    Answers(QString());
    ASSERT_TRUE(OpenFile(data));
    C2DView* hits = View(8);
    ASSERT_TRUE(hits);
    Command(cmd::ID_CLASS_LOCDYN);
    CLocalDynamicWnd* criterion = frame->LocDynWnd();
    ASSERT_NE(criterion, nullptr);
    EXPECT_EQ(criterion->m_bTimeAxis, 1);
    EXPECT_TRUE(criterion->Values().empty()); // no line shown yet
    criterion->Frame()->resize(640, 360);

    // A load rising every two seconds, for all time windows from the hit window's parameters; the
    // header of the file read again is accepted.
    const QString curve = root + QStringLiteral("load.csv");
    {
        QFile f(curve);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("!Давление\n0;0\n2;1\n4;2\n6;3\n8;4\n10;5\n12;6\n");
    }
    Answers(QString());
    ApplyLineToAll(hits, curve);
    ASSERT_TRUE(Run([&] { return kernel->m_bFileLoaded && !kernel->m_bReadingFile; }));
    ASSERT_NE(criterion->m_pGraph->m_pImpLine, nullptr);
    EXPECT_EQ(criterion->m_pGraph->m_pImpLine->nCount, 6u); // the line of 0 and 0 is none
    EXPECT_NE(criterion->m_pScaleY2, nullptr);
    // A value in every interval of the file, not zero just where the load rises (every second
    // interval from the third on).
    const std::vector<int32_t> applied = criterion->Values();
    ASSERT_GE(applied.size(), 13u);
    for (size_t i = 0; i < 13; ++i)
        EXPECT_EQ(applied[i] != 0, i >= 2 && i % 2 == 0) << i << ": " << applied[i];

    // Opened again through the frame's command, the file gives the same values.
    ASSERT_TRUE(OpenFile(data));
    EXPECT_EQ(criterion->Values(), applied);

    // A measurement: the marker with its text, and the criterion computed as the intervals come.
    answer = nullptr;
    ASSERT_TRUE(Prepare());
    ASSERT_TRUE(Start());
    Pass(5000000);
    const QString text = QStringLiteral("Нагрузка 1");
    Answers(text);
    Command(cmd::ID_MARKER);
    Pass(9000000);
    ASSERT_TRUE(Stop());
    ASSERT_EQ(criterion->m_pGraph->m_arrTimeMarkers.size(), 1u);
    EXPECT_EQ(TipTexts(criterion), QStringList{text});
    EXPECT_GE(std::count_if(criterion->Values().begin(), criterion->Values().end(),
                            [](int32_t v) { return v != 0; }),
              4);
    Shot(criterion, QStringLiteral("local_dynamic_with_marker"));
    EXPECT_EQ(watcher.unanswered, 0);
}

// A stored file whose records run on past the span its header states (the devices' clock ahead of
// the computer's at the stop): three intervals in the header, thirteen and more recorded. Read at
// once and replayed, the local-dynamic criterion's window plots a value for every interval, as the
// window of the hits against time holds one for each.
TEST_F(TimeWindows, TheLocalDynamicLineGrowsPastTheSpanOfTheFilesHeader)
{
    SetUpFrame(true);
    const QString data = Measure(13000000);
    ASSERT_FALSE(data.isEmpty());
    {
        QFile file(data);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        TAG_FILE_HEADER head{};
        TAG_MEAS_HEADER rec{};
        ASSERT_TRUE(CFileHeaders::ReadFileHeader(&file, &head, 1));
        ASSERT_TRUE(CFileHeaders::ReadMeasHeader(&file, &rec));
        ASSERT_EQ(rec.dwInterval, 1000000u);
        rec.dwStopTime = rec.dwStartTime + 1; // an axis of 2 s: three intervals
        ASSERT_TRUE(CFileHeaders::RewriteMeasHeader(&file, rec));
    }
    const QString curve = root + QStringLiteral("load.csv");
    {
        QFile f(curve);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("!Давление\n0;0\n2;1\n4;2\n6;3\n8;4\n10;5\n12;6\n");
    }
    // The header dialog accepted with the file read at once or replayed (at the fastest speed).
    const auto headerAnswer = [this](bool replay) {
        kernel->m_nReplaySpeed = 9;
        answer = [replay](QWidget* w) {
            auto* head = qobject_cast<CMeasHdrShow*>(w);
            if (!head)
                return false;
            for (int id : {CMeasHdrShow::IDC_THRESHOLD_GRAPH, CMeasHdrShow::IDC_GAIN_GRAPH})
                head->findChild<QCheckBox*>(QString::number(id))->setChecked(false);
            head->findChild<QCheckBox*>(QString::number(CMeasHdrShow::IDC_REPLAY))->setChecked(replay);
            head->findChild<QPushButton*>(QString::number(IDOK))->click();
            return true;
        };
    };
    headerAnswer(false);
    ASSERT_TRUE(OpenFile(data));
    UINT intervals = 0;
    kernel->D_GetAvgParam(&intervals, nullptr, nullptr, nullptr);
    ASSERT_EQ(intervals, 3u);
    C2DView* hits = View(8);
    ASSERT_TRUE(hits);
    Command(cmd::ID_CLASS_LOCDYN);
    CLocalDynamicWnd* criterion = frame->LocDynWnd();
    ASSERT_NE(criterion, nullptr);
    criterion->Frame()->resize(640, 360);
    ApplyLineToAll(hits, curve); // the file is read again with the line
    ASSERT_TRUE(Run([&] { return kernel->m_bFileLoaded && !kernel->m_bReadingFile; }));

    for (const bool replay : {false, true}) {
        SCOPED_TRACE(replay ? "replayed" : "read at once");
        if (replay) {
            headerAnswer(true);
            ASSERT_TRUE(OpenFile(data));
            ASSERT_EQ(kernel->m_bFastRead, 0u);
        } else {
            ASSERT_EQ(kernel->m_bFastRead, 1u);
        }
        const std::vector<int32_t>& values = criterion->Values();
        ASSERT_GE(values.size(), 13u);
        ASSERT_EQ(hits->m_pGraph->m_Lines.Count(), kernel->H_GetMaxChannel());
        EXPECT_EQ(size_t(hits->m_pGraph->m_Lines[0].nCount), values.size());
        // The plotted line: one point per interval, each the criterion's value.
        ASSERT_EQ(criterion->m_pGraph->m_Lines.Count(), 1u);
        const TAGGraphLine& line = criterion->m_pGraph->m_Lines[0];
        ASSERT_EQ(size_t(line.nCount), values.size());
        EXPECT_EQ(std::vector<int32_t>(line.pValues.begin(), line.pValues.begin() + line.nCount), values);
        EXPECT_GE(std::count_if(values.begin(), values.end(), [](int32_t v) { return v != 0; }), 5);
        Shot(criterion, replay ? QStringLiteral("local_dynamic_past_header_replayed")
                               : QStringLiteral("local_dynamic_past_header_read_at_once"));
    }
    answer = nullptr;
    EXPECT_EQ(watcher.unanswered, 0);
}

// At every restart of a location group (each new measurement) its accumulation window starts
// again on its first averaging interval: X from 0 to the interval, whatever the measurement before
// widened it to; the group's Ef windows keep the whole measurement time in view.
TEST_F(TimeWindows, TheAccumulationWindowStartsOnItsFirstIntervalAtEveryRestart)
{
    SetUpFrame(true);
    CLocSetupData setup(1, 0, {QStringLiteral("1")});
    CGroup plate = PlateGroup();
    plate.m_bAccumWindow = 1;
    plate.m_bEfClusters = 1;
    setup.m_pGroups = {plate};
    const QString lfg = root + QStringLiteral("plate.lfg");
    ASSERT_EQ(setup.SaveFile(lfg), 1);
    boxes.answers = {IDYES};
    ASSERT_EQ(frame->LocFileOpen(lfg, 0), 1) << qPrintable(boxes.texts.join('|'));
    C2DView* accum = nullptr;
    C2DView* efIndex = nullptr;
    for (CMyWnd* w : frame->m_arrWindows) {
        if (qobject_cast<CLocEventsWnd*>(w))
            accum = qobject_cast<C2DView*>(w);
        else if (!efIndex && QString::fromLatin1(w->metaObject()->className()) == QStringLiteral("CEFWnd"))
            efIndex = qobject_cast<C2DView*>(w);
    }
    ASSERT_NE(accum, nullptr);
    ASSERT_NE(efIndex, nullptr);
    const auto xRange = [](C2DView* w) {
        // The fields of the packed record copied (a pair would bind references to them).
        return std::pair{+w->m_pScaleX->m_State.nFrom, +w->m_pScaleX->m_State.nTo};
    };

    for (int measurement = 1; measurement <= 2; ++measurement) {
        SCOPED_TRACE(measurement);
        ASSERT_TRUE(Prepare());
        UINT mantissa = 0, measTime = 0, decimals = 0;
        kernel->D_GetAvgParam(nullptr, &mantissa, &measTime, &decimals);
        ASSERT_GT(mantissa, 0u);
        const int whole = int(std::lround(measTime * std::pow(10.0, int(decimals))));
        ASSERT_NE(whole, int(mantissa));
        EXPECT_EQ(xRange(accum), std::pair(0, int(mantissa)));
        EXPECT_EQ(xRange(efIndex), std::pair(0, whole));
        ASSERT_TRUE(Start());
        Pass(15000000);
        ASSERT_TRUE(Stop());
    }
}
