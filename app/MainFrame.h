// The program's main window: a multiple-document frame whose children are the data windows. It
// carries the main menu, the main toolbar with the hardware-profile selector, the view bar, the
// page bar, the file-reading and calibration toolbars and the status bar; it is the window that
// receives the kernel's notifications and runs the one-second timer; it prepares, starts, pauses
// and stops measurements on worker threads (CMeasControl, whose hooks it carries out on the
// user-interface thread); and it closes the program with the exit question.
//
// Commands are QActions carrying their command numbers, run through the frame's command table
// (shell/CommandTable.h), to which the subsystems' modules (location/module, calibration/module)
// add their own rows. A command is enabled by the update pass (run while the program is idle and
// before a menu opens) through the command-state table (CCommandStates), its row's own rules or
// its own state handler; a command with a handler and no state is enabled; a command without a
// handler stays disabled, whatever the table says.
#pragma once

#include "CommandStates.h"
#include "FileHeaders.h"
#include "MainMenu.h"
#include "MeasControl.h"
#include "NotifyDispatcher.h"
#include "NotifySink.h"
#include "ProgramIds.h"

#include "platform/Win.h"
#include "calibration/module/CalibrModule.h"
#include "shell/CommandTable.h"
#include "views/ClientMapping.h"
#include "views/GDIContainer.h"
#include "views/PagesRecord.h"
#include "views/ViewFrame.h"
#include "views/ViewRecords.h"
#include "windows/PostManHost.h"

#include "kernel/KernelRecords.h"
#include "kernel/SdoFrame.h"
#include "desk/ProjectFile.h"

#include <QHash>
#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class CAlarmList;
class CHotKeyTable;
class CPageManModel;
class CProjectWnd;
class QShortcut;
class IAlarmEnv;
class CSyncView;
class CSDOWnd;
struct SPictureItem;
struct SLocRect;
class CViewWnd;
class CCalibrSettings;
class CCalibrControl;
class CCalibrKernelRun;
class CVelocityMeas;
class CCritRecords;
class ICalibrEnv;
class CFrameLocationPort;
class CFrameVelocityPort;
class CFrameCalibrPort;
class CVelocityModule;
class CFrameServices;
class CLocationModule;
class IFrameModule;
class CLocalMan;
class CMyWnd;
class CPostMan;
class CEntropySettings;
class CEntropyWnd;
class CMyWnd;
struct SEntropyStartInfo;
class CLocalDynamicWnd;
class CSHDiagramWnd;
class CFrameFilterEnv;
class CKernel;
class CLinesDlg;
class CLoadingLine;
class COscFrameTable;
class CMeasHdrShow;
class CSdoMeasHdrShow;
struct TAG_EV_DATA_OUT;
struct TAG_AETIME;
class CZKNXMComboBox;
class CMeasSummEnv;
struct TAGAmpCritData;
struct TAGGbtCritData;
struct TAGJbtCritData;
class QAction;
class QComboBox;
class QDialog;
class QDockWidget;
class QFile;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPainter;
class QPrinter;
struct TAGPrintData;
class QTabBar;
class QToolBar;

class CMainFrame : public QMainWindow,
                   public CMsgTarget,
                   public CNotifySink,
                   public CMeasControl,
                   public CViewFrame,
                   public IPostManHost
{
    Q_OBJECT
public:
    explicit CMainFrame(CKernel& kernel, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // ---- creation and closing ----
    // Builds the window (menu, bars, timer) and registers it as the kernel's notify window;
    // FALSE when a part that the frame cannot do without could not be made.
    BOOL LoadFrame();
    int OnCreate();
    // Non-zero when the program may end: refuses while running or reading a data file (IDS_RUNNING_NO_EXIT),
    // asks IDS_ASK_EXIT, then closes the data files and lets the kernel store its blocks.
    BOOL QueryExit();
    // The close of the frame: when QueryExit agrees it tears the frame down and writes the "Files"
    // values; returns TRUE in every case (the frame stays when the exit was refused).
    BOOL DestroyWindow();
    bool IsClosed() const { return m_bClosed; }
    // The kernel asked the program to end (a quit message to the frame).
    bool IsQuitRequested() const { return m_bQuitRequested; }
    // The desktop session ends. With interaction allowed: refused (false) while measuring or
    // reading, otherwise the exit question decides. Without it: a running measurement is
    // stopped and the files closed, and the frame closes without questions.
    bool QueryEndSession(bool interactive);
    // The program ends without the frame having been closed (the session ended regardless): stop,
    // close the files and store what a normal exit stores.
    void CloseForSessionEnd();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // ---- title ----
    void SetTitle(const QString& title) override;
    QString GetModelName();
    QString GetSystemTitle() { return GetModelName(); }
    // The model name of a system type (the controller's CPIID version decides one type).
    static QString ModelName(uint16_t systemType, uint32_t cpiidVersion);

    // ---- files (their openers come with the file windows; until then they report it) ----
    // Opens a data file into the kernel (continueMode: a paused reading goes on; quiet: no paired
    // oscillogram file and no title); 1 when loaded. Everything is checked before the files and
    // settings of the program change.
    int DataFileOpen(const QString& path, int continueMode, int quiet);
    // Opens an oscillogram file and shows its chosen frame (quiet: called by the data-file opener);
    // 1 when shown.
    int SdoFileOpen(const QString& path, int quiet);
    // A .clb file into the calibration settings, without the dialog; the protocol line tells it.
    int ClbFileOpen(const QString& path, int flag);
    int LocFileOpen(const QString& path, int flag);
    void PictureFileOpen(const QString& path);
    void AseFileOpen(const QString& path);
    int LoadProject(const QString& path);

    // ---- stored files (MainFrameFiles.cpp, MainFrameOsc.cpp, MainFrameConfig.cpp) ----
    // Command 32817 and 32877: a data or oscillogram file chosen in the file dialog, opened.
    void OnDataOpen();
    void OnSdoOpen();
    // Commands 190 and 191: the next and the previous frame of the oscillogram file shown.
    void OnNextOscFrame();
    void OnPrevOscFrame();
    // Commands 32896 and 32899: the header of the data file or of the oscillogram file.
    void OnShowHeader();
    void OnShowSdoHeader();
    // Commands 32863 and 32890: the settings saved into or opened from a settings file.
    void OnSaveConfig();
    void OnOpenConfig();
    // The system set-up sheet; the windows follow what changed. Returns the change mask.
    UINT OnGeneralSettings();
    void ApplySettingsChanges(UINT flags);
    void OnRestart();
    // Command 32832 (a hot key): a loading plateau fixed or released.
    void OnFixPlateau();
    int m_bPlateauFixed = 0;
    // Radio tuning switched; the location windows cleared (restore 0) or restored (1).
    void OnRadioTuning();
    void OnLocWindows(int restore);
    // The restart worker's body: tuning off, the measurement stopped, the devices logged in again.
    void RestartSystem();
    void OnProfiles();
    void OnProfileSelChange(int index);
    void OnCreateConfig();
    // The text of configuration block 27.
    static QString SystemInfoText(const QString& kernelBanner, const QStringList* devices,
                                  const QStringList* modules);
    void WriteSystemInfo() override;
    // The text of a stored block 27 (of a data or oscillogram file): a raw UTF-16 fixed text field,
    // read up to its end mark (the code unit that took the place of the last line feed).
    static QString StoredSystemInfo(const void* block, UINT length);
    int m_bLocWindowsCleared = 0;
    // The kernel reads a settings file; 1 when it was taken.
    int ConfigFileOpen(const QString& path);
    // The desktop and hardware blocks stored as the exit stores them, and the configuration as
    // it then stands taken as unchanged: what the program completes by itself is not asked about.
    // While the devices are still being prepared this is repeated (TickSettingsBaseline, on the
    // update timer) until they are ready, unless the operator acts first (a command, the channel
    // panel, the profile list).
    void AcceptSettingsAsSaved();
    void TickSettingsBaseline();
    int m_bSettingsBaselinePending = 0;
    // Frames of the oscillogram file from the file's position, with a progress window over the
    // frame (0 when cancelled); the frame heads into frames (false on a file error or a cancel).
    uint32_t CountOscFrames(QFile* file);
    bool ReadOscFrameList(QFile* file, uint32_t count, std::vector<TAG_SDO_FRAME>* frames);
    // Frame index (0-based) of oscillogram file name (empty: the one shown) into the oscillogram
    // windows; activate shows the frame's window maximised. 1 when shown.
    int LoadNumOSC(const QString& name, uint32_t index, int activate);
    // The frame of a hit in frames (from the channel's cursor when given): the stored-data search
    // (COscFrameTable::FindOscFrame) with the hit's duration.
    static int FindOscFrame(CKernel& kernel, const TAG_EV_DATA_OUT& hit, uint32_t* index, const TAG_SDO_FRAME* frames,
                            uint32_t count, std::vector<uint32_t>* cursors);
    static int32_t GetTimeDiff(const TAG_AETIME& a, const TAG_AETIME& b);
    void ShowOscFramePos();
    void ClearOscDisplay();
    // The file that a file names (its oscillogram or data file): 2 both places hold it, 1 one, 0 none.
    int FindLinkedFile(const QString& current, const QString& storedOwn, const QString& storedLinked, QString* out);
    // Runs a file dialog of the frame (the header dialogs); replaced by the frame's dialog hook.
    int RunFileDialog(QDialog& dlg);
    QString m_strSdoFile;                      // the oscillogram file shown, as it was opened
    std::vector<TAG_SDO_FRAME> m_arOscFrames;  // its frame heads in file order
    uint32_t m_nOscFrames = 0;                 // their number
    uint64_t m_nSdoFileLength = 0;             // its length
    uint32_t m_nSdoChannels = 0;
    uint32_t m_nSdoStartTime = 0;
    uint32_t m_nSdoStopTime = 0;
    QString m_strLinkedDataFile;
    int m_bOpenDataFile = 0;
    int m_bSdoReinit = 0;
    int64_t m_nDataRecordsPos = 0;
    // The options of opening a data file, kept between openings.
    int m_bShowPrimary = 0;
    int m_bNoReplay = 1;
    int m_bThresholdGraph = 0;
    int m_bGainGraph = 0;
    int m_bColorsFromFile = 1;
    QString m_strSysInfo; // system information of the header shown

    // ---- the channel calibration (its module, calibration/module; MainFrameCalibr.cpp) ----
    // A .clb file (empty: chosen in the file dialog) into the settings; interactive shows the
    // settings dialog on it and keeps them only on OK. 1 when the calibration was built.
    int OpenCalibration(const QString& path, bool interactive);
    // The settings last kept (null: none yet) and the file they came from or went to.
    const CCalibrSettings* GetCalibrSettings() const { return m_pCalibr->Settings(); }
    const QString& GetCalibrFile() const { return m_pCalibr->File(); }
    // The operation the bar's start begins (a measurement's start begins a main calibration that
    // waits for it), the calibration's hardware profile at a measurement's start and stop.
    void OnCalibrStart() override;
    bool CalibrWaitsForStart() override;
    void CalibrMeasStarted() override;
    void CalibrMeasStopped() override;
    // The calibration's acquisition over the kernel, with the frame's hooks (made on first use).
    CCalibrKernelRun& CalibrRun();
    // The channel count changed: a velocity measurement whose sensor channel is gone asks whether
    // to go on with it (No closes it and returns false: the change ends there); otherwise it takes
    // the new count.
    bool VelocityChannelCount(uint32_t count);
    void CloseCalibration();
    // A new velocity measurement from the dialog; with a path the defaults are written there.
    int NewVelocity(const QString& path);
    // A .vfg file (empty: asked) into the dialog; applied at once when a path is given and
    // interactive is false, else on OK.
    int OpenVelocity(const QString& path, bool interactive);
    // The open measurement's settings: written to its file (saveOnly) or edited in the dialog.
    int EditVelocityCfg(int saveOnly);
    void CloseVelocity();
    // The open calibration, which the location manager holds (null when none).
    CCalibrControl* GetCalibrControl() const;
    CVelocityMeas* GetVelocityMeas() const;
    // A stored-data view on a data file (empty: chosen in the file dialog, its header shown first);
    // with an output file and a filter history it filters at once and closes. 1 when a view was
    // made or shown again.
    int OpenFilterView(const QString& data, const QString& data2, const QString& filterHistory,
                       const QString& sdo);
    // Commands 32821 and 32917: a stored-data view of a chosen file or of the file loaded.
    void OnFilterView();
    void OnFilterCurrentFile();
    // Command 32897: the file-merging dialog.
    void OnConcaten();
    // The system information text of the configuration image last read from a file.
    static QString StoredSysInfo(CKernel& kernel);
    // ---- exports and recovery (MainFrameExports.cpp) ----
    int DoDataExport(const QString& data, const QString& output, const QString& text);
    int DoSDOExport(const QString& sdo, const QString& output, const QString& text);
    int DoSDOExports(const QString& sdo, const QString& folder, const QString& text);
    void OnExportData();
    void OnExportOsc();
    int ExportOscFiles();
    void OnRecoverAndSort();
    // Fills a keyed list (used as a table, without a window) with the alarm parameters' names.
    void FillAlarmParamNames(CZKNXMComboBox& table);
    // ---- printing (MainFramePrint.cpp) ----
    // Command 32811: the print settings dialog, then the chosen windows printed, copies times.
    void OnPrint();
    // Command 32909: the printer (and its settings) the next print commands use.
    void OnPrintSetup();
    // A window chosen to be printed: watched (null once it has closed), with its title then.
    struct SPrintedWindow {
        QPointer<CMyWnd> pWnd;
        QString strTitle;
    };
    // One copy of the chosen windows (in print order), the settings' windows-per-sheet to a
    // sheet; FALSE when nothing could be printed ("Ошибка печати" without a printer). The titles
    // of the windows that could not draw themselves, or that closed after they were chosen, are
    // added to notPrinted (each once), which the print command names to the operator once after
    // all copies.
    BOOL PrintGraphs(const TAGPrintData& data, const std::vector<SPrintedWindow>& windows, QStringList* notPrinted);
    // Draws the frame, the header and footer lines, the system title and (with legend) the
    // channel legend of one sheet, and gives the rectangles of its windows.
    void PrintPageFrame(const TAGPrintData& data, QPainter* dc, std::array<QRect, 4>* rects, int legend);
    // Command 32793: the test protocol in its preview; on Print its file beside the data file,
    // then the print dialog and the printed protocol.
    void OnPrintProtocol();
    // Prints the protocol on one page, or two when the picture does not fit under the text.
    BOOL PrintProtocolDoc(QPrinter* printer);
    // The protocol's page (or with pictureOnly only its picture); FALSE when the picture of the
    // background picture window did not fit below the text.
    BOOL DrawProtocolPage(QPainter* dc, QRect* page, int pictureOnly);
    // The printer of the print commands (made at its first use).
    QPrinter* Printer();
    // Where the printer prints: a printer of the system, or a PDF file. Without a printer to print
    // on (none on the system) and without a file chosen in the print dialog, the operator names a
    // PDF file (asked at every print job, as a file printer does); false when none is named.
    bool PreparePrintTarget(QPrinter* printer, const QString& docName);
    // Starts the print job on the printer; a printer or file that refuses it is reported with
    // its name.
    bool BeginPrint(QPainter* dc, QPrinter* printer);
    // The options of the frame's print dialogs: printing into a file is always offered.
    static int PrintDialogOptions();
    // The print settings kept between print commands while the program runs.
    QString m_strPrintHeader;
    QString m_strPrintFooter;
    int m_nPrintPerPage = 1;
    QStringList m_arrPrintGraphs;
    int m_bPrintDefaults = 1; // until a printer set-up was confirmed
    bool m_bAskPdfFile = false; // the PDF file is named at every print job (no printer chosen)
    // The frames of the oscillogram file the frame shows (null while none is shown): a data
    // export names each hit's frame from them.
    const COscFrameTable* m_pOscFrames = nullptr;

    // ---- measurement workers (CMeasControl) ----
    // Runs fn on a worker thread (created suspended, deleting itself, then resumed); false when
    // the thread could not be started.
    static bool RunWorker(std::function<void()> fn);
    // Runs fn on the user-interface thread and returns when it has run.
    void RunOnUiThread(const std::function<void()>& fn);

    // ---- view bar ----
    void ShowClock() override;
    void ShowHitTotal(int64_t n) override;
    void ShowCountTotal(double x) override;
    // The text of a view-bar control (tests and the update pass).
    QString ViewBarText(int id) const;

    // ---- commands ----
    void UpdateCommandStates();
    // The conditions of the command-state table as they are now.
    SCommandConditions GatherConditions();
    // Time markers shown or hidden in the 2-D windows.
    void OnShowMarkers();
    QAction* Action(UINT command) const;
    // True when the command has a handler (a command without one stays disabled).
    bool HasCommandHandler(UINT command) const { return m_Commands.Contains(command); }
    CMainMenu* Menu() const { return m_pMenu.get(); }
    void RelabelMenu();
    void SetMenuItemText(UINT command, UINT stringId);
    int IsFileReadingIdle() const;
    void SetOscWindowCount(int n);
    void OnZoomIn();
    void OnZoomOut();
    void OnShiftMode();
    void OnRegionMode();
    void OnClockClick();
    void OnRestoreAll();
    void OnTile();
    // Window menu command 57649: the minimised windows lined up along the bottom.
    void OnArrangeIcons();
    // The data window of the active MDI child (null when none or another kind of child).
    CMyWnd* ActiveDataWindow() const;
    void OnCascade();
    // The Window menu lists the windows shown on the page, the active one checked; choosing one
    // brings it forward (filled anew each time the menu opens).
    void InstallWindowList();
    void FillWindowList(QMenu* menu);
    std::vector<QAction*> m_arrWindowList; // the list's entries, with the separator before them
    // The MDI children the arrangement commands place: those shown, not minimised.
    QList<QMdiSubWindow*> ArrangedWindows() const;
    void OnViewViewBar();

    // ---- stored-data views in the Window menu ----
    struct FilterViewEntry {
        QWidget* pView = nullptr; // the view window (owned by the frame)
        int nId = 0;              // its identifying number
    };
    void UpdateFilterViewMenu(int remove);
    void OnFilterViewCommand(UINT command);
    // Takes a view into the list (at most 5); false when the list is full.
    bool AddFilterView(QWidget* view, int id);

    // ---- classification criteria (MainFrameCriteria.cpp) ----
    // The frame's criterion records (configuration blocks 40, 51, 52), null until restored.
    TAGAmpCritData* GetAmpCrit();
    TAGGbtCritData* GetGbtCrit();
    TAGJbtCritData* GetJbtCrit();
    // Restore a record from its block (defaults for an absent or short block).
    void InitAmpCrit();
    void InitGbtCrit();
    void InitJbtCrit();
    void OnClassAmp();
    void OnClassGbt();
    void OnClassJbt();
    // The hit-count bar window of the JB/T criterion's zonal mode, brought forward.
    void ShowZonalBarWnd();
    void OnClassEntropy();
    void OnClassLocDyn();
    void OnClassSHDiagram();
    void OnLoadingLines();
    // Takes the loading line that the loading-lines dialog hands over.
    void SetLoadingLine(uint32_t count, const QString& path, int thickness, uint32_t colour, const QString& name,
                        int shown, double decimals);
    CLinesDlg* LinesDlg() const { return m_pLinesDlg; }
    CEntropySettings* EntropySettings() const { return m_pEntropy.get(); }
    CLoadingLine* LoadingLine() const { return m_pLoadingLine.get(); }
    // The criterion windows (null while they are not shown).
    CEntropyWnd* EntropyWnd() const;
    CLocalDynamicWnd* LocDynWnd() const;
    CSHDiagramWnd* SHDiagramWnd() const;

    // ---- alarms, synchronised text view, channel panel (MainFrameDesk.cpp) ----
    // Window menu command 32951: the alarm manager on a copy of the alarms; OK hands its array to
    // the kernel.
    void OnAlarmman();
    // No alarms (the kernel is told nothing: the caller hands the new array over).
    void ClearAlarms();
    // The alarms of the configuration's block (none without it), handed to the kernel.
    void InitAlarms();
    // The synchronised view as its block places it; hidden without the block.
    void RestoreSyncView();
    const CAlarmList& Alarms() const { return *m_pAlarms; }
    IAlarmEnv& AlarmEnv() { return *m_pAlarmEnv; }
    CSyncView* SyncView() const { return m_pSyncView; }
    CViewWnd* ViewWnd() const { return m_pViewWnd; }
    // Command 32805: shows or hides the synchronised view.
    void OnSyncView();
    // A channel shown or hidden from the channel panel; the oscillograms of a channel switched.
    void ToggleChannelShow(int channel);
    void ToggleChannelOsc(int channel);

    // ---- location (the location module, location/module; MainFrameLocation.cpp) ----
    CLocalMan* GetLocalMan() const;
    CLocationModule* Location() const { return m_pLocation.get(); }
    // A subsystem's module plugged in (not owned): its commands join the command table at once
    // (the menu entries of their ids run them), its blocks are stored with the desktop, and it is
    // asked before the frame closes. Removed before it goes: its commands leave the table.
    void AddModule(IFrameModule& module);
    void RemoveModule(IFrameModule& module);
    // After a location, calibration or window-manager command: the group list filled again and the
    // current page shown again, so that the windows made stand on it.
    void PageDisplay();
    // The title after a module closed what it had open (a location): the system's title, then the
    // measured-data file and the oscillogram file in use.
    void ShowOpenFilesTitle();
    // The active location window's group (position + 1) and its selection band, recorded before
    // the location or a group's filter is edited; the editor takes the record once.
    void StoreLocZoom();
    int RecordedSelection(SLocRect* rect);
    uint32_t m_nZoomLoc = 0;
    SDataRange m_rcZoomLoc;

    // ---- CNotifySink ----
    bool IsLocationOpen() const override;
    bool IsVelocityOpen() const override;
    bool IsCalibrationOpen() const override;
    int SelectedGroup() const override { return m_nSelGroup; }
    bool IsReadPaused() const override { return m_bReadPaused != 0; }
    bool HasEntropyWnd() const override;
    uint32_t LocationMask() const override { return m_MeasData.dwLocMask; }
    uint32_t MeasStartTime() const override { return m_MeasData.dwStartTime; }
    void StopSystem() override;
    void StartSystem(int startOsc) override;
    void StartNewMeasWorker(int autoFlag) override;
    void SetStopReason(uint32_t reason) override { m_MeasData.dwStopReason = reason; }
    void PostManNewData(uint32_t locationMask, int final) override;
    void EntropyNewData(int final) override;
    void LocalProcessNewData(int group, UINT block, int final) override;
    void LocalProcessCalibrData(int group, int flag) override;
    void LocalProcessVelocityData(int flag) override;
    void SyncViewAddRecords() override;
    void LocalRestartGroups() override;
    void SaveState() override;
    void LocalSetGroupsDataHeader() override;
    void LocalRestartVelocity() override;
    void LocalSetCalibrDataHeader() override;
    void PostManQueryStart(uint32_t startTime) override;
    void EntropyQueryStart() override;
    void SetWindowsCleared(bool cleared) override { m_bWindowsCleared = m_bLocWindowsCleared = cleared ? 1 : 0; }
    void LocalSaveLocFilterFiles() override;
    void LocalSaveCalibrFilterFile() override;
    void ApplyCommonAxis(LPARAM selector) override;
    void ShowOscCount() override;
    void LocalUpdateWindows(LPARAM command) override;
    void EntropyClearAccumulation(LPARAM command) override;
    void PostManClearAccumulation(LPARAM command) override;
    void UpdateTimeUnits() override;
    void SetCurTime(uint32_t seconds) override { m_nCurTime = seconds; }
    void RefreshViewBar() override;
    void DrawChannelColors(int channel) override;
    void DrawChannelStatus() override;
    void UpdateParamTitle(int input) override;
    void SelectUserFont(int index) override;
    void SetBoardStatus(int board, int code) override;
    void SetMaxChannel(uint32_t count) override { m_nMaxChannel = count; }
    void ViewWndRebuild(uint32_t count) override;
    void LocalCloseAll(uint32_t count) override;
    void SyncViewQueryStart() override;
    void RebuildTitle() override;
    void OnTimeMarker(int marker) override;
    void OnAlarmMarker(const std::vector<uint32_t>& data) override;
    void OnAlarmPicture(const std::vector<uint32_t>& data) override;
    void SaveCfgToDataFile(LPARAM arg) override;
    void PumpPendingMessages() override;
    void StartCalibrStep() override;
    LRESULT OnFilterViewClosed(WPARAM id, LPARAM closed) override;

    // ---- the data windows' frame services (CViewFrame; MainFrameViews.cpp) ----
    // The shared pens, brushes and fonts, created with the frame and prepared for the first
    // measurement; false when they cannot be made (the frame's creation then fails).
    void InstallLengthUnitSource();
    bool CreateViewParts();
    CKernel& ViewKernel() override { return m_Kernel; }
    CGDIContainer& GDIContainer() override { return m_GDIContainer; }
    QWidget* FrameWidget() override { return this; }
    int& ZoomMode() override { return m_bZoomMode; }
    int& ShiftMode() override { return m_bShiftMode; }
    int& RegionMode() override { return m_bRegionMode; }
    int ShowMarkers() override { return m_bShowMarkers; }
    std::vector<QPoint>& Polygon() override { return m_arrPolygon; }
    TAGPolyMapping& PolyMapping() override { return m_PolyMapping; }
    void RefreshPage() override;
    void RestoreTitle() override;
    void PostNotify(WPARAM code, LPARAM arg) override;
    bool RunMeasWorker(std::function<void()> fn) override { return LaunchMeasWorker(std::move(fn)); }
    void SetStatusText(int pane, const QString& text) override;
    const TAGClusterParams& ClusterSettings() override;
    int64_t GetStartTime() override { return int64_t(m_MeasData.dwStartTime); }
    int HaveDataHeader() override { return m_bHaveDataHeader; }
    QString GetMarkerText(int index) override { return CMeasControl::GetMarkerText(index); }
    QStringList PictureFolders() override;
    CGraphWnd* FindGraphByType(int wndType) override;

    // ---- the hits of a picked located event (MainFrameEventHits.cpp) ----
    void ClearSelections() override;
    void LoadEventHits(int count, const std::vector<int64_t>& values, const std::vector<QPointF>& items) override;
    void StoreImportLine(const TAGImportLineData& line, int points, const std::vector<TAGImpPoint>& list,
                         int32_t min, int32_t max) override;
    bool AmpCritSettings(int* show, int* rule, int32_t limits[4]) override;
    bool JbtCritSettings(int* show, int* mode, float limits[3]) override;
    // Moves the arrival time of the picked event's last hit with a frame on a channel and locates
    // the event again.
    void ShiftHitTime(int channel, int microseconds);
    // The located position (flag 0: none) and the velocity mark of every oscillogram window.
    void SetOscLocation(int flag, unsigned count, const TAG_EV_DATA_OUT* hits);
    void SetOscVelocityMark(int velocity);
    void ForEachOscWindow(const std::function<void(CSDOWnd&)>& fn);
    // The picked event's hits, their frame numbers (1-based, 0 none) and its rows in the
    // synchronised view.
    std::vector<TAG_EV_DATA_OUT> m_arrHits;
    std::vector<long> m_arrHitOscNums;
    uint32_t m_nHits = 0;
    int m_nSyncRow = 0;
    // The stored file's windows of threshold (type 1) and gain (type 2) against time, made or
    // removed by the data-file opener as its options ask.
    QPointer<CMyWnd> m_pThresholdWnd;
    QPointer<CMyWnd> m_pGainWnd;
    void ShowFileTimeWindow(QPointer<CMyWnd>& window, int type, bool on);
    // Re-reads the loaded data file: whole 1 opens it again, 0 reads only what the location groups
    // and the correlation and histogram windows need. 1 when a data file was loaded and read.
    int ReloadDataFile(int whole);
    // The file's hits into the correlation and histogram windows, when there are any, and back to
    // the record stream; false (shown) when the file cannot be positioned again.
    bool ReadPostWindowPoints(QFile& file);
    // The points of the additional line last made in the window-parameters dialog.
    std::vector<TAGImpPoint> m_arrImportPoints;
    int32_t m_nImportMin = 0, m_nImportMax = 0;

    // ---- the data windows of the desktop and their persistence (MainFrameWindows.cpp) ----
    // The window of a type from the factory, appended to the window list; null when none.
    CMyWnd* CreateDataWindow(int type);
    // The first window of the list with that type; null when none.
    CMyWnd* FindWindowByType(int type);
    // 1 when a window of the type existed. create 1: made (with its stored states) when missing;
    // 0: removed and destroyed when present; -1: only asks.
    int ShowWindowType(int type, int create);
    // Takes a window out of the list and drops its settings blocks (the caller destroys it).
    void RemoveWindow(CMyWnd* window);
    // Shows a page; with restore a maximised active window is restored first, without it every
    // window stores its state for the page being left.
    void ShowPage(int page, int restore);
    // The additional line to every time window; a stored file is then read again for the
    // local-dynamic criterion.
    void ApplyImportLine() override;
    bool AdditionalLine(const TAGImportLineData** record, const std::vector<TAGImpPoint>** points) override;
    // The additional line to one window when it is a time window (other than a parametric input's).
    void HandImportLine(CMyWnd* window);
    // One window's page states from, and into, its blocks (type + page x 0x10000).
    int InitWindow(CMyWnd* window, int type);
    int SaveWindow(CMyWnd* window, int type);
    // The desktop from, and into, the configuration blocks; RestoreState 0 when a window state or
    // the measurement record failed.
    int RestoreState();
    int InitPages();
    int InitImportLine();
    void SaveControllerBlock();
    // Creation step: the windows whose first-page block exists; false when one of them could not
    // be made.
    bool CreateDesktopWindows();
    // The window types the desktop makes from their blocks, in the order they are made: at the
    // frame's creation the system types 2 to 5 have two parametric-input windows (200, 201), when
    // a settings file is opened only the types 2 and 3 do; the others have four (200 to 203).
    static std::vector<int> DesktopWindowTypes(WORD systemType, bool settingsFile);
    std::vector<int> DesktopWindowTypes(bool settingsFile);
    void ToggleWindow(CMyWnd* window);
    const CPagesRecord& Pages() const { return m_Pages; }
    CPostMan* PostMan() const { return m_pPostMan.get(); }
    // ---- IPostManHost ----
    CKernel& PostKernel() override { return m_Kernel; }
    QMdiArea* PostArea() override { return m_pMdiArea; }
    void AddPostWindow(CMyWnd* window) override { m_arrWindows.push_back(window); }
    void RemovePostWindow(CMyWnd* window) override { RemoveWindow(window); }
    void ReloadDataFile() override;
    int RunPostDialog(QDialog& dialog) override;
    // The data windows in order of creation.
    std::vector<CMyWnd*> m_arrWindows;
    CPagesRecord m_Pages;
    TAGImportLineData m_ImportLine{};

    // ---- pages and the page bar (MainFramePages.cpp) ----
    // Window menu command 32926: the page manager over the windows and pages; OK applies it.
    void OnPageMan();
    // What the page manager left: the page record, every window's pages, the tabs, the page shown.
    void ApplyPageMan(const CPageManModel& model);
    // The same for the windows the manager listed (windows[i] is its window i): one closed while it
    // was open is left out, one made meanwhile keeps its pages, renumbered as the pages are.
    void ApplyPageMan(const CPageManModel& model, const std::vector<QPointer<CMyWnd>>& windows);
    // A tab of the page bar chosen.
    void OnPageTabChange(int index);
    // View menu command 32925: the page bar shown or hidden.
    void OnPageBar();
    int m_bPageBar = 0;

    // ---- view bar (MainFrameBars.cpp) ----
    // The boxes of all channels: 0 none, 1 all, 2 some shown (oscillographs on).
    int m_nShowAll = 0;
    int m_nOscAll = 0;
    void OnShowAllClick();
    void OnOscAllClick();
    // A group chosen in the view bar's list; the list filled from the location groups.
    void OnGroupSelected(int index);
    void FillGroupCombo();
    // Shows exactly the channels of a location group.
    void EnableGroupView(int group);

    // ---- replay controls (MainFrameReplay.cpp) ----
    // The file-reading bar's commands: faster, slower, pause, continue, cancel; and its View menu
    // command, and the synchronous-scrolling switch.
    void OnReplayFaster();
    void OnReplaySlower();
    void OnReplayPause();
    void OnReplayContinue();
    void OnReplayCancel();
    // Idle: no replay running or paused.
    int IsReplayIdle() const { return IsFileReadingIdle(); }
    // The elapsed time with the replay speed into the view bar's clock.
    void ShowReplayTime() { ShowClock(); }
    QString m_strReplayStatus; // the title's suffix that tells the replay's state

    // ---- the calibration bar's state (the calibration module's; MainFrameCalibr.cpp) ----
    // Values outside their ranges leave a member unchanged (run and stage 0-3, test and option 0-1).
    void SetCalibrModes(int run, int stage, int test, int option);
    void GetCalibrModes(int* run, int* stage, int* test, int* option) const;
    // -1 leaves one unchanged.
    void SetCalibrOptions(int noise, int test, int third);
    int IsCalibrRunning();
    // The calibration bar's commands.
    void OnCalibrTest();
    void OnCalibrMain();
    void OnCalibrOption();
    void OnCalibrStartCmd();

    // ---- projects (MainFrameProject.cpp) ----
    // File menu commands ID_NEW_PROJECT, ID_OPEN_PROJECT, ID_CLOSE_PROJECT and View menu command
    // ID_PROJECT_WND.
    void OnNewProject();
    void OnOpenProject();
    void OnCloseProject() { CloseProject(); }
    // Writes the open project to its file and closes it.
    void CloseProject();
    void OnProjectWnd();
    CProjectWnd* ProjectWnd() const { return m_pProjectWnd; }
    TAGProjectData m_Project{};

    // ---- hot keys (MainFrameHotKeys.cpp) ----
    // Settings menu command 32952: the hot keys dialog on the frame's table.
    void OnHotKeys();
    // release 0: every assignment becomes an application-wide shortcut and its menu text shows
    // the key; release 1: the shortcuts go and the texts lose the key. Returns the commands whose
    // key could not be made a shortcut (their texts show no key).
    std::vector<uint32_t> RegisterHotKeys(int release);
    // One command's assignment (or its absence) made to take effect; false when its key could
    // not be made a shortcut.
    bool ApplyHotKey(uint32_t command);
    // The name of the command's key in force put after the label its item was just given.
    void ShowHotKeyName(uint32_t command);
    void ClearHotKeys();
    // Block 31 in and out.
    void InitHotKeys();
    void StoreHotKeys();
    // The program became active (keys registered) or another did (keys released).
    void OnActivateApp(bool active);
    // A hot key pressed: its command runs when the hot-key rules allow it now.
    void OnHotKey(uint32_t command);
    const CHotKeyTable& HotKeys() const { return *m_pHotKeys; }

    // ---- members (the measurement's are CMeasControl's) ----
    CKernel& m_Kernel;

private:
    // The services the modules get; the channel calibration's module and what it asks of the
    // frame. Made with the frame (the stages the calibration allows are the frame's members
    // below); the calibration's environments outlive the location manager, which owns the open
    // calibration and closes it when it goes.
    std::unique_ptr<CFrameServices> m_pServices;
    std::unique_ptr<CFrameCalibrPort> m_pCalibrPort;
    std::unique_ptr<CCalibrModule> m_pCalibr;

public:
    // The stages the calibration settings allow (the calibration module's).
    int& m_nCalibrEnable3;
    int& m_nCalibrEnableTest;
    int& m_nCalibrEnableNoise;
    uint32_t m_nMaxChannel = 0;
    int m_bWindowsCleared = 0;
    QString m_strDataFile;
    QString m_strSdoFilePath;
    std::vector<FilterViewEntry> m_pFilterViews;
    int m_nFilterViews = 0;
    int m_bZoomMode = 0;
    int m_bShiftMode = 0;
    int m_bRegionMode = 0;
    int m_bAskExit = 1;
    int m_bShowMarkers = 1;
    int m_bClockHms = 1;
    UINT m_nTimer = 0;
    int m_bReadPaused = 0;
    int m_bViewBar = 1;
    int m_nSelGroup = -1;
    int m_nWaveDevices = 0;

    // Bars.
    QMdiArea* m_pMdiArea = nullptr;
    QToolBar* m_wndToolBar = nullptr;
    QDockWidget* m_wndViewBar = nullptr;
    QToolBar* m_wndPageBar = nullptr;
    QTabBar* m_pPageTabs = nullptr;
    QToolBar* m_wndReadBar = nullptr;
    QToolBar* m_wndCalibrBar = nullptr;
    QComboBox* m_wndProfileCombo = nullptr;
    QLabel* m_pStatusPanes[4] = {};

    // The data windows' shared drawing objects and the polygon drawn with the region tool.
    CGDIContainer m_GDIContainer;
    std::vector<QPoint> m_arrPolygon;
    TAGPolyMapping m_PolyMapping{};

protected:
    void closeEvent(QCloseEvent* event) override;

    // ---- CMeasControl's hooks ----
    void RunOnUi(const std::function<void()>& fn) override { RunOnUiThread(fn); }
    bool StartWorker(std::function<void()> fn) override { return RunWorker(std::move(fn)); }
    int RunMeasDialog(CMeasSummModel& values) override;
    IMeasSummEnv& MeasEnv() override;
    int RunMarkerDialog(LONG time, QString* text) override;
    BOOL PromptSaveFileName(QString* path, BOOL open, const QString& filter, const QString& defaultExt,
                            const QString& fileName, const QString& folder) override;
    // Time markers in every time window (MainFrameNotify.cpp); the time windows' scrolling and the
    // stored file's threshold and gain windows (MainFrameMeas.cpp).
    void AddTimeMarker(LONG time) override;
    void ClearMarkers(int withTexts) override;
    // The markers the windows were given since they were last cleared: the next one's number, by
    // which every window finds its text.
    int m_nMarkedTimes = 0;
    void ForEachTimeGraph(const std::function<void(CGraphWnd&)>& fn);
    void CloseTimeWindows() override;
    int GetScrollingState() override;
    void SetScrollingAll(int state) override;

private:
    // Command handlers and state handlers by command number.
    void OnCommand(UINT command, std::function<void()> handler);
    void OnUpdate(UINT command, std::function<void(QAction*)> update);
    void DispatchCommand(UINT command);
    bool CreateMainToolBar();
    bool CreateViewBar();
    bool CreatePageBar();
    bool CreateStatusBar();
    void RegisterCommands();
    void FillRecentMenus();
    void LayoutPageBar();
    int FillPageTabs();
    void FillProfileCombo();
    // ---- system set-up, restart, radio stations, profiles and the wizard (MainFrameConfig.cpp) ----
    void RegisterConfigCommands();
    void TearDown();
    // The frame's last place and size, or on the first start most of the screen's free area; and
    // its saving at the close.
    void RestorePlacement();
    void SavePlacement();
    void WriteFileNaming();
    // The criterion records and dialogs (MainFrameCriteria.cpp).
    void CreateCriteria();
    void RegisterCriteriaCommands();
    // The alarms (restored from block 12 and handed to the kernel), the synchronised view and the
    // channel panel, with their commands (MainFrameDesk.cpp); the blocks they keep.
    void CreateDesk();
    void CreateSyncAndPanel();
    void StoreDeskBlocks();
    // The view bar's "show all" box (or, with osc, "all oscillograms") and its state from the
    // channels' states.
    void SetChannelAllBox(bool osc);
    // The commands of the exports, the recovery and printing (MainFrameExports.cpp).
    void RegisterExportCommands();
    void RegisterPrintCommands();
    // The location paragraph of the protocol, and the data file the protocol belongs to (the
    // file opened, else the file of the measurement).
    QString LocationReport(int crlf);
    // An alarm lights (or puts out) a picture section.
    void LocalPictureAlarm(int group, int section, int putOut);
    QString ProtocolDataFile() const;
    void GatherCriteriaConditions(SCommandConditions& c);
    void StoreCriteriaBlocks();
    // Reads the stored data file again when a criterion shown asks for its classes anew.
    void RereadForCriterion(int shown);
    // The criterion windows: placed at the top left at 450 x 300 and brought forward; closed and
    // forgotten.
    void PlaceCriterionWnd(CMyWnd* wnd);
    void CloseCriterionWnd(CMyWnd* wnd);
    // The measurement the statistical criterion starts from.
    SEntropyStartInfo EntropyStartInfo() const;
    // Reports that an operation of the program is not available in this build.
    static int ReportUnavailable(const QString& what);
    friend class CFrameServices;
    friend class CFrameLocationPort;
    friend class CFrameVelocityPort;
    friend class CFrameCalibrPort;
    friend class CFrameFilterEnv;
    // The location module (MainFrameLocation.cpp): made before the desktop windows, ended first
    // when the frame closes (it may ask to save the location).
    void CreateLocation();
    void DestroyLocation();
    // The commands of the stored files (MainFrameFiles.cpp).
    void RegisterFileCommands();
    // The program's calibration environment (the calibration module's).
    ICalibrEnv& CalibrEnv();
    bool IsCalibrOpen() override { return IsCalibrationOpen(); }
    // The stop on the calling thread for a session that ends: busy, then the stop worker's body.
    void StopNow();
    // The running system state (busy, running or paused) or a data file being read.
    bool IsMeasuringOrReading();
    // Before a file's settings replace the channels: until no device set-up, filter upload or
    // round of channel commands runs (the windows go on meanwhile; the operator's input to them
    // waits). False when a measurement started meanwhile: its settings stay, and a message names
    // the file that was not opened.
    bool WaitForChannelWork(const QString& file);
    // The gate of a command on stored files (no measurement, preparation or replay), looked at
    // again once its questions and file prompts are answered: their loops served the frame's
    // notices, and an automatic restart may have started the next measurement. False then, with
    // the message that names the file not opened.
    bool NoMeasurementStarted(const QString& file);
    // Whether the frames of another oscillogram file than the one shown may be looked up now: not
    // under a measurement nor a replay, whose settings and files they would replace (a message
    // says why not).
    bool MayLookUpOtherOsc(const QString& name);

    // The bars, pages, replay, projects and hot keys (the files named above): the file-reading bar
    // and its commands, the commands of the pages, the projects and the hot keys.
    void RegisterReadBarCommands();
    void RegisterPageCommands();
    void RegisterProjectCommands();
    void RegisterHotKeyCommands();
    int AllSomeNone(const std::function<bool(uint32_t)>& on);
    static Qt::CheckState BoxState(int state);
    void ClearGroupSelection();
    void CreateProjectWnd();
    // Conditions of the command-state table that these keep.
    void GatherBarConditions(SCommandConditions& c);
    bool IsProjectOpen() override { return m_Project.bOpen != 0; }
    void AddProjectFile(const QString& path, const QString& kind) override;
    CProjectWnd* m_pProjectWnd = nullptr; // a child of the frame
    std::unique_ptr<CHotKeyTable> m_pHotKeys;
    QMap<uint32_t, QShortcut*> m_HotKeyShortcuts;
    bool m_bHotKeysRegistered = false;
    CNotifyDispatcher m_Notify;
    std::unique_ptr<CMeasSummEnv> m_pMeasEnv;
    // The stored-data views' and filter dialogs' way into the program (holds the filter history).
    std::unique_ptr<CFrameFilterEnv> m_pFilterEnv;
    int m_nFilterViewId = 0;      // number of the next stored-data view
    int m_bParamsFromFile = 0;    // header dialog option "Общие параметры считывать из файла"
    int m_bOpenSdoFile = 0;       // header dialog option "Открыть соответствующий файл OSC"
    std::unique_ptr<CMainMenu> m_pMenu;
    QHash<int, QWidget*> m_ViewBarCtrls;
    CCommandTable m_Commands;
    QMap<UINT, std::function<void(QAction*)>> m_Updates;
    QTimer m_UpdateTimer;
    bool m_bCreated = false;
    bool m_bClosed = false;
    bool m_bQuitRequested = false;
    std::shared_ptr<CCritRecords> m_pCritRecords;
    std::shared_ptr<CEntropySettings> m_pEntropy;
    std::shared_ptr<CLoadingLine> m_pLoadingLine;
    CLinesDlg* m_pLinesDlg = nullptr; // a child of the frame
    // The criterion windows: children of the MDI area, window type 0 (never stored with the desktop).
    QPointer<CEntropyWnd> m_pEntropyWnd;
    QPointer<CLocalDynamicWnd> m_pLocDynWnd;
    QPointer<CSHDiagramWnd> m_pSHDiagramWnd;
    // The services the modules get, what the location module asks of the frame, and the modules
    // (their commands registered with the frame's, their blocks stored with the desktop).
    std::unique_ptr<CFrameLocationPort> m_pLocPort;
    // The modules plugged in, each with the ids of the commands it added.
    std::vector<std::pair<IFrameModule*, std::vector<uint32_t>>> m_Modules;
    void DestroyDataWindows();
    std::unique_ptr<CPostMan> m_pPostMan;
    void CreatePostMan();
    void RegisterWindowCommands();
    void SetStartTimeAll(uint32_t startTime) override;
    // What the desktop does with the correlation and histogram manager and the location manager.
    void PostManCloseAll();
    void PostManSetPage(int page);
    void PostManSetPageCount(int count);
    void PostManRestore();
    void PostManSave();
    void LocalSetPages(int count);
    void LocalSetCurrentPage(int page);
    // After a data file was read: the location names the filtered files it wrote.
    void LocalReportFilterFiles();
    std::unique_ptr<CLocationModule> m_pLocation;
    // The velocity measurement's module (calibration/module) and what it asks of the frame; it goes
    // before the location module and the calibration's environment it uses.
    std::unique_ptr<CFrameVelocityPort> m_pVelPort;
    std::unique_ptr<CVelocityModule> m_pVelocity;
    // The calibration module plugged in (after the location module it uses).
    void PlugCalibration();
    // The velocity module made (after the location module) and its measurement removed.
    void CreateVelocity();
    void DeleteVelocity();
    struct SPrinterDeleter {
        void operator()(QPrinter* printer) const;
    };
    std::unique_ptr<QPrinter, SPrinterDeleter> m_pPrinter;
    std::unique_ptr<CAlarmList> m_pAlarms;
    std::unique_ptr<IAlarmEnv> m_pAlarmEnv;
    CSyncView* m_pSyncView = nullptr; // a child of the frame
    CViewWnd* m_pViewWnd = nullptr;   // in the view bar
};
