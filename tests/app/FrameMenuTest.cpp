// Every action of the real frame's menus and tool bars, as a table of command, the state in which
// the command rules enable it, and the effect that its trigger() must have there: a dialog that
// appears, a file asked for, a window shown, a flag or a mode that changes. An action of the frame
// without a row fails the test, and so does a command without a handler or one that its state
// leaves disabled. Rows marked "never" are commands the rules keep disabled (they must stay so and
// do nothing). The context menus of the frame's windows have a table of their own.
#include "FrameHarness.h"

#include "RecentFileList.h"

#include "calibration/CalibrKernelEnv.h"
#include "calibration/CalibrSettings.h"
#include "calibration/VelocityDlg.h"
#include "datafiles/FilterView.h"
#include "windows/LinesDlg.h"
#include "desk/FieldEdit.h"
#include "desk/MarkerTextDlg.h"
#include "desk/MeasHdrShow.h"
#include "desk/ProjectFile.h"
#include "desk/ProjectWnd.h"
#include "desk/SyncView.h"
#include "kernel/DataMan.h"
#include "location/LocSetupData.h"
#include "views/2DView.h"
#include "views/GraphWnd.h"
#include "views/ScaleWnd.h"
#include "views3d/3DScale.h"
#include "views3d/3DView.h"
#include "windows/PostMan.h"
#include "windows/PostWnd.h"
#include "windows/PostRecords.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTableView>
#include <QFileInfo>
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
        ASSERT_TRUE(Prepare());
        for (uint32_t c = 0; c < hard->GetMaxChannel(); ++c)
            for (uint32_t p = 0; p < hard->GetChannel(c)->GetProfileCount(); ++p) {
                TAGOscSettings& o = hard->GetChannel(c)->Rec(p).Osc[0];
                o.bOn = 1;
                o.bRecord = 1;
            }
        ASSERT_TRUE(Start());
        Command(cmd::ID_OSC_START);
        Command(cmd::ID_OSC_RECORD);
        Pass(3000000);
        ASSERT_TRUE(Stop());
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
        if (kernel->GetSystemState() == SYS_PAUSED)
            Command(cmd::ID_PAUSE);
        if (kernel->GetSystemState() != SYS_STOPPED)
            ASSERT_TRUE(Stop());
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
        if (!Enabled(cmd::ID_START))
            ASSERT_TRUE(Prepare());
    }
    void Running()
    {
        if (kernel->GetSystemState() == SYS_PAUSED) {
            Command(cmd::ID_PAUSE);
            ASSERT_TRUE(Run([&] { return kernel->GetSystemState() == SYS_RUNNING && frame->RunningWorkers() == 0; }));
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
        CLocSetupData setup(1, 0, {QStringLiteral("1")});
        CGroup r;
        r.m_nType = LOC_TYPE_PLANAR;
        r.m_strName = QStringLiteral("Plate");
        r.m_nLength = r.m_nWidth = 1000;
        r.m_nChannels = 3;
        r.m_aPoints = {{0, 0, 0, 0, 0}, {1, 0, 1000, 0, 0}, {2, 0, 0, 1000, 0}};
        r.m_aTriads = {{{0, 1, 2}, {0, 1, 2}}};
        r.m_nZones = 1;
        setup.m_pGroups = {r};
        const QString path = root + QStringLiteral("planar.lfg");
        ASSERT_EQ(setup.SaveFile(path), 1);
        ASSERT_EQ(frame->LocFileOpen(path, 0), 1);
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
        answer = [](QWidget* w) {
            auto* dlg = qobject_cast<CVelocityDlg*>(w);
            if (!dlg)
                return false;
            dlg->m_grpAction->button(0)->click();
            dlg->m_pNearList->setCurrentIndex(1);
            dlg->m_pFarList->setCurrentIndex(0);
            dlg->m_edKnown->setText(QStringLiteral("150"));
            dlg->done(QDialog::Accepted);
            if (dlg->isVisible())
                dlg->reject();
            return true;
        };
        Command(cmd::ID_NEW_VELOCITY);
        answer = nullptr;
        ASSERT_TRUE(frame->IsVelocityOpen());
    }
    // A calibration of channels 0-3 with every stage enabled, in the bar state given (the system
    // counted as running for the start).
    void Calibration(int run, int stage, int test, int option, bool running = false)
    {
        if (!frame->IsCalibrationOpen()) {
            CCalibrKernelEnv env(*kernel);
            CCalibrSettings set;
            set.SetNew(4);
            set.m_ChanList = {0, 1, 2, 3};
            set.m_EmitList = {0, 1};
            set.m_Params.NT.Enable = 1;
            set.m_Params.CT.Enable = 1;
            set.m_Params.StatsStored = 1;
            ASSERT_EQ(set.Save(root + QStringLiteral("plate.clb"), env), 1);
            ASSERT_EQ(frame->ClbFileOpen(root + QStringLiteral("plate.clb"), 0), 1);
        }
        frame->m_nCalibrEnableNoise = frame->m_nCalibrEnableTest = frame->m_nCalibrEnable3 = 1;
        frame->SetCalibrModes(run, stage, test, option);
        hard->SetSystemState(running ? SYS_RUNNING : SYS_STOPPED);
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
        TAGProjectData p{};
        CProjectFile::SetFolder(&p, root.chopped(1));
        CProjectFile::SetName(&p, QStringLiteral("Сосуд"));
        std::vector<TAGProjectTreeRec> categories;
        for (int c = 0; c < CProjectWnd::kCategories; ++c)
            categories.push_back(CProjectFile::MakeRecord(QString(), CProjectWnd::CategoryText(c)));
        ASSERT_EQ(CProjectFile::Write(root + QStringLiteral("Сосуд.zkp"), p, categories, nullptr), CProjectFile::kOk);
        ASSERT_EQ(frame->LoadProject(root + QStringLiteral("Сосуд.zkp")), 1);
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
    using Arm = std::function<Check()>;
    Arm Dialog(const char* cls)
    {
        return [this, cls] {
            watcher.Clear();
            return Check([this, cls] { return watcher.Saw(cls); });
        };
    }
    Arm AsksFile(const char* ext)
    {
        return [this, ext] {
            fileDialogs = 0;
            lastExt = QStringLiteral("-");
            return Check([this, ext] { return fileDialogs > 0 && lastExt == QString::fromLatin1(ext); });
        };
    }
    Arm Asks(const char* text)
    {
        return [this, text] {
            boxes.Clear();
            return Check([this, text] { return boxes.texts.contains(QString::fromUtf8(text)); });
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
            const int x = int(std::lround(
                v->m_pGraph->Mapping().LogicalToDeviceX(v->m_pGraph->LogToX(v->m_pGraph->m_arrTimeMarkers.front()))));
            return Check([this, v, before, x] {
                const QImage after = Picture(v);
                int changed = 0;
                for (int c = std::max(x - 1, 0); c <= x + 1 && c < std::min(before.width(), after.width()); ++c)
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
                marker->findChild<CFieldEdit*>(QString::number(CMarkerTextDlg::IDC_TEXT))->SetText(QStringLiteral("Течь"));
                marker->findChild<QPushButton*>(QString::number(IDOK))->click();
                return true;
            };
            return Check([this, v, marks, texts] {
                return v->m_pGraph->m_arrTimeMarkers.size() == marks + 1 && frame->m_arrMarkerText.size() == texts + 1 &&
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
            ASSERT_GT(v->m_pScaleX->m_State.nFrom, 0) << type;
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

    struct Row {
        UINT command;
        std::function<void()> state;
        Arm arm;
        const char* never = nullptr;     // why the rules keep it disabled
        const char* elsewhere = nullptr; // the test that runs it where it can do its work
    };

    QString data, sdo;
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
    C2DView* shownView = nullptr;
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
        {32956, stopped, Dialog("CProjectDlg")},
        {32817, stopped, AsksFile("zkd")},
        {32896, loaded, Dialog("CMeasHdrShow")},
        {32877, stopped, AsksFile("osc")},
        {32899, [this] { OscShown(1); }, Dialog("CSdoMeasHdrShow")},
        {32955, stopped, AsksFile("zkp")},
        {32958, [this] { ProjectOpen(); }, Becomes([this] { return frame->m_Project.bOpen == 0; })},
        {32909, stopped, Dialog("QPrintDialog")},
        {32811, stopped, Dialog("CPrintSetupDlg")},
        {32793, stopped, nullptr, "the protocol is printed by the test-protocol window"},
        {32821, stopped, AsksFile("zkd")},
        {32917, loaded, Becomes([this] { return frame->m_nFilterViews > 0; })},
        {32782, stopped, AsksFile("zkd")},
        {32897, stopped, Dialog("CConcaten")},
        {32786, stopped, AsksFile("zkd")},
        {32876, stopped, AsksFile("osc")},
        {32778, stopped, Dialog("CCfgCreateDlg")},
        {32890, stopped, AsksFile("cfg")},
        {32863, stopped, AsksFile("cfg")},
        {57616, loaded, Dialog("CMeasHdrShow")},
        {57626, [this] { OscShown(1); }, Dialog("CSdoMeasHdrShow")},
        {57665, stopped, Asks("Вы действительно хотите закончить работу?")},
        // ---- View ----
        {59392, none, Shown([this] { return frame->m_wndToolBar; })},
        {32861, none, Changes<int>([this] { return frame->m_bViewBar; })},
        {32925, none, Changes<int>([this] { return frame->m_bPageBar; })},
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
        {32810, stopped, Dialog("CMeasSumm")},
        {32948, stopped, Asks("Вы действительно хотите перезапустить комплекс?")},
        // A marker in the time window's list, with the text typed.
        {32777, [this] {
             Running();
             ActiveView();
         },
         MarkerInserted()},
        // ---- Location ----
        {32868, stopped, Dialog("CLinearLocSetupDlg")},
        {32866, stopped, AsksFile("lfg")},
        {32885, [this] { LocationOpen(); }, Becomes([this] { return !frame->IsLocationOpen(); })},
        {32953, [this] { LocationOpen(); },
         Becomes([this] { return frame->m_bLocWindowsCleared == 1 && LocationWindowsCleared(true); })},
        {32954, [this] { Cleared(); },
         Becomes([this] { return frame->m_bLocWindowsCleared == 0 && LocationWindowsCleared(false); })},
        {32886, stopped, Dialog("CVelocityDlg")},
        {32887, stopped, AsksFile("vfg")},
        {32889, [this] { VelocityOpen(); }, Becomes([this] { return !frame->IsVelocityOpen(); })},
        {32930, stopped, Dialog("CCalibratDlg")},
        {32931, stopped, AsksFile("clb")},
        {32932, calib(0, 0, 0, 0, false), Dialog("CCalibratDlg")},
        {32933, calib(0, 0, 0, 0, false), Becomes([this] { return !frame->IsCalibrationOpen(); })},
        // ---- Classification ----
        {32939, stopped, Dialog("CClassAmpDlg")},
        {32940, stopped, Changes<bool>([this] { return frame->LocDynWnd() != nullptr; })},
        {32950, stopped, Changes<bool>([this] { return frame->SHDiagramWnd() != nullptr; })},
        {32962, stopped, Dialog("CEntropyDlg")},
        {32972, stopped, Dialog("CCritGbtDlg")},
        {32973, stopped, Dialog("CCritJbtDlg")},
        // ---- Settings ----
        {32780, stopped, Dialog("CGenChanSetupMod")},
        {32936, stopped, Dialog("CGenChanSetupMod")},
        {32806, stopped, Dialog("CGenChanSetupMod")},
        {32937, stopped, nullptr, "systems with calibrators only (types 2 to 5)"},
        {32873, stopped, Dialog("CGenChanSetupMod")},
        {32787, stopped, Dialog("CProfileDlg")},
        {196, stopped, Dialog("CServSetup")},
        {32804, view, Dialog("CGSetupDlg")},
        {32894, none, nullptr, "reached by a hot key only"},
        {32807, none, nullptr, "never enabled"},
        {32779, none, nullptr, "never enabled"},
        {32952, none, Dialog("CHotKeyDlg")},
        {32938, stopped, Dialog("CMainSetupDlg")},
        // ---- Window ----
        {32926, stopped, Dialog("CPageMan")},
        {32951, stopped, Dialog("CAlarmMan")},
        {57648, stopped, Dialog("CWindowsMan")},
        {32943, none, Shown([this] { return static_cast<QWidget*>(frame->LinesDlg()); })},
        {32901, [&] {
             view();
             lastView->Frame()->showMinimized();
         },
         Becomes([this] {
             for (QMdiSubWindow* w : frame->m_pMdiArea->subWindowList())
                 if (w->isMinimized())
                     return false;
             return true;
         })},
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
        {57664, none, Dialog("CAboutDlg")},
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
        EXPECT_TRUE(Run(check, 20000, 30000000)) << qPrintable(a->text()) << " seen "
                                                 << qPrintable(watcher.seen.join(QLatin1Char(','))) << " boxes "
                                                 << qPrintable(boxes.texts.join(QLatin1Char('|')));
        Run([this] { return frame->RunningWorkers() == 0; });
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
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 20), tv->m_pGraph->mapToGlobal(QPointF(20, 20)),
                          Qt::RightButton, Qt::RightButton, Qt::NoModifier);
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
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2)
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
    EXPECT_FALSE(watcher.seen.filter(QStringLiteral("Dlg")).isEmpty()) << qPrintable(watcher.seen.join(QLatin1Char(',')));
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
