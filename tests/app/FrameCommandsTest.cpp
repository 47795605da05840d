// Commands of the real frame that reach a stored file or a subsystem, each driven from the frame's
// own action as the operator gives it: the stored-data view of a chosen file and of the file
// loaded (also from the tool bar), the merging of two measurements, the recent-file entries, the
// module information, the minimised windows lined up, the loading-plateau key, the zoom steps of
// the active plot, the picture of the background-picture windows, the group list after a location
// file, the zonal JB/T criterion's bar window, the velocity measurement fed from the file loaded,
// its windows in the page manager's list, the set-up commands during a calibration, the
// configuration wizard followed by a measurement or finished while the location set-up, the
// velocity dialog or a dialog of the location map's own is open, and the clock over an
// oscillogram frame.
#include "FrameHarness.h"
#include "MeasFiles.h"
#include "PlateLocation.h"
#include "Recovery.h"

#include "RecentFileList.h"

#include "calibration/CalibrKernelEnv.h"
#include "calibration/CalibrSettings.h"
#include "calibration/ClbStrings.h"
#include "calibration/VelocityDlg.h"
#include "calibration/VelocityHist.h"
#include "calibration/VelocityHistWnd.h"
#include "calibration/VelocityMeas.h"
#include "common/ModuleStrings.h"
#include "common/ProgressDlg.h"
#include "datafiles/Concaten.h"
#include "datafiles/ConcatenModel.h"
#include "datafiles/FilterView.h"
#include "datafiles/HitColumns.h"
#include "desk/AlarmEditDlg.h"
#include "desk/AlarmList.h"
#include "desk/AlarmMan.h"
#include "desk/MeasHdrShow.h"
#include "desk/PageMan.h"
#include "kernel/ConsoleText.h"
#include "kernel/DataMan.h"
#include "kernel/Logger.h"
#include "kernel/setup/CfgCreateDlg.h"
#include "location/LocSetupData.h"
#include "location/LocStrings.h"
#include "location/LocalMan.h"
#include "location/setup/LinearLocSetupDlg.h"
#include "location/setup/LocFilterDlg.h"
#include "platform/Profile.h"
#include "views/2DView.h"
#include "views/ClientWnd.h"
#include "views/ColorRef.h"
#include "views/GSetupDlg.h"
#include "views/GraphWnd.h"
#include "views/ScaleSetupDlg.h"
#include "views/ScaleWnd.h"
#include "views/ViewStrings.h"
#include "windows/2DLocalWnd.h"
#include "windows/CritData.h"
#include "windows/CritJbtDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>

#include <cmath>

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

class FrameOnline : public FrameHarness
{
protected:
    void SetUp() override { SetUpFrame(true); }

    // The data file loaded through its header dialog (OK).
    bool Load(const QString& path)
    {
        answer = [](QWidget* w) {
            if (auto* hdr = qobject_cast<CMeasHdrShow*>(w)) {
                hdr->accept();
                return true;
            }
            return false;
        };
        const int ok = frame->DataFileOpen(path, 0, 0);
        answer = nullptr;
        return ok && kernel->m_bFileLoaded;
    }
    std::vector<CFilterView*> FilterViews() const
    {
        std::vector<CFilterView*> views;
        for (QMdiSubWindow* sub : frame->m_pMdiArea->subWindowList())
            if (auto* v = qobject_cast<CFilterView*>(sub->widget()))
                views.push_back(v);
        return views;
    }
    QAction* ToolButton(UINT command) const
    {
        for (QToolBar* bar : frame->findChildren<QToolBar*>())
            for (QAction* a : bar->actions())
                if (a->data().toUInt() == command)
                    return a;
        return nullptr;
    }
};

// The measurement record of a data file moved back in time by seconds (start and stop): the
// measurements of a test follow each other within the same wall-clock second.
void MoveBack(const QString& path, uint32_t seconds)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    for (qint64 field : {offsetof(TAG_MEAS_HEADER, dwStartTime), offsetof(TAG_MEAS_HEADER, dwStopTime)}) {
        const qint64 at = qint64(sizeof(TAG_FILE_HEADER)) + field;
        uint32_t t = 0;
        ASSERT_TRUE(f.seek(at));
        ASSERT_EQ(f.read(reinterpret_cast<char*>(&t), 4), 4);
        t -= seconds;
        ASSERT_TRUE(f.seek(at));
        ASSERT_EQ(f.write(reinterpret_cast<const char*>(&t), 4), 4);
    }
}

// A planar group on channels 0-2.
CGroup Plate(const QString& name)
{
    CGroup r = PlateGroup();
    r.m_strName = name;
    return r;
}

// A location settings file of the groups.
QString WriteLocation(const QString& root, std::vector<CGroup> groups)
{
    CLocSetupData setup(1, 0, {QStringLiteral("1")});
    setup.m_pGroups = std::move(groups);
    const QString path = root + QStringLiteral("planar.lfg");
    EXPECT_EQ(setup.SaveFile(path), 1);
    return path;
}

// The view bar's group list.
QComboBox* GroupList(QWidget* frame)
{
    if (auto* groups = frame->findChild<QComboBox*>(QStringLiteral("1437")))
        return groups;
    for (QComboBox* c : frame->findChildren<QComboBox*>())
        if (c->count() > 0 && c->itemText(0).startsWith(QStringLiteral("1. ")))
            return c;
    return nullptr;
}

// A calibration of four channels with emitters on the first two, changed by adjust, saved as
// plate.clb: its path, empty when it could not be saved.
QString WritePlateCalibration(CKernel& kernel, const QString& root,
                              const std::function<void(CCalibrSettings&)>& adjust = {})
{
    CCalibrKernelEnv env(kernel);
    CCalibrSettings set;
    set.SetNew(4);
    set.m_ChanList = {0, 1, 2, 3};
    set.m_EmitList = {0, 1};
    if (adjust)
        adjust(set);
    const QString path = root + QStringLiteral("plate.clb");
    return set.Save(path, env) == 1 ? path : QString();
}

class FrameOffline : public FrameHarness
{
protected:
    void SetUp() override { SetUpFrame(false); }
};

} // namespace

TEST_F(FrameOnline, FilterAndViewOpensTheChosenFileAfterItsHeader)
{
    const QString data = Measure();
    ASSERT_FALSE(data.isEmpty()) << qPrintable(boxes.texts.join(QLatin1Char('|')));
    int headers = 0;
    answer = [&](QWidget* w) {
        if (auto* hdr = qobject_cast<CMeasHdrShow*>(w)) {
            ++headers;
            hdr->accept();
            return true;
        }
        return false;
    };
    chooseFile = [&](bool open, const QString& ext) { return open && ext == QStringLiteral("zkd") ? data : QString(); };
    ASSERT_TRUE(Enabled(cmd::ID_FILTER_VIEW));
    Command(cmd::ID_FILTER_VIEW);
    EXPECT_EQ(headers, 1);
    ASSERT_EQ(FilterViews().size(), 1u);
    CFilterView* view = FilterViews()[0];
    EXPECT_EQ(view->m_Model.m_strDataPath, data);
    EXPECT_GT(view->m_Model.RowCount(), 0);
    EXPECT_EQ(frame->m_nFilterViews, 1);
    // The view's own header button shows the file's header through the frame.
    headers = 0;
    qobject_cast<QPushButton*>(view->findChild<QPushButton*>(QString::number(CFilterView::IDC_HEADER)))->click();
    EXPECT_EQ(headers, 1);
    // The view is listed in the Window menu under its title.
    EXPECT_EQ(A(cmd::ID_FILTER_VIEW1)->text(), view->parentWidget()->windowTitle());
    frame->m_pMdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(view->parentWidget()));
    view->parentWidget()->showMaximized();
    Idle();
    Shot(frame.get(), QStringLiteral("list-view-from-menu"));

    // Cancelling the header leaves no view; a cancelled file dialog neither.
    answer = nullptr;
    Command(cmd::ID_FILTER_VIEW);
    chooseFile = nullptr;
    Command(cmd::ID_FILTER_VIEW);
    EXPECT_EQ(FilterViews().size(), 1u);
    EXPECT_TRUE(boxes.texts.filter(QStringLiteral("Ошибка")).isEmpty());
}

TEST_F(FrameOnline, FilterOfTheCurrentFileFromTheToolBarShowsOneViewPerFile)
{
    const QString data = Measure();
    ASSERT_FALSE(data.isEmpty());
    EXPECT_FALSE(Enabled(cmd::ID_FILTER_CURRENT)); // nothing loaded yet
    ASSERT_TRUE(Load(data));
    QAction* funnel = ToolButton(cmd::ID_FILTER_CURRENT);
    ASSERT_NE(funnel, nullptr);
    frame->UpdateCommandStates();
    ASSERT_TRUE(funnel->isEnabled());
    funnel->trigger();
    ASSERT_EQ(FilterViews().size(), 1u);
    EXPECT_EQ(FilterViews()[0]->m_Model.m_strDataPath, data);
    EXPECT_EQ(fileDialogs, 0);
    // The same file again: the view is shown, no second one.
    FilterViews()[0]->parentWidget()->showMinimized();
    funnel->trigger();
    ASSERT_EQ(FilterViews().size(), 1u);
    EXPECT_FALSE(FilterViews()[0]->parentWidget()->isMinimized());
}

TEST_F(FrameOnline, MergeJoinsTwoMeasurementsFromTheCommand)
{
    // Longer measurements when pictures are taken, so that the progress window is seen moving.
    const uint64_t us = qEnvironmentVariableIsEmpty("ZK_SHOTS") ? 2000000 : 60000000;
    const QString first = Measure(us);
    const QString second = Measure(us);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    MoveBack(first, 100);
    const QString merged = root + QStringLiteral("merged.zkd");
    chooseFiles = [&](const QString&) { return QStringList{first, second}; };
    chooseFile = [&](bool open, const QString&) { return open ? QString() : merged; };
    bool progressSeen = false;
    int merges = 0;
    answer = [&](QWidget* w) {
        auto* dlg = qobject_cast<CConcaten*>(w);
        if (!dlg)
            return false;
        ++merges;
        qobject_cast<QPushButton*>(dlg->Control(CConcatenModel::IDC_ADD))->click();
        EXPECT_EQ(dlg->m_Data.m_arRows.size(), 2u) << qPrintable(boxes.texts.join(QLatin1Char('|')));
        qobject_cast<QPushButton*>(dlg->Control(CConcatenModel::IDC_BROWSE_DATA))->click();
        Shot(dlg, QStringLiteral("merge-dialog"));
        // The progress window while the files are merged.
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<CProgressDlg*>(top); p && p->isVisible()) {
                    const QProgressBar* bar = p->findChild<QProgressBar*>();
                    const int value = bar ? bar->value() : 0;
                    if (!progressSeen || (value > 20 && value < 90)) {
                        progressSeen = true;
                        Shot(p, QStringLiteral("merge-in-progress"));
                    }
                }
        });
        probe.start(0);
        qobject_cast<QPushButton*>(dlg->Control(CConcatenModel::IDC_OK))->click();
        if (dlg->isVisible())
            dlg->reject();
        return true;
    };
    ASSERT_TRUE(Enabled(cmd::ID_MERGE_FILES));
    Command(cmd::ID_MERGE_FILES);
    EXPECT_EQ(merges, 1);
    ASSERT_TRUE(boxes.texts.contains(QStringLiteral("Объединение файлов успешно завершено")))
        << qPrintable(boxes.texts.join(QLatin1Char('|')));
    ASSERT_TRUE(QFileInfo::exists(merged));
    // The merged file is a data file the program opens, longer than either source.
    EXPECT_GT(QFileInfo(merged).size(), QFileInfo(first).size());
    EXPECT_GT(QFileInfo(merged).size(), QFileInfo(second).size());
    EXPECT_TRUE(Load(merged));
    // The result in the stored-data view: the hits of both measurements.
    ASSERT_EQ(frame->OpenFilterView(merged, QString(), QString(), QString()), 1);
    ASSERT_FALSE(FilterViews().empty());
    CFilterView* view = FilterViews().back();
    view->parentWidget()->showMaximized();
    Idle();
    Shot(frame.get(), QStringLiteral("merge-done"));
}

TEST_F(FrameOnline, ARecentEntryOpensItsFileAgainRightAfterTheFirstOpening)
{
    const QString data = Measure();
    ASSERT_FALSE(data.isEmpty());
    ASSERT_TRUE(Load(data));
    CRecentFileList* list = CZELKOR16RApp::GetApp()->RecentFileList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetPath(0), data);
    QAction* entry = A(cmd::ID_FILE_MRU_FILE1);
    frame->UpdateCommandStates();
    EXPECT_TRUE(entry->isVisible());
    ASSERT_TRUE(entry->isEnabled());
    int headers = 0;
    answer = [&](QWidget* w) {
        if (auto* hdr = qobject_cast<CMeasHdrShow*>(w)) {
            ++headers;
            EXPECT_EQ(hdr->m_strPath, data);
            hdr->reject();
            return true;
        }
        return false;
    };
    entry->trigger();
    EXPECT_EQ(headers, 1);
}

TEST_F(FrameOnline, ModuleInformationListsTheDevicesAndModules)
{
    QStringList lines;
    answer = [&](QWidget* w) {
        if (w->objectName() != QStringLiteral("ModuleInfo"))
            return false;
        for (QListWidget* l : w->findChildren<QListWidget*>())
            for (int i = 0; i < l->count(); ++i)
                lines << l->item(i)->text();
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Информация о модулях"));
        Shot(w, QStringLiteral("module-info"));
        static_cast<QDialog*>(w)->accept();
        return true;
    };
    // The item stands in the greyed hardware popup and is never enabled; a hot key reaches it.
    EXPECT_FALSE(Enabled(cmd::ID_MODULES_INFO));
    frame->OnHotKey(cmd::ID_MODULES_INFO);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Устройство 01"))) << qPrintable(lines[0]);
}

TEST_F(FrameOnline, FixingALoadingPlateauRaisesItsAlarmKey)
{
    // An alarm with a time marker, made in the manager, then turned in the kernel's copy to the
    // plateau key (the editor offers only the calibration keys; stored alarms may hold any).
    answer = [&](QWidget* w) {
        if (auto* editor = qobject_cast<CAlarmEditDlg*>(w)) {
            editor->findChild<QCheckBox*>(QString::number(CAlarmEditDlg::IDC_ACTIVE))->setChecked(true);
            editor->findChild<QCheckBox*>(QString::number(CAlarmEditDlg::IDC_MARKER))->setChecked(true);
            auto* param = editor->findChild<QComboBox*>(QStringLiteral("1172"));
            param->setCurrentIndex(param->findData(59));
            editor->findChild<QPushButton*>(QString::number(IDOK))->click();
            if (editor->isVisible())
                editor->reject();
            return true;
        }
        if (auto* man = qobject_cast<CAlarmMan*>(w)) {
            man->OnAdd();
            man->accept();
            return true;
        }
        return false;
    };
    Command(cmd::ID_ALARM_MAN);
    ASSERT_EQ(frame->Alarms().GetCount(), 1u);
    ASSERT_EQ(kernel->GetDataManPtr()->m_nAlarms, 1u);
    TAGAlarmData plateau = frame->Alarms().Record(0);
    plateau.Cond[0].nParam = 54;
    ASSERT_TRUE(kernel->H_UpdateAlarmStorage(1, &plateau));
    answer = nullptr;
    ASSERT_TRUE(Prepare());
    ASSERT_TRUE(Start());
    Pass(1000000);
    const qsizetype markers = frame->m_arrMarkerText.size();
    kernel->m_nFlags |= 0x300000u;
    frame->OnHotKey(cmd::ID_FIX_SHELF);
    EXPECT_EQ(frame->m_bPlateauFixed, 1);
    EXPECT_EQ(kernel->m_nFlags.load() & 0x300000u, 0u);
    ASSERT_TRUE(Run([&] { return frame->m_arrMarkerText.size() > markers; }));
    // Released: the bits come back (key 55 has no alarm here).
    frame->OnHotKey(cmd::ID_FIX_SHELF);
    EXPECT_EQ(frame->m_bPlateauFixed, 0);
    EXPECT_EQ(kernel->m_nFlags.load() & 0x300000u, 0x300000u);
    ASSERT_TRUE(Stop());
}

// A stored-data view of an earlier measurement kept open while the next one runs, and while a data
// file is replayed: a double-click on a row with an oscillogram would put that file's settings in
// force and close the files the measurement writes (the program died at the stop). The frame
// refuses the lookup and says why; the running measurement's files stay open and are whole after
// its stop, and the replay reads on with its own settings.
TEST_F(FrameOnline, AStoredViewsOscillogramIsNotLookedUpUnderAMeasurementOrAReplay)
{
    // #01 with oscillograms.
    ASSERT_TRUE(MeasureWithOscillograms(4000000));
    const QString data1 = root + QStringLiteral("vessel#01.zkd");
    const QString sdo1 = root + QStringLiteral("vessel#01.osc");

    // Its stored-data view with its oscillograms ("Фильтр и просмотр"), left open.
    answer = [](QWidget* w) {
        auto* head = qobject_cast<CMeasHdrShow*>(w);
        if (!head)
            return false;
        head->findChild<QCheckBox*>(QString::number(CMeasHdrShow::IDC_OPEN_SDO))->setChecked(true);
        head->findChild<QPushButton*>(QString::number(IDOK))->click();
        return true;
    };
    chooseFile = [&](bool open, const QString&) { return open ? data1 : QString(); };
    Command(cmd::ID_FILTER_VIEW);
    chooseFile = nullptr;
    ASSERT_EQ(FilterViews().size(), 1u);
    CFilterView* view = FilterViews()[0];
    int flags = -1;
    for (int c = 0; c < view->m_Model.ColumnCount(); ++c)
        if (view->m_Model.m_arColumns[size_t(c)].nCode == zk::hitcolumns::COL_FLAGS)
            flags = c;
    ASSERT_GE(flags, 0);
    int row = -1;
    for (int r = 0; r < view->m_Model.RowCount() && row < 0; ++r)
        if (view->m_Model.GetItemText(r, flags).contains(QRegularExpression(QStringLiteral("[1-9]"))))
            row = r;
    ASSERT_GE(row, 0) << "no row of #01 has an oscillogram";
    // The operator's double-click on that row of the view's list.
    const auto doubleClick = [&] {
        QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(view->parentWidget());
        sub->showNormal();
        frame->m_pMdiArea->setActiveSubWindow(sub);
        QTableView* list = view->List();
        list->scrollTo(list->model()->index(row, 0));
        Idle(); // the view laid out where it is shown
        const QRect cell = list->visualRect(list->model()->index(row, 0));
        // As the window system delivers a double-click: press, release, double-click, release.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    };
    const QString measuring = zk::FormatString<ids::IDS_OSC_LOOKUP_MEASURING>(sdo1);
    const QString reading = zk::FormatString<ids::IDS_OSC_LOOKUP_READING>(sdo1);

    // #02 runs: the lookup is refused, the measurement keeps its files and settings.
    answer = nullptr;
    const QString data2 = root + QStringLiteral("vessel#02.zkd");
    ASSERT_TRUE(Prepare());
    ASSERT_TRUE(Start());
    Pass(1000000);
    boxes.Clear();
    doubleClick();
    EXPECT_EQ(boxes.texts, QStringList{measuring});
    EXPECT_NE(frame->m_pDataFile, nullptr);
    EXPECT_NE(frame->m_pSdoFile, nullptr);
    EXPECT_EQ(kernel->m_bFileConfig, 0);
    EXPECT_EQ(kernel->GetSystemState(), UINT(SYS_RUNNING));
    Pass(1000000);
    ASSERT_TRUE(Stop());
    // #02's data file is whole: its stop written, every record sound, the hits all there.
    const MeasFile written = ReadMeasFile(data2, true);
    ASSERT_TRUE(written.ok);
    EXPECT_NE(+written.rec.dwStopTime, 0u); // a packed field, copied
    CRecovery scan(*kernel);
    scan.m_bShowProgress = false;
    ASSERT_TRUE(scan.Scan(data2));
    EXPECT_EQ(scan.m_nErrors, 0u);
    EXPECT_GT(scan.m_nHits, 0u);
    EXPECT_EQ(scan.m_nHits, +written.rec.dwHitTotal);

    // #02 replayed (and paused): the lookup is refused, the replay goes on with #02's settings.
    kernel->m_nReplaySpeed = 0;
    answer = [](QWidget* w) {
        auto* head = qobject_cast<CMeasHdrShow*>(w);
        if (!head)
            return false;
        for (int id :
             {CMeasHdrShow::IDC_THRESHOLD_GRAPH, CMeasHdrShow::IDC_GAIN_GRAPH, CMeasHdrShow::IDC_OPEN_SDO})
            head->findChild<QCheckBox*>(QString::number(id))->setChecked(false);
        head->findChild<QCheckBox*>(QString::number(CMeasHdrShow::IDC_REPLAY))->setChecked(true);
        head->findChild<QPushButton*>(QString::number(IDOK))->click();
        return true;
    };
    boxes.Clear();
    bool clickedWhileReading = false;
    auto* timer = new QTimer(frame.get());
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, timer, [&, timer] {
        if (!kernel->m_bReadingFile)
            return;
        timer->stop();
        timer->deleteLater();
        clickedWhileReading = true;
        doubleClick();
        Command(cmd::ID_REPLAY_PAUSE);
    });
    timer->start();
    frame->DataFileOpen(data2, 0, 0);
    ASSERT_TRUE(clickedWhileReading);
    ASSERT_EQ(frame->m_bReadPaused, 1);
    doubleClick();
    EXPECT_EQ(boxes.texts, (QStringList{reading, reading}));
    EXPECT_EQ(kernel->m_bFileConfig, 0);
    EXPECT_NE(frame->m_strSdoFile, sdo1);
    answer = nullptr;
    Command(cmd::ID_REPLAY_CONTINUE);
    ASSERT_TRUE(Run([&] { return !kernel->m_bReadingFile && frame->m_bReadPaused == 0; }));
    EXPECT_EQ(kernel->m_bFileLoaded, 1);
    EXPECT_EQ(frame->m_strDataFile, data2);

    // Stopped and idle, the same double-click shows #01's oscillogram.
    boxes.Clear();
    doubleClick();
    EXPECT_TRUE(boxes.texts.isEmpty()) << qPrintable(boxes.texts.join(QLatin1Char('|')));
    EXPECT_EQ(frame->m_strSdoFile, sdo1);
    EXPECT_EQ(kernel->m_bFileConfig, 1);
}

// The program ends abnormally during a measurement (its frame goes without the close that stores
// the file naming): its next start proposes the file after the one being recorded, so a Return at
// the new-measurement dialog never meets «Файл … существует. Перезаписать его?» over a recorded
// measurement.
TEST_F(FrameOnline, AfterAnAbnormalEndTheNextStartProposesTheFileAfterTheRecordedOnes)
{
    // As the last clean end left the profile and the start read it: today's dated names, the fifth
    // file next, the measurements' files saved into the working folder.
    const QString today = CZELKOR16RApp::TodayBaseName();
    for (const char* type : {"ZKD", "OSC"})
        CZELKOR16RApp::StoreFolder(root + QStringLiteral("x"), QString::fromLatin1(type), 0);
    const QString files = QStringLiteral("Files");
    platform::WriteProfileString(files, QStringLiteral("Date"), today);
    platform::WriteProfileString(files, QStringLiteral("BaseDataName"), today);
    platform::WriteProfileString(files, QStringLiteral("BaseSDOName"), today);
    platform::WriteProfileInt(files, QStringLiteral("NumDataFile"), 5);
    platform::WriteProfileInt(files, QStringLiteral("NumSDOFile"), 5);
    CZELKOR16RApp::LoadFileNaming(today);
    ASSERT_EQ(g_strDataBaseName, today);
    ASSERT_EQ(g_nNumDataFile, 5);
    const auto name = [&](int n, const char* ext) {
        return root +
               QStringLiteral("%1#%2.%3").arg(today).arg(n, 2, 10, QLatin1Char('0')).arg(QLatin1String(ext));
    };

    // #05 recorded and stopped; #06 recording when the program ends.
    ASSERT_TRUE(Prepare());
    ASSERT_TRUE(Start());
    Pass(2000000);
    ASSERT_TRUE(Stop());
    ASSERT_TRUE(QFile::exists(name(5, "zkd")));
    ASSERT_TRUE(Prepare());
    ASSERT_TRUE(Start());
    Pass(2000000);
    ASSERT_NE(frame->m_pDataFile, nullptr);
    ASSERT_EQ(QFileInfo(frame->m_pDataFile->fileName()).absoluteFilePath(), name(6, "zkd"));
    // The devices answer the stop as the clock runs.
    ASSERT_TRUE(simtest::RunOnWorker([&] { kernel->H_StopSystem(); }));
    frame.reset();
    const qint64 recorded[2] = {QFileInfo(name(5, "zkd")).size(), QFileInfo(name(6, "zkd")).size()};

    // The next start: the naming read back, a new frame, «Новое измерение».
    CZELKOR16RApp::LoadFileNaming(CZELKOR16RApp::TodayBaseName());
    frame = std::make_unique<CMainFrame>(*kernel);
    ASSERT_TRUE(frame->LoadFrame());
    frame->show();
    QString proposed;
    answer = [&](QWidget* w) {
        if (auto* meas = qobject_cast<CMeasSumm*>(w))
            proposed = qobject_cast<QLineEdit*>(meas->Control(CMeasSummModel::IDC_DATA_NAME))->text();
        return false; // then answered as the harness answers it (OK)
    };
    boxes.Clear();
    const bool prepared = Prepare();
    EXPECT_TRUE(proposed.endsWith(QStringLiteral("#07.zkd"))) << qPrintable(proposed);
    ASSERT_TRUE(prepared) << qPrintable(boxes.texts.join(QLatin1Char('|')));
    // No overwrite question (the devices cut off by the end report their modules faulty).
    for (const QString& text : boxes.texts)
        EXPECT_FALSE(text.contains(QStringLiteral("существует"))) << qPrintable(text);
    ASSERT_NE(frame->m_pDataFile, nullptr);
    EXPECT_EQ(QFileInfo(frame->m_pDataFile->fileName()).absoluteFilePath(), name(7, "zkd"));
    EXPECT_EQ(QFileInfo(name(5, "zkd")).size(), recorded[0]);
    EXPECT_EQ(QFileInfo(name(6, "zkd")).size(), recorded[1]);
    EXPECT_GT(recorded[1], 0);
}

// The wizard chosen while a measurement is paused: its channels would replace those the paused
// measurement records (its devices switched off under it). It is refused with its reason before it
// opens, and the measurement goes on recording its channels when it continues.
TEST_F(FrameOnline, TheWizardIsRefusedWhileAMeasurementIsPaused)
{
    ASSERT_TRUE(Prepare());
    ASSERT_TRUE(Start());
    Pass(1000000);
    Command(cmd::ID_PAUSE);
    ASSERT_TRUE(Run([&] { return frame->RunningWorkers() == 0 && kernel->GetSystemState() == SYS_PAUSED; }));
    int wizards = 0;
    answer = [&](QWidget* w) {
        wizards += qobject_cast<CCfgCreateDlg*>(w) ? 1 : 0;
        return FinishWizard(w, 1); // boards of 4 channels
    };
    boxes.Clear();
    ASSERT_TRUE(Enabled(cmd::ID_CREATE_CONFIG));
    Command(cmd::ID_CREATE_CONFIG);
    EXPECT_EQ(wizards, 0);
    EXPECT_EQ(boxes.texts,
              QStringList{QString::fromUtf8("Новые настройки не применены: идет измерение или чтение "
                                            "файла.\nСоздайте настройки после остановки комплекса "
                                            "или окончания чтения.")});
    EXPECT_EQ(kernel->H_GetMaxChannel(), 8u);
    // Continued, the measurement records on.
    Command(cmd::ID_PAUSE);
    ASSERT_TRUE(Run([&] { return frame->RunningWorkers() == 0 && kernel->GetSystemState() == SYS_RUNNING; }));
    // The sources emit from 10 s on: their hits reach the measurement's file.
    const uint32_t before = kernel->GetDataManPtr()->m_nHits;
    Pass(12000000);
    EXPECT_GT(kernel->GetDataManPtr()->m_nHits, before);
    ASSERT_TRUE(Stop());
}

// The wizard changes the system's 8 channels, once or twice, with a location, a velocity
// measurement (channel 0 its far sensor) and a channel calibration (channels 0-3) open, the velocity
// measurement having counted what a measurement brought it. A change that leaves out a channel the
// location or the velocity measurement uses asks whether to go on with it; «Нет» closes it (the
// velocity measurement asks first whether to save its settings: «Нет» again) and ends the change
// there: what follows is neither asked nor given the new count, and stays open. A change that
// leaves every sensor in place asks nothing, whatever counts came before it, and the velocity
// measurement keeps what it has counted.
struct SChannelQuestion {
    const char* name;
    bool locationOnSix;              // the location's scheme uses channel 6 (it asks first)
    int nearChannel;                 // the velocity measurement's near sensor
    std::vector<uint32_t> counts;    // the channel counts the wizard makes in turn: 4, 8 or 16
    std::vector<uint32_t> questions; // the questions asked, each answered «Нет»
    bool locationStays;              // open after the changes
    bool velocityStays;
    uint32_t calibrationCount;       // the calibration's channel count after the changes
};

class ChannelCountChange : public FrameOnline, public ::testing::WithParamInterface<SChannelQuestion>
{
};

TEST_P(ChannelCountChange, NoToAQuestionEndsTheChange)
{
    const SChannelQuestion& row = GetParam();
    CGroup plate = Plate(QStringLiteral("Plate"));
    if (row.locationOnSix) {
        plate.m_aPoints[2].nChannel = 6;
        plate.m_aTriads[0].nChannel[2] = 6;
    }
    ASSERT_TRUE(Prepare());
    ASSERT_EQ(kernel->H_GetMaxChannel(), 8u);
    ASSERT_EQ(frame->LocFileOpen(WriteLocation(root, {plate}), 0), 1) << qPrintable(boxes.texts.join('|'));
    // The velocity between the near channel and channel 0, known to be 150.
    answer = [&row](QWidget* w) { return AnswerVelocityDialog(w, row.nearChannel); };
    Command(cmd::ID_NEW_VELOCITY);
    ASSERT_NE(frame->GetVelocityMeas(), nullptr) << qPrintable(boxes.texts.join(QLatin1Char('|')));
    auto* hist = dynamic_cast<CVelocityHistWnd*>(frame->GetVelocityMeas()->m_pMainWnd);
    ASSERT_NE(hist, nullptr);
    ASSERT_TRUE(Start());
    Pass(4000000);
    ASSERT_TRUE(Stop());
    const uint32_t counted = hist->Hist().Total();
    ASSERT_GT(counted, 0u);
    ASSERT_EQ(WritePlateCalibration(*kernel, root), root + QStringLiteral("plate.clb"));
    ASSERT_EQ(frame->ClbFileOpen(root + QStringLiteral("plate.clb"), 0), 1);
    const auto calibrationCount = [&] {
        ICalibrSession* c = frame->GetLocalMan()->GetCalibration();
        return c && c->Group() ? c->Group()->GetMaxChan() : 0u;
    };
    ASSERT_EQ(calibrationCount(), 8u);

    boxes.Clear();
    QStringList questions;
    for (const uint32_t id : row.questions) {
        questions << zk::LoadString(id);
        boxes.answers.push_back(IDNO);
    }
    for (const uint32_t count : row.counts) {
        // One board of 4 channels, or one or two boards of 8.
        answer = [count](QWidget* w) { return FinishWizard(w, count == 4 ? 1 : 2, 0, count == 16 ? 1 : 0); };
        Command(cmd::ID_CREATE_CONFIG);
        ASSERT_EQ(kernel->H_GetMaxChannel(), count);
    }
    EXPECT_EQ(boxes.texts, questions) << qPrintable(boxes.texts.join('|'));
    EXPECT_EQ(frame->IsLocationOpen(), row.locationStays);
    ASSERT_EQ(frame->GetVelocityMeas() != nullptr, row.velocityStays);
    if (row.velocityStays) {
        hist = dynamic_cast<CVelocityHistWnd*>(frame->GetVelocityMeas()->m_pMainWnd);
        ASSERT_NE(hist, nullptr);
        EXPECT_EQ(hist->Hist().Total(), counted);
    }
    EXPECT_TRUE(frame->IsCalibrationOpen());
    EXPECT_EQ(calibrationCount(), row.calibrationCount);
}

INSTANTIATE_TEST_SUITE_P(
    Questions, ChannelCountChange,
    ::testing::Values(
        SChannelQuestion{"Location", true, 6, {4}, {zk::locstr::MISSING_CHANNELS}, false, true, 8},
        SChannelQuestion{"Velocity", false, 6, {4}, {clbrun::IDS_MISSING_CHANNELS, clbrun::IDS_VEL_NOT_SAVED},
                         true, false, 8},
        // Channels 1 and 0 stay through 16 and back to 8: nothing is asked.
        SChannelQuestion{"RiseAndFall", false, 1, {16, 8}, {}, true, true, 8},
        SChannelQuestion{"FallAfterARise", false, 6, {16, 4},
                         {clbrun::IDS_MISSING_CHANNELS, clbrun::IDS_VEL_NOT_SAVED}, true, false, 16}),
    [](const ::testing::TestParamInfo<SChannelQuestion>& i) { return std::string(i.param.name); });

// The velocity measurement's dialog is open on the open measurement (its command reads
// «Изменить» then) when the channel count goes from 8 to 4 (the wizard finished meanwhile, its
// notice served in the dialog's loop); the near sensor is on channel 6. «Нет» to the question
// closes the measurement (its save question answered «Нет» too): the dialog's OK then builds
// nothing from its copy, and the command reads as for a new one. «Да» keeps the measurement, and
// OK rebuilds it with what the dialog gave it (half the known base).
class VelocityEditCountChange : public FrameOnline, public ::testing::WithParamInterface<int>
{
};

TEST_P(VelocityEditCountChange, OkRebuildsOnlyAMeasurementStillOpen)
{
    const bool kept = GetParam() == IDYES;
    ASSERT_TRUE(Prepare());
    int dialogs = 0, wizards = 0;
    answer = [&](QWidget* w) {
        const bool velocity = AnswerVelocityDialog(w, 6);
        dialogs += velocity ? 1 : 0;
        return velocity;
    };
    Command(cmd::ID_NEW_VELOCITY);
    ASSERT_NE(frame->GetVelocityMeas(), nullptr) << qPrintable(boxes.texts.join(QLatin1Char('|')));
    const uint32_t known = frame->GetVelocityMeas()->m_nKnown;
    ASSERT_EQ(A(cmd::ID_NEW_VELOCITY)->text(), zk::LoadString(clbrun::IDS_EDIT_VELOCITY));

    boxes.Clear();
    boxes.answers = {GetParam(), IDNO};
    answer = [&](QWidget* w) {
        if (auto* dlg = qobject_cast<CVelocityDlg*>(w)) {
            ++dialogs;
            Command(cmd::ID_CREATE_CONFIG); // boards of 4 channels
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            dlg->m_edKnown->setText(QStringLiteral("75"));
            dlg->done(QDialog::Accepted);
            if (dlg->isVisible())
                dlg->reject();
            return true;
        }
        wizards += qobject_cast<CCfgCreateDlg*>(w) ? 1 : 0;
        return FinishWizard(w, 1);
    };
    Command(cmd::ID_NEW_VELOCITY);
    answer = nullptr;
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(wizards, 1);
    ASSERT_EQ(kernel->H_GetMaxChannel(), 4u);
    QStringList questions{zk::LoadString(clbrun::IDS_MISSING_CHANNELS)};
    if (!kept)
        questions << zk::LoadString(clbrun::IDS_VEL_NOT_SAVED);
    EXPECT_EQ(boxes.texts, questions) << qPrintable(boxes.texts.join('|'));
    ASSERT_EQ(frame->GetVelocityMeas() != nullptr, kept);
    if (kept) {
        EXPECT_EQ(frame->GetVelocityMeas()->m_nKnown * 2, known);
    }
    int windows = 0;
    for (CMyWnd* w : frame->m_arrWindows)
        windows += qobject_cast<CVelocityHistWnd*>(w) ? 1 : 0;
    EXPECT_EQ(windows, kept ? 1 : 0);
    frame->UpdateCommandStates();
    EXPECT_EQ(A(cmd::ID_NEW_VELOCITY)->text(),
              zk::LoadString(kept ? clbrun::IDS_EDIT_VELOCITY : clbrun::IDS_NEW_VELOCITY));
    EXPECT_EQ(watcher.unanswered, 0);
}

INSTANTIATE_TEST_SUITE_P(Questions, VelocityEditCountChange, ::testing::Values(IDNO, IDYES),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return std::string(i.param == IDYES ? "Yes" : "No");
                         });

// The location set-up is open (for the open location, or for a new one), the location filter of
// the open location's group, or a dialog the open location's map runs about itself (its window
// parameters, the X axis's settings opened from them, its context menu), when the channel count
// goes from 8 to 4 (the wizard finished meanwhile, its notice served in the dialog's modal loop,
// or in that of a scheme dialog opened inside the set-up, and the windows it closed deleted there,
// as the program's loop deletes them). The plate uses channel 6: the open location asks at once
// whether to go on with it, a new one once the set-up has closed. OK builds no group on channels
// the system no longer has without that question, applies no filter to a location closed at it,
// and touches nothing of a map window deleted under its dialog; a kept map takes the grid its
// dialog gave it. After it, the location is open only when it was kept, the Location menu reads
// as the location is, and the next notice asks nothing.
enum class EOpened {
    setup,         // the location set-up (the scheme dialog inside it with scheme)
    filter,        // the group's location filter (the view bar's "Фильтр")
    mapParameters, // the map's "Параметры окна" (the frame's command for the active window)
    mapAxis,       // the map's X axis settings, opened from its window parameters
    mapMenu,       // the map plot's context menu
};

struct SSetupCountChange {
    const char* name;
    bool editing;                    // «Изменить локацию»; else a new location made in the set-up
    bool scheme;                     // the notice comes while the group's scheme dialog is open
    int answer;                      // to the question about the missing channels
    std::vector<uint32_t> questions; // the boxes shown (the save question answered «Нет»)
    int askedInSetup;                // of them, while the dialog was open
    EOpened opened = EOpened::setup; // the dialog the notice comes in
};

void PrintTo(const SSetupCountChange& row, std::ostream* os)
{
    *os << row.name;
}

class SetupCountChange : public FrameOnline, public ::testing::WithParamInterface<SSetupCountChange>
{
};

TEST_P(SetupCountChange, OkBuildsNothingOnChannelsTheSystemNoLongerHas)
{
    const SSetupCountChange& row = GetParam();
    CGroup plate = Plate(QStringLiteral("Plate"));
    plate.m_aPoints[2].nChannel = 6;
    plate.m_aTriads[0].nChannel[2] = 6;
    ASSERT_TRUE(Prepare());
    ASSERT_EQ(kernel->H_GetMaxChannel(), 8u);
    if (row.editing) {
        ASSERT_EQ(frame->LocFileOpen(WriteLocation(root, {plate}), 0), 1)
            << qPrintable(boxes.texts.join('|'));
    }
    const bool onMap = row.opened != EOpened::setup && row.opened != EOpened::filter;
    QPointer<C2DLocalWnd> map;
    for (CMyWnd* w : frame->m_arrWindows)
        if (auto* m = qobject_cast<C2DLocalWnd*>(w); m && !map)
            map = m;
    ASSERT_EQ(map != nullptr, row.editing);
    const int gridX = map ? map->m_pGraph->m_bGridX : 0;
    boxes.Clear();
    boxes.answers = {row.answer, IDNO};

    int setups = 0, schemes = 0, filters = 0, mapDialogs = 0, wizards = 0, askedInSetup = -1;
    const auto countChanges = [&] {
        Command(cmd::ID_CREATE_CONFIG); // boards of 4 channels
        askedInSetup = int(boxes.texts.size());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    answer = [&](QWidget* w) {
        if (AnswerWindowDialog(w, row.opened == EOpened::mapAxis, countChanges, [](CGSetupDlg& parameters) {
                qobject_cast<QCheckBox*>(parameters.Control(CGSetupDlg::IDC_GRID_X))->click();
            })) {
            ++mapDialogs;
            return true;
        }
        if (auto* filter = qobject_cast<CLocFilterDlg*>(w)) {
            ++filters;
            countChanges();
            filter->Click(1319); // "Мертвое время для локации"
            filter->SetText(1320, QStringLiteral("500"));
            filter->OnOK();
            if (filter->isVisible())
                filter->reject();
            return true;
        }
        if (auto* setup = qobject_cast<CLinearLocSetupDlg*>(w)) {
            ++setups;
            if (!row.editing) {
                setup->OnAddGroup(); // the operator's group: the plate
                setup->m_Data.m_pGroups[0] = plate;
                setup->RefreshAll();
            }
            if (row.scheme) {
                setup->SelectRows({0});
                setup->OnSchemeParams(); // "Параметры"
            } else {
                countChanges();
            }
            setup->OnOK();
            if (setup->isVisible())
                setup->reject();
            return true;
        }
        if (w->inherits("CPlane3Dlg")) {
            ++schemes;
            countChanges();
            static_cast<QDialog*>(w)->reject();
            return true;
        }
        wizards += qobject_cast<CCfgCreateDlg*>(w) ? 1 : 0;
        return FinishWizard(w, 1);
    };
    if (row.opened == EOpened::filter) {
        QComboBox* groups = GroupList(frame.get());
        ASSERT_NE(groups, nullptr);
        groups->setCurrentIndex(0);
        emit groups->activated(0);
        frame->UpdateCommandStates();
        QPushButton* filter = frame->findChild<QPushButton*>(QString::number(cmd::IDC_VIEWBAR_FILTER));
        ASSERT_NE(filter, nullptr);
        ASSERT_TRUE(filter->isEnabled());
        filter->click();
    } else if (row.opened == EOpened::mapMenu) {
        CGraphWnd* plot = map->m_pGraph;
        const QPoint at = plot->rect().center();
        QMouseEvent press(QEvent::MouseButtonPress, at, plot->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(plot, &press);
    } else if (onMap) {
        map->Frame()->showNormal();
        frame->m_pMdiArea->setActiveSubWindow(map->Frame());
        Idle();
        Command(viewcmd::ID_VIEW_GRAPH_PROPERTIES);
    } else {
        Command(zk::locstr::CMD_LOCATION);
    }
    answer = nullptr;
    EXPECT_EQ(setups, row.opened == EOpened::setup ? 1 : 0);
    EXPECT_EQ(filters, row.opened == EOpened::filter ? 1 : 0);
    EXPECT_EQ(mapDialogs, row.opened == EOpened::mapAxis ? 2 : onMap ? 1 : 0);
    EXPECT_EQ(schemes, row.scheme ? 1 : 0);
    EXPECT_EQ(wizards, 1);
    ASSERT_EQ(kernel->H_GetMaxChannel(), 4u);
    QStringList questions;
    for (const uint32_t id : row.questions)
        questions << zk::LoadString(id);
    EXPECT_EQ(boxes.texts, questions) << qPrintable(boxes.texts.join('|'));
    EXPECT_EQ(askedInSetup, row.askedInSetup);

    const bool kept = row.answer == IDYES;
    CLocalMan* man = frame->GetLocalMan();
    EXPECT_EQ(frame->IsLocationOpen(), kept);
    EXPECT_EQ(man->GetGroupCount(), kept ? 1u : 0u);
    if (kept && man->GetGroupCount() == 1) {
        EXPECT_EQ(man->GetGroup(0)->GetMaxChan(), 4u);
        if (row.opened == EOpened::filter) {
            CGroup r;
            man->GetGroup(0)->GiveSettings(r);
            EXPECT_EQ(r.m_bDeadTime, 1);
            EXPECT_EQ(r.m_nDeadTime, 500u);
        }
    }
    if (row.opened == EOpened::filter) {
        EXPECT_EQ(man->IsModified(), kept); // a filter applied changes the location
    }
    // The map is deleted with a location closed, and keeps what its parameters' OK gave it.
    if (onMap) {
        EXPECT_EQ(map != nullptr, kept);
        if (map && row.opened != EOpened::mapMenu) {
            EXPECT_NE(map->m_pGraph->m_bGridX, gridX);
        }
    }
    EXPECT_EQ(A(zk::locstr::CMD_LOCATION)->text().toStdString(),
              zk::LoadString(kept ? zk::locstr::EDIT_LOCATION : zk::locstr::NEW_LOCATION).toStdString());

    // The next notice of the same count asks nothing and leaves the location as it is.
    boxes.Clear();
    kernel->H_UpdateMaxChan();
    EXPECT_TRUE(boxes.texts.isEmpty()) << qPrintable(boxes.texts.join('|'));
    EXPECT_EQ(frame->IsLocationOpen(), kept);
    EXPECT_EQ(watcher.unanswered, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Questions, SetupCountChange,
    ::testing::Values(
        SSetupCountChange{"EditNo", true, false, IDNO, {zk::locstr::MISSING_CHANNELS}, 1},
        SSetupCountChange{"EditYes", true, false, IDYES, {zk::locstr::MISSING_CHANNELS}, 1},
        SSetupCountChange{"EditSchemeNo", true, true, IDNO, {zk::locstr::MISSING_CHANNELS}, 1},
        SSetupCountChange{
            "NewNo", false, false, IDNO, {zk::locstr::MISSING_CHANNELS, zk::locstr::SAVE_LOCATION}, 0},
        SSetupCountChange{"NewYes", false, false, IDYES, {zk::locstr::MISSING_CHANNELS}, 0},
        SSetupCountChange{"FilterNo", true, false, IDNO, {zk::locstr::MISSING_CHANNELS}, 1, EOpened::filter},
        SSetupCountChange{"FilterYes", true, false, IDYES, {zk::locstr::MISSING_CHANNELS}, 1, EOpened::filter},
        SSetupCountChange{
            "MapParametersNo", true, false, IDNO, {zk::locstr::MISSING_CHANNELS}, 1, EOpened::mapParameters},
        SSetupCountChange{
            "MapParametersYes", true, false, IDYES, {zk::locstr::MISSING_CHANNELS}, 1, EOpened::mapParameters},
        SSetupCountChange{"MapAxisNo", true, false, IDNO, {zk::locstr::MISSING_CHANNELS}, 1, EOpened::mapAxis},
        SSetupCountChange{"MapMenuNo", true, false, IDNO, {zk::locstr::MISSING_CHANNELS}, 1, EOpened::mapMenu}),
    [](const ::testing::TestParamInfo<SSetupCountChange>& i) { return std::string(i.param.name); });

TEST_F(FrameOnline, AfterTheWizardANewMeasurementMayStartAndARestartLogsTheDevicesIn)
{
    int wizards = 0;
    answer = [&](QWidget* w) {
        wizards += qobject_cast<CCfgCreateDlg*>(w) ? 1 : 0;
        return FinishWizard(w, 2); // boards of 8 channels, as the simulated board
    };
    ASSERT_TRUE(Enabled(cmd::ID_CREATE_CONFIG));
    Command(cmd::ID_CREATE_CONFIG);
    ASSERT_EQ(wizards, 1);
    EXPECT_EQ(kernel->H_GetMaxChannel(), 8u);
    EXPECT_FALSE(Enabled(cmd::ID_START));
    ASSERT_TRUE(Prepare()) << "start allowed " << kernel->m_bStartAllowed.load();
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Stop());

    // The restart logs the devices in again; the start waits for the next new measurement.
    boxes.answers = {IDYES};
    const int lines = kernel->m_pLogger->GetText().GetLineCount();
    const auto said = [&](const char* text) {
        const CConsoleText& console = kernel->m_pLogger->GetText();
        for (int i = std::max(0, lines - 1); i < console.GetLineCount(); ++i)
            if (console.GetLine(i).contains(QString::fromUtf8(text)))
                return true;
        return false;
    };
    Command(cmd::ID_RESTART);
    ASSERT_TRUE(Run([&] { return said("Перезапуск системы"); }));
    ASSERT_TRUE(Run([&] { return said("Залогинена линия") && frame->RunningWorkers() == 0; }));
    ASSERT_TRUE(Run([&] { return Enabled(cmd::ID_NEW_MEAS); }));
    EXPECT_FALSE(Enabled(cmd::ID_START));
}

TEST_F(FrameOnline, TheClockShowsTheTimeOfTheOscillogramFrameShown)
{
    ASSERT_TRUE(MeasureWithOscillograms(4000000));
    const QString sdo = root + QStringLiteral("vessel#01.osc");
    answer = [](QWidget* w) {
        if (QString::fromLatin1(w->metaObject()->className()) == QStringLiteral("CSdoMeasHdrShow")) {
            static_cast<QDialog*>(w)->accept();
            return true;
        }
        return false;
    };
    ASSERT_EQ(frame->SdoFileOpen(sdo, 0), 1);
    ASSERT_GE(frame->m_nOscFrames, 2u);
    // The last frame: its time from the file's start, whatever the measurement's clock says.
    CDataMan* dm = kernel->GetDataManPtr();
    while (dm->m_bNextFrame)
        Command(cmd::ID_NEXT_OSC_FRAME);
    const uint32_t n = dm->m_nOscNumber;
    ASSERT_GE(n, 2u);
    const uint32_t s = frame->m_arOscFrames[n - 1].Time.nSec - frame->m_nSdoStartTime;
    frame->m_nStartTime = 0;
    frame->m_nCurTime = 100000;
    frame->m_bClockHms = 0;
    frame->ShowClock();
    EXPECT_EQ(frame->ViewBarText(int(cmd::IDC_CLOCK)), QStringLiteral("%1''").arg(s));
    // A frame before the file's start shows 0, never a wrapped count.
    frame->m_nSdoStartTime = frame->m_arOscFrames[n - 1].Time.nSec + 5;
    frame->ShowClock();
    EXPECT_EQ(frame->ViewBarText(int(cmd::IDC_CLOCK)), QStringLiteral("0''"));
}

// The centre of the fullest bin of a velocity measurement's main histogram (-1 without one).
static double VelocityPeak(const CVelocityMeas* v)
{
    const auto* wnd = v ? dynamic_cast<const CVelocityHistWnd*>(v->m_pMainWnd) : nullptr;
    if (!wnd || wnd->Hist().Bins() == 0 || wnd->Hist().MaxCount() == 0)
        return -1;
    const CVelocityHist& h = wnd->Hist();
    int32_t best = 0;
    for (int32_t k = 1; k < h.Bins(); ++k)
        if (h.Count(k) > h.Count(best))
            best = k;
    return (h.BinLow(best) + h.BinHigh(best)) / 2.0;
}

TEST_F(FrameOnline, ANewVelocityMeasurementIsFedFromTheFileLoaded)
{
    const QString data = Measure(4000000);
    ASSERT_FALSE(data.isEmpty());
    ASSERT_TRUE(Load(data));
    // The weld defect at (0.5, 0.4) m of the simulated plate (3000 m/s) reaches the sensor at
    // (0.7, 0.1) 500 - 360.6 = 139.4 mm before the one at (0.1, 0.1): 46.5 us. Taken as a known
    // base of 150 mm, that is a velocity of 150 mm / 46.5 us = 3228 m/s.
    const double lead = (std::hypot(0.4, 0.3) - std::hypot(0.2, 0.3)) / 3000.0;
    const double expected = 0.150 / lead;
    int dialogs = 0;
    QString knownShown;
    int nearShown = -1, farShown = -1;
    answer = [&](QWidget* w) {
        auto* dlg = qobject_cast<CVelocityDlg*>(w);
        if (!dlg)
            return false;
        ++dialogs;
        if (dialogs == 1) {
            dlg->m_grpAction->button(0)->click();
            dlg->m_pNearList->setCurrentIndex(1);
            dlg->m_pFarList->setCurrentIndex(0);
            dlg->m_edKnown->setText(QStringLiteral("150"));
        } else {
            // Edited: the same sensors over half the base.
            knownShown = dlg->m_edKnown->text();
            nearShown = dlg->m_pNearList->currentIndex();
            farShown = dlg->m_pFarList->currentIndex();
            dlg->m_edKnown->setText(QStringLiteral("75"));
        }
        dlg->done(QDialog::Accepted);
        if (dlg->isVisible())
            dlg->reject();
        return true;
    };
    Command(cmd::ID_NEW_VELOCITY);
    ASSERT_EQ(dialogs, 1);
    ASSERT_NE(frame->GetVelocityMeas(), nullptr) << qPrintable(boxes.texts.join(QLatin1Char('|')));
    ASSERT_TRUE(Run([&] { return frame->IsFileReadingIdle() != 0; }));
    const uint32_t pairs = frame->GetVelocityMeas()->m_nPairs;
    EXPECT_GT(pairs, 0u);
    const double first = VelocityPeak(frame->GetVelocityMeas());
    EXPECT_NEAR(first, expected, expected * 0.05);

    // The command now edits the measurement: its dialog shows the settings made, and the
    // measurement is fed again from the file's start with the new base.
    Command(cmd::ID_NEW_VELOCITY);
    ASSERT_EQ(dialogs, 2);
    EXPECT_EQ(knownShown, QStringLiteral("150"));
    EXPECT_EQ(nearShown, 1);
    EXPECT_EQ(farShown, 0);
    ASSERT_NE(frame->GetVelocityMeas(), nullptr);
    ASSERT_TRUE(Run([&] { return frame->IsFileReadingIdle() != 0; }));
    EXPECT_EQ(frame->GetVelocityMeas()->m_nPairs, pairs);
    EXPECT_NEAR(VelocityPeak(frame->GetVelocityMeas()), expected / 2, expected * 0.05);
}

TEST_F(FrameOffline, MinimisedWindowsLineUpAlongTheBottom)
{
    std::vector<CMyWnd*> made;
    for (int type : {1, 2, 4}) {
        CMyWnd* w = frame->CreateDataWindow(type);
        ASSERT_NE(w, nullptr);
        w->Frame()->show();
        w->Frame()->showMinimized();
        made.push_back(w);
    }
    Idle();
    // The icons dragged about the client area.
    for (size_t i = 0; i < made.size(); ++i)
        made[i]->Frame()->move(300 + int(i) * 40, 100 + int(i) * 30);
    ASSERT_TRUE(Enabled(cmd::ID_WINDOW_ARRANGE));
    Command(cmd::ID_WINDOW_ARRANGE);
    const QRect area = frame->m_pMdiArea->viewport()->rect();
    int x = 0;
    for (CMyWnd* w : made) {
        const QRect g = w->Frame()->geometry();
        EXPECT_EQ(g.left(), x);
        EXPECT_EQ(g.bottom(), area.bottom());
        x += g.width();
    }
}

TEST_F(FrameOffline, ZoomOutStepsTheActivePlotBack)
{
    CMyWnd* w = frame->CreateDataWindow(1);
    ASSERT_NE(w, nullptr);
    auto* view = qobject_cast<C2DView*>(w);
    ASSERT_NE(view, nullptr);
    w->Frame()->showMaximized();
    frame->m_pMdiArea->setActiveSubWindow(w->Frame());
    Idle();
    CScaleWnd* x = view->m_pScaleX;
    const int from = x->m_State.nFrom, to = x->m_State.nTo;
    // A rubber band over the middle of the plot, then "&Крупнее" zooms to it.
    CGraphWnd* graph = view->m_pGraph;
    const QRect r = graph->rect();
    graph->m_bBand = 1;
    graph->m_rcBandStart = QPoint(r.width() / 4, r.height() / 4);
    graph->m_rcBandEnd = QPoint(r.width() / 2, r.height() / 2);
    Command(cmd::ID_ZOOM_IN);
    EXPECT_EQ(frame->m_bZoomMode, 1);
    ASSERT_TRUE(x->m_State.nFrom != from || x->m_State.nTo != to);
    Command(cmd::ID_ZOOM_OUT);
    EXPECT_EQ(frame->m_bZoomMode, 0);
    EXPECT_EQ(+x->m_State.nFrom, from);
    EXPECT_EQ(+x->m_State.nTo, to);
}

TEST_F(FrameOffline, APictureFileGoesToTheBackgroundPictureWindows)
{
    // A picture group (its window is the background-picture window, type 33) beside a plate.
    CGroup picture = Plate(QStringLiteral("Scheme"));
    picture.m_nType = LOC_TYPE_PICTURE;
    picture.m_nChannels = 1;
    picture.m_nAntenna = 1;
    picture.m_aPoints = {{0, 0, 100, 100, 0}};
    picture.m_aTriads.clear();
    boxes.answers = {IDYES};
    ASSERT_EQ(frame->LocFileOpen(WriteLocation(root, {picture, Plate(QStringLiteral("Plate"))}), 0), 1);
    std::vector<CMyWnd*> pictures, others;
    for (CMyWnd* w : frame->m_arrWindows)
        (w->m_nWndType == 33 ? pictures : others).push_back(w);
    ASSERT_EQ(pictures.size(), 1u);
    ASSERT_FALSE(others.empty());
    const QString path = root + QStringLiteral("scheme.emf");
    frame->PictureFileOpen(path);
    auto* view = qobject_cast<C2DView*>(pictures[0]);
    ASSERT_NE(view, nullptr);
    const TAGPictureData& p = view->m_pGraph->m_Picture;
    EXPECT_EQ(p.bShow, 1);
    EXPECT_EQ(CopyAnsiToWide(p.szPath, int(sizeof p.szPath)), path);
    EXPECT_TRUE(pictures[0]->Frame()->isMaximized());
    for (CMyWnd* w : others)
        if (auto* v = qobject_cast<C2DView*>(w); v && v->m_pGraph) {
            const TAGPictureData& q = v->m_pGraph->m_Picture;
            EXPECT_NE(CopyAnsiToWide(q.szPath, int(sizeof q.szPath)), path);
        }
}

TEST_F(FrameOffline, AnOpenedLocationFillsTheGroupListAndItsFilterCommandWorks)
{
    const QString path = WriteLocation(root, {Plate(QStringLiteral("Plate"))});
    boxes.answers = {IDYES};
    ASSERT_EQ(frame->LocFileOpen(path, 0), 1);
    QComboBox* groups = GroupList(frame.get());
    ASSERT_NE(groups, nullptr);
    ASSERT_EQ(groups->count(), 1);
    EXPECT_EQ(groups->itemText(0), QStringLiteral("1. Plate"));
    EXPECT_TRUE(groups->isEnabled());
    EXPECT_FALSE(Enabled(cmd::IDC_VIEWBAR_FILTER));
    QPushButton* filter = frame->findChild<QPushButton*>(QString::number(cmd::IDC_VIEWBAR_FILTER));
    ASSERT_NE(filter, nullptr);
    EXPECT_FALSE(filter->isEnabled());
    // The group chosen: the filter button opens the group's location filter.
    groups->setCurrentIndex(0);
    emit groups->activated(0);
    EXPECT_EQ(frame->m_nSelGroup, 0);
    frame->UpdateCommandStates();
    ASSERT_TRUE(filter->isEnabled());
    watcher.Clear();
    filter->click();
    EXPECT_FALSE(watcher.seen.isEmpty());
}

TEST_F(FrameOffline, TheZonalJbtCriterionBringsUpTheHitCountBars)
{
    const auto answerJbt = [this](int mode) {
        answer = [mode](QWidget* w) {
            auto* dlg = qobject_cast<CCritJbtDlg*>(w);
            if (!dlg)
                return false;
            dlg->m_chkShow->setChecked(true);
            (mode == 1 ? dlg->m_radH : dlg->m_radE)->click();
            dlg->OnOK();
            if (dlg->isVisible())
                dlg->reject();
            return true;
        };
    };
    // By location (mode 0): no bar window.
    answerJbt(0);
    Command(cmd::ID_CLASS_JBT);
    EXPECT_EQ(frame->GetJbtCrit()->nShow, 1);
    EXPECT_EQ(frame->FindWindowByType(7), nullptr);
    // Zonal (mode 1): the hit-count bars on the current page, at the top left, 450 x 300, active.
    answerJbt(1);
    Command(cmd::ID_CLASS_JBT);
    ASSERT_EQ(frame->GetJbtCrit()->nMode, 1);
    CMyWnd* bars = frame->FindWindowByType(7);
    ASSERT_NE(bars, nullptr);
    EXPECT_NE(bars->IsOnPage(int(frame->Pages().Current())), SW_HIDE);
    EXPECT_EQ(bars->Frame()->geometry(), QRect(0, 0, 450, 300));
    EXPECT_EQ(frame->m_pMdiArea->activeSubWindow(), bars->Frame());
    // Again: the same window, moved back and brought forward.
    bars->Frame()->move(200, 100);
    Command(cmd::ID_CLASS_JBT);
    EXPECT_EQ(frame->FindWindowByType(7), bars);
    EXPECT_EQ(bars->Frame()->geometry(), QRect(0, 0, 450, 300));
}

TEST_F(FrameOnline, ChannelSetUpWaitsForTheCalibrationAndRecoloursTheLocationWindows)
{
    // A plate location and a calibration of channels 0-3.
    boxes.answers = {IDYES};
    ASSERT_EQ(frame->LocFileOpen(WriteLocation(root, {Plate(QStringLiteral("Plate"))}), 0), 1);
    C2DLocalWnd* map = nullptr;
    for (CMyWnd* w : frame->m_arrWindows)
        if (auto* m = qobject_cast<C2DLocalWnd*>(w); m && !map)
            map = m;
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(WritePlateCalibration(*kernel, root,
                                    [](CCalibrSettings& set) {
                                        set.m_Params.NT.Enable = 0;
                                        set.m_Params.CT.Enable = 0;
                                    }),
              root + QStringLiteral("plate.clb"));
    ASSERT_EQ(frame->ClbFileOpen(root + QStringLiteral("plate.clb"), 0), 1);
    ASSERT_TRUE(Prepare());
    ASSERT_TRUE(Start());

    int sheets = 0;
    const uint32_t colour = 0x0000C0u;
    answer = [&](QWidget* w) {
        if (QString::fromLatin1(w->metaObject()->className()) != QStringLiteral("CGenChanSetupMod"))
            return false;
        ++sheets;
        Shot(w, QStringLiteral("channel-sheet-%1").arg(sheets));
        // The operator gives channel 0 another colour.
        for (uint32_t p = 0; p < hard->GetChannel(0)->GetProfileCount(); ++p)
            hard->GetChannel(0)->Rec(p).crColor = colour;
        static_cast<QDialog*>(w)->reject();
        return true;
    };
    // The calibration runs: none of the set-up commands opens.
    frame->SetCalibrModes(1, -1, -1, -1);
    ASSERT_EQ(frame->IsCalibrRunning(), 1);
    watcher.Clear();
    for (UINT c : {cmd::ID_SETUP_CHANNELS, cmd::ID_CONFIGURE_OSC, cmd::ID_CONFIGURE_TIMERS, cmd::ID_CONFIGURE_CALIBR,
                   cmd::ID_PARAM_INPUTS})
        Command(c);
    EXPECT_EQ(sheets, 0);
    EXPECT_TRUE(watcher.seen.isEmpty()) << qPrintable(watcher.seen.join(QLatin1Char(',')));
    // Stopped calibration: the channel sheet opens and the location windows take its colours.
    frame->SetCalibrModes(0, -1, -1, -1);
    Command(cmd::ID_SETUP_CHANNELS);
    EXPECT_EQ(sheets, 1);
    const auto& sensors = map->m_pGraph->m_Loc.m_pSensors;
    ASSERT_FALSE(sensors.empty());
    bool recoloured = false;
    for (const TAGSensorImage& s : sensors)
        if (s.nChannel == 0)
            recoloured = s.crBrush == colour;
    EXPECT_TRUE(recoloured);
    ASSERT_TRUE(Stop());
}

TEST_F(FrameOnline, AnOpenedCalibrationShowsItsBarAndItsClosingHidesIt)
{
    ASSERT_EQ(WritePlateCalibration(*kernel, root), root + QStringLiteral("plate.clb"));
    chooseFile = [this](bool open, const QString& ext) {
        return open && ext == QStringLiteral("clb") ? root + QStringLiteral("plate.clb") : QString();
    };
    answer = [](QWidget* w) {
        if (QString::fromLatin1(w->metaObject()->className()) != QStringLiteral("CCalibratDlg"))
            return false;
        static_cast<QDialog*>(w)->accept();
        return true;
    };
    EXPECT_FALSE(frame->m_wndCalibrBar->isVisible());
    Command(cmd::ID_OPEN_CALIBRATION);
    ASSERT_TRUE(frame->IsCalibrationOpen());
    EXPECT_TRUE(frame->m_wndCalibrBar->isVisible());
    Command(cmd::ID_CLOSE_CALIBRATION);
    EXPECT_FALSE(frame->IsCalibrationOpen());
    EXPECT_FALSE(frame->m_wndCalibrBar->isVisible());
}

TEST_F(FrameOffline, AWindowClosedWhileItsAxisMenuIsOpenLeavesTheMenuWhole)
{
    // The window goes while the menu of its axis waits (as when a notice served in the menu's loop
    // closes it); the menu then ends without touching it.
    CMyWnd* w = frame->CreateDataWindow(1);
    ASSERT_NE(w, nullptr);
    auto* view = qobject_cast<C2DView*>(w);
    ASSERT_NE(view, nullptr);
    w->Frame()->showNormal();
    QPointer<QMdiSubWindow> sub = w->Frame();
    int menus = 0;
    answer = [&](QWidget* m) {
        auto* menu = qobject_cast<QMenu*>(m);
        if (!menu)
            return false;
        ++menus;
        frame->RemoveWindow(w);
        w->DestroyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        menu->close();
        return true;
    };
    CScaleWnd* axis = view->m_pScaleX;
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(5, 5), axis->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(axis, &e);
    Idle();
    EXPECT_EQ(menus, 1);
    EXPECT_TRUE(sub.isNull());
}

// The velocity measurement's histogram takes the display commands of the location windows: the
// Location menu's clear hides its bars and restore shows them again, and a background applied to
// all windows from a window's parameters reaches its plot.
TEST_F(FrameOnline, TheVelocityHistogramTakesTheLocationWindowsDisplayCommands)
{
    const QString data = Measure(4000000);
    ASSERT_FALSE(data.isEmpty());
    ASSERT_TRUE(Load(data));
    AnswerVelocity();
    Command(cmd::ID_NEW_VELOCITY);
    ASSERT_NE(frame->GetVelocityMeas(), nullptr) << qPrintable(boxes.texts.join(QLatin1Char('|')));
    ASSERT_TRUE(Run([&] { return frame->IsFileReadingIdle() != 0; }));
    auto* hist = dynamic_cast<CVelocityHistWnd*>(frame->GetVelocityMeas()->m_pMainWnd);
    ASSERT_NE(hist, nullptr);
    hist->Frame()->showMaximized();
    const uint32_t total = hist->Hist().Total();
    ASSERT_GT(total, 0u);
    // The pixels of the histogram's bars in the window as it is drawn.
    const auto pixels = [this, hist](const QColor& colour) {
        Idle();
        const QImage image = hist->grab().toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixelColor(x, y) == colour;
        return n;
    };
    const auto bars = [&pixels] { return pixels(QColor(0x30, 0x60, 0xC0)); };
    const int shown = bars();
    ASSERT_GT(shown, 0);

    ASSERT_TRUE(Enabled(cmd::ID_CLEAR_WINDOWS));
    Command(cmd::ID_CLEAR_WINDOWS);
    EXPECT_EQ(bars(), 0);
    EXPECT_EQ(hist->Hist().Total(), total); // the measurement's counts stay
    ASSERT_TRUE(Enabled(cmd::ID_RESTORE_WINDOWS));
    Command(cmd::ID_RESTORE_WINDOWS);
    EXPECT_EQ(bars(), shown);
    Shot(hist, QStringLiteral("velocity_histogram"));

    // A plot window's parameters: a background applied to all windows.
    CMyWnd* plot = frame->CreateDataWindow(1);
    ASSERT_NE(plot, nullptr);
    plot->Frame()->show();
    frame->m_pMdiArea->setActiveSubWindow(plot->Frame());
    constexpr uint32_t kBack = 0x00336699;
    EXPECT_EQ(pixels(ColorFromRef(kBack)), 0);
    answer = [](QWidget* w) {
        auto* dlg = qobject_cast<CGSetupDlg*>(w);
        if (!dlg)
            return false;
        dlg->m_clrBack = kBack;
        qobject_cast<QPushButton*>(dlg->Control(CGSetupDlg::IDC_APPLY_ALL))->click();
        dlg->reject();
        return true;
    };
    ASSERT_TRUE(Enabled(viewcmd::ID_VIEW_GRAPH_PROPERTIES));
    Command(viewcmd::ID_VIEW_GRAPH_PROPERTIES);
    answer = nullptr;
    // Most of the plot area (its bars stand on it).
    const QRect plotArea = hist->PlotRect(hist->rect());
    EXPECT_GT(pixels(ColorFromRef(kBack)), plotArea.width() * plotArea.height() / 2);
    Shot(hist, QStringLiteral("velocity_histogram_background"));
}

// The page manager lists the windows of the location (its groups, the calibration and the
// velocity measurement) right after the correlation and histogram windows: both windows of a
// velocity measurement come before a window of the hits against time, which was open before them.
TEST_F(FrameOnline, ThePageManagerListsTheVelocityWindowsWithTheLocationWindows)
{
    ASSERT_TRUE(Prepare()); // the devices' channels, for the measurement's sensors
    C2DView* hits = qobject_cast<C2DView*>(frame->CreateDataWindow(8));
    ASSERT_NE(hits, nullptr);
    frame->InitWindow(hits, hits->m_nWndType);
    AnswerVelocity(true);
    Command(cmd::ID_NEW_VELOCITY);
    answer = nullptr;
    ASSERT_NE(frame->GetVelocityMeas(), nullptr) << qPrintable(boxes.texts.join(QLatin1Char('|')));
    auto* main = dynamic_cast<CVelocityHistWnd*>(frame->GetVelocityMeas()->m_pMainWnd);
    auto* atten = dynamic_cast<CVelocityHistWnd*>(frame->GetVelocityMeas()->m_pAttenWnd);
    ASSERT_TRUE(main && atten);

    // The windows in the order of the manager's list.
    std::vector<CMyWnd*> listed;
    answer = [this, &listed](QWidget* w) {
        auto* dlg = qobject_cast<CPageMan*>(w);
        if (!dlg)
            return false;
        for (int row = 0; row < dlg->List()->count(); ++row) {
            const int index = dlg->List()->item(row)->data(Qt::UserRole).toInt();
            listed.push_back(index >= 0 && size_t(index) < frame->m_arrWindows.size() ? frame->m_arrWindows[size_t(index)]
                                                                                      : nullptr);
        }
        Shot(dlg, QStringLiteral("page_manager_velocity_windows"));
        dlg->reject();
        return true;
    };
    ASSERT_TRUE(Enabled(cmd::ID_PAGE_MAN));
    Command(cmd::ID_PAGE_MAN);
    answer = nullptr;
    const auto row = [&listed](CMyWnd* w) { return std::find(listed.begin(), listed.end(), w) - listed.begin(); };
    ASSERT_LT(row(hits), ptrdiff_t(listed.size()));
    EXPECT_LT(row(main), row(hits));
    EXPECT_LT(row(atten), row(hits));
    EXPECT_EQ(row(atten), row(main) + 1);
}
