/*
 * Runs the channel selection dialogs of the location groups and writes their results into the
 * group record. Each selector copies the group's settings and sensors into its dialog and returns
 * on cancel before it has written to the group. After OK the cylinder, cone and sphere selectors
 * refill either the 2-D or the 3-D point list, depending on the antenna chosen; the bottom
 * selector works on the 2-D list and the volume selector on the 3-D one. The sphere selector also
 * appends image points behind the real sensors, which the channel count leaves out.
 */
#include "SchemeSelectors.h"

#include "3DSelectChannelsDlg.h"
#include "3DSelectDlg.h"
#include "BottomSelectDlg.h"
#include "ConeSelectDlg.h"
#include "CubeSphere.h"
#include "SphereSelectDlg.h"

#include "location/setup/LinearLocSetupDlg.h"
#include "location/setup/SetupEnv.h"
#include "platform/Dialogs.h"

#include <algorithm>

namespace
{

// The vessel dialogs' antenna radio: triads 0, quads 1, arbitrary 2; and back.
int AntennaChoice(int32_t antenna)
{
    // A value that is neither triads nor quads falls to 2, so after OK AntennaOf stores it as
    // arbitrary.
    return antenna == ANTENNA_TRIADS ? 0 : antenna == ANTENNA_QUADS ? 1 : 2;
}

int32_t AntennaOf(int choice)
{
    return choice == 0 ? ANTENNA_TRIADS : choice == 1 ? ANTENNA_QUADS : ANTENNA_ARBITRARY;
}

// The group's sensors with X and Y 0: from the 3-D points for an arbitrary antenna (the colour not
// taken), otherwise from the 2-D points.
std::vector<CLocalPoint> Reduced(const CGroup& g, bool from3D)
{
    std::vector<CLocalPoint> out;
    // A negative count is taken as 0. The loops stop at the shorter of count and list: a count of
    // 8 with 5 points gives 5, and points behind the count, such as the sphere's images, are left
    // out.
    const size_t n = size_t(std::max(g.m_nChannels, 0));
    if (from3D) {
        for (size_t i = 0; i < n && i < g.m_aPoints3D.size(); ++i)
            out.push_back({g.m_aPoints3D[i].nChannel, g.m_aPoints3D[i].nImage, 0, 0, 0});
    } else {
        for (size_t i = 0; i < n && i < g.m_aPoints.size(); ++i)
            out.push_back({g.m_aPoints[i].nChannel, g.m_aPoints[i].nImage, 0, 0, g.m_aPoints[i].nColor});
    }
    return out;
}

// The count and both lists go together, so no count is left over for emptied lists.
void ClearZones(CGroup& g)
{
    g.m_nZones = 0;
    g.m_aTriads.clear();
    g.m_aQuads.clear();
}

// The first count points of the result into the group: 3-D points at Z 50 for the arbitrary
// antenna, else 2-D points whole.
void Refill(CGroup& g, const std::vector<CLocalPoint>& points, size_t count, int antennaChoice)
{
    // Both lists are emptied, so afterwards at most one of them holds points. For the same reason
    // points must not be one of the group's own lists: it would be gone before it was copied.
    g.m_aPoints.clear();
    g.m_aPoints3D.clear();
    count = std::min(count, points.size());
    for (size_t i = 0; i < count; ++i) {
        const CLocalPoint& p = points[i];
        if (antennaChoice == 2)
            g.m_aPoints3D.push_back({p.nChannel, p.nImage, p.nX, p.nY, 50, p.nColor});
        else
            g.m_aPoints.push_back(p);
    }
}

uint32_t SystemChannels(const CLinearLocSetupDlg& setup)
{
    return setup.m_Data.m_nSystemChannels;
}

} // namespace

// The selectors are static, so no object has to outlive the registration. Volumetric and zonal
// groups share SelectVolume.
void CSchemeSelectors::Install()
{
    CLinearLocSetupDlg::SetChannelSelector(LOC_TYPE_CYLINDER, &CSchemeSelectors::SelectCylinder);
    CLinearLocSetupDlg::SetChannelSelector(LOC_TYPE_SPHERE, &CSchemeSelectors::SelectSphere);
    CLinearLocSetupDlg::SetChannelSelector(LOC_TYPE_BOTTOM, &CSchemeSelectors::SelectBottom);
    CLinearLocSetupDlg::SetChannelSelector(LOC_TYPE_CONE, &CSchemeSelectors::SelectCone);
    CLinearLocSetupDlg::SetChannelSelector(LOC_TYPE_VOLUME, &CSchemeSelectors::SelectVolume);
    CLinearLocSetupDlg::SetChannelSelector(LOC_TYPE_ZONAL, &CSchemeSelectors::SelectVolume);
}

int CSchemeSelectors::SelectCylinder(CLinearLocSetupDlg& setup, CGroup& g)
{
    C3DSelectDlg dlg(&setup);
    dlg.m_nChannelCount = SystemChannels(setup);
    dlg.m_nBelts = g.m_nRowSensors;
    // The dialog's heights are unsigned, and a depth of -1 would turn into 4294967295 without the
    // clamp.
    dlg.m_nLeftHeight = uint32_t(std::max(g.m_nHead1Depth, 0));
    dlg.m_bLeftIncluded = g.m_bHead1;
    dlg.m_nRightHeight = uint32_t(std::max(g.m_nHead2Depth, 0));
    dlg.m_bRightIncluded = g.m_bHead2;
    dlg.m_bEdges = g.m_nHeadOption;
    dlg.m_nAntenna = AntennaChoice(g.m_nAntenna);
    dlg.m_nPosition = g.m_nSchemeVariant;
    // Decides which list is read by the antenna the group has now; after OK, Refill goes by the
    // antenna chosen in the dialog, so the sensors can move from one list to the other.
    dlg.m_arrPoints = Reduced(g, g.m_nAntenna == ANTENNA_ARBITRARY);
    if (dlg.DoModal() != IDOK)
        return IDCANCEL;
    g.m_nRowSensors = dlg.m_nBelts;
    g.m_nHead1Depth = int32_t(dlg.m_nLeftHeight);
    g.m_bHead1 = dlg.m_bLeftIncluded;
    g.m_nHead2Depth = int32_t(dlg.m_nRightHeight);
    g.m_bHead2 = dlg.m_bRightIncluded;
    g.m_nHeadOption = dlg.m_bEdges;
    g.m_nSchemeVariant = dlg.m_nPosition;
    g.m_nChannels = int32_t(dlg.m_arrPoints.size());
    // Takes the antenna from the dialog because g.m_nAntenna still holds the old one here.
    Refill(g, dlg.m_arrPoints, dlg.m_arrPoints.size(), dlg.m_nAntenna);
    ClearZones(g);
    g.m_nAntenna = AntennaOf(dlg.m_nAntenna);
    return IDOK;
}

// The same course as SelectCylinder, without the head settings.
int CSchemeSelectors::SelectCone(CLinearLocSetupDlg& setup, CGroup& g)
{
    CConeSelectDlg dlg(&setup);
    dlg.m_nChannelCount = SystemChannels(setup);
    dlg.m_nBelts = g.m_nRowSensors;
    dlg.m_nAntenna = AntennaChoice(g.m_nAntenna);
    dlg.m_nPosition = g.m_nSchemeVariant;
    dlg.m_arrPoints = Reduced(g, g.m_nAntenna == ANTENNA_ARBITRARY);
    if (dlg.DoModal() != IDOK)
        return IDCANCEL;
    g.m_nRowSensors = dlg.m_nBelts;
    g.m_nSchemeVariant = dlg.m_nPosition;
    g.m_nChannels = int32_t(dlg.m_arrPoints.size());
    Refill(g, dlg.m_arrPoints, dlg.m_arrPoints.size(), dlg.m_nAntenna);
    ClearZones(g);
    g.m_nAntenna = AntennaOf(dlg.m_nAntenna);
    return IDOK;
}

int CSchemeSelectors::SelectBottom(CLinearLocSetupDlg& setup, CGroup& g)
{
    CBottomSelectDlg dlg(&setup);
    dlg.m_nChannelCount = SystemChannels(setup);
    // The head offers triangles and quadrangles; a group whose antenna is arbitrary is shown with
    // triangles and keeps its antenna unless the operator chooses the other shape.
    const int shown = g.m_nAntenna == ANTENNA_QUADS ? 1 : 0;
    dlg.m_nAntenna = shown;
    dlg.m_arrPoints = Reduced(g, false);
    // The dialog counts its chosen sensors separately from its list.
    dlg.m_nSelected = uint32_t(dlg.m_arrPoints.size());
    if (dlg.DoModal() != IDOK)
        return IDCANCEL;
    // Only the leading points up to the dialog's count are sensors of the group: with 6 selected
    // in a list of 10, the first 6 are kept. The minimum keeps the range of the assign below
    // inside the list.
    g.m_nChannels = int32_t(std::min<size_t>(dlg.m_nSelected, dlg.m_arrPoints.size()));
    g.m_aPoints.assign(dlg.m_arrPoints.begin(), dlg.m_arrPoints.begin() + g.m_nChannels);
    ClearZones(g);
    // An arbitrary antenna is shown as 0: OK with 0 leaves it arbitrary, OK with 1 stores quads.
    // For the other antennas the choice is stored in either case.
    if (dlg.m_nAntenna != shown || g.m_nAntenna != ANTENNA_ARBITRARY)
        g.m_nAntenna = dlg.m_nAntenna == 1 ? ANTENNA_QUADS : ANTENNA_TRIADS;
    return IDOK;
}

int CSchemeSelectors::SelectSphere(CLinearLocSetupDlg& setup, CGroup& g)
{
    CSphereSelectDlg dlg(&setup);
    dlg.m_nChannelCount = SystemChannels(setup);
    dlg.m_nBelts = g.m_nRowSensors;
    dlg.m_nAntenna = AntennaChoice(g.m_nAntenna);
    dlg.m_nArrangement = g.m_nSchemeVariant;
    dlg.m_arrPoints = Reduced(g, g.m_nAntenna == ANTENNA_ARBITRARY);
    dlg.m_nSelected = uint32_t(dlg.m_arrPoints.size());
    if (dlg.DoModal() != IDOK)
        return IDCANCEL;
    g.m_nRowSensors = dlg.m_nBelts;
    g.m_nChannels = int32_t(std::min<size_t>(dlg.m_nSelected, dlg.m_arrPoints.size()));
    // Reset before AppendSphereImages, which adds to this number instead of setting it.
    g.m_nSphereExtra = 0;
    Refill(g, dlg.m_arrPoints, size_t(g.m_nChannels), dlg.m_nAntenna);
    g.m_nAntenna = AntennaOf(dlg.m_nAntenna);
    g.m_nSchemeVariant = dlg.m_nArrangement;
    // Has to follow the lines above: it reads the new channel count, the refilled 2-D points and
    // the new scheme variant.
    AppendSphereImages(g, dlg.m_nAntenna);
    ClearZones(g);
    return IDOK;
}

int CSchemeSelectors::AppendSphereImages(CGroup& g, int antennaChoice)
{
    const uint32_t n = uint32_t(std::max(g.m_nChannels, 0));
    int added = 0;
    if (g.m_nSchemeVariant == 0) {
        // Placeholders the sector sweep lays out when the scheme first opens.
        if (g.m_nRowSensors < 1 || n < 2)
            return 0;
        // The checks above keep n - 2 from wrapping below zero and the divisor from being 0. Two
        // sensors are set aside and the rest shared among the belts: 26 sensors on 3 belts give s
        // = 8, while 4 sensors on 3 belts give 0 and no placeholders.
        const uint32_t s = (n - 2) / uint32_t(g.m_nRowSensors);
        if (s < 1)
            return 0;
        // With s = 8 this adds 7 points of image code 6, the next loop 7 of code 7 and the last
        // one 3 * 8 = 24 of code 0, which makes the 38 returned. With s = 1 the first two loops
        // add nothing.
        for (uint32_t i = 0; i + 1 < s; ++i)
            g.m_aPoints.push_back({0, 6, 0, 0, 0});
        for (uint32_t i = 0; i + 1 < s; ++i)
            g.m_aPoints.push_back({0, 7, 0, 0, 0});
        for (uint32_t i = 0; i < uint32_t(g.m_nRowSensors) * s; ++i)
            g.m_aPoints.push_back({0, 0, 0, 0, 0});
        return int(2 * (s - 1) + uint32_t(g.m_nRowSensors) * s);
    }
    // For an arbitrary antenna Refill put the sensors into the 3-D list, so there are no 2-D
    // points to build images from.
    if (antennaChoice == 2 || g.m_aPoints.size() < n)
        return 0;
    // The images of the cubic net for the sensors that exist (none below eight sensors).
    std::vector<CLocalPoint> points(g.m_aPoints.begin(), g.m_aPoints.begin() + n);
    // Works on a copy, in which the entries from index n on are the new images. They go to the
    // group with channel, image code and colour, but with X and Y set to 0.
    CCubeSphere().AppendImages(points, n);
    for (size_t k = n; k < points.size(); ++k) {
        g.m_aPoints.push_back({points[k].nChannel, points[k].nImage, 0, 0, points[k].nColor});
        ++added;
    }
    g.m_nSphereExtra += added;
    return added;
}

int CSchemeSelectors::SelectVolume(CLinearLocSetupDlg& setup, CGroup& g)
{
    const CSetupEnv& env = SetupEnv();
    S3DSelectChannelsEnv selEnv;
    selEnv.chanName = [](uint32_t ch) { return SetupEnv().ChanName(ch); };
    selEnv.isBoardEqual = [](uint32_t a, uint32_t b) { return SetupEnv().IsBoardEqual(a, b); };
    selEnv.contrVersion = env.ContrVersion();
    C3DSelectChannelsDlg dlg(selEnv, &setup);
    dlg.m_arrSelected = g.m_aPoints3D;
    // Offers the channels that no selected sensor uses: with 8 channels and sensors on 2 and 5,
    // these are 0, 1, 3, 4, 6 and 7.
    for (uint32_t j = 0; j < SystemChannels(setup); ++j) {
        const bool used = std::any_of(g.m_aPoints3D.begin(), g.m_aPoints3D.end(),
                                      [j](const CLocalPoint3D& p) { return p.nChannel == int32_t(j); });
        if (!used)
            dlg.m_arrAvailable.push_back({int32_t(j), 0, 0, 0, 0, 0});
    }
    if (platform::RunModal(dlg) != IDOK)
        return IDCANCEL;
    // Count and list come from the same result, so they agree.
    g.m_nChannels = int32_t(dlg.m_arrSelected.size());
    g.m_aPoints3D = dlg.m_arrSelected;
    return IDOK;
}
