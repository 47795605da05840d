// Every action of the real frame's menus and tool bars, as a table of command, the state in which
// the command rules enable it, and the work that its trigger() must do there, the command's
// questions answered as an operator answers them: the file chosen is loaded, the export file holds
// lines, the window scrolls, the bar shows, the record changes. A row that can only see that a
// dialog, a file question or a box came names the test that drives that command, or the dialog it
// opens, to its work. An action of the frame without a row fails the test, and so does a command
// without a handler or one that its state leaves disabled. Rows marked "never" are commands the
// rules keep disabled (they must stay so and do nothing). The context menus of the frame's windows
// have a table of their own.
#include "FrameHarness.h"
#include "PlateLocation.h"

#include "RecentFileList.h"
#include "WindowArrangement.h"

#include "calibration/CalibrKernelEnv.h"
#include "calibration/CalibrSettings.h"
#include "calibration/CalibratDlg.h"
#include "calibration/VelocityDlg.h"
#include "calibration/VelocitySettings.h"
#include "datafiles/FilterView.h"
#include "desk/FieldEdit.h"
#include "desk/MarkerTextDlg.h"
#include "desk/MeasHdrShow.h"
#include "desk/PageManModel.h"
#include "desk/ProjectDlg.h"
#include "desk/ProjectFile.h"
#include "desk/ProjectWnd.h"
#include "desk/SyncView.h"
#include "kernel/DataMan.h"
#include "kernel/setup/CalibrSetupMod.h"
#include "kernel/setup/ChanSetupMod.h"
#include "kernel/setup/GenChanSetupMod.h"
#include "kernel/setup/OSCSetupMod.h"
#include "kernel/setup/ParSetupMod.h"
#include "kernel/setup/TimeSetupMod.h"
#include "location/schemes/3DSelectChannelsDlg.h"
#include "location/setup/LinearLocSetupDlg.h"
#include "views/2DView.h"
#include "views/GSetupDlg.h"
#include "views/GraphWnd.h"
#include "views/ScaleWnd.h"
#include "views3d/3DScale.h"
#include "views3d/3DView.h"
#include "windows/CritData.h"
#include "windows/CritGbtDlg.h"
#include "windows/LinesDlg.h"
#include "windows/PostMan.h"
#include "windows/PostRecords.h"
#include "windows/PostWnd.h"
#include "windows/SdoMeasHdrShow.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>

#include <map>
#include <set>

namespace
{

class WholeFrame : public FrameHarness
{
protected:
    void SetUp() override
    {
        SetUpFrame(true);
        // A stored measurement with oscillograms, made once per test.
        ASSERT_TRUE(MeasureWithOscillograms(3000000));
        data = root + QStringLiteral("vessel#01.zkd");
        sdo = root + QStringLiteral("vessel#01.osc");
        ASSERT_TRUE(QFile::exists(data));
        ASSERT_TRUE(QFile::exists(sdo));
    }

    // ---- states --------------------------------------------------------------------------------
    void Stopped()
    {
        kernel->m_bReadingFile = 0;
        frame->m_bReadPaused = 0;
        ASSERT_TRUE(MeasWorkersDone());
        if (kernel->GetSystemState() == SYS_PAUSED)
            Command(cmd::ID_PAUSE);
        if (kernel->GetSystemState() != SYS_STOPPED) {
            ASSERT_TRUE(Stop());
        }
    }
    void Loaded()
    {
        Stopped();
        if (kernel->m_bFileLoaded && frame->m_strDataFile == data)
            return;
        AcceptHeaders();
        frame->DataFileOpen(data, 0, 0);
        answer = nullptr;
        ASSERT_TRUE(kernel->m_bFileLoaded);
    }
    void OscShown(int number)
    {
        Stopped();
        if (!kernel->m_bFileConfig || kernel->GetDataManPtr()->m_nOscNumber == 0) {
            AcceptHeaders();
            frame->SdoFileOpen(sdo, 0);
            answer = nullptr;
        }
        CDataMan* dm = kernel->GetDataManPtr();
        ASSERT_TRUE(kernel->m_bFileConfig);
        while (int(dm->m_nOscNumber) < number && dm->m_bNextFrame)
            Command(190);
        while (int(dm->m_nOscNumber) > number && dm->m_bPrevFrame)
            Command(191);
        ASSERT_EQ(int(dm->m_nOscNumber), number);
    }
    void Prepared()
    {
        Stopped();
        if (!Enabled(cmd::ID_START)) {
            ASSERT_TRUE(Prepare());
        }
    }
    void Running()
    {
        if (kernel->GetSystemState() == SYS_PAUSED) {
            Command(cmd::ID_PAUSE);
            ASSERT_TRUE(
                Run([&] { return kernel->GetSystemState() == SYS_RUNNING && frame->RunningWorkers() == 0; }));
        }
        if (kernel->GetSystemState() == SYS_RUNNING)
            return;
        Prepared();
        ASSERT_TRUE(Start());
    }
    void OscRunning()
    {
        Running();
        if (kernel->GetSdoState() == 0)
            Command(cmd::ID_OSC_START);
        ASSERT_TRUE(Run([&] { return kernel->GetSdoState() == 1; }));
    }
    void LocationOpen()
    {
        if (frame->IsLocationOpen())
            return;
        ASSERT_EQ(frame->LocFileOpen(WriteLocation(), 0), 1);
    }
    // The measurement's data file and its oscillogram file in use, and a location open.
    void LocationOpenOverFiles()
    {
        Loaded();
        if (!kernel->m_bFileConfig) {
            AcceptHeaders();
            frame->SdoFileOpen(sdo, 0);
            answer = nullptr;
        }
        ASSERT_TRUE(kernel->m_bFileLoaded && kernel->m_bFileConfig);
        LocationOpen();
    }
    // A page of its own for one window (made for it), and on the page shown the time window
    // minimised and another window the operator closed there.
    struct SPageWindows {
        CMyWnd* minimised = nullptr;
        CMyWnd* closed = nullptr;
        CMyWnd* elsewhere = nullptr;
    };
    SPageWindows WindowsOnTwoPages()
    {
        SPageWindows w;
        Stopped();
        w.minimised = ActiveView();
        for (int type : {4, 10})
            if (!frame->FindWindowByType(type))
                frame->ShowWindowType(type, 1);
        w.closed = frame->FindWindowByType(4);
        w.elsewhere = frame->FindWindowByType(10);
        if (!w.minimised || !w.closed || !w.elsewhere)
            return {};
        const auto index = [this](CMyWnd* x) {
            return int(std::find(frame->m_arrWindows.begin(), frame->m_arrWindows.end(), x) -
                       frame->m_arrWindows.begin());
        };
        const int current = int(frame->Pages().Current());
        CPageManModel m;
        QStringList names;
        for (uint32_t i = 0; i < frame->Pages().Count(); ++i)
            names << frame->Pages().Name(i);
        std::vector<CPageManModel::SWindow> windows;
        for (CMyWnd* x : frame->m_arrWindows)
            windows.push_back({x ? x->GetTitle() : QString(), {}});
        m.Init(names, std::move(windows),
               [this](int x, int page) { return frame->m_arrWindows[size_t(x)]->IsOnPage(page) != 0; });
        m.AddToPage(current, {index(w.minimised), index(w.closed)});
        m.RemoveFromPage(current, index(w.elsewhere));
        m.AddToPage(m.AddPage(QStringLiteral("Вторая")), {index(w.elsewhere)});
        frame->ApplyPageMan(m);
        Idle();
        w.closed->Frame()->close();
        w.minimised->Frame()->showMinimized();
        Idle();
        EXPECT_FALSE(w.closed->Frame()->isVisible());
        EXPECT_FALSE(w.elsewhere->Frame()->isVisible());
        return w;
    }
    // The page's windows restored and tiled; the other page's window and the closed one hidden.
    bool PageRestored(const SPageWindows& w)
    {
        Idle();
        const int current = int(frame->Pages().Current());
        if (!w.minimised || w.minimised->IsMinimized() || !w.minimised->Frame()->isVisible() ||
            w.closed->Frame()->isVisible() || w.closed->IsOnPage(current) != 0 || w.elsewhere->Frame()->isVisible())
            return false;
        QList<QMdiSubWindow*> shown;
        for (QMdiSubWindow* x : frame->m_pMdiArea->subWindowList(QMdiArea::CreationOrder))
            if (x->isVisible()) {
                if (x->isMinimized())
                    return false;
                shown.append(x);
            }
        const std::vector<QRect> places =
            CWindowArrangement::Tile(frame->m_pMdiArea->viewport()->rect(), int(shown.size()), false);
        for (int i = 0; i < int(shown.size()); ++i)
            if (shown[i]->geometry() != places[size_t(i)])
                return false;
        return !shown.isEmpty();
    }
    // A plate of three sensors in a location file.
    QString WriteLocation()
    {
        const QString path = root + QStringLiteral("planar.lfg");
        EXPECT_TRUE(WritePlateLocation(path));
        return path;
    }
    void Cleared()
    {
        LocationOpen();
        if (!frame->m_bLocWindowsCleared)
            Command(32953);
        Idle();
    }
    void VelocityOpen()
    {
        if (frame->IsVelocityOpen())
            return;
        AnswerVelocity();
        Command(cmd::ID_NEW_VELOCITY);
        answer = nullptr;
        ASSERT_TRUE(frame->IsVelocityOpen());
    }
    // A calibration of channels 0-3 with every stage enabled, in the bar state given (the system
    // counted as running for the start).
    void Calibration(int run, int stage, int test, int option, bool running = false)
    {
        if (!frame->IsCalibrationOpen()) {
            ASSERT_EQ(frame->ClbFileOpen(WriteCalibration(), 0), 1);
        }
        frame->m_nCalibrEnableNoise = frame->m_nCalibrEnableTest = frame->m_nCalibrEnable3 = 1;
        frame->SetCalibrModes(run, stage, test, option);
        hard->SetSystemState(running ? SYS_RUNNING : SYS_STOPPED);
    }
    QString WriteCalibration()
    {
        CCalibrKernelEnv env(*kernel);
        CCalibrSettings set;
        set.SetNew(4);
        set.m_ChanList = {0, 1, 2, 3};
        set.m_EmitList = {0, 1};
        set.m_Params.NT.Enable = 1;
        set.m_Params.CT.Enable = 1;
        set.m_Params.StatsStored = 1;
        const QString path = root + QStringLiteral("plate.clb");
        EXPECT_EQ(set.Save(path, env), 1);
        return path;
    }
    void CalibrationEnd()
    {
        if (hard->GetSystemState() == SYS_RUNNING && kernel->GetSystemState() == SYS_RUNNING &&
            !frame->m_pDataFile) {
            frame->SetCalibrModes(0, -1, -1, -1);
            hard->SetSystemState(SYS_STOPPED);
        }
    }
    void ProjectOpen()
    {
        if (frame->m_Project.bOpen)
            return;
        ASSERT_EQ(frame->LoadProject(WriteProject()), 1);
    }
    // A project of the test's folder with its categories, none of them holding a file.
    QString WriteProject()
    {
        TAGProjectData p{};
        CProjectFile::SetFolder(&p, root.chopped(1));
        CProjectFile::SetName(&p, QStringLiteral("Сосуд"));
        std::vector<TAGProjectTreeRec> categories;
        for (int c = 0; c < CProjectWnd::kCategories; ++c)
            categories.push_back(CProjectFile::MakeRecord(QString(), CProjectWnd::CategoryText(c)));
        const QString path = root + QStringLiteral("Сосуд.zkp");
        EXPECT_EQ(CProjectFile::Write(path, p, categories, nullptr), CProjectFile::kOk);
        return path;
    }
    void Reading()
    {
        Loaded();
        kernel->m_bReadingFile = 1;
        frame->m_bReadPaused = 0;
    }
    void ReadPaused()
    {
        Loaded();
        kernel->m_bReadingFile = 0;
        frame->m_bReadPaused = 1;
    }
    C2DView* ActiveView()
    {
        C2DView* view = nullptr;
        for (CMyWnd* w : frame->m_arrWindows)
            if (auto* v = qobject_cast<C2DView*>(w); v && v->m_nWndType == 1 && !view)
                view = v;
        if (!view)
            view = qobject_cast<C2DView*>(frame->CreateDataWindow(1));
        EXPECT_NE(view, nullptr);
        if (!view)
            return nullptr;
        view->Frame()->showNormal();
        frame->m_pMdiArea->setActiveSubWindow(view->Frame());
        Idle();
        return view;
    }
    CMyWnd* ActivePost(bool threeD)
    {
        CPostMan* man = frame->PostMan();
        CMyWnd* w = nullptr;
        for (CMyWnd* x : frame->m_arrWindows)
            if (man->IsPostWnd(x) && (qobject_cast<C3DView*>(x) != nullptr) == threeD && !w)
                w = x;
        if (!w) {
            CPostWin d;
            d.nX = 5;
            d.nY = 13;
            d.nZ = threeD ? 14 : -1;
            std::vector<CPostWin> posts = man->AllPostDescriptors();
            posts.push_back(d);
            man->ApplyDescriptors(posts, man->AllHistDescriptors());
            for (CMyWnd* x : frame->m_arrWindows)
                if (man->IsPostWnd(x) && (qobject_cast<C3DView*>(x) != nullptr) == threeD && !w)
                    w = x;
        }
        EXPECT_NE(w, nullptr);
        if (!w)
            return nullptr;
        w->Frame()->showNormal();
        frame->m_pMdiArea->setActiveSubWindow(w->Frame());
        Idle();
        return w;
    }
    CFilterView* FilterViewOpen()
    {
        Stopped();
        for (QMdiSubWindow* sub : frame->m_pMdiArea->subWindowList())
            if (auto* v = qobject_cast<CFilterView*>(sub->widget()))
                return v;
        EXPECT_EQ(frame->OpenFilterView(data, QString(), QString(), QString()), 1);
        for (QMdiSubWindow* sub : frame->m_pMdiArea->subWindowList())
            if (auto* v = qobject_cast<CFilterView*>(sub->widget()))
                return v;
        return nullptr;
    }
    void AcceptHeaders()
    {
        answer = [](QWidget* w) {
            const QString cls = QString::fromLatin1(w->metaObject()->className());
            if (cls != QStringLiteral("CMeasHdrShow") && cls != QStringLiteral("CSdoMeasHdrShow"))
                return false;
            static_cast<QDialog*>(w)->accept();
            return true;
        };
    }

    // ---- effects: each arms itself before the trigger and gives the check that follows it -------
    using Check = std::function<bool()>;
    // An arm that sees only that a dialog, a file question or a box came checks the wiring, not
    // the work: its row names the test that drives the command to its work.
    struct Arm {
        std::function<Check()> arm;
        bool wiringOnly = false;

        Arm() = default;
        Arm(std::nullptr_t) {}
        template <class F>
        requires(!std::is_same_v<std::decay_t<F>, Arm> && std::is_invocable_r_v<Check, F&>) Arm(F f)
            : arm(std::move(f))
        {
        }
        Check operator()() const { return arm(); }
    };
    static Arm WiringOnly(Arm a)
    {
        a.wiringOnly = true;
        return a;
    }
    Arm Dialog(const char* cls)
    {
        return WiringOnly([this, cls] {
            watcher.Clear();
            return Check([this, cls] { return watcher.Saw(cls); });
        });
    }
    Arm AsksFile(const char* ext)
    {
        return WiringOnly([this, ext] {
            fileDialogs = 0;
            lastExt = QStringLiteral("-");
            return Check([this, ext] { return fileDialogs > 0 && lastExt == QString::fromLatin1(ext); });
        });
    }
    Arm Asks(const char* text)
    {
        return WiringOnly([this, text] {
            boxes.Clear();
            return Check([this, text] { return boxes.texts.contains(QString::fromUtf8(text)); });
        });
    }
    // Both effects.
    static Arm Both(Arm one, Arm other)
    {
        return [one, other] {
            const Check first = one(), second = other();
            return Check([first, second] { return first() && second(); });
        };
    }
    // The channel sheet, open on the page given (the sheet closed unchanged).
    Arm SheetOn(std::function<QWidget*(CGenChanSetupMod*)> page)
    {
        return WiringOnly([this, page] {
            auto onPage = std::make_shared<bool>(false);
            answer = [onPage, page](QWidget* w) {
                auto* sheet = qobject_cast<CGenChanSetupMod*>(w);
                if (!sheet)
                    return false;
                QWidget* current = sheet->CurrentPage();
                *onPage = current != nullptr && current == page(sheet);
                sheet->reject();
                return true;
            };
            return Check([onPage] { return *onPage; });
        });
    }
    // The file dialog asking for ext (to open, or to save) answered with path; anything else cancelled.
    void Choose(const char* ext, bool open, const QString& path)
    {
        chooseFile = [ext, open, path](bool isOpen, const QString& asked) {
            return isOpen == open && asked == QString::fromLatin1(ext) ? path : QString();
        };
    }
    template <class T> Arm Changes(std::function<T()> value)
    {
        return [value] {
            const T before = value();
            return Check([value, before] { return value() != before; });
        };
    }
    Arm Becomes(Check after)
    {
        return [after] { return after; };
    }
    Arm Checked(UINT command)
    {
        return Changes<bool>([this, command] {
            frame->UpdateCommandStates();
            return A(command)->isChecked();
        });
    }
    Arm Shown(std::function<QWidget*()> widget)
    {
        return Changes<bool>([widget] {
            QWidget* w = widget();
            return w && w->isVisible();
        });
    }

    // ---- time windows ----------------------------------------------------------------------------
    // The time window of type 1 with a marker the kernel's marker notice gave it; nothing runs.
    C2DView* MarkedTimeView()
    {
        Stopped();
        C2DView* v = ActiveView();
        if (v && v->m_pGraph->m_arrTimeMarkers.empty())
            kernel->N_SendMarker(2);
        EXPECT_FALSE(!v || v->m_pGraph->m_arrTimeMarkers.empty());
        return v;
    }
    static QImage Picture(C2DView* v)
    {
        v->m_pGraph->repaint();
        return v->m_pGraph->grab().toImage();
    }
    // The columns about the first marker change their pixels.
    Arm MarksToggle()
    {
        return [this] {
            C2DView* v = ActiveView();
            if (!v || v->m_pGraph->m_arrTimeMarkers.empty())
                return Check([] { return false; });
            const QImage before = Picture(v);
            const int x = int(std::lround(v->m_pGraph->Mapping().LogicalToDeviceX(
                v->m_pGraph->LogToX(v->m_pGraph->m_arrTimeMarkers.front()))));
            return Check([this, v, before, x] {
                const QImage after = Picture(v);
                int changed = 0;
                for (int c = std::max(x - 1, 0); c <= x + 1 && c < std::min(before.width(), after.width());
                     ++c)
                    for (int y = 0; y < std::min(before.height(), after.height()); ++y)
                        changed += before.pixel(c, y) != after.pixel(c, y) ? 1 : 0;
                return changed > before.height() / 8;
            });
        };
    }
    Arm MarkerInserted()
    {
        return [this] {
            C2DView* v = ActiveView();
            const size_t marks = v->m_pGraph->m_arrTimeMarkers.size();
            const qsizetype texts = frame->m_arrMarkerText.size();
            answer = [](QWidget* w) {
                auto* marker = qobject_cast<CMarkerTextDlg*>(w);
                if (!marker)
                    return false;
                marker->findChild<CFieldEdit*>(QString::number(CMarkerTextDlg::IDC_TEXT))
                    ->SetText(QStringLiteral("Течь"));
                marker->findChild<QPushButton*>(QString::number(IDOK))->click();
                return true;
            };
            return Check([this, v, marks, texts] {
                return v->m_pGraph->m_arrTimeMarkers.size() == marks + 1 &&
                       frame->m_arrMarkerText.size() == texts + 1 &&
                       frame->m_arrMarkerText.back() == QStringLiteral("Течь");
            });
        };
    }
    // Two time windows of the stored file that scroll over two seconds, at the file's end;
    // synchronous scrolling off.
    void ScrollingTimeViews()
    {
        Loaded();
        if (kernel->m_bSyncScroll)
            Command(32959);
        for (int type : {1, 8}) {
            if (!frame->FindWindowByType(type))
                frame->CreateDataWindow(type);
            auto* v = qobject_cast<C2DView*>(frame->FindWindowByType(type));
            ASSERT_NE(v, nullptr);
            v->Frame()->showNormal();
        }
        // The file again into the windows made.
        AcceptHeaders();
        frame->DataFileOpen(data, 0, 0);
        answer = nullptr;
        for (int type : {1, 8}) {
            auto* v = qobject_cast<C2DView*>(frame->FindWindowByType(type));
            TAGScaleData r = v->m_pScaleX->m_State;
            r.bScrolling = 1;
            r.nScrollWidth = int(std::lround(2.0 / v->m_pScaleX->m_dTimeFactor));
            v->m_pScaleX->SetScaleData(&r, 1);
            v->m_pScaleX->ScrollByKey(VK_END, 1);
            ASSERT_GT(+v->m_pScaleX->m_State.nFrom, 0) << type;
        }
    }
    Arm ScrollsTogether()
    {
        return [this] {
            return Check([this] {
                auto* one = qobject_cast<C2DView*>(frame->FindWindowByType(1));
                auto* other = qobject_cast<C2DView*>(frame->FindWindowByType(8));
                one->m_pScaleX->ScrollByKey(VK_HOME, 1);
                Idle();
                return kernel->m_bSyncScroll && other->m_pScaleX->m_State.nFrom == 0;
            });
        };
    }
    // Every location window of the open location cleared (or, with false, restored).
    bool LocationWindowsCleared(bool cleared)
    {
        Idle();
        int windows = 0;
        for (CMyWnd* w : frame->m_arrWindows)
            if (auto* v = qobject_cast<C2DView*>(w); v && v->m_pGraph && v->m_pGraph->IsLocationView()) {
                ++windows;
                if ((v->m_pGraph->m_Loc.m_bCleared != 0) != cleared)
                    return false;
            }
        return windows > 0;
    }

    // ---- work: each arm answers the command's questions as an operator does and checks the result --
    // The measurement's header dialog, its object's text kept and the dialog accepted or closed.
    void AnswerHeader(bool accept)
    {
        shownText.clear();
        answer = [this, accept](QWidget* w) {
            auto* header = qobject_cast<CMeasHdrShow*>(w);
            if (!header)
                return false;
            if (auto* object = header->findChild<QPlainTextEdit*>(QString::number(CMeasHdrShow::IDC_OBJECT)))
                shownText = object->toPlainText();
            accept ? header->accept() : header->reject();
            return true;
        };
    }
    // The oscillogram file's header dialog, its rows counted.
    void AnswerSdoHeader(bool accept)
    {
        shownRows = -1;
        answer = [this, accept](QWidget* w) {
            auto* header = qobject_cast<CSdoMeasHdrShow*>(w);
            if (!header)
                return false;
            if (auto* list = header->findChild<QTableWidget*>(QString::number(CSdoMeasHdrShow::IDC_LIST)))
                shownRows = list->rowCount();
            accept ? header->accept() : header->reject();
            return true;
        };
    }
    // The measurement's file loaded (it was not before), after its header showed the object typed
    // at the new measurement.
    Arm LoadsData(bool wasLoaded)
    {
        return [this, wasLoaded] {
            AnswerHeader(true);
            const bool before = kernel->m_bFileLoaded && frame->m_strDataFile == data;
            return Check([this, wasLoaded, before] {
                return before == wasLoaded && shownText.contains(QStringLiteral("Сосуд Р-12")) &&
                       kernel->m_bFileLoaded && frame->m_strDataFile == data;
            });
        };
    }
    // The oscillogram file's frames shown after its header listed them.
    Arm LoadsOscillograms()
    {
        return [this] {
            AnswerSdoHeader(true);
            return Check([this] {
                return shownRows >= 2 && kernel->m_bFileConfig &&
                       kernel->GetDataManPtr()->m_nOscNumber >= 1 && frame->m_strSdoFile == sdo;
            });
        };
    }
    // Some stored-data view lists the records of the measurement's file.
    bool FilterViewListsRecords()
    {
        for (QMdiSubWindow* sub : frame->m_pMdiArea->subWindowList())
            if (auto* v = qobject_cast<CFilterView*>(sub->widget()))
                if (auto* list = v->findChild<QTableView*>();
                    list && list->model() && list->model()->rowCount() > 0)
                    return true;
        return false;
    }
    // The lines of a UTF-16 text file with its byte-order mark.
    static QStringList Utf16Lines(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = f.readAll();
        if (bytes.size() < 2)
            return {};
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                  (bytes.size() - 2) / 2)
            .split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    }

    struct Row {
        UINT command;
        std::function<void()> state;
        Arm arm;
        const char* never = nullptr;     // why the rules keep it disabled
        const char* elsewhere = nullptr; // the test that runs it where it can do its work
        // For a row whose arm sees only a dialog, a file question or a box: the test that drives
        // the command, or the dialog it opens, to its work through the real classes.
        const char* workIn = nullptr;
    };

    QString data, sdo;
    QString shownText; // what the last header dialog answered showed
    int shownRows = -1;
};

} // namespace

TEST_F(WholeFrame, EveryActionHasAHandlerAndDoesItsWorkWhereTheRulesEnableIt)
{
    const auto none = [] {};
    const auto stopped = [this] { Stopped(); };
    const auto loaded = [this] { Loaded(); };
    const auto running = [this] { Running(); };
    C2DView* lastView = nullptr;
    const auto view = [this, &lastView] {
        Stopped();
        lastView = ActiveView();
        ASSERT_NE(lastView, nullptr);
    };
    const auto calib = [this](int run, int stage, int test, int option, bool running) {
        return [=, this] { Calibration(run, stage, test, option, running); };
    };
    const auto noCalibration = [this] {
        Stopped();
        if (frame->IsCalibrationOpen())
            Command(32933);
        ASSERT_FALSE(frame->IsCalibrationOpen());
    };
    C2DView* shownView = nullptr;
    SPageWindows pageWindows;
    const auto scale = [&](bool x) {
        return Changes<bool>([&, x] {
            if (!shownView)
                shownView = ActiveView();
            CScaleWnd* s = x ? shownView->m_pScaleX : shownView->m_pScaleY;
            return s->m_State.bVisible != 0;
        });
    };
    const auto calibModes = [this] {
        return Changes<std::vector<int>>([this] {
            int r = 0, s = 0, t = 0, o = 0;
            frame->GetCalibrModes(&r, &s, &t, &o);
            return std::vector<int>{r, s, t, o};
        });
    };

    const std::vector<Row> table = {
        // ---- File ----
        // A new project named in its dialog: open, its window showing its categories.
        {32956, stopped,
         [this] {
             answer = [this](QWidget* w) {
                 auto* dlg = qobject_cast<CProjectDlg*>(w);
                 if (!dlg)
                     return false;
                 dlg->m_strName = QStringLiteral("Сосуд");
                 dlg->m_strPath = root + QStringLiteral("Сосуд");
                 dlg->UpdateData(false);
                 dlg->Validate() ? dlg->accept() : dlg->reject();
                 return true;
             };
             return Check([this] {
                 return frame->m_Project.bOpen == 1 && frame->ProjectWnd()->isVisible() &&
                        frame->ProjectWnd()->ItemCount() == CProjectWnd::kCategories;
             });
         }},
        // The measurement's file chosen: loaded after its header showed.
        {32817, stopped,
         [this] {
             Choose("zkd", true, data);
             return LoadsData(false)();
         }},
        // The header of the file loaded shows its object.
        {32896, loaded,
         [this] {
             AnswerHeader(false);
             return Check([this] { return shownText.contains(QStringLiteral("Сосуд Р-12")); });
         }},
        // The oscillogram file chosen: its frames shown after its header listed them.
        {32877, stopped,
         [this] {
             Choose("osc", true, sdo);
             return LoadsOscillograms()();
         }},
        // The header of the oscillogram file shown lists its frames.
        {32899, [this] { OscShown(1); },
         [this] {
             AnswerSdoHeader(false);
             return Check([this] { return shownRows >= 2; });
         }},
        // A project file chosen (none open): open, its window showing its categories.
        {32955, [this] {
             Stopped();
             if (frame->m_Project.bOpen)
                 Command(32958);
             ASSERT_EQ(frame->m_Project.bOpen, 0u);
         },
         [this] {
             Choose("zkp", true, WriteProject());
             return Check([this] {
                 return frame->m_Project.bOpen == 1 && frame->ProjectWnd()->isVisible() &&
                        frame->ProjectWnd()->ItemCount() >= CProjectWnd::kCategories;
             });
         }},
        {32958, [this] { ProjectOpen(); },
         Becomes([this] { return frame->m_Project.bOpen == 0 && !frame->ProjectWnd()->isVisible(); })},
        // The printer confirmed in the print dialog is the one the next prints use, unasked.
        {32909, stopped,
         [this] {
             answer = [](QWidget* w) {
                 if (!qobject_cast<QPrintDialog*>(w))
                     return false;
                 static_cast<QDialog*>(w)->done(QDialog::Accepted);
                 return true;
             };
             const int defaults = frame->m_bPrintDefaults;
             return Check([this, defaults] {
                 return watcher.Saw("QPrintDialog") && defaults == 1 && frame->m_bPrintDefaults == 0 &&
                        !frame->m_bAskPdfFile;
             });
         }},
        // Printing needs a printer or a PDF: the sheets printed are counted there.
        {32811, stopped, Dialog("CPrintSetupDlg"), nullptr, nullptr, "FramePrint.WindowsOneTwoAndFourToASheet"},
        {32793, stopped, nullptr, "the protocol is printed by the test-protocol window"},
        // The file chosen: a stored-data view lists its records.
        {32821, stopped,
         [this] {
             Choose("zkd", true, data);
             AcceptHeaders();
             const int views = frame->m_nFilterViews;
             return Check([this, views] { return frame->m_nFilterViews > views && FilterViewListsRecords(); });
         }},
        {32917, loaded, Becomes([this] { return frame->m_nFilterViews > 0 && FilterViewListsRecords(); })},
        // A sound file has nothing to recover: a damaged one is asked about and rewritten there.
        {32782, stopped, AsksFile("zkd"), nullptr, nullptr, "ExportCommands.RecoveryAsksThenWritesANewFile"},
        // Merging needs two measurements: the merged file is checked there.
        {32897, stopped, Dialog("CConcaten"), nullptr, nullptr, "FrameOnline.MergeJoinsTwoMeasurementsFromTheCommand"},
        // The measurement's file exported: the text file holds its header and its hits.
        {32786, stopped,
         [this] {
             hard->GetExportInfo()->Page[2].bOn = 1; // hits and noise
             chooseFiles = [this](const QString&) { return QStringList{data}; };
             const QString out = root + QStringLiteral("export.txt");
             QFile::remove(out);
             chooseFile = [out](bool open, const QString&) { return open ? QString() : out; };
             return Check([out] { return Utf16Lines(out).size() > 7; });
         }},
        // The oscillograms go into a file or a folder per file, as the operator answers: there.
        {32876, stopped, AsksFile("osc"), nullptr, nullptr, "ExportCommands.OscillogramExportInOneFileOrAFolderPerFile"},
        // The wizard's channels and the new measurement on them are checked there.
        {32778, stopped, Dialog("CCfgCreateDlg"), nullptr, nullptr,
         "FrameOnline.AfterTheWizardANewMeasurementMayStartAndARestartLogsTheDevicesIn"},
        // The settings file opened: its channel separator replaces the one changed since.
        {32890, stopped,
         [this] {
             const auto separator = hard->m_General.chSep;
             hard->m_General.chSep = separator == '/' ? '-' : '/';
             Choose("cfg", true, root + QStringLiteral("zelkor.cfg"));
             return Check([this, separator] { return kernel->GetHardPtr()->m_General.chSep == separator; });
         }},
        // The settings saved into the file named.
        {32863, stopped,
         [this] {
             const QString out = root + QStringLiteral("saved.cfg");
             QFile::remove(out);
             Choose("cfg", false, out);
             return Check([out] { return QFileInfo(out).size() > 0; });
         }},
        // The last data file again, after its header.
        {57616, loaded, LoadsData(true)},
        // The last oscillogram file again, after its header.
        {57626, [this] { OscShown(1); }, LoadsOscillograms()},
        // Answered yes, the program ends: the frame would go, so that is checked there.
        {57665, stopped, Asks("Вы действительно хотите закончить работу?"), nullptr, nullptr,
         "Frame.TheExitCommandEndsTheProgramWithTheConsoleShown"},
        // ---- View ----
        {59392, none, Shown([this] { return frame->m_wndToolBar; })},
        {32861, none,
         Both(Changes<int>([this] { return frame->m_bViewBar; }),
              Shown([this] { return static_cast<QWidget*>(frame->m_wndViewBar); }))},
        {32925, none,
         Both(Changes<int>([this] { return frame->m_bPageBar; }),
              Shown([this] { return static_cast<QWidget*>(frame->m_wndPageBar); }))},
        {32970, [this] { Reading(); }, Shown([this] { return frame->m_wndReadBar; })},
        {32828, calib(0, 0, 0, 0, false), Shown([this] { return frame->m_wndCalibrBar; })},
        {59393, none, Shown([this] { return static_cast<QWidget*>(frame->statusBar()); })},
        {32957, [this] { ProjectOpen(); }, Shown([this] { return static_cast<QWidget*>(frame->ProjectWnd()); })},
        {32805, none, Shown([this] { return static_cast<QWidget*>(frame->SyncView()); })},
        // The marks of a time window's markers go and come back.
        {32831, [this] { MarkedTimeView(); }, MarksToggle()},
        {32961, none, nullptr, "radio-station systems only"},
        {32911, view, Changes<int>([this] { return frame->m_bZoomMode; })},
        {32785, [&] {
             view();
             if (!frame->m_bZoomMode)
                 Command(32911);
         },
         Becomes([this] { return frame->m_bZoomMode == 0; })},
        {32783, [&] {
             view();
             frame->m_bShiftMode = 1;
         },
         Becomes([this] { return frame->m_bShiftMode == 0; })},
        // Scrolling one time window scrolls the other.
        {32959, [this] { ScrollingTimeViews(); }, ScrollsTogether()},
        {32801, view, scale(true)},
        {32802, view, scale(false)},
        // A 3-D view needs an OpenGL context: the row runs in FrameMenuGLTest.
        {32796, none, nullptr, nullptr, "FrameMenuGL.TheZAxisOfTheActive3DViewIsShownAndHidden"},
        // ---- Control ----
        {32771, [this] { Prepared(); }, Becomes([this] { return kernel->GetSystemState() == SYS_RUNNING; })},
        {32773, running,
         [this] {
             boxes.answers.push_back(IDYES);
             return Check([this] { return kernel->GetSystemState() == SYS_STOPPED && frame->RunningWorkers() == 0; });
         }},
        {32772, running, Becomes([this] { return kernel->GetSystemState() == SYS_PAUSED; })},
        {32892, [this] { frame->m_nWaveDevices = 1; }, Changes<int>([this] { return frame->m_bSound; })},
        {32920, [this] { Prepared(); }, Changes<int>([this] { return kernel->H_IsAutoThreshold() ? 1 : 0; })},
        {32960, none, nullptr, "radio-station systems only"},
        {32903, running, Becomes([this] { return kernel->GetSdoState() == 1; })},
        {32904, [this] { OscRunning(); }, Becomes([this] { return kernel->GetSdoState() == 0; })},
        {32902, [this] { OscRunning(); }, Checked(32902)},
        // The new measurement's dialog answered: the start is allowed (it was not).
        {32810, stopped,
         [this] {
             const bool before = Enabled(cmd::ID_START);
             return Check([this, before] {
                 return watcher.Saw("CMeasSumm") && !before && frame->RunningWorkers() == 0 && Enabled(cmd::ID_START);
             });
         }},
        // Answered yes, the devices are logged in again: that takes the simulated lines, so there.
        {32948, stopped, Asks("Вы действительно хотите перезапустить комплекс?"), nullptr, nullptr,
         "FrameOnline.AfterTheWizardANewMeasurementMayStartAndARestartLogsTheDevicesIn"},
        // A marker in the time window's list, with the text typed.
        {32777, [this] {
             Running();
             ActiveView();
         },
         MarkerInserted()},
        // ---- Location ----
        // A new location: its groups are made in the set-up dialog, whose own tests edit them; the
        // test named makes one there through this command and finds it open (and saved at exit).
        {32868, stopped, Dialog("CLinearLocSetupDlg"), nullptr, nullptr,
         "SettingsAtExit.ALocationSavedAtExitIsNamedByTheSettingsAndOpenedAtTheNextStart"},
        // The location file chosen: open, with its windows.
        {32866, stopped,
         [this] {
             Choose("lfg", true, WriteLocation());
             // The groups' set-up shows the file's groups first; they are taken as they stand.
             answer = [](QWidget* w) {
                 auto* setup = qobject_cast<CLinearLocSetupDlg*>(w);
                 if (!setup)
                     return false;
                 setup->OnOK();
                 if (setup->isVisible())
                     setup->reject();
                 return true;
             };
             const bool before = frame->IsLocationOpen();
             return Check([this, before] { return !before && frame->IsLocationOpen() && LocationWindowsCleared(false); });
         }},
        // The title goes back to the system's, with the data file and the oscillogram file in use.
        {32885, [this] { LocationOpenOverFiles(); },
         Becomes([this] {
             return !frame->IsLocationOpen() &&
                    frame->windowTitle() == QStringLiteral(" %1 ").arg(frame->GetSystemTitle()) + data +
                                                QLatin1Char(' ') + QFileInfo(sdo).absoluteFilePath();
         })},
        {32953, [this] { LocationOpen(); },
         Becomes([this] { return frame->m_bLocWindowsCleared == 1 && LocationWindowsCleared(true); })},
        {32954, [this] { Cleared(); },
         Becomes([this] { return frame->m_bLocWindowsCleared == 0 && LocationWindowsCleared(false); })},
        // The velocity measurement set in its dialog: open.
        {32886, stopped,
         [this] {
             AnswerVelocity();
             return Check([this] { return frame->IsVelocityOpen(); });
         }},
        // A velocity settings file chosen (none open): open on it.
        {32887, [this] {
             Stopped();
             if (frame->IsVelocityOpen())
                 Command(32889);
             ASSERT_FALSE(frame->IsVelocityOpen());
         },
         [this] {
             CCalibrKernelEnv env(*kernel);
             CVelocitySettings set;
             set.SetNew(hard->GetMaxChannel());
             set.m_nAction = 0;
             set.m_nNearChan = 0;
             set.m_nFarChan = 1;
             set.m_nKnown = 1000;
             const QString path = root + QStringLiteral("plate.vfg");
             EXPECT_EQ(set.Save(path, env), 1);
             Choose("vfg", true, path);
             AnswerVelocity();
             return Check([this] { return frame->IsVelocityOpen(); });
         }},
        {32889, [this] { VelocityOpen(); }, Becomes([this] { return !frame->IsVelocityOpen(); })},
        // A new calibration with its first two channels emitting, taken with OK: open, its bar shown.
        {32930, noCalibration,
         [this] {
             Choose("clb", false, root + QStringLiteral("new.clb"));
             answer = [](QWidget* w) {
                 // Every channel of the system chosen for the calibration.
                 if (auto* choose = qobject_cast<C3DSelectChannelsDlg*>(w)) {
                     for (int row = 0; row < choose->m_lbAvailable->count(); ++row)
                         choose->m_lbAvailable->item(row)->setSelected(true);
                     choose->OnAdd();
                     choose->OnOK();
                     if (choose->isVisible())
                         choose->reject();
                     return true;
                 }
                 auto* dlg = qobject_cast<CCalibratDlg*>(w);
                 if (!dlg)
                     return false;
                 dlg->m_btnChoose->click();
                 for (int row : {0, 1})
                     if (QListWidgetItem* item = dlg->m_lbChannels->item(row))
                         item->setCheckState(Qt::Checked);
                 dlg->m_edMinVelocity->setText(QStringLiteral("3100"));
                 dlg->m_btnOK->click();
                 if (dlg->isVisible())
                     dlg->reject();
                 return true;
             };
             const bool before = frame->IsCalibrationOpen();
             return Check([this, before] {
                 return !before && frame->IsCalibrationOpen() && frame->m_wndCalibrBar->isVisible();
             });
         }},
        // The calibration file chosen: open, its bar shown.
        {32931, noCalibration,
         [this] {
             Choose("clb", true, WriteCalibration());
             answer = [](QWidget* w) {
                 if (QString::fromLatin1(w->metaObject()->className()) != QStringLiteral("CCalibratDlg"))
                     return false;
                 static_cast<QDialog*>(w)->accept();
                 return true;
             };
             const bool before = frame->IsCalibrationOpen();
             return Check([this, before] {
                 return !before && frame->IsCalibrationOpen() && frame->m_wndCalibrBar->isVisible();
             });
         }},
        // The open calibration's settings: a minimum velocity typed and taken with OK is the
        // calibration's now.
        {32932, calib(0, 0, 0, 0, false),
         [this] {
             const uint32_t velocity = frame->GetCalibrSettings()->m_Params.MinVelocity == 2900 ? 3300 : 2900;
             answer = [velocity](QWidget* w) {
                 auto* dlg = qobject_cast<CCalibratDlg*>(w);
                 if (!dlg)
                     return false;
                 dlg->m_edMinVelocity->setText(QString::number(velocity));
                 dlg->m_btnOK->click();
                 if (dlg->isVisible())
                     dlg->reject();
                 return true;
             };
             return Check([this, velocity] {
                 return frame->IsCalibrationOpen() && frame->GetCalibrSettings() &&
                        frame->GetCalibrSettings()->m_Params.MinVelocity == velocity;
             });
         }},
        {32933, calib(0, 0, 0, 0, false), Becomes([this] { return !frame->IsCalibrationOpen(); })},
        // ---- Classification ----
        // A criterion's dialog edits its record; OK with the criterion shown writes the frame's record and the mark: there.
        {32939, stopped, Dialog("CClassAmpDlg"), nullptr, nullptr, "CriteriaCommands.CriterionDialogsEditTheRecordsThatTheBlocksKeep"},
        {32940, stopped, Changes<bool>([this] { return frame->LocDynWnd() != nullptr; })},
        {32950, stopped, Changes<bool>([this] { return frame->SHDiagramWnd() != nullptr; })},
        // The statistics dialog: OK makes the criterion's window with its caption: there.
        {32962, stopped, Dialog("CEntropyDlg"), nullptr, nullptr, "CriteriaCommands.StatisticalSettingsAndCriterionWindows"},
        // The criterion shown (or no longer) after OK: the frame's record and the menu's mark follow.
        {32972, stopped,
         [this] {
             const int shown = frame->GetGbtCrit()->nShow;
             answer = [shown](QWidget* w) {
                 auto* dlg = qobject_cast<CCritGbtDlg*>(w);
                 if (!dlg)
                     return false;
                 dlg->m_chkShow->setChecked(shown == 0);
                 dlg->OnOK();
                 if (dlg->isVisible())
                     dlg->reject();
                 return true;
             };
             return Check([this, shown] {
                 frame->UpdateCommandStates();
                 return frame->GetGbtCrit()->nShow == (shown ? 0 : 1) && A(32972)->isChecked() == (shown == 0);
             });
         }},
        // As the amplitude criterion, and its mode scales its bounds: there.
        {32973, stopped, Dialog("CCritJbtDlg"), nullptr, nullptr, "CriteriaCommands.CriterionDialogsEditTheRecordsThatTheBlocksKeep"},
        // ---- Settings ----
        // The channel sheet on its page: the sheet's records reach the devices on OK (the same for
        // every page), which the tests named check.
        {32780, stopped, SheetOn([](CGenChanSetupMod* s) -> QWidget* { return s->MainPage(); }), nullptr, nullptr,
         "FrameOnline.ChannelSetUpWaitsForTheCalibrationAndRecoloursTheLocationWindows"},
        {32936, stopped, SheetOn([](CGenChanSetupMod* s) -> QWidget* { return s->OscPage(); }), nullptr, nullptr,
         "SheetOnTheBoard.ApplyThenOkSendsTheChangeOnceAndLosesNothing"},
        {32806, stopped, SheetOn([](CGenChanSetupMod* s) -> QWidget* { return s->TimePage(); }), nullptr, nullptr,
         "SheetOnTheBoard.ApplyThenOkSendsTheChangeOnceAndLosesNothing"},
        // The calibrators' parameters: disabled on systems of types 2 to 5 (the board here is of
        // type 3). On a system of another type (its first channel's kind made 1 here), with no
        // measurement's files in use, the channel sheet opens on its calibrator page, and the
        // amplitude stepped up there for channel 1 is the channel's with OK; the first channel then
        // gets the board's kind back.
        {32937, stopped, nullptr, "the system's type (3) is one of 2 to 5"},
        {32937,
         [this] {
             // The sheet edits the devices' records only live: no measurement's files in use.
             Prepared();
             ASSERT_FALSE(kernel->m_bFileLoaded || kernel->m_bFileConfig);
             const auto settings = CChannel::LockSettings();
             for (uint32_t p = 0; p < hard->GetChannel(0)->GetProfileCount(); ++p)
                 hard->GetChannel(0)->Rec(p).nKind = 1;
         },
         [this] {
             const uint32_t before = hard->GetChannel(0)->Rec().Calibr.nParam3;
             auto onPage = std::make_shared<bool>(false);
             answer = [onPage](QWidget* w) {
                 auto* sheet = qobject_cast<CGenChanSetupMod*>(w);
                 if (!sheet)
                     return false;
                 CCalibrSetupMod* page = sheet->CalibrPage();
                 *onPage = page != nullptr && sheet->CurrentPage() == page;
                 if (*onPage) {
                     page->List()->clearSelection();
                     page->List()->topLevelItem(page->RowOfChannel(0))->setSelected(true);
                     page->StepAmplitude(true);
                     sheet->accept();
                 }
                 if (sheet->isVisible())
                     sheet->reject();
                 return true;
             };
             return Check([this, onPage, before] {
                 if (!*onPage || hard->GetChannel(0)->Rec().Calibr.nParam3 != before + 1)
                     return false;
                 const auto settings = CChannel::LockSettings();
                 for (uint32_t p = 0; p < hard->GetChannel(0)->GetProfileCount(); ++p)
                     hard->GetChannel(0)->Rec(p).nKind = hard->GetChannel(1)->Rec(p).nKind;
                 return true;
             });
         }},
        {32873, stopped, SheetOn([](CGenChanSetupMod* s) -> QWidget* { return s->ParPage(); }), nullptr, nullptr,
         "SheetOnTheBoard.ApplyThenOkSendsTheChangeOnceAndLosesNothing"},
        // A profile added in the dialog joins the bar's list once the devices are ready: there.
        {32787, stopped, Dialog("CProfileDlg"), nullptr, nullptr, "FrameLocation.TheProfilesRefuseOnlyWhileTheCalibrationRuns"},
        // The controllers' service values are edited in a working copy of each: there.
        {196, stopped, Dialog("CServSetup"), nullptr, nullptr, "ServSetup.EditsStayInTheWorkingCopyOfEachController"},
        // The active window's parameters: the vertical grid lines turned over and taken with OK.
        {32804, view,
         [&] {
             const int grid = lastView->m_pGraph->m_bGridX;
             answer = [](QWidget* w) {
                 auto* dlg = qobject_cast<CGSetupDlg*>(w);
                 if (!dlg)
                     return false;
                 qobject_cast<QCheckBox*>(dlg->Control(CGSetupDlg::IDC_GRID_X))->click();
                 if (auto* box = dlg->findChild<QDialogButtonBox*>())
                     for (QAbstractButton* b : box->buttons())
                         if (box->buttonRole(b) == QDialogButtonBox::AcceptRole)
                             b->click();
                 if (dlg->isVisible())
                     dlg->reject();
                 return true;
             };
             return Check([&lastView, grid] { return lastView->m_pGraph->m_bGridX == (grid ? 0 : 1); });
         }},
        {32894, none, nullptr, "reached by a hot key only"},
        {32807, none, nullptr, "never enabled"},
        {32779, none, nullptr, "never enabled"},
        // A key assigned in the dialog goes on the command's action, a clash asked about: there.
        {32952, none, Dialog("CHotKeyDlg"), nullptr, nullptr, "HotKeyDialog.ListsAndAssigns"},
        // The system sheet's values reach the kernel on OK and nothing on Cancel: there.
        {32938, stopped, Dialog("CMainSetupDlg"), nullptr, nullptr, "FrameSysSetup.TheSheetReportsTheUnitAndNothingWhenCancelled"},
        // ---- Window ----
        // The pages and their windows edited in the manager, no pages refused: there.
        {32926, stopped, Dialog("CPageMan"), nullptr, nullptr, "PageMan.DialogEditsAndRefusesNoPages"},
        // An alarm made in the manager fires on the board's hits: there.
        {32951, stopped, Dialog("CAlarmMan"), nullptr, nullptr, "DeskFrame.AnAlarmMadeInTheManagerFiresOnTheBoardsHits"},
        // The manager's windows are checked on OK before any window is switched: there.
        {57648, stopped, Dialog("CWindowsMan"), nullptr, nullptr, "PostMan.TheDialogChecksEverythingBeforeItSwitchesWindows"},
        {32943, none, Shown([this] { return static_cast<QWidget*>(frame->LinesDlg()); })},
        // Only the windows of the page shown come back, tiled.
        {32901, [&] { pageWindows = WindowsOnTwoPages(); },
         Becomes([this, &pageWindows] { return PageRestored(pageWindows); })},
        {57650, [&] {
             view();
             lastView->Frame()->move(333, 222);
         },
         Becomes([&lastView] { return lastView->Frame()->pos() != QPoint(333, 222); })},
        {57651, [&] {
             view();
             lastView->Frame()->setGeometry(333, 222, 200, 150);
         },
         Becomes([&lastView] { return lastView->Frame()->geometry() != QRect(333, 222, 200, 150); })},
        {57649, [&] {
             view();
             lastView->Frame()->showMinimized();
             lastView->Frame()->move(333, 222);
         },
         Becomes([this] {
             for (QMdiSubWindow* w : frame->m_pMdiArea->subWindowList())
                 if (w->isMinimized() && w->pos() == QPoint(333, 222))
                     return false;
             return true;
         })},
        // ---- Help ----
        {57666, none, nullptr, "no help file"},
        {57667, none, nullptr, "no help file"},
        // The About box shows its texts only: they are checked there.
        {57664, none, Dialog("CAboutDlg"), nullptr, nullptr, "AboutBox.TextsFromTheStringTable"},
        // ---- Main tool bar ----
        {191, [this] { OscShown(2); }, Becomes([this] { return kernel->GetDataManPtr()->m_nOscNumber == 1; })},
        {190, [this] { OscShown(1); }, Becomes([this] { return kernel->GetDataManPtr()->m_nOscNumber == 2; })},
        {32923, [this] {
             Stopped();
             ActivePost(false);
         },
         Changes<int>([this] { return frame->m_bRegionMode; })},
        {185, none, Changes<int>([this] { return frame->m_bShiftMode; })},
        // ---- File-reading bar ----
        {32964, [this] {
             Reading();
             kernel->m_nReplaySpeed = 3;
         },
         Becomes([this] { return kernel->m_nReplaySpeed == 4; })},
        {32965, [this] {
             Reading();
             kernel->m_nReplaySpeed = 3;
         },
         Becomes([this] { return kernel->m_nReplaySpeed == 2; })},
        {32966, [this] { ReadPaused(); }, Becomes([this] { return frame->m_bReadPaused == 0 && !kernel->m_bReadingFile; })},
        {32967, [this] { Reading(); }, Becomes([this] { return frame->m_bReadPaused == 1 && !kernel->m_bReadingFile; })},
        {32969, [this] { ReadPaused(); }, Becomes([this] { return frame->m_bReadPaused == 0; })},
        // ---- Calibration bar ----
        {32815, calib(0, 1, 0, 0, false), calibModes()},
        {32816, calib(0, 1, 0, 0, false), calibModes()},
        {32825, calib(0, 0, 0, 0, false), calibModes()},
        {32830, calib(0, 1, 0, 0, false), calibModes()},
        {32829, calib(0, 1, 0, 0, false), calibModes()},
        {32827, calib(0, 1, 0, 0, true), calibModes()},
        {32822, calib(1, 1, 0, 0, true), calibModes()},
        {32823, calib(1, 1, 0, 0, true), calibModes()},
        {32824, calib(3, 1, 0, 0, true), calibModes()},
    };

    // Every action of the menus and tool bars has its row; the hidden recent-file entries are the
    // rows of the first ones.
    std::set<UINT> rows;
    for (const Row& r : table)
        rows.insert(r.command);
    for (QAction* a : AllActions()) {
        const UINT c = a->data().toUInt();
        const bool recent = (c > 57616 && c <= 57625) || (c > 57626 && c <= 57631);
        if (recent) {
            EXPECT_TRUE(frame->HasCommandHandler(c)) << c;
            continue;
        }
        EXPECT_TRUE(rows.count(c)) << "no row for command " << c << " " << qPrintable(a->text());
    }

    int worked = 0, kept = 0;
    for (const Row& r : table) {
        SCOPED_TRACE(testing::Message() << "command " << r.command);
        r.state();
        if (HasFatalFailure())
            return;
        QAction* a = A(r.command);
        ASSERT_NE(a, nullptr);
        frame->UpdateCommandStates();
        watcher.Clear();
        const int boxesBefore = int(boxes.texts.size());
        fileDialogs = 0;
        // A row that sees only a dialog, a file question or a box names where the work is checked.
        EXPECT_EQ(r.arm.wiringOnly, r.workIn != nullptr) << qPrintable(a->text());
        if (r.elsewhere) {
            EXPECT_TRUE(frame->HasCommandHandler(r.command));
            EXPECT_TRUE(a->isEnabled());
            continue;
        }
        if (r.never) {
            EXPECT_FALSE(a->isEnabled()) << r.never;
            a->trigger();
            Idle();
            EXPECT_TRUE(watcher.seen.isEmpty()) << qPrintable(watcher.seen.join(QLatin1Char(',')));
            EXPECT_EQ(fileDialogs, 0);
            EXPECT_EQ(int(boxes.texts.size()), boxesBefore);
            ++kept;
            continue;
        }
        EXPECT_TRUE(frame->HasCommandHandler(r.command)) << qPrintable(a->text());
        ASSERT_TRUE(a->isEnabled()) << qPrintable(a->text());
        const Check check = r.arm();
        a->trigger();
        EXPECT_TRUE(Run(check, 20000, 30000000))
            << qPrintable(a->text()) << " seen " << qPrintable(watcher.seen.join(QLatin1Char(',')))
            << " boxes " << qPrintable(boxes.texts.join(QLatin1Char('|')));
        Run([this] { return frame->RunningWorkers() == 0; });
        answer = nullptr;
        chooseFile = nullptr;
        chooseFiles = nullptr;
        CalibrationEnd();
        frame->m_nWaveDevices = 0;
        EXPECT_FALSE(frame->IsClosed());
        ++worked;
    }
    // Every row ran: all but the commands kept disabled and the one checked with OpenGL worked.
    EXPECT_EQ(worked + kept + 1, int(table.size()));
    EXPECT_EQ(kept, 9);
    EXPECT_EQ(watcher.unanswered, 0);
}

// The stored-data views listed in the Window menu: each entry brings its view back.
TEST_F(WholeFrame, AStoredDataViewsEntryShowsItsView)
{
    CFilterView* view = FilterViewOpen();
    ASSERT_NE(view, nullptr);
    QAction* entry = A(cmd::ID_FILTER_VIEW1);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(frame->HasCommandHandler(cmd::ID_FILTER_VIEW1));
    view->parentWidget()->showMinimized();
    frame->UpdateCommandStates();
    ASSERT_TRUE(entry->isEnabled());
    entry->trigger();
    EXPECT_FALSE(view->parentWidget()->isMinimized());
}

// The context menus of the frame's windows: each item of each does its work.
TEST_F(WholeFrame, EveryContextMenuItemDoesItsWork)
{
    // Opens the context menu of w at p and chooses item index of it (clicked, as a person does).
    const auto choose = [this](QWidget* w, QPoint p, int index, QStringList* texts) {
        answer = [index, texts](QWidget* m) {
            auto* menu = qobject_cast<QMenu*>(m);
            if (!menu)
                return false;
            QList<QAction*> items;
            for (QAction* a : menu->actions())
                if (!a->isSeparator())
                    items << a;
            if (texts) {
                texts->clear();
                for (QAction* a : items)
                    *texts << a->text();
            }
            if (index >= items.size()) {
                menu->close();
                return true;
            }
            // The item chosen as from the keyboard: highlighted, then Enter.
            menu->setActiveAction(items[index]);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(menu, &press);
            if (menu->isVisible())
                menu->close();
            return true;
        };
        QContextMenuEvent e(QContextMenuEvent::Mouse, p, w->mapToGlobal(p));
        QCoreApplication::sendEvent(w, &e);
        Idle();
        answer = nullptr;
    };
    QStringList texts;

    // The plot area of a time window with the stored file's data and a marker: its graph and its
    // markers exported into files that hold lines, its picture copied.
    Loaded();
    C2DView* tv = ActiveView();
    ASSERT_NE(tv, nullptr);
    AcceptHeaders();
    frame->DataFileOpen(data, 0, 0);
    answer = nullptr;
    kernel->N_SendMarker(1);
    ASSERT_EQ(tv->m_pGraph->m_arrTimeMarkers.size(), 1u);
    const auto plotItem = [&](int index, QStringList* itemTexts) {
        answer = [index, itemTexts](QWidget* m) {
            auto* menu = qobject_cast<QMenu*>(m);
            if (!menu)
                return false;
            QList<QAction*> items;
            for (QAction* a : menu->actions())
                if (!a->isSeparator())
                    items << a;
            if (itemTexts) {
                itemTexts->clear();
                for (QAction* a : items)
                    *itemTexts << a->text();
            }
            menu->setActiveAction(items[index]);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(menu, &press);
            if (menu->isVisible())
                menu->close();
            return true;
        };
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 20),
                          tv->m_pGraph->mapToGlobal(QPointF(20, 20)), Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(tv->m_pGraph, &press);
        Idle();
        answer = nullptr;
    };
    const auto exportedLines = [&](int index, const QString& name) {
        const QString path = root + name;
        QFile::remove(path);
        chooseFile = [path](bool open, const QString&) { return open ? QString() : path; };
        plotItem(index, nullptr);
        chooseFile = nullptr;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return QStringList();
        const QByteArray bytes = f.readAll();
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                  (bytes.size() - 2) / 2)
            .split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    };
    QStringList plotTexts;
    plotItem(0, &plotTexts); // the window parameters, cancelled
    ASSERT_EQ(plotTexts.size(), 9);
    EXPECT_EQ(plotTexts[7], QStringLiteral("Экспорт маркеров"));
    const QStringList graphLines = exportedLines(6, QStringLiteral("graph.csv"));
    EXPECT_GE(graphLines.size(), 3) << qPrintable(graphLines.join(QLatin1Char('|')));
    const QStringList markerLines = exportedLines(7, QStringLiteral("markers.txt"));
    ASSERT_EQ(markerLines.size(), 1) << qPrintable(markerLines.join(QLatin1Char('|')));
    EXPECT_EQ(markerLines[0].trimmed(), QStringLiteral("1"));
    QGuiApplication::clipboard()->clear();
    plotItem(8, nullptr);
    EXPECT_FALSE(QGuiApplication::clipboard()->image().isNull());

    // The axis of a plot: properties, hide, show the other.
    C2DView* v = ActiveView();
    ASSERT_NE(v, nullptr);
    CScaleWnd* x = v->m_pScaleX;
    watcher.Clear();
    choose(x, QPoint(5, 5), 0, &texts);
    ASSERT_EQ(texts.size(), 3);
    EXPECT_FALSE(watcher.seen.filter(QStringLiteral("Dlg")).isEmpty())
        << qPrintable(watcher.seen.join(QLatin1Char(',')));
    choose(x, QPoint(5, 5), 1, nullptr);
    EXPECT_EQ(+x->m_State.bVisible, 0);
    choose(v->m_pScaleY, QPoint(5, 5), 2, nullptr);
    EXPECT_EQ(+x->m_State.bVisible, 1);

    // The synchronised view: the rows copied as CSV and as text.
    Running();
    Command(32805);
    CSyncView* sync = frame->SyncView();
    ASSERT_TRUE(Run([&] { return sync->Rows().rowCount() >= 2; }));
    sync->SelectRows({0, 1});
    QTableView* list = sync->findChild<QTableView*>();
    ASSERT_NE(list, nullptr);
    for (int item : {0, 1}) {
        QGuiApplication::clipboard()->clear();
        choose(list->viewport(), QPoint(10, 10), item, &texts);
        EXPECT_FALSE(QGuiApplication::clipboard()->text().isEmpty()) << item;
    }
    EXPECT_EQ(texts.size(), 2);
    Stopped();

    // The stored-data view's list: copied as CSV and as text.
    CFilterView* fv = FilterViewOpen();
    ASSERT_NE(fv, nullptr);
    QAbstractItemView* rowsView = fv->findChild<QTableView*>();
    ASSERT_NE(rowsView, nullptr);
    rowsView->selectAll();
    for (int item : {0, 1}) {
        QGuiApplication::clipboard()->clear();
        choose(rowsView->viewport(), QPoint(10, 10), item, &texts);
        EXPECT_FALSE(QGuiApplication::clipboard()->text().isEmpty()) << item;
    }

    // The project window: open, edit, insert and delete a file of its tree.
    ProjectOpen();
    CProjectWnd* project = frame->ProjectWnd();
    project->show();
    project->AddFile(data, CProjectWnd::CategoryText(0));
    auto* tree = project->findChild<QTreeWidget*>();
    ASSERT_NE(tree, nullptr);
    tree->expandAll();
    const QList<QTreeWidgetItem*> found =
        tree->findItems(QFileInfo(data).fileName(), Qt::MatchContains | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1) << qPrintable(QFileInfo(data).fileName());
    QTreeWidgetItem* file = found[0];
    QTreeWidgetItem* category = file->parent();
    ASSERT_NE(category, nullptr);
    tree->setCurrentItem(file);
    const QPoint at = tree->visualItemRect(file).center();
    // Open: the data file through its header.
    watcher.Clear();
    choose(tree->viewport(), at, 0, &texts);
    ASSERT_EQ(texts.size(), 4);
    EXPECT_TRUE(watcher.Saw("CMeasHdrShow"));
    // Edit: a stored-data view of it.
    const int views = frame->m_nFilterViews;
    choose(tree->viewport(), at, 1, nullptr);
    EXPECT_GE(frame->m_nFilterViews, views);
    // Insert (on the category): a file asked for.
    fileDialogs = 0;
    tree->setCurrentItem(category);
    choose(tree->viewport(), tree->visualItemRect(category).center(), 2, nullptr);
    EXPECT_GT(fileDialogs, 0);
    tree->setCurrentItem(file);
    // Delete: asked, and gone.
    boxes.answers.push_back(IDYES);
    choose(tree->viewport(), at, 3, nullptr);
    EXPECT_EQ(category->childCount(), 0);
    EXPECT_EQ(watcher.unanswered, 0);
}
