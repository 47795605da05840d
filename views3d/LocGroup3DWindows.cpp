/*
 * Adds a 3-D model window to the windows of a location group. Create3DWindow decides from the
 * group's type and settings whether there is one, creates it and hands it to the host; SetupModel
 * then fills and builds the model, and located points and zone alarms follow. Overrides that
 * concern all windows call the base class first and then the model window. The window is held by a
 * QPointer, so every use tests it and does nothing when the window is absent or already deleted.
 */
#include "LocGroup3DWindows.h"

#include "common/ModuleStrings.h"
#include "common/TextField.h"
#include "location/Group.h"
#include "location/LGroup.h"
#include "views3d/3DLocalWnd.h"
#include "windows/WndStrings.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QStyle>

namespace
{

// The 3-D window's title for a location type (0: the group's number and name only).
uint32_t ModelTitle(int type)
{
    switch (type) {
    case LOC_TYPE_CYLINDER:
        return locwnd::IDS_MODEL_CYLINDER;
    case LOC_TYPE_SPHERE:
        return locwnd::IDS_MODEL_SPHERE;
    case LOC_TYPE_BOTTOM:
        return locwnd::IDS_MODEL_HEAD;
    case LOC_TYPE_CONE:
        return locwnd::IDS_MODEL_CONE;
    case LOC_TYPE_VOLUME:
        return locwnd::IDS_MAP_VOLUME;
    default:
        // The picture type ends here although it can have a model window; its title is built from
        // number and name.
        return 0;
    }
}

bool HasModelWindow(int type)
{
    return type == LOC_TYPE_CYLINDER || type == LOC_TYPE_SPHERE || type == LOC_TYPE_BOTTOM ||
           type == LOC_TYPE_CONE || type == LOC_TYPE_VOLUME || type == LOC_TYPE_PICTURE;
}

} // namespace

CLocGroup3DWindows::CLocGroup3DWindows(CLGroup& group, SLocWndHost host)
    : CLocGroupWindows(group, host), m_Group3D(group), m_Host3D(std::move(host))
{
}

CLocGroup3DWindows::~CLocGroup3DWindows()
{
    // The base destructor can no longer reach this override, so the model window has to be taken
    // down here, while m_pModel and the host callbacks still exist.
    CLocGroup3DWindows::DestroyWindows();
}

std::vector<CMyWnd*> CLocGroup3DWindows::Windows() const
{
    std::vector<CMyWnd*> all = CLocGroupWindows::Windows();
    if (C3DLocalWnd* w = m_pModel.data()) {
        // After the location map when there is one: the order the group's windows are placed in.
        all.insert(all.begin() + (Map() ? 1 : 0), w);
    }
    return all;
}

void CLocGroup3DWindows::DestroyWindows()
{
    if (C3DLocalWnd* w = m_pModel.data()) {
        // The host forgets the window before it is destroyed, so that it is not left holding a
        // pointer to it. A second call finds m_pModel null and goes on to the base class.
        if (m_Host3D.fnRemove)
            m_Host3D.fnRemove(w);
        w->DestroyWindow();
    }
    m_pModel = nullptr;
    CLocGroupWindows::DestroyWindows();
}

C3DLocalWnd* CLocGroup3DWindows::ModelWnd() const
{
    return m_pModel.data();
}

void CLocGroup3DWindows::Create3DWindow()
{
    const int type = m_Group3D.GetType();
    // Also makes repeated calls harmless: an existing model window is kept, not doubled.
    if (!m_Host3D.pArea || m_pModel || !HasModelWindow(type))
        return;
    CGroup settings;
    m_Group3D.GiveSettings(settings);
    // The volume always shows its model; the picture when it is a 3-D one (antenna kind 0); the
    // vessels when their third-window option asks for it.
    const bool wanted = type == LOC_TYPE_VOLUME    ? true
                        : type == LOC_TYPE_PICTURE ? settings.m_nAntenna == 0
                                                   : settings.m_nSchemeWord != 0;
    if (!wanted)
        return;
    // The picture is a mesh model (window type 34); the vessels take their orientation.
    int param = 0;
    if (type == LOC_TYPE_PICTURE)
        param = 34;
    else if (type == LOC_TYPE_BOTTOM)
        param = 1;
    else if (type != LOC_TYPE_VOLUME)
        param = settings.m_nSchemeVariant;
    QString title;
    if (const uint32_t id = ModelTitle(type)) {
        title = zk::LoadString(id);
        // The number goes in before the name, so a "%d" inside a group's name is left as it is.
        title.replace(QStringLiteral("%d"), QString::number(m_Group3D.GetNumber()));
        title.replace(QStringLiteral("%s"), m_Group3D.GetName());
    } else {
        // Both arguments are filled in by one call, so a "%1" inside the name is not expanded
        // again. Group 3 named Tank becomes "3. Tank".
        title = QStringLiteral("%1. %2").arg(QString::number(m_Group3D.GetNumber()), m_Group3D.GetName());
    }
    auto* w = new C3DLocalWnd;
    if (!w->Create(title, m_Host3D.pArea, 7, type, param)) {
        // Neither the host nor m_pModel knows the window yet, so deleting it is all the cleanup
        // needed here.
        delete w;
        return;
    }
    // Set before the host receives the window, because GetPageState uses this flag when it writes
    // the show state of a page.
    w->m_bLocationWnd = 1;
    // The volume's window opens at the corner, the vessels' one cascade step in.
    QStyle* style = QApplication::style();
    const int step = type == LOC_TYPE_VOLUME || type == LOC_TYPE_PICTURE
                         ? 0
                         : style->pixelMetric(QStyle::PM_TitleBarHeight) +
                               style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    if (w->Frame())
        w->Frame()->setGeometry(step, step, 300, 300);
    if (m_Host3D.fnAdd)
        m_Host3D.fnAdd(w);
    m_pModel = w;
}

void CLocGroup3DWindows::FillModel(C3DLocalWnd& w, const SLocModelSetup& m)
{
    // Only copies fields; the window shows nothing new until its own SetupModel runs, which the
    // member SetupModel calls right after this.
    w.m_nSchemeKind = m.nKind;
    w.m_nSensors = m.nSensors;
    w.m_nMarkerSize = m.nSensorSize;
    w.m_nLength = m.nLength;
    w.m_nRadius = m.nRadius;
    w.m_nWidth = m.nWidth;
    w.m_nX0 = m.nShiftX;
    w.m_nY0 = m.nShiftY;
    w.m_nHead1 = m.nHead1;
    w.m_nHead2 = m.nHead2;
    w.m_nDisplayParam = m.nDisplayParam;
    // The point style follows the model variant: the arbitrary antenna's cells and the picture's
    // points stand alone.
    w.m_nPointStyle = m.nAntenna;
    w.m_arrPoints = m.aPoints;
    w.m_arrPoints3D = m.aPoints3D;
}

int CLocGroup3DWindows::SetupModel(const SLocModelSetup& model)
{
    C3DLocalWnd* w = m_pModel.data();
    // Having no model window counts as success, so a group without one is not reported as failed;
    // 0 means that the window could not build its model.
    if (!w)
        return 1;
    FillModel(*w, model);
    return w->SetupModel() ? 1 : 0;
}

void CLocGroup3DWindows::AddModelPoint(int32_t x, int32_t y, int counted)
{
    if (C3DLocalWnd* w = m_pModel.data())
        w->AddLocatedPoint(x, y, 0, counted);
}

void CLocGroup3DWindows::AddModelPoint3D(int32_t x, int32_t y, int32_t z)
{
    if (C3DLocalWnd* w = m_pModel.data())
        w->AddLocatedPoint(x, y, z, 1);
}

void CLocGroup3DWindows::MarkNewEvents()
{
    CLocGroupWindows::MarkNewEvents();
    if (C3DLocalWnd* w = m_pModel.data())
        w->InvalidateGraph();
}

void CLocGroup3DWindows::ViewCommand(int command)
{
    CLocGroupWindows::ViewCommand(command);
    if (C3DLocalWnd* w = m_pModel.data())
        w->ViewCommand(command);
}

void CLocGroup3DWindows::LightZone(const TAGLocCritData* zone)
{
    CLocGroupWindows::LightZone(zone);
    if (C3DLocalWnd* w = m_pModel.data())
        w->LightZone(zone);
}

void CLocGroup3DWindows::ExtinguishZone(const TAGLocCritData* zone)
{
    CLocGroupWindows::ExtinguishZone(zone);
    if (C3DLocalWnd* w = m_pModel.data())
        w->ExtinguishZone(zone);
}

void CLocGroup3DWindows::ClearPictureHighlight()
{
    CLocGroupWindows::ClearPictureHighlight();
    if (C3DLocalWnd* w = m_pModel.data())
        w->InvalidateGraph();
}

void CLocGroup3DWindows::LoadMesh(const QString& fileName)
{
    if (C3DLocalWnd* w = m_pModel.data())
        w->LoadMeshFile(fileName);
}

bool CLocGroup3DWindows::GetMeshFileName(QString* name) const
{
    const C3DLocalWnd* w = m_pModel.data();
    // Without a window the result is false and name is left untouched.
    return w && w->GetMeshFileName(name);
}

CMyWnd* CLocGroup3DWindows::StateWindow(int kind) const
{
    // For the model kind a missing window gives null, without asking the base class.
    return kind == WND_MODEL ? m_pModel.data() : CLocGroupWindows::StateWindow(kind);
}
