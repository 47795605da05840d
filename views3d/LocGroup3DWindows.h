// CLocGroup3DWindows: a location group's windows together with its 3-D model window
// (C3DLocalWnd). The vessel groups (cylinder, sphere, head, cone) describe their model through the
// scheme of their location map, which is kept here; the volumetric and picture groups through
// their 3-D sensor points. The window is made with the group, set up at every restart, fed the
// located points, lit by the zone alarms and removed with the group.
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

    // The model fields of a 3-D window from a group's map scheme (vessel kinds 2, 3, 4 and 8).
    static void FillFromScheme(C3DLocalWnd& w, int kind, const SLocSchemeSetup& s, uint32_t channels);

    // ---- CLocGroupViews ----
    int SetupScheme(int role, const SLocSchemeSetup& scheme, int reset, int option) override;
    int SetupModel() override;
    void AddModelPoint(int32_t x, int32_t y) override;
    void AddModelPoint3D(int32_t x, int32_t y, int32_t z) override;
    void MarkNewEvents() override;
    void ViewCommand(int command) override;
    bool OwnsWindow(const void* window) const override;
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
    // The last map scheme, with its own copy of the sensor points.
    SLocSchemeSetup m_Scheme;
    std::vector<CLocalPoint> m_SchemePoints;
    bool m_bHaveScheme = false;
};
