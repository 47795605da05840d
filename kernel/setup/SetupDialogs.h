// CSetupDialogs: the kernel's own set-up dialogs as the hardware manager asks for them. The channel
// set-up sheet is made at its first use and kept as long as this object; the profiles dialog, the
// system set-up sheet and the configuration wizard are made for each run.
// A module report on the acquisition thread reaches the open sheet only as a copy handed to the
// user-interface thread, so the sheet's working copy is touched by that thread alone.
#pragma once

#include "kernel/hardware/HardDialogs.h"

#include <QPointer>

#include <atomic>

#include <memory>

class CKernel;
class CGenChanSetupMod;

class CSetupDialogs : public CHardDialogs
{
public:
    explicit CSetupDialogs(CKernel* kernel);
    ~CSetupDialogs() override;

    bool Profiles(SProfiles& io) override;
    bool ChannelSheet(SChannelSheet& io) override;
    bool SystemSheet(SSystemSheet& io) override;
    bool Wizard(SWizard& out) override;
    void ModuleInfo(const QStringList& lines) override;
    void ChannelReported(uint32_t channel, const TAGChanRecord& record, const TAGChanCaps& caps, int keepSelection,
                         uint32_t filterId) override;
    void TimerStateChanged() override;

    // The sheet (null before its first use).
    CGenChanSetupMod* Sheet() const;

private:
    CKernel* m_pKernel;
    QPointer<CGenChanSetupMod> m_pSheet;
    // The sheet while it runs (null otherwise): what the other threads may hand their copies to.
    std::atomic<CGenChanSetupMod*> m_pOpen{nullptr};
};

// The kernel's set-up dialogs for a hardware manager made by the kernel.
std::unique_ptr<CHardDialogs> MakeSetupDialogs(CKernel* kernel);
