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

#include <algorithm>
#include <cmath>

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
    if (C3DLocalWnd* w = m_pModel.data()) {
        if (m_Host3D.fnRemove)
            m_Host3D.fnRemove(w);
        w->DestroyWindow();
    }
}

C3DLocalWnd* CLocGroup3DWindows::ModelWnd() const
{
    return m_pModel.data();
}

void CLocGroup3DWindows::Create3DWindow()
{
    const int type = m_Group3D.GetType();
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
        title.replace(QStringLiteral("%d"), QString::number(m_Group3D.GetNumber()));
        title.replace(QStringLiteral("%s"), m_Group3D.GetName());
    } else {
        title = QStringLiteral("%1. %2").arg(QString::number(m_Group3D.GetNumber()), m_Group3D.GetName());
    }
    auto* w = new C3DLocalWnd;
    if (!w->Create(title, m_Host3D.pArea, 7, type, param)) {
        delete w;
        return;
    }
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
    // The picture's restart sets up only a 2-D picture: its 3-D model is set up once, here.
    if (type == LOC_TYPE_PICTURE)
        SetupModel();
}

void CLocGroup3DWindows::FillFromScheme(C3DLocalWnd& w, int kind, const SLocSchemeSetup& s, uint32_t channels)
{
    // The map lays a horizontal vessel out along X and a vertical one along Y.
    const bool vertical = s.nVariant != 0;
    w.m_nSensors = channels;
    w.m_nMarkerSize = s.nSensorSize;
    w.m_nDisplayParam = uint32_t(std::max(s.nCutoff, 0));
    w.m_nX0 = s.nShiftX;
    w.m_nY0 = s.nShiftY;
    w.m_nHead1 = w.m_nHead2 = 0;
    w.m_nSchemeKind = kind;
    switch (kind) {
    case LOC_TYPE_CYLINDER:
        w.m_nLength = uint32_t(std::max(vertical ? s.nWidth : s.nLength, 0));
        w.m_nRadius = uint32_t(std::max(vertical ? s.nLength : s.nWidth, 0));
        w.m_nHead1 = uint32_t(std::max(s.nRing1, 0));
        w.m_nHead2 = uint32_t(std::max(s.nRing2, 0));
        break;
    case LOC_TYPE_SPHERE:
        w.m_nLength = uint32_t(std::max(s.nLength, 0));
        w.m_nRadius = uint32_t(std::max(s.nWidth, 0));
        // The meridian: the model halves it.
        w.m_nWidth = uint32_t(RoundToInt(M_PI * w.m_nRadius));
        // The sector arrangement's number of sectors.
        w.m_nHead1 = uint32_t(std::max(s.nRing1, 0));
        break;
    case LOC_TYPE_BOTTOM:
        w.m_nLength = s.nLength > 0 ? uint32_t(s.nLength) : 10u;
        w.m_nRadius = uint32_t(std::max(s.nWidth, 0));
        break;
    case LOC_TYPE_CONE:
        w.m_nLength = uint32_t(std::max(vertical ? s.nWidth : s.nLength, 0));
        w.m_nRadius = uint32_t(std::max(vertical ? s.nLength : s.nWidth, 0));
        // The map carries the rims' half circumferences.
        w.m_nHead1 = uint32_t(std::max(RoundToInt(s.nRing1 / M_PI), 0));
        w.m_nHead2 = uint32_t(std::max(RoundToInt(s.nRing2 / M_PI), 0));
        break;
    default:
        break;
    }
    w.m_arrPoints.assign(s.pPoints, s.pPoints + (s.pPoints ? s.nPoints : 0));
    w.m_arrPoints3D.clear();
}

int CLocGroup3DWindows::SetupScheme(int role, const SLocSchemeSetup& scheme, int reset, int option)
{
    if (role == MAP) {
        m_Scheme = scheme;
        m_SchemePoints.assign(scheme.pPoints, scheme.pPoints + (scheme.pPoints ? scheme.nPoints : 0));
        m_Scheme.pPoints = m_SchemePoints.data();
        m_Scheme.pCoordFilter = nullptr;
        m_bHaveScheme = true;
    }
    return CLocGroupWindows::SetupScheme(role, scheme, reset, option);
}

int CLocGroup3DWindows::SetupModel()
{
    C3DLocalWnd* w = m_pModel.data();
    if (!w)
        return 1;
    const int type = m_Group3D.GetType();
    if (type == LOC_TYPE_VOLUME || type == LOC_TYPE_PICTURE) {
        // The volume's sizes: length along X, width along Y, height along Z.
        CGroup r;
        m_Group3D.GiveSettings(r);
        const uint32_t n = uint32_t(std::min<size_t>(r.m_aPoints3D.size(), m_Group3D.GetSensorCount()));
        w->m_nSensors = n;
        w->m_nMarkerSize = r.m_nSensorSize;
        w->m_nLength = uint32_t(std::max(r.m_nLength, 0));
        w->m_nRadius = uint32_t(std::max(r.m_nHeight, 0));
        w->m_nWidth = uint32_t(std::max(r.m_nWidth, 0));
        w->m_nDisplayParam = uint32_t(r.m_nCutoffZone);
        w->m_nSchemeKind = type;
        w->m_arrPoints3D.assign(r.m_aPoints3D.begin(), r.m_aPoints3D.begin() + n);
        w->m_arrPoints.clear();
    } else {
        if (!m_bHaveScheme)
            return 1;
        FillFromScheme(*w, type, m_Scheme, m_Group3D.GetSensorCount());
    }
    return w->SetupModel() ? 1 : 0;
}

void CLocGroup3DWindows::AddModelPoint(int32_t x, int32_t y)
{
    if (C3DLocalWnd* w = m_pModel.data())
        w->AddLocatedPoint(x, y, 0, 1);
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

bool CLocGroup3DWindows::OwnsWindow(const void* window) const
{
    return CLocGroupWindows::OwnsWindow(window) || (window && window == m_pModel.data());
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
    return w && w->GetMeshFileName(name);
}

CMyWnd* CLocGroup3DWindows::StateWindow(int kind) const
{
    return kind == WND_MODEL ? m_pModel.data() : CLocGroupWindows::StateWindow(kind);
}
