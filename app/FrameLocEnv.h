// The location engine's view of the program: the kernel side of CKernelLocEnv, and the main
// frame's part (the measurement's start second, the criteria, the location menu label, the desktop,
// the folders of the file prompts, the location set-up dialog). The location windows join with their own
// subsystem; until then the engine reports them as not available.
#pragma once

#include "location/KernelLocEnv.h"

class CMainFrame;

class CFrameLocEnv : public CKernelLocEnv
{
public:
    CFrameLocEnv(CKernel& kernel, CMainFrame& frame) : CKernelLocEnv(kernel), m_Frame(frame) {}

    uint32_t StartTime() override;
    const TAGGbtCritData* GbtCrit() override;
    uint32_t ProgramVersion() override;
    QString GetFolder(const QString& type, int forSave, const QString& path) override;
    void StoreFolder(const QString& path, const QString& type, int mode) override;
    void ReportUnavailable(const QString& what) override;
    void SetMenuItemText(uint32_t command, uint32_t stringId) override;
    void SaveState() override;
    int ReloadDataFile(int reopen) override;
    int RunSetupDialog(CLocSetupData& setup) override;
    void FillGroupCombo() override;
    // The location windows of a group, in the frame's MDI area and window list.
    CLocGroupViews* CreateGroupViews(CLGroup& group) override;
    void DestroyGroupViews(CLocGroupViews* views) override;
    void LightZone(int group, int zone) override;
    int RunLocFilterDialog(CGroup& record, int axes) override;
    int ChooseZone(const std::vector<TAGLocCritData>& zones, const QStringList& names,
                   const std::vector<uint32_t>& ids, int* section, int* picture) override;

private:
    CMainFrame& m_Frame;
};
