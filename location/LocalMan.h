// CLocalMan: the one owner of everything that locates sources in the program: the location groups
// built from a location set-up, with the location settings file they came from. The main frame
// creates one while it creates itself and hands it: the location commands (new, open, edit, close),
// the kernel's notifications 5 (a measurement prepared: RestartGroups, SetGroupsDataHeader),
// 4 (a block finished: ProcessNewData) and 8 (the last block: ProcessNewData with the final flag,
// then SaveLocFilterFiles), the page changes and display commands, and its queries about groups.
//
// The groups are never edited in place: every new, opened or edited location builds all of them
// anew from set-up records, and editing or saving turns the live groups back into records. The
// set-up dialog, the location windows, the channel calibration and the velocity measurement are
// reached through CLocEnv; where the program has none of them, the manager says so and goes on
// with what it has.
#pragma once

#include "CalibrSession.h"
#include "LGroup.h"
#include "LocEnv.h"
#include "LocSetupData.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class CMyWnd;

// A window of the velocity measurement as the display commands reach it (the measurement's
// windows are made above this library).
class IVelocityDisplay
{
public:
    // 1 background, 2 axis colours, 3 channel colours, 4 clear, 5 restore.
    virtual void ViewCommand(int command) = 0;

protected:
    ~IVelocityDisplay() = default;
};

class CLocalMan
{
public:
    explicit CLocalMan(CLocEnv& env);
    virtual ~CLocalMan();
    CLocalMan(const CLocalMan&) = delete;
    CLocalMan& operator=(const CLocalMan&) = delete;

    // ---- the location ---------------------------------------------------------------------------
    // A new location from the set-up dialog; with a path, an empty location settings file is
    // written there instead (the open location stays). 1 done, 0 cancelled (or the location
    // closed at once at the question about channels the system lost while the set-up was open).
    int NewLocation(const QString& path);
    // Reads a location settings file (asking for one when path is empty) and builds its groups; the
    // set-up is shown after reading unless a path is given and interactive is 0. With interactive, a
    // path equal to the open location's file edits the open location instead.
    int OpenLocation(const QString& path, int interactive);
    // Turns the live groups into set-up records, then writes them to the location's file (saveOnly)
    // or shows the set-up and rebuilds the groups on OK; a location closed while the set-up was
    // open (at a channel-count question) is not built again: 0 then.
    int EditLocalCfg(int saveOnly);
    void CloseLocation();
    // The location command's label as what stands: «Изменить локацию» while a location is open,
    // «&Новая локация» while none is.
    void ShowMenuLabel();
    // Offers to save a changed location; the changed flag is cleared only when the location was
    // written, or when the operator chose not to save it. A channel-count change that comes while
    // it asks is taken once it has been answered.
    void QuerySaveLocation();
    void DeleteGroups();
    // The group factory: builds group index from its record (nothing for a code above 9).
    void CreateNewGroup(const CGroup& record, uint32_t index);
    void RestartGroups();

    // ---- notifications and data ---------------------------------------------------------------------
    // The measurement record to the groups that write a location-filtered data file (they open it).
    void SetGroupsDataHeader(const TAG_MEAS_HEADER* measRecord);
    void ProcessNewData(int syncGroup, uint32_t block, int final);
    // The final measurement record: the groups finish their location-filtered data files.
    void SaveLocFilterFiles(const TAG_MEAS_HEADER* measRecord);
    // A channel-count change: the location's groups (a scheme using a channel the system no longer
    // has asks whether to keep the location; «Нет» closes it and ends the change here), then the
    // velocity measurement's share (velocityStep, when given; false when its own question was
    // answered «Нет» and the change ends there), then the channel calibration.
    void UpdateChannelCount(uint32_t channels, const std::function<bool()>& velocityStep = {});
    // Display commands 1 to 5 to every group's location windows and, while a velocity measurement
    // is open, to its windows.
    void UpdateWindows(int command);
    void SetStartTime(uint32_t second);

    // ---- pages ----------------------------------------------------------------------------------------
    void SetPages(int count, const QStringList& names, int apply);
    void SetCurrentPage(int page, int apply);

    // ---- queries (i is a group position) ------------------------------------------------------------
    uint32_t GetGroupCount() const { return m_nGroups; }
    CLGroup* GetGroup(uint32_t i) const { return i < m_Groups.size() ? m_Groups[i].get() : nullptr; }
    int GetGroupType(int i) const;
    uint32_t GetGroupSensorCount(int i) const;
    int GetGroupChannels(int i, std::vector<uint32_t>* out) const;
    int GetAntennaSize(int i) const;
    int ComputeOSCData(int i, uint32_t count, TAG_EV_DATA_OUT* hits);
    int IsPictureGroup(int i) const;
    int FindGroupWindow(const void* window) const;
    // The marks of a selected event (count pairs: a hit's file position and its location
    // values) in every group's location windows; nothing for count 0 or no pairs.
    void SetWindowsOverlay(int count, const int64_t* pairs);
    void ClearWindowsOverlay();

    // ---- the protocol, picture sections and filtered files ----------------------------------------
    // The location paragraph of the test protocol (lines end "\r\n" with crlf, else "\n"); the
    // number of defect zones.
    int GetLocationReport(QString* out, int crlf) const;
    // Alarm actions on a section (a zone of group): 0 query (name, linked picture group; 1 when the
    // section exists), 1 light, -1 put out, section -2 puts out every section of a picture group.
    int PictureSectionAction(int group, int section, QString* name, int* linkedGroup, int action);
    // The section chooser of the alarm editor; 1 when a section was chosen.
    int SelectPictureSections(int group, int* section, QString* name, int* linkedGroup);
    // A zone of group reached its alarm count: lit on its picture group.
    void LightPictureSection(int group, int section);
    // One message naming every location-filtered file the groups wrote (none while the location
    // itself has the data file read again: it names them afterwards).
    void ReportFilterFiles();
    // The location filter of group index in its dialog; on OK the groups restart and the open data
    // file runs through them again: then the filtered-file option (the file's name in *fileName),
    // else 0. A location closed while the dialog was open (at a channel-count question) takes
    // nothing: 0 then.
    int EditLocFilter(int index, QString* fileName);

    bool IsLocationOpen() const { return m_bLocOpen != 0; }
    bool IsVelocityOpen() const { return m_bVelOpen != 0; }
    bool IsCalibrationOpen() const { return m_bCalibrOpen != 0; }
    bool IsModified() const { return m_bLocModified != 0; }
    void SetModified(int on) { m_bLocModified = on; }
    const QString& GetLocFile() const { return m_strLocFile; }
    const QStringList& GetGroupNames() const { return m_GroupNames; }
    int GetCurrentPage() const { return m_nCurPage; }
    int GetPageCount() const { return m_nPages; }

    // ---- channel calibration and velocity measurement (LocalManCalibr.cpp) --------------------
    // The frame builds, runs and deletes both (their engines sit above this library); the manager
    // knows whether each is open (the calibration is then the entry one past the last group), their
    // files, the channel count the velocity sensors need, and keeps their windows' page layouts
    // across rebuilds and closes, for the next calibration or measurement of the same state size.
    void SetCalibrationOpen(int open, const QString& file);
    void SetVelocityOpen(int open, const QString& file, uint32_t channels, int attenWnd);
    const QString& GetCalibrFile() const { return m_strCalibrFile; }
    const QString& GetVelFile() const { return m_strVelFile; }
    uint32_t GetVelChannels() const { return m_nVelChannels; }
    // Takes the current page's state of the calibration windows (a, b; either may be null) and
    // gives both blocks back (null when none was taken).
    void SaveCalibrWindow(CMyWnd* a, CMyWnd* b);
    const std::vector<uint8_t>& CalibrWndState(int which) const;
    // Blocks stored elsewhere (a settings file) replace the kept ones when their size is each
    // window's state size; then the kept states go on every page and the windows show on the
    // current page.
    void PlaceCalibrWindows(CMyWnd* a, CMyWnd* b, const uint8_t* storedA, uint32_t lengthA,
                            const uint8_t* storedB, uint32_t lengthB);
    void SaveVelWindow(CMyWnd* main, CMyWnd* atten);
    // Also keeps the windows of the measurement just opened for the display commands.
    void PlaceVelocityWindows(CMyWnd* main, CMyWnd* atten);

    // The open calibration, which the manager owns once the frame attached it (replacing and
    // closing any earlier one): the kernel's notifications, the one-second tick, the calibration
    // bar's starts and state and the calibration's location-filtered file go through here.
    void AttachCalibration(std::unique_ptr<ICalibrSession> session, const QString& file);
    ICalibrSession* GetCalibration() const { return m_pCalibr.get(); }
    // The worker's operations 0-3 (nothing while no calibration is open).
    void StartCalibrStep();
    void StartCalibration();
    void StartNoiseControl();
    void StartCalibrTest();
    void OnCalibrCommand(int32_t subState, uint32_t modeWord, int32_t view, int32_t flag);
    // Notification 5: the run prepared again, then the filtered file opened with the measurement
    // record when the calibration writes one.
    void SetCalibrDataHeader(const TAG_MEAS_HEADER* measRecord);
    // Notifications 4 (flag 1) and 8 (flag 0): the synchronised view is fed while the calibration
    // is the selected group (syncGroup equals the group count), the view is visible and
    // acquisition runs.
    void ProcessCalibrData(int syncGroup, int flag);
    // The final measurement record: the calibration's filtered file is finished.
    void SaveCalibrFilterFile(const TAG_MEAS_HEADER* measRecord);
    // The layout stays with the manager; nothing is asked or written.
    void CloseCalibration();
    // The calibration's location filter in the filter dialog (gate, dead time, filtered file);
    // the filtered-file option (its name in *fileName) on OK, else 0.
    int EditCalibrFilter(QString* fileName);

protected:
    // The location groups' share of a channel-count change; false when the operator closed the
    // location at its question.
    bool UpdateLocChannelCount(uint32_t channels);
    // The save question itself; a channel-count change that waited for an answer, taken.
    void AskSaveLocation();
    void TakeWaitingCount();
    // Group i, or the open calibration's group for any other i (null when none).
    const CLGroup* GroupOrCalibration(int i) const;
    // The records of the live groups, as EditLocalCfg gives them to the set-up.
    bool FillSetup(CLocSetupData& setup, std::vector<int32_t>* oldAmpOptions);
    // Builds the location from a set-up (new, open and edit); oldAmp (edit only) holds the old
    // location-amplitude window options by position.
    // fresh (a new or opened location): the channel count the location is built for becomes
    // channels, the system's count as read before the dialog; when the system's count differs
    // by now, the location takes that change as at its notice. False when the location was
    // closed at its question (nothing more is done then).
    bool BuildFromSetup(const CLocSetupData& setup, const std::vector<int32_t>* oldAmp, bool fresh,
                        uint32_t channels);
    CLocSetupData MakeSetup();
    bool WriteLocation(const QString& path);
    // The page and graph states of a group's windows into the record's window-state blocks (page
    // states of the record's page); a failure is reported and ends the taking for this group.
    void TakeWindowStates(const CLocGroupViews& views, CGroup& record);
    // The record's window-state blocks applied to the windows of a group just built (record
    // index): page states on every page, then each such window shown on the group's page as
    // stored. A block whose size is not the window's state size is ignored.
    void PutWindowStates(const CLocGroupViews& views, const CGroup& record, uint32_t index, int page);

    CLocEnv& m_Env;
    uint32_t m_nGroups = 0;
    std::vector<std::unique_ptr<CLGroup>> m_Groups;
    std::vector<CLocGroupViews*> m_Views; // per group, handed back to the environment
    QString m_strLocFile, m_strVelFile, m_strCalibrFile;
    int m_nCurPage = 0;
    int m_nPages = 1;
    uint32_t m_nLocChannels = 0;
    std::vector<uint8_t> m_ResetLocWnd;
    std::vector<uint8_t> m_GroupChanged;
    std::vector<int32_t> m_ResetAmpWnd;
    QStringList m_PageNames;
    QStringList m_GroupNames;
    int32_t m_bLocOpen = 0, m_bVelOpen = 0, m_bCalibrOpen = 0;
    // Counts the closes (every DeleteGroups): an edit or a filter finds its location gone.
    uint32_t m_nLocSerial = 0;
    // The operator is being asked about the location (nested questions counted); a channel count
    // that came meanwhile, taken once the answer is given.
    int m_nAsking = 0;
    bool m_bCountWaits = false;
    uint32_t m_nWaitingCount = 0;
    int32_t m_bLocModified = 0, m_bVelModified = 0;
    int32_t m_bReloading = 0;
    int32_t m_bVelAttenWnd = 0;
    uint32_t m_nVelChannels = 0;
    std::vector<uint8_t> m_CalibrWndStateA, m_CalibrWndStateB, m_VelWndState, m_VelAttenWndState;
    QPointer<QObject> m_pVelWnd, m_pVelAttenWnd; // the open velocity measurement's windows
    std::unique_ptr<ICalibrSession> m_pCalibr;
};
