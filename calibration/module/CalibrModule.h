// The channel calibration's part of the main frame. It adds the four calibration items of the
// Location menu (new, open, change, close) and the calibration bar's commands (the stages, the
// option, start, stop, pause, continuation, the bar shown or hidden), fills the bar, and keeps the
// bar's state: the stage chosen (noise-level control, calibration test, main calibration, third
// stage), the option and the run state (stopped, running, paused), and which stages the settings
// allow. Accepted settings build the calibration (its windows, engine and worker, CCalibrControl),
// which the location manager then owns; the module switches to the calibration's hardware profile
// and back, opens .clb files with their report line, and carries out what the kernel's
// notifications ask of the calibration (new data, the measurement record, the filtered file, the
// next step). The calibration's kernel environment and worker hooks outlive the location manager.
#pragma once

#include "shell/FrameModule.h"
#include "shell/ModuleNotify.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class CCalibrControl;
class CCalibrKernelEnv;
class CCalibrKernelRun;
class CCalibrSettings;
class CCalibratDlg;
class CKernel;
class CLocationModule;
class ICalibrEnv;
class QAction;
class QIcon;
class QToolBar;
struct TAG_MEAS_HEADER;

// What the calibration module needs of the frame beyond the common services.
class ICalibrFrame
{
public:
    virtual ~ICalibrFrame() = default;
    // The location module (null without one): its manager holds the open calibration.
    virtual CLocationModule* Location() = 0;
    // The measurement record the calibration's data and filtered files carry.
    virtual TAG_MEAS_HEADER* MeasRecord() = 0;
    // Runs fn on the user-interface thread and waits for it (from the calibration's worker).
    virtual void RunOnUiThread(const std::function<void()>& fn) = 0;
    // Runs fn later on the user-interface thread (dropped when the frame is gone).
    virtual void QueueOnUiThread(std::function<void()> fn) = 0;
    // The view bar's group list filled again; and with it the current page shown again.
    virtual void FillGroupCombo() = 0;
    virtual void PageDisplay() = 0;
    // The hardware-profile selector filled again, and enabled or disabled.
    virtual void FillProfileCombo() = 0;
    virtual void EnableProfileCombo(bool enable) = 0;
    // The channel's colour marks in the data windows.
    virtual void DrawChannelColors(int channel) = 0;
    // A time marker with a stage text, inserted as the operator's and the alarms' markers are
    // (user-interface thread).
    virtual void InsertMarker(const QString& text) = 0;
    // The title of the program's questions.
    virtual QString SystemTitle() = 0;
    // The calibration bar the frame placed (hidden at first), and a command's action for it with
    // its tool-bar image.
    virtual QToolBar* CalibrBar() = 0;
    virtual QAction* AddBarCommand(uint32_t command, const QString& tip, const QIcon& icon) = 0;
};

class CCalibrModule : public IFrameModule, public ICalibrNotify
{
public:
    CCalibrModule(CKernel& kernel, IFrameServices& services, ICalibrFrame& frame);
    ~CCalibrModule() override;
    CCalibrModule(const CCalibrModule&) = delete;
    CCalibrModule& operator=(const CCalibrModule&) = delete;

    // The Location menu's calibration items and the calibration bar's commands; the bar is filled.
    void RegisterCommands(CCommandTable& table) override;

    // ---- the settings ----
    // The settings dialog on new settings; 1 when the calibration was built.
    int New();
    // A .clb file (empty: chosen in the file dialog) into the settings; interactive shows the
    // dialog on it (the open calibration's own file: its settings changed). 1 when built.
    int Open(const QString& path, bool interactive);
    // The open calibration's settings in the dialog; rebuilt on OK. 1 when rebuilt.
    int Edit();
    // The calibration closed; its layout stays with the location manager. Nothing is asked.
    void Close();
    // A calibration made or opened: the page shown again with its windows, the bar shown.
    void Show();
    // A .clb file opened without the dialog (a command line or a project); the protocol line
    // tells whether it loaded.
    int OpenFile(const QString& path);
    const CCalibrSettings* Settings() const { return m_pSet.get(); }
    const QString& File() const { return m_strFile; }

    // ---- the calibration and its environments ----
    bool IsOpen() const;
    // The open calibration, which the location manager holds (null when none).
    CCalibrControl* Control() const;
    // The program's calibration environment (made on first use).
    ICalibrEnv& Env();
    // The calibration's acquisition over the kernel, with the frame's hooks (made on first use).
    CCalibrKernelRun& Run();

    // ---- the bar's state ----
    // Values out of range leave a field as it is.
    void SetModes(int run, int stage, int test, int option);
    void GetModes(int* run, int* stage, int* test, int* option) const;
    // Which stages the settings allow (-1 leaves a value as it is).
    void SetOptions(int noise, int test, int third);
    // The calibration runs on the devices (a measurement runs, the calibration open and running).
    int IsRunning();
    // Run state, stage, test flag and option handed to the calibration.
    void ForwardModes();
    // With a stored file loaded or replayed, stage 0 becomes the main calibration, running.
    void ApplyModes();
    // To (1) or back from (0) the hardware profile named in the settings.
    void SwitchProfile(int toCalibration);
    // The chosen stage started on the calibration worker.
    void StartStage();
    // A main calibration chosen and stopped waits for the measurement's start.
    bool WaitsForMeasStart() const { return m_nModes[0] == 0 && m_nModes[1] == 1; }
    // A measurement started (its worker): the test flag goes.
    void MeasStarted() { m_nModes[2] = 0; }
    // The measurement stopped: the work profile back, a running calibration stopped.
    void MeasStopped();

    // ---- the bar's commands ----
    void OnNoise();
    void OnTest();
    void OnMain();
    void OnThird();
    void OnOption();
    void OnStartCmd();
    void OnStop();
    void OnPause();
    void OnContinue();
    bool IsBarVisible() const;

    // ---- what the kernel's notifications ask ----
    void ProcessData(int group, int flag);
    void SetDataHeader();
    void SaveFilterFile();
    void StartStep();

    // The bar's state: run (0 stopped, 1 running, 3 paused), stage, test flag, option.
    int m_nModes[4] = {1, 0, 0, 0};
    // The stages the settings allow.
    int m_nEnable3 = 0;
    int m_nEnableTest = 1;
    int m_nEnableNoise = 1;

private:
    // What the frame's notification dispatcher asks (the calls above).
    bool IsCalibrationOpen() const override { return IsOpen(); }
    void LocalProcessCalibrData(int group, int flag) override { ProcessData(group, flag); }
    void LocalSetCalibrDataHeader() override { SetDataHeader(); }
    void LocalSaveCalibrFilterFile() override { SaveFilterFile(); }
    void StartCalibrStep() override { StartStep(); }

    // The settings dialog made on the program's environment with the calibration windows' layout.
    void PrepareDialog(CCalibratDlg& dlg);
    void Keep(const CCalibratDlg& dlg);
    // Builds the calibration from the settings kept; false when it could not be built.
    bool Build();
    // The calibration's hardware profile made when it is named and missing (not switched to).
    void CopyProfileIfNamed();
    void FillBar();

    CKernel& m_Kernel;
    IFrameServices& m_Services;
    ICalibrFrame& m_Frame;
    std::unique_ptr<CCalibrKernelEnv> m_pEnv;
    std::unique_ptr<CCalibrKernelRun> m_pRun;
    // The calibration's start asked for by its worker is queued and not yet done: further asks
    // meanwhile are the same start (one question, one start).
    std::atomic<bool> m_bStartQueued{false};
    std::unique_ptr<CCalibrSettings> m_pSet;
    QString m_strFile;
    QString m_strWorkProfile; // the profile the calibration's profile replaced
};
