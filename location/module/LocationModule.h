// The location's part of the main frame: it owns the location manager (CLocalMan) and its
// environment, adds the Location menu's commands (new or changed location, open, close, the view
// bar's location filter), opens location files and writes the report line of each, gives the
// protocol its paragraph and the alarms their picture sections, and carries out what the kernel's
// notifications ask of the location (new data blocks, restarts, the measurement record, the
// filtered files, the windows' display commands, the channel count, the pages). It sets the
// location set-up dialogs onto the kernel and installs the scheme editors when it is made.
#pragma once

#include "location/ClusterLegend.h"
#include "shell/FrameModule.h"
#include "shell/ModuleNotify.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CKernel;
class CLocEnv;
struct TAG_EV_DATA_OUT;
class CLocalMan;
class CLocationEnv;
class ILocationFrame;

class CLocationModule : public IFrameModule, public ILocationNotify
{
public:
    CLocationModule(CKernel& kernel, IFrameServices& services, ILocationFrame& frame);
    // Asks to save a changed location.
    ~CLocationModule() override;
    CLocationModule(const CLocationModule&) = delete;
    CLocationModule& operator=(const CLocationModule&) = delete;

    CLocalMan& Manager() { return *m_pMan; }
    // The location's environment (the channel calibration's group uses it too).
    CLocEnv& Env();
    bool IsOpen() const;

    void RegisterCommands(CCommandTable& table) override;
    // Before the program ends: the save question of a changed location, asked while the frame is
    // whole, before it stores its desktop and asks about the settings. False (the frame stays)
    // when the operator chose to save and no file was written.
    bool QueryClose() override;
    // The location command reads «Изменить локацию» again while a location is open.
    void RelabelMenu() override;

    // ---- the commands ----
    // A new location (none open, or a data file being read), else the open one changed.
    void NewOrEdit();
    // The location filter of the group chosen in the view bar; the filtered file offered for opening.
    void EditFilter();
    void Close();
    // Opens a location file (empty path: asks for one) and writes the report line; 1 when opened.
    int OpenFile(const QString& path, int flag);
    // The group list and the current page shown after the location changed.
    void ShowLocation();

    // ---- the protocol and the alarms ----
    // The location's paragraph of the protocol; empty without a location.
    QString Report(int crlf);
    void PictureAlarm(int group, int section, int putOut);
    // A section (zone) of a group for the alarm editor: its name and the picture group that shows
    // it; false when the group has no such section.
    bool PictureSectionInfo(int group, int section, QString* name, int* pictureGroup);
    // The operator picks a section of the group from its zone list; false when none was chosen.
    bool ChoosePictureSection(int group, int* section, int* pictureGroup);

    // ---- what the kernel's notifications ask ----
    void ReportFilterFiles();
    void ProcessNewData(int group, uint32_t block, int final);
    void RestartGroups();
    void SetGroupsDataHeader();
    void SaveFilterFiles();
    void UpdateWindows(int command);
    // A channel-count change: the location, then the velocity measurement's share (velocityStep,
    // false when it ends the change), then the channel calibration; «Нет» to the location's or the
    // velocity measurement's question ends it there.
    void UpdateChannelCount(uint32_t count, const std::function<bool()>& velocityStep = {});
    // The measurement's start second, the groups' origin (given once per measurement).
    void SetStartTime(uint32_t startTime);
    void SetPages(int count, const QStringList& names);
    // The page shown; apply 0: the windows were already shown or hidden for it.
    void SetCurrentPage(int page, int apply = 1);

    // ---- what the frame's view bar, desktop, pages, project and picked events ask of the groups ----
    uint32_t GetGroupCount() const;
    QStringList GetGroupNames() const;
    // The channel calibration's group is open (the last entry of the view bar's list).
    bool IsCalibrationOpen() const;
    int GetGroupType(int group) const;
    uint32_t GetGroupSensorCount(int group) const;
    int GetGroupChannels(int group, std::vector<uint32_t>* out) const;
    int IsPictureGroup(int group) const;
    int GetAntennaSize(int group) const;
    // The group whose window window is, -1 for none.
    int FindGroupWindow(const void* window) const;
    // A new location from a settings file (a project's location).
    int NewLocation(const QString& path);
    // A picked event's hits located in the group; its marks over the location windows.
    int ComputeOSCData(int group, uint32_t count, TAG_EV_DATA_OUT* hits);
    void SetWindowsOverlay(int count, const int64_t* pairs);
    void ClearWindowsOverlay();
    // The program's cluster legend (the location's settings files carry it; the views draw by it).
    static const TAGClusterLegend& ClusterLegend();

private:
    // What the frame's notification dispatcher asks (the calls above).
    bool IsLocationOpen() const override { return IsOpen(); }
    void LocalProcessNewData(int group, UINT block, int final) override { ProcessNewData(group, block, final); }
    void LocalRestartGroups() override { RestartGroups(); }
    void LocalSetGroupsDataHeader() override { SetGroupsDataHeader(); }
    void LocalSaveLocFilterFiles() override { SaveFilterFiles(); }
    void LocalUpdateWindows(LPARAM command) override { UpdateWindows(int(command)); }

    CKernel& m_Kernel;
    IFrameServices& m_Services;
    ILocationFrame& m_Frame;
    std::unique_ptr<CLocationEnv> m_pEnv;
    std::unique_ptr<CLocalMan> m_pMan;
    // The start second the groups count their intervals from in this measurement (0: not given to
    // them yet since they restarted).
    uint32_t m_nStartTime = 0;
};
