/*
 * Builds the location model in the plot from the public fields and then passes located events, lit
 * zones and view commands on to it. The owner writes the sizes, scheme kind, sensors and marker
 * settings first and calls SetupModel, which sets the axes by scheme kind, converts the sensor
 * lists and prepares the cells. Events added later take the volume or the cell path by that same
 * scheme kind, so it must not change between set-up and use.
 */
#include "3DLocalWnd.h"

#include "common/MsgMan.h"
#include "common/TextField.h"
#include "kernel/Kernel.h"
#include "views/ViewFrame.h"
#include "views/ViewStrings.h"

#include <cmath>

C3DLocalWnd::C3DLocalWnd()
{
    m_bLocationWnd = 1;
}

C3DLocalWnd::~C3DLocalWnd() = default;

int C3DLocalWnd::OnCreate()
{
    m_b3D = 1;
    return 0;
}

bool C3DLocalWnd::SetupModel()
{
    if (!m_pGraph)
        return false;
    m_pGraph->m_bLocationWnd = 1;
    // Automatic ranges are off because the size of the object sets the axes; schemes 2 and 4 turn
    // them on again for Z alone.
    for (auto& s : m_pScales) {
        s->SetAuto(0);
        s->SetRestartFlag(1);
        s->SetAxisKind(6);
    }
    auto range = [this](int axis, int32_t from, int32_t to, int length) {
        C3DScale& s = *m_pScales[axis];
        s.m_Data.nFrom = from;
        s.m_Data.nTo = to;
        s.m_bLengthAxis = length;
    };
    const int32_t r = int32_t(m_nRadius);
    switch (m_nSchemeKind) {
    case 2:
        // Lengthens the field in place: a length of 1000 with heads of 200 and 100 becomes 1600.
        // The owner therefore has to write m_nLength afresh before each set-up.
        m_nLength += 2 * (m_nHead1 + m_nHead2);
        [[fallthrough]];
    case 4:
        m_nOffsetX = -r;
        range(0, -r, r, 1);
        range(1, -r, r, 1);
        range(2, 0, 10, 0);
        m_pScales[2]->SetAuto(1);
        break;
    case 3:
        // The length becomes the circumference and the X offset a quarter of it backwards: a
        // radius of 100 gives 628 and -157. Length and width are both rewritten here, so the width
        // must also be given afresh before another set-up.
        m_nLength = uint32_t(RoundToInt(m_nRadius * 2 * M_PI));
        m_nOffsetX = RoundToInt(m_nRadius * -M_PI / 2);
        m_nWidth = uint32_t(RoundToInt(m_nWidth * 0.5));
        break;
    case 5:
        // For this scheme the radius field serves as the extent of the Z axis.
        range(0, 0, int32_t(m_nLength), 1);
        range(1, 0, int32_t(m_nWidth), 1);
        range(2, 0, r, 1);
        break;
    case 8:
        m_nOffsetX = -r;
        break;
    default:
        break;
    }
    m_nOffset2 = 0;
    m_pGraph->m_nPointStyle = m_nPointStyle;
    m_pGraph->ResetPlot(m_nPointStyle);
    std::vector<TAGSurfaceSensor> surface;
    std::vector<TAGVolumeSensor> volume;
    for (const CLocalPoint& p : m_arrPoints)
        surface.push_back({p.nChannel, p.nImage, p.nX, p.nY, uint32_t(p.nColor)});
    for (const CLocalPoint3D& p : m_arrPoints3D)
        volume.push_back({p.nChannel, p.nImage, p.nX, p.nY, p.nZ, uint32_t(p.nColor)});
    // The sensor lists must hold a record per sensor; a shorter list counts as none.
    const size_t n = m_nSensors;
    // The two vectors end with this method, so their pointers are good only during the call.
    const bool ok = m_pGraph->PreparePixel(
        int32_t(m_nLength), int32_t(m_nWidth), r, m_nSensors, surface.size() >= n ? surface.data() : nullptr,
        surface.size() >= n ? surface.size() : 0, volume.size() >= n ? volume.data() : nullptr,
        volume.size() >= n ? volume.size() : 0, m_nMarkerSize, m_nX0, m_nY0, m_nOffsetX, m_nOffset2,
        int32_t(m_nHead1), int32_t(m_nHead2), int32_t(m_nDisplayParam));
    if (!ok) {
        CMsgMan::ErrMsg(viewstr::IDS_NO_MEMORY);
        return false;
    }
    m_pGraph->Invalidate();
    return true;
}

void C3DLocalWnd::AddLocatedPoint(int32_t x, int32_t y, int32_t z, int redraw)
{
    if (!m_pGraph)
        return;
    // Only scheme 5 uses z, and only the other schemes use the redraw flag.
    if (m_nSchemeKind == 5)
        m_pGraph->AddVolumePoint(x, y, z);
    else
        m_pGraph->AddLocatedPixel(x, y, redraw);
}

void C3DLocalWnd::LightZone(const TAGLocCritData* zone)
{
    if (m_pGraph && zone) {
        m_pGraph->AddLitZone(zone);
        m_pGraph->Invalidate();
    }
}

void C3DLocalWnd::ExtinguishZone(const TAGLocCritData* zone)
{
    if (m_pGraph) {
        m_pGraph->RemoveLitZone(zone);
        m_pGraph->Invalidate();
    }
}

bool C3DLocalWnd::GetMeshFileName(QString* out) const
{
    // On false the caller's string is left as it was.
    if (!m_pGraph || m_pGraph->m_strMesh.isEmpty() || !out)
        return false;
    *out = m_pGraph->m_strMesh;
    return true;
}

void C3DLocalWnd::ViewCommand(int command)
{
    if (!m_pGraph)
        return;
    switch (command) {
    case 1:
        if (CKernel* k = GetViewKernel())
            m_pGraph->SetBackColor(uint32_t(k->m_crBackAll));
        break;
    case 3:
        m_pGraph->UpdateChannelColors();
        break;
    case 4:
        m_pGraph->ClearLocation();
        break;
    case 5:
        m_pGraph->RestoreLocation();
        break;
    default:
        break;
    }
}
