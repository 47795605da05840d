/*
 * Runs the head and sphere dialogs as a round trip: the group's counts are clamped, the dialog is
 * filled and run modally, and a new group is built from the dialog's options with the edited
 * points, zones and numbers laid over it. The caller's group takes these results only after IDOK.
 * EditSphere chooses the path; the sector and cube dialogs share RunSphere, while EditCombined and
 * EditBottom hold their own copies of the sequence, so a change to one needs checking against the
 * others. Install must run first, since it registers the entry points and keeps the sphere editor
 * it displaces for EditSphere to call.
 */
#include "HeadSphereEditors.h"

#include "BottomDetailDlg.h"
#include "CubeSphereDlg.h"
#include "SectorSphereDlg.h"
#include "SphereCombinedDetailDlg.h"

#include "location/setup/LinearLocSetupDlg.h"
#include "location/setup/SchemeBundles.h"
#include "location/setup/SetupStrings.h"
#include "location/LocStrings.h"

#include "common/ModuleStrings.h"
#include "common/TextField.h"

#include <algorithm>

namespace
{
// The sphere editor that was installed before this one (the arbitrary arrangement and antenna).
CLinearLocSetupDlg::SchemeEditor& OtherSphereEditor()
{
    // Built on first use, so it does not depend on start-up order. It stays empty until Install
    // finds an earlier editor to put here.
    static CLinearLocSetupDlg::SchemeEditor editor;
    return editor;
}

// The stored points the sector dialog gets: with c channels and r sensors on a ring, the first
// c + q (r + 2) - 2 of them (q = (c - 2) / r rings, unsigned), no more than are stored.
size_t SectorPointCount(const CGroup& g)
{
    const uint32_t c = uint32_t(g.m_nChannels), r = uint32_t(g.m_nRowSensors);
    // With c = 10 and r = 4, q is 8 / 4 = 2 and the count is 10 + 2 * 6 - 2 = 20; with only 15
    // points stored the clamp returns 15. A zero r skips the division.
    const uint32_t q = r != 0 ? (c - 2) / r : 0;
    // Summed in 64 bits because the product can exceed 32 bits, and signed so that a negative
    // total reaches the clamp as such: c = 0 and r = 0 give -2, hence 0.
    const int64_t n = int64_t(c) + int64_t(q) * (int64_t(r) + 2) - 2;
    return size_t(std::clamp<int64_t>(n, 0, int64_t(g.m_aPoints.size())));
}

// The points argument is the number of stored points handed to the dialog, counted from the front.
// It must not exceed g.m_aPoints.size(), as the copy below does not check it; both callers keep to
// that.
int RunSphere(CSphereDetailDlg& dlg, CLinearLocSetupDlg& setup, CGroup& g, size_t points)
{
    // The dialog receives pointers to these two lists, so they have to live until DoModal returns.
    QStringList names;
    std::vector<uint32_t> ids;
    setup.PictureGroups(&names, &ids);
    // A negative channel count gives 0 sensors, and 12 channels over 8 stored points give 8.
    dlg.m_nSensors = uint32_t(std::clamp<int64_t>(g.m_nChannels, 0, int64_t(g.m_aPoints.size())));
    dlg.m_arrPoints.assign(g.m_aPoints.begin(), g.m_aPoints.begin() + std::ptrdiff_t(points));
    dlg.m_nZoneShape = g.m_nAntenna == ANTENNA_QUADS ? 0 : 1;
    // The declared count and the list length may differ, so the smaller one wins: 5 declared zones
    // over a list of 3 load 3, and a negative count loads none.
    const size_t zones = size_t(std::max(g.m_nZones, 0));
    if (dlg.m_nZoneShape == 0)
        dlg.m_arrQuads.assign(g.m_aQuads.begin(), g.m_aQuads.begin() + std::ptrdiff_t(std::min(zones, g.m_aQuads.size())));
    else
        dlg.m_arrTriads.assign(g.m_aTriads.begin(),
                               g.m_aTriads.begin() + std::ptrdiff_t(std::min(zones, g.m_aTriads.size())));
    dlg.m_nDiameter = g.m_nWidth;
    dlg.m_nBelts = g.m_nRowSensors;
    CSchemeBundles::FillFilter(dlg.m_FilterDlg, g, 2, setup.m_Data.m_nSystemChannels);
    // The whole group travels in m_Options, so fields not set explicitly after OK come back as the
    // dialog left them there.
    dlg.m_Options = g;
    dlg.m_pPictureNames = &names;
    dlg.m_pPictureIds = &ids;
    dlg.m_nShiftX = g.m_aSchemeOffset[0];
    dlg.m_nShiftY = g.m_aSchemeOffset[1];
    dlg.m_nSensorSize = g.m_nSensorSize;
    dlg.m_nVelocity = uint32_t(std::max(g.m_nVelocity, 0));
    dlg.m_nCutoff = uint32_t(std::max(g.m_nCutoffZone, 0));
    if (dlg.DoModal() != IDOK)
        return IDCANCEL;
    CGroup out = dlg.m_Options;
    // The filter is applied after the copy of m_Options, which would otherwise overwrite it.
    if (dlg.m_bFilterConfirmed)
        CSchemeBundles::TakeFilter(dlg.m_FilterDlg, out);
    out.m_aPoints = dlg.m_arrPoints;
    // The copied options can still hold zones from before the dialog. Emptying both lists first
    // leaves the group with zones of the final shape alone, even when the operator switched shape.
    out.m_aTriads.clear();
    out.m_aQuads.clear();
    if (dlg.m_nZoneShape == 0)
        out.m_aQuads = dlg.m_arrQuads;
    else
        out.m_aTriads = dlg.m_arrTriads;
    out.m_nZones = int32_t(dlg.ZoneCount());
    out.m_aSchemeOffset = {dlg.m_nShiftX, dlg.m_nShiftY};
    out.m_nVelocity = int32_t(dlg.m_nVelocity);
    out.m_nCutoffZone = int32_t(dlg.m_nCutoff);
    out.m_nSensorSize = dlg.m_nSensorSize;
    g = std::move(out);
    return IDOK;
}
} // namespace

// Follows the same exchange as RunSphere, but passes a radius instead of a diameter and leaves out
// the belts and the scheme offset.
int CHeadSphereEditors::EditCombined(CLinearLocSetupDlg& setup, CGroup& g)
{
    CSphereCombinedDetailDlg dlg(&setup);
    QStringList names;
    std::vector<uint32_t> ids;
    setup.PictureGroups(&names, &ids);
    dlg.m_nSensors = uint32_t(std::clamp<int64_t>(g.m_nChannels, 0, int64_t(g.m_aPoints.size())));
    dlg.m_arrPoints.assign(g.m_aPoints.begin(), g.m_aPoints.begin() + dlg.m_nSensors); // the sensors only
    dlg.m_nZoneShape = g.m_nAntenna == ANTENNA_QUADS ? 0 : 1;
    const size_t zones = size_t(std::max(g.m_nZones, 0));
    if (dlg.m_nZoneShape == 0)
        dlg.m_arrQuads.assign(g.m_aQuads.begin(), g.m_aQuads.begin() + std::ptrdiff_t(std::min(zones, g.m_aQuads.size())));
    else
        dlg.m_arrTriads.assign(g.m_aTriads.begin(),
                               g.m_aTriads.begin() + std::ptrdiff_t(std::min(zones, g.m_aTriads.size())));
    // The width serves as the diameter here: 3000 gives a radius of 1500. The radius is not
    // written back, so rounding an odd width does not change the group.
    dlg.m_nRadius = RoundToInt(g.m_nWidth * 0.5);
    CSchemeBundles::FillFilter(dlg.m_FilterDlg, g, 2, setup.m_Data.m_nSystemChannels);
    dlg.m_Options = g;
    // Set on the dialog's copy, so a cancel leaves the value in g alone.
    dlg.m_Options.m_PackFilter.nDeadTime = 1; // burst filtering is always on in this arrangement
    dlg.m_pPictureNames = &names;
    dlg.m_pPictureIds = &ids;
    dlg.m_nSensorSize = g.m_nSensorSize;
    dlg.m_nVelocity = uint32_t(std::max(g.m_nVelocity, 0));
    dlg.m_nCutoff = uint32_t(std::max(g.m_nCutoffZone, 0));
    if (dlg.DoModal() != IDOK)
        return IDCANCEL;
    CGroup out = dlg.m_Options;
    if (dlg.m_bFilterConfirmed)
        CSchemeBundles::TakeFilter(dlg.m_FilterDlg, out);
    out.m_aPoints = dlg.m_arrPoints;
    out.m_aTriads.clear();
    out.m_aQuads.clear();
    if (dlg.m_nZoneShape == 0)
        out.m_aQuads = dlg.m_arrQuads;
    else
        out.m_aTriads = dlg.m_arrTriads;
    out.m_nZones = int32_t(dlg.ZoneCount());
    out.m_nVelocity = int32_t(dlg.m_nVelocity);
    out.m_nCutoffZone = int32_t(dlg.m_nCutoff);
    out.m_nSensorSize = dlg.m_nSensorSize;
    out.m_nSchemeWord = 1; // the volumetric model window is shown for this arrangement
    g = std::move(out);
    return IDOK;
}

// Call this once, after any other sphere editor has been registered. A second call would store
// EditSphere as its own predecessor, and a sphere with an arbitrary antenna would then recurse
// without end.
void CHeadSphereEditors::Install()
{
    CLinearLocSetupDlg::SetSchemeEditor(LOC_TYPE_BOTTOM, &CHeadSphereEditors::EditBottom);
    auto previous = CLinearLocSetupDlg::SetSchemeEditor(LOC_TYPE_SPHERE, &CHeadSphereEditors::EditSphere);
    if (previous)
        OtherSphereEditor() = std::move(previous);
}

int CHeadSphereEditors::EditSphere(CLinearLocSetupDlg& setup, CGroup& g)
{
    // The arrangement chooses the dialog: 0 sectors, 2 arbitrary (the combined dialog, or the
    // volumetric one with an arbitrary antenna), any other the cube.
    if (g.m_nSchemeVariant == 0) {
        CSectorSphereDlg dlg(&setup);
        return RunSphere(dlg, setup, g, SectorPointCount(g));
    }
    if (g.m_nSchemeVariant != 2) {
        // The images after the sensors are counted into the group before the dialog opens,
        // whatever the operator then does.
        const int64_t images = int64_t(g.m_aPoints.size()) - std::max<int64_t>(g.m_nChannels, 0);
        // With 24 stored points and 8 channels this is 16; more channels than points give 0
        // instead of a negative count.
        g.m_nSphereExtra = int32_t(std::max<int64_t>(images, 0));
        CCubeSphereDlg dlg(&setup);
        dlg.m_nImageCount = g.m_nSphereExtra;
        return RunSphere(dlg, setup, g, g.m_aPoints.size());
    }
    if (g.m_nAntenna != ANTENNA_ARBITRARY)
        return EditCombined(setup, g);
    if (OtherSphereEditor())
        return OtherSphereEditor()(setup, g);
    // Reached when no earlier editor was kept, as calling an empty one is not possible. IDCANCEL
    // tells the caller that nothing was edited.
    platform::MessageBox(zk::LoadString(locsetup::IDS_SCHEME_ABSENT).replace(QStringLiteral("%s"), zk::LoadString(zk::locstr::TYPE_NAMES[LOC_TYPE_SPHERE])),
                         zk::ModuleAppName(), MB_OK | MB_ICONINFORMATION);
    return IDCANCEL;
}

int CHeadSphereEditors::EditBottom(CLinearLocSetupDlg& setup, CGroup& g)
{
    CBottomDetailDlg dlg(&setup);
    QStringList names;
    std::vector<uint32_t> ids;
    setup.PictureGroups(&names, &ids);
    const uint32_t n = uint32_t(std::max(g.m_nChannels, 0));
    dlg.m_nSensors = std::min<uint32_t>(n, uint32_t(g.m_aPoints.size()));
    dlg.m_arrPoints.assign(g.m_aPoints.begin(), g.m_aPoints.begin() + dlg.m_nSensors);
    // The head has triangular or quadrangular zones; a group whose antenna is arbitrary is shown
    // with triangles and keeps its antenna unless the operator chooses a shape here.
    const int32_t shape = g.m_nAntenna == ANTENNA_QUADS ? 0 : 1;
    dlg.m_nZoneShape = shape;
    // Both lists go to the dialog, but only that of the starting shape is cut to the declared zone
    // count.
    dlg.m_arrTriads = g.m_aTriads;
    dlg.m_arrQuads = g.m_aQuads;
    const size_t zones = size_t(std::max(g.m_nZones, 0));
    if (shape == 0)
        dlg.m_arrQuads.resize(std::min(zones, dlg.m_arrQuads.size()));
    else
        dlg.m_arrTriads.resize(std::min(zones, dlg.m_arrTriads.size()));
    dlg.m_nBandHeight = g.m_nHeight;
    dlg.m_nDiameter = g.m_nWidth;
    CSchemeBundles::FillFilter(dlg.m_FilterDlg, g, 2, setup.m_Data.m_nSystemChannels);
    dlg.m_bFilterConfirmed = 0;
    dlg.m_Options = g;
    dlg.m_pPictureNames = &names;
    dlg.m_pPictureIds = &ids;
    dlg.m_nSensorSize = g.m_nSensorSize;
    dlg.m_nVelocity = uint32_t(std::max(g.m_nVelocity, 0));
    dlg.m_nCutoff = uint32_t(std::max(g.m_nCutoffZone, 0));
    if (dlg.DoModal() != IDOK)
        return IDCANCEL;
    CGroup out = dlg.m_Options; // the group with its additional options as confirmed
    if (dlg.m_bFilterConfirmed)
        CSchemeBundles::TakeFilter(dlg.m_FilterDlg, out);
    out.m_aPoints = dlg.m_arrPoints;
    out.m_aTriads.clear();
    out.m_aQuads.clear();
    if (dlg.m_nZoneShape == 0)
        out.m_aQuads = dlg.m_arrQuads;
    else
        out.m_aTriads = dlg.m_arrTriads;
    out.m_nZones = int32_t(dlg.ZoneCount());
    // The final shape is compared with the one shown at the start. An arbitrary antenna confirmed
    // with triangles stays arbitrary, even after a detour through quadrangles; confirmed with
    // quadrangles it becomes ANTENNA_QUADS.
    if (dlg.m_nZoneShape != shape || g.m_nAntenna != ANTENNA_ARBITRARY)
        out.m_nAntenna = dlg.m_nZoneShape == 0 ? ANTENNA_QUADS : ANTENNA_TRIADS;
    out.m_nVelocity = int32_t(dlg.m_nVelocity);
    out.m_nCutoffZone = int32_t(dlg.m_nCutoff);
    out.m_nSensorSize = dlg.m_nSensorSize;
    g = std::move(out);
    return IDOK;
}
