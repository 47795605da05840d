// CLocGroup3DWindows: a location group's windows together with its 3-D model window
// (C3DLocalWnd). The window is made with the group and goes on the group's page with its other
// windows; the group sets its model up at every restart (the vessel groups, cylinder, sphere, head
// and cone, from their geometry, the volumetric group from its volume and sensors), feeds it the
// located points; the zone alarms light it; it is removed with the group. A 3-D picture group sets
// its model (its box and sensors in space) up at every restart too.
#pragma once

#include "location/LocGroupWindows.h"

#include <QPointer>

#include <vector>

class C3DLocalWnd;

class CLocGroup3DWindows : public CLocGroupWindows
{
public:
    CLocGroup3DWindows(CLGroup& group, SLocWndHost host);
    ~CLocGroup3DWindows() override;

    // Makes the 3-D window when the group asks for one (after CreateWindows).
    void Create3DWindow();
    C3DLocalWnd* ModelWnd() const;

    // The model fields of a 3-D window.
    static void FillModel(C3DLocalWnd& w, const SLocModelSetup& model);

    // The group's windows with the 3-D window after the location map.
    std::vector<CMyWnd*> Windows() const override;
    void DestroyWindows() override;

    // ---- CLocGroupViews ----
    int SetupModel(const SLocModelSetup& model) override;
    void AddModelPoint(int32_t x, int32_t y, int counted) override;
    void AddModelPoint3D(int32_t x, int32_t y, int32_t z) override;
    void MarkNewEvents() override;
    void ViewCommand(int command) override;
    void LightZone(const TAGLocCritData* zone) override;
    void ExtinguishZone(const TAGLocCritData* zone) override;
    void ClearPictureHighlight() override;
    void LoadMesh(const QString& fileName) override;
    bool GetMeshFileName(QString* name) const override;
    CMyWnd* StateWindow(int kind) const override;

private:
    CLGroup& m_Group3D;
    SLocWndHost m_Host3D;
    QPointer<C3DLocalWnd> m_pModel;
};
