// The location engine's view of the program: the kernel side of CKernelLocEnv, and what the frame
// gives the location (the measurement's start second, the criteria, the location menu label, the
// desktop, the folders of the file prompts, the data file read again, the group list, the group
// windows) with the location's own dialogs: the set-up, the zone choice and the location filter.
#pragma once

#include "location/KernelLocEnv.h"

class CLocalMan;
class IFrameServices;
class ILocationFrame;

class CLocationEnv : public CKernelLocEnv
{
public:
    CLocationEnv(CKernel& kernel, IFrameServices& services, ILocationFrame& frame)
        : CKernelLocEnv(kernel), m_Services(services), m_Frame(frame)
    {
    }

    // The manager the zone lights go to (set once it is made).
    void SetManager(CLocalMan* man) { m_pMan = man; }

    uint32_t StartTime() override;
    const TAGGbtCritData* GbtCrit() override;
    uint32_t ProgramVersion() override;
    QString GetFolder(const QString& type, int forSave, const QString& path) override;
    void StoreFolder(const QString& path, const QString& type, int mode) override;
    void ReportUnavailable(const QString& what) override;
    int RecordedSelection(SLocRect* rect) override;
    void SetMenuItemText(uint32_t command, uint32_t stringId) override;
    void SaveState() override;
    int ReloadDataFile(int reopen) override;
    int RunSetupDialog(CLocSetupData& setup) override;
    void FillGroupCombo() override;
    void ClearEventHits() override;
    bool SyncViewVisible() override;
    void SyncViewAddRecords(const TAG_EV_DATA_OUT* hits, uint32_t count) override;
    QStringList MarkerTexts() override;
    uint32_t DataFileFlags() override;
    // The location windows of a group, in the frame's window area and window list.
    CLocGroupViews* CreateGroupViews(CLGroup& group) override;
    void DestroyGroupViews(CLocGroupViews* views) override;
    void LightZone(int group, int zone) override;
    int RunLocFilterDialog(CGroup& record, int axes) override;
    int ChooseZone(const std::vector<TAGLocCritData>& zones, const QStringList& names,
                   const std::vector<uint32_t>& ids, int* section, int* picture) override;

private:
    IFrameServices& m_Services;
    ILocationFrame& m_Frame;
    CLocalMan* m_pMan = nullptr;
};
