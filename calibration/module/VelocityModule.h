// The velocity measurement's part of the main frame: it owns the measurement (CVelocityMeas), its
// settings, its kernel environment and its two histogram windows, adds the three commands of the
// Location menu's velocity items (new or changed measurement, open, close), opens and saves its
// .vfg settings files, and carries out what the kernel's notifications ask of it (new data, the
// oscillogram's velocity, a restart, the channel count). The location manager keeps where its
// windows stand and whether it is open (for the location's settings file).
#pragma once

#include "shell/FrameModule.h"
#include "shell/ModuleNotify.h"

#include <QString>

#include <cstdint>
#include <memory>

class CKernel;
class CLocationModule;
class CVelocityDlg;
class CVelocityHistWnd;
class CVelocityKernelEnv;
class CVelocityMeas;
class CVelocitySettings;
class ICalibrEnv;

// What the velocity module needs of the frame beyond the common services.
class IVelocityFrame
{
public:
    virtual ~IVelocityFrame() = default;
    // The program's calibration environment (the channels, the kernel's calibration records).
    virtual ICalibrEnv& CalibrEnv() = 0;
    // No data file is being read (nor its reading paused).
    virtual bool IsFileReadingIdle() = 0;
    // The open data file read again (the measurement takes its hits).
    virtual int ReloadDataFile(int reopen) = 0;
    // The velocity marked in the frame's oscillogram windows.
    virtual void MarkOscVelocity(uint32_t velocity) = 0;
    // The location module (null without one).
    virtual CLocationModule* Location() = 0;
};

class CVelocityModule : public IFrameModule, public IVelocityNotify
{
public:
    CVelocityModule(CKernel& kernel, IFrameServices& services, IVelocityFrame& frame);
    ~CVelocityModule() override;
    CVelocityModule(const CVelocityModule&) = delete;
    CVelocityModule& operator=(const CVelocityModule&) = delete;

    void RegisterCommands(CCommandTable& table) override;
    // Before the program ends: the save question of changed settings (the frame stores its
    // desktop afterwards). False (the frame stays) when the operator chose to save and no file
    // was written.
    bool QueryClose() override;
    // The velocity command reads «Изменить измерение скорости» again while a measurement is open.
    void RelabelMenu() override;

    bool IsOpen() const { return m_pVelocity != nullptr; }
    CVelocityMeas* Measurement() const { return m_pVelocity.get(); }

    // A new measurement from the settings dialog (with a path: only its settings file written).
    int New(const QString& path);
    // Opens a settings file (empty path: asks for one); interactive: the dialog is shown on it.
    int Open(const QString& path, bool interactive);
    // The settings dialog on the open measurement (saveOnly: its file written, no dialog).
    int Edit(int saveOnly);
    // Asks to save changed settings, then closes the measurement and its windows.
    void Close();
    // The measurement and its windows removed (the frame's end).
    void Delete();

    // ---- what the kernel's notifications ask ----
    void ProcessData(int flag);
    void Restart();
    // The system's channel count changed: a measurement using a channel beyond it asks whether to
    // go on with it. false when the answer «Нет» closed it (the change ends there).
    bool ChannelCount(uint32_t count);

private:
    // What the frame's notification dispatcher asks (the calls above).
    bool IsVelocityOpen() const override { return IsOpen(); }
    void LocalProcessVelocityData(int flag) override { ProcessData(flag); }
    void LocalRestartVelocity() override { Restart(); }

    // The measurement made from settings for a system of count channels.
    bool Build(const CVelocitySettings& set, uint32_t count);
    // The measurement made from the dialog's settings, offered for count channels, and started;
    // fresh: a new or opened one (its histograms' axes set anew, the command reads «Изменить»).
    // 0 when nothing was made or a channel count that changed meanwhile closed it again.
    int Built(const CVelocityDlg& dlg, uint32_t count, bool fresh);
    // Asks to save changed settings (their own file, or one the operator names).
    void QuerySave();
    void AskSave();
    // A channel-count change that waited for the operator's answer, taken by the measurement.
    void TakeWaitingCount();

    CKernel& m_Kernel;
    IFrameServices& m_Services;
    IVelocityFrame& m_Frame;
    uint32_t m_nNeed = 0;     // channels the open measurement's sensors take
    // The channel count the measurement goes on with: its need, or the fewer channels the operator
    // chose to keep it on; a count below it asks again.
    uint32_t m_nChannels = 0;
    std::unique_ptr<CVelocityKernelEnv> m_pEnv;
    std::unique_ptr<CVelocitySettings> m_pSet;
    std::unique_ptr<CVelocityMeas> m_pVelocity;
    CVelocityHistWnd* m_pWnd = nullptr;
    CVelocityHistWnd* m_pAttenWnd = nullptr;
    int m_bModified = 0;
    // Counts the closes: an edit finds its measurement closed while its dialog was open.
    uint32_t m_nCloseSerial = 0;
    // The operator is being asked about the measurement (nested questions counted); a channel
    // count that came meanwhile, taken once the answer is given.
    int m_nAsking = 0;
    bool m_bCountWaits = false;
    uint32_t m_nWaitingCount = 0;
};
