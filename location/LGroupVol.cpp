/*
 * Locates events on the unrolled map of a cylindrical vessel, or on its surface model. For planar
 * antennas, CalculateAll fixes the head lengths, runs the base calculation and then builds the
 * sensor positions in the two head frames. Fetching an antenna's channels selects its frame
 * through m_bFrame1 and m_bFrame2; RelativePosition and LocateEvent read these flags, so the fetch
 * has to come before the solving. LocateEvent then takes the solution to the map directly or
 * through Head1ToMap or Head2ToMap. LocateModel bypasses the frames and needs a successful
 * PrepareModel.
 */
#include "LGroupVol.h"

#include "common/TextField.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

namespace
{
constexpr double kPi = std::numbers::pi;
} // namespace

CLGroupVol::CLGroupVol(CLocEnv& env, const QString& name, int number, int orientation)
    : CLGroup3(env, name, number, LOC_TYPE_CYLINDER)
{
    m_nOrientation = orientation;
}

void CLGroupVol::CalculateAll()
{
    // The radius has to be set before the head lengths, which are derived from it.
    m_dRadius = m_nWidth / 2.0;
    m_dShell = m_nLength;
    ComputeHeadLengths();
    CLGroup3::CalculateAll();
    // The frames are built from m_AbsXY, so they wait until the base calculation has succeeded.
    if (m_nAntenna != ANTENNA_ARBITRARY && m_bCalculated) {
        BuildHeadFrames();
        m_bFramesBuilt = 1;
    }
}

// Sets the distance from apex to seam as it is measured on the map, which is also the radius of
// the head's disc. The arbitrary antenna takes the arc of the quarter ellipse; the others take the
// straight line from rim to apex, so radius 300 and depth 400 give 500.
void CLGroupVol::ComputeHeadLengths()
{
    // Head depths and presence are the second to fifth further set-up values.
    auto length = [&](uint32_t depth, uint32_t present) {
        // A head that is absent or flat has length 0; the radius test also guards the division
        // below.
        if (!present || depth == 0 || !(m_dRadius > 0))
            return 0;
        if (m_nAntenna == ANTENNA_ARBITRARY)
            return RoundToInt(m_dRadius * CalcQuarterEllipseArc(depth / m_dRadius, 1000000));
        return RoundToInt(std::hypot(m_dRadius, double(depth)));
    };
    m_nH1 = length(m_nFurther[1], m_nFurther[2]);
    m_nH2 = length(m_nFurther[3], m_nFurther[4]);
}

// An index outside the planar points, such as -1 for an empty slot, gives 0, which is none of the
// part codes.
int32_t CLGroupVol::PartCode(int32_t point) const
{
    if (point < 0)
        return 0;
    if (size_t(point) < m_aPoints.size())
        return m_aPoints[size_t(point)].nImage;
    return 0;
}

// Computes where each sensor lies in the frame of either head. A sensor coded for a head is laid
// out in polar form around the centre of that head's disc; the others keep their map position. The
// differences between sensors are tabulated for RelativePosition.
void CLGroupVol::BuildHeadFrames()
{
    const uint32_t n = m_nSensors;
    const double a = m_nFurther[2] && m_nFurther[1] ? std::hypot(m_dRadius, double(m_nFurther[1])) : 0;
    const double b = m_nFurther[4] && m_nFurther[3] ? std::hypot(m_dRadius, double(m_nFurther[3])) : 0;
    // An apex without a sensor stays -1; if several sensors carry the code, the last one counts.
    m_nApex1 = m_nApex2 = -1;
    for (uint32_t i = 0; i < n; ++i) {
        if (PartCode(int32_t(i)) == PART_APEX1)
            m_nApex1 = int32_t(i);
        if (PartCode(int32_t(i)) == PART_APEX2)
            m_nApex2 = int32_t(i);
    }
    try {
        m_Frame1.assign(n, {});
        m_Frame2.assign(n, {});
        m_Frame1Rel.assign(size_t(n) * n, {});
        m_Frame2Rel.assign(size_t(n) * n, {});
    } catch (const std::bad_alloc&) {
        // The tables are emptied together so that no partial set remains. RelativePosition then
        // returns a zero point, and LocateEvent rejects the antenna by the frame's size.
        m_Env.MemFailed(QStringLiteral("Correct delatas"), uint64_t(n) * n * 16);
        m_Frame1.clear();
        m_Frame2.clear();
        m_Frame1Rel.clear();
        m_Frame2Rel.clear();
        return;
    }
    for (uint32_t i = 0; i < n && i < m_AbsXY.size(); ++i) {
        // The formulas below assume the axis along X, so with a non-zero orientation the point is
        // turned first and the results are turned back at the end.
        ZPOINT p = m_AbsXY[i];
        if (m_nOrientation)
            p = RotateQuarter(p, 0);
        const int32_t code = PartCode(int32_t(i));
        const double theta = p.y / m_dRadius;
        ZPOINT f1 = p, f2 = p;
        if (code == PART_HEAD1 || code == PART_BOTH) {
            // The distance from the disc's centre becomes the polar radius, and the position
            // around the shell becomes the angle. With a = 500 and a vessel radius of 1000, the
            // point (1500, 1571) has r = 1000 and a quarter turn, so it moves to (500, 1000).
            const double r = p.x - a;
            f1 = {RoundToInt(r * std::cos(theta)) + RoundToInt(a), RoundToInt(r * std::sin(theta))};
        }
        if (code == PART_HEAD2 || code == PART_BOTH) {
            // The second disc's centre lies at 2a + L + b, beyond the shell, so r is negative for
            // shell points and the sine is negated to keep the direction around the shell. With a
            // = b = 500 and L = 3000 the centre is 4500; a point at 3500 has r = -1000 and, at y =
            // 0, does not move.
            const double r = p.x - m_dShell - 2 * a - b;
            f2 = {RoundToInt(r * std::cos(theta)) + RoundToInt(2 * a + m_dShell + b),
                  -RoundToInt(r * std::sin(theta))};
        }
        m_Frame1[i] = m_nOrientation ? RotateQuarter(f1, 1) : f1;
        m_Frame2[i] = m_nOrientation ? RotateQuarter(f2, 1) : f2;
    }
    for (uint32_t j = 0; j < n; ++j)
        for (uint32_t k = 0; k < n; ++k) {
            // Row j, column k holds sensor j minus sensor k, the order in which RelativePosition
            // looks it up.
            m_Frame1Rel[size_t(j) * n + k] = {m_Frame1[j].x - m_Frame1[k].x, m_Frame1[j].y - m_Frame1[k].y};
            m_Frame2Rel[size_t(j) * n + k] = {m_Frame2[j].x - m_Frame2[k].x, m_Frame2[j].y - m_Frame2[k].y};
        }
}

// Selects the frame for one antenna and leaves it in the flags until the next call. An apex sensor
// decides at once; otherwise the antenna's sensors must all be coded for the same head.
void CLGroupVol::ChooseFrame(uint32_t antenna)
{
    // Clearing first keeps the previous antenna's frame from carrying over when this one needs
    // none or its index is out of range.
    m_bFrame1 = m_bFrame2 = 0;
    const int32_t* pts = nullptr;
    if (m_nAntenna == ANTENNA_QUADS && antenna < m_aQuads.size())
        pts = m_aQuads[antenna].nPoint;
    else if (m_nAntenna != ANTENNA_QUADS && antenna < m_aTriads.size())
        pts = m_aTriads[antenna].nPoint;
    if (!pts)
        return;
    int sum = 0;
    for (int e = 0; e < m_nA; ++e) {
        // An empty slot and a missing apex are both -1, so the sign test keeps them from matching.
        if (pts[e] >= 0 && pts[e] == m_nApex1) {
            m_bFrame1 = 1;
            return;
        }
        if (pts[e] >= 0 && pts[e] == m_nApex2) {
            m_bFrame2 = 1;
            return;
        }
        const int32_t code = PartCode(pts[e]);
        // The sum reaches plus or minus m_nA only when all codes agree: for a triad, 1, 1, 1 gives
        // 3, while 1, 1, 5 stops at 2 and stays on the plain map.
        sum += code == PART_HEAD1 ? 1 : (code == PART_HEAD2 ? -1 : 0);
        if (sum == m_nA)
            m_bFrame1 = 1;
        if (sum == -m_nA)
            m_bFrame2 = 1;
    }
}

// Applies the rule of ChooseFrame without touching the flags, so CheckZone can ask about other
// antennas while one is being solved. The index must be valid.
bool CLGroupVol::HeadAntenna(uint32_t antenna) const
{
    const int32_t* pts = m_nAntenna == ANTENNA_QUADS ? m_aQuads[antenna].nPoint : m_aTriads[antenna].nPoint;
    int ones = 0, twos = 0;
    for (int e = 0; e < m_nA; ++e) {
        if (pts[e] >= 0 && (pts[e] == m_nApex1 || pts[e] == m_nApex2))
            return true;
        const int32_t code = PartCode(pts[e]);
        ones += code == PART_HEAD1;
        twos += code == PART_HEAD2;
    }
    return ones == m_nA || twos == m_nA;
}

// Returns sensor a relative to sensor r in the selected frame, or from the base when no frame is
// selected. A bad index or an empty table gives a zero point.
ZPOINT CLGroupVol::RelativePosition(int32_t a, int32_t r) const
{
    const uint32_t n = m_nSensors;
    const std::vector<ZPOINT>* table = m_bFrame1 ? &m_Frame1Rel : (m_bFrame2 ? &m_Frame2Rel : nullptr);
    if (!table)
        return CLGroup3::RelativePosition(a, r);
    if (a < 0 || r < 0 || uint32_t(a) >= n || uint32_t(r) >= n || table->size() < size_t(n) * n)
        return {};
    return (*table)[size_t(a) * n + size_t(r)];
}

void CLGroupVol::GetTriadChannels(int32_t out[3], uint32_t i, int order)
{
    // From here until the next fetch, RelativePosition and LocateEvent work in this antenna's
    // frame.
    ChooseFrame(i);
    CLGroup3::GetTriadChannels(out, i, order);
}

void CLGroupVol::GetQuadChannels(int32_t out[4], uint32_t i, int order)
{
    ChooseFrame(i);
    CLGroup3::GetQuadChannels(out, i, order);
}

// With a head length of 500 and L = 3000 the axial range is 1000 to 4000, or -4000 to -1000 with a
// non-zero orientation.
int CLGroupVol::IsOnShell(const ZPOINT& p) const
{
    const int32_t axial = m_nOrientation ? p.y : p.x, circ = m_nOrientation ? p.x : p.y;
    const int32_t L = int32_t(m_dShell);
    if (m_nOrientation ? !(-2 * m_nH1 - L <= axial && axial <= -2 * m_nH1)
                       : !(2 * m_nH1 <= axial && axial <= 2 * m_nH1 + L))
        return 0;
    // The range is one and a half turns wide because WrapCirc has yet to bring the point into a
    // single turn.
    return RoundToInt(-2 * kPi * m_dRadius) <= circ && circ <= RoundToInt(kPi * m_dRadius) ? 1 : 0;
}

// One added turn is enough, since IsOnShell has already refused anything below minus two
// half-turns each way. With radius 1000, -4000 becomes 2283.
void CLGroupVol::WrapCirc(ZPOINT* p) const
{
    int32_t& circ = m_nOrientation ? p->x : p->y;
    if (circ < RoundToInt(-kPi * m_dRadius))
        circ += RoundToInt(2 * kPi * m_dRadius);
}

// Takes the solution in m_dX and m_dY from the first head's frame to the map, undoing the polar
// layout of BuildHeadFrames. A point inside the disc is already in map coordinates and is accepted
// without the shell and neighbourhood tests.
int CLGroupVol::Head1ToMap(ZPOINT* p, uint32_t antennaNumber)
{
    const double X = m_dX, Y = m_dY;
    const double d = m_nOrientation ? -Y : X, e = m_nOrientation ? X : Y;
    const double h = m_nH1;
    const double g = (d - h) * (d - h) + e * e;
    if (g <= h * h) {
        *p = {RoundToInt(X), RoundToInt(Y)};
        return 1;
    }
    // With h = 500 and a vessel radius of 1000, the frame point (500, 1000) lies 1000 from the
    // centre at a quarter turn and goes back to (1500, 1571).
    const int32_t axial = RoundToInt(std::sqrt(g) + h);
    const double angle = std::fabs(d) > 0 ? std::atan2(e, d - h) * m_dRadius : m_dRadius * kPi / 2;
    const int32_t circ = RoundToInt(angle);
    *p = m_nOrientation ? ZPOINT{circ, -axial} : ZPOINT{axial, circ};
    if (!IsOnShell(*p) || !CheckCellNeighbourhood(*p, antennaNumber))
        return 0;
    WrapCirc(p);
    return 1;
}

// Mirrors Head1ToMap for the second head, whose disc starts at G, the far end of the shell.
int CLGroupVol::Head2ToMap(ZPOINT* p, uint32_t antennaNumber)
{
    const double X = m_dX, Y = m_dY;
    const double d = m_nOrientation ? -Y : X, e = m_nOrientation ? X : Y;
    const double h = m_nH2, G = m_dShell + 2.0 * m_nH1;
    const double g = (d - h - G) * (d - h - G) + e * e;
    if (g <= h * h) {
        *p = {RoundToInt(X), RoundToInt(Y)};
        return 1;
    }
    // This is the distance from the seam back along the shell. With h = 500 and G = 4000, a frame
    // point at 3500 on the axis lies 1000 from the centre, so l is 500 and the axial position
    // 3500.
    const int32_t l = RoundToInt(std::sqrt(g) - h);
    const double angle = std::fabs(d) > 0 ? std::atan2(e, G + h - d) * m_dRadius : m_dRadius * kPi / 2;
    const int32_t circ = RoundToInt(angle);
    const int32_t Gi = RoundToInt(G);
    *p = m_nOrientation ? ZPOINT{circ, l - Gi} : ZPOINT{Gi - l, circ};
    if (!IsOnShell(*p) || !CheckCellNeighbourhood(*p, antennaNumber))
        return 0;
    WrapCirc(p);
    return 1;
}

// Solves one antenna and stores the event; 0 means that some step rejected it. Until the frame
// branch below, m_dX and m_dY are relative to the antenna's first sensor, and the amplitude steps
// rely on that.
int CLGroupVol::LocateEvent(double d1, double d2, double d3, TAG_EV_DATA_OUT* h0, TAG_EV_DATA_OUT* h1,
                            TAG_EV_DATA_OUT* h2, TAG_EV_DATA_OUT* h3, uint32_t i0, uint32_t i1, uint32_t i2,
                            uint32_t i3, const int32_t* antenna, uint32_t antennaNumber)
{
    const bool triads = m_nAntenna != ANTENNA_QUADS;
    if (!(triads ? SolveTriad(-d1, -d2) : SolveQuad(-d1, -d2, -d3)))
        return 0;
    if (triads)
        h3 = nullptr;
    if (m_bAmpCriterion && !CheckAmplitudeCriterion(h0, h1, h2, h3, m_dX, m_dY, m_dAnt))
        return 0;
    uint16_t locAmp[4];
    int16_t atten10[4];
    ComputeLocAmplitudes(h0, h1, h2, h3, m_dX, m_dY, m_dAnt, locAmp, atten10);
    if (m_bAmpDifference) {
        // When no hit shows any attenuation, the spread cannot be judged and the event is dropped.
        const bool attenuated = std::any_of(atten10, atten10 + 4, [](int16_t a) { return a != 0; });
        if (!attenuated || !CheckLocAmpSpread(locAmp, m_nA))
            return 0;
    }
    const int32_t ref = antenna ? antenna[0] : -1;
    if (ref < 0 || size_t(ref) >= m_AbsXY.size())
        return 0;
    ZPOINT p;
    if (m_bFrame1 || m_bFrame2) {
        const std::vector<ZPOINT>& frame = m_bFrame1 ? m_Frame1 : m_Frame2;
        if (size_t(ref) >= frame.size())
            return 0; // the head frames could not be built
        // Adding the reference sensor's frame position turns the relative solution into the frame
        // coordinates that Head1ToMap and Head2ToMap read from these members.
        m_dX += frame[size_t(ref)].x;
        m_dY += frame[size_t(ref)].y;
        if (!(m_bFrame1 ? Head1ToMap(&p, antennaNumber) : Head2ToMap(&p, antennaNumber)))
            return 0;
    } else {
        // The neighbourhood is tested on the unwrapped position; wrapping comes last.
        if (!AbsolutePoint(m_dX, m_dY, m_AbsXY[size_t(ref)], &p) || !IsOnShell(p) ||
            !CheckCellNeighbourhood(p, antennaNumber))
            return 0;
        WrapCirc(&p);
    }
    const int32_t offsets[4] = {0, int32_t(-d1), int32_t(-d2), int32_t(-d3)};
    AddGbtEvent(h0, h1, h2, h3, m_dX, m_dY, m_dAnt, atten10);
    AddLocatedPoint(i0, i1, i2, i3, p, antenna, locAmp, offsets, atten10, m_dResidual, m_dFitV2);
    // Dead time starts only after the event is stored, so rejected hits do not trigger it.
    if (m_bDeadTime && !zk::loc::FreeForming(m_LocParams))
        StartDeadTime(h0, h1, h2, h3);
    return 1;
}

// Tells whether the zone is the first one, in antenna order, that contains the point. Overlapping
// zones therefore never both claim it.
int CLGroupVol::CheckZone(const ZPOINT& p, uint32_t zone) const
{
    // The antennas solved in a head frame leave the shell to the shell antennas.
    ZPOINT c[4];
    const std::vector<ZPOINT>& table = ZoneTable();
    auto at = [&](int32_t k) { return k >= 0 && size_t(k) < table.size() ? table[size_t(k)] : ZPOINT{}; };
    for (uint32_t k = 0; k < m_ZoneAreas.size(); ++k) {
        if (HeadAntenna(k))
            continue;
        const int m = m_nAntenna == ANTENNA_QUADS ? 4 : 3;
        const int32_t* pts = m == 4 ? m_aQuads[k].nPoint : m_aTriads[k].nPoint;
        for (int e = 0; e < m; ++e)
            c[e] = at(pts[e]);
        // The triangles from p to the edges add up to the zone's area when p is inside and to more
        // when it is outside. For a right triangle with legs of 10 and area 50, (2, 2) gives 10 +
        // 30 + 10 = 50, but (10, 10) gives 150.
        int64_t sum = 0;
        for (int e = 0; e < m; ++e)
            sum += TriangleArea2(p, c[e], c[(e + 1) % m]);
        if (m_ZoneAreas[k] >= sum)
            return k == zone ? 1 : 0;
    }
    return 0;
}

void CLGroupVol::PrepareModel()
{
    CVesselParams params;
    params.m_bHead1 = m_nFurther[2] ? 1 : 0;
    params.m_bHead2 = m_nFurther[4] ? 1 : 0;
    params.m_dDepth1 = m_nFurther[1];
    params.m_dDepth2 = m_nFurther[3];
    params.m_dRadius = m_nWidth / 2.0;
    params.m_dShellLength = m_nLength;
    // Both speeds go to the model in m/s: 3.2 becomes 3200.
    params.m_dVelLow = m_dV * 1000;
    // The cut-off zone of the arbitrary antenna holds the fastest wave speed, m/s.
    params.m_dVelHigh = m_nCutoff;
    params.m_dCellSize = m_nCellSize;
    params.m_dMaxArea = m_nMaxRegion;
    params.m_nMaxSilent = m_bSilentCheck ? int32_t(m_nMaxSilent) : -1;
    // The model measures from the first seam, while a non-zero orientation counts X from the other
    // end: with L = 3000, 1000 becomes 2000.
    for (const CLocalPoint3D& p : m_aPoints3D)
        params.m_pSensors.push_back({VESSEL_FROM_SEAM1,
                                     double(m_nOrientation ? int32_t(m_nLength) - p.nX : p.nX), double(p.nY),
                                     double(p.nZ)});
    m_bModel = m_Model.Init(params);
}

// Locates one event from stored hits on the surface model. Hits with an unmapped channel or a
// stale index are skipped, and at least three must remain.
int CLGroupVol::LocateModel(int fromOscillograms, const uint32_t* channels, const uint32_t* hitIdx,
                            uint32_t count)
{
    if (!m_bModel)
        return 0;
    std::vector<CVesselHit> hits;
    std::vector<TAG_EV_DATA_OUT*> recs;
    std::vector<uint64_t> values;
    try {
        hits.reserve(count);
        recs.reserve(count);
        values.reserve(count);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    int64_t first = 0;
    for (uint32_t k = 0; k < count; ++k) {
        const auto it = std::find(m_ChannelMap.begin(), m_ChannelMap.end(), int32_t(channels[k]));
        if (it == m_ChannelMap.end() || channels[k] >= m_Store.size() ||
            hitIdx[k] >= m_Store[channels[k]].count)
            continue;
        TAG_EV_DATA_OUT* h = &m_Store[channels[k]].hits[hitIdx[k]];
        if (recs.empty())
            first = HitTime(*h);
        // The sensor is given by its position in m_ChannelMap and the time relative to the first
        // hit kept; the distance stays 0 until Locate has run.
        hits.push_back({int32_t(it - m_ChannelMap.begin()), double(HitTime(*h) - first), 0});
        recs.push_back(h);
        values.push_back(m_Store[channels[k]].values[hitIdx[k]]);
    }
    if (hits.size() < 3)
        return 0;
    const uint32_t len = std::min<uint32_t>(uint32_t(hits.size()), std::max<uint32_t>(m_nMaxUsedHits, 1));
    if (m_Model.Locate(hits.data(), int32_t(len)) <= 0)
        return 0;
    const CVesselCell cell = m_Model.Result().m_Cell;
    const int32_t L = int32_t(m_nLength);
    // Subtracting the first head's length moves the origin from its apex to the seam: with a head
    // of 600, meridian 1000 becomes x = 400. With a non-zero orientation and L = 3000 it becomes y
    // = 2600, counted from the far seam.
    const int32_t x = m_nOrientation ? cell.m_nCirc : cell.m_nMer - m_nH1;
    const int32_t y = m_nOrientation ? L + m_nH1 - cell.m_nMer : cell.m_nCirc;
    std::vector<double> dist(len), distM(len);
    for (uint32_t i = 0; i < len; ++i) {
        dist[i] = hits[i].m_dDist;
        // The amplitude calculation takes the distance divided by 1000, so 2500 becomes 2.5.
        distM[i] = hits[i].m_dDist / 1000;
    }
    if (m_bAmpCriterion && !ModelAmplitudeOrder(recs.data(), dist.data(), len))
        return 0;
    std::vector<uint16_t> locAmp(len);
    std::vector<int16_t> atten(len);
    ModelLocAmplitudes(recs.data(), distM.data(), len, locAmp.data(), atten.data());
    if (m_bAmpDifference && !CheckLocAmpSpread(locAmp.data(), int(len)))
        return 0;
    std::vector<int32_t> offsets(len);
    for (uint32_t i = 0; i < len; ++i)
        offsets[i] = int32_t(hits[i].m_dTime);
    StoreModelEvent(fromOscillograms, len, recs.data(), values.data(), x, y, 0, locAmp.data(), atten.data(),
                    offsets.data());
    // The matched cells, the first of them counting the event.
    if (m_pViews && m_nThirdWindow && !fromOscillograms)
        for (int32_t i = 0; i < m_Model.Result().m_nCells; ++i) {
            // The axial coordinate comes first in both orientations, unlike x and y above.
            const CVesselCell& c = m_Model.Result().m_pCells[size_t(i)];
            if (m_nOrientation)
                m_pViews->AddModelPoint(L + m_nH1 - c.m_nMer, c.m_nCirc, i == 0 ? 1 : 0);
            else
                m_pViews->AddModelPoint(c.m_nMer - m_nH1, c.m_nCirc, i == 0 ? 1 : 0);
        }
    return 1;
}

int CLGroupVol::SetupModelWindow()
{
    // The lengths follow the present set-up values, but the radius is still the one CalculateAll
    // stored.
    ComputeHeadLengths();
    SLocModelSetup m = ModelBase(LOC_TYPE_CYLINDER);
    m.nLength = m_nLength;
    m.nRadius = uint32_t(std::max(RoundToInt(m_dRadius), 0));
    m.nHead1 = uint32_t(std::max(m_nH1, 0));
    m.nHead2 = uint32_t(std::max(m_nH2, 0));
    // With the arbitrary antenna, whose heads are measured along their surfaces, the model takes
    // the depths of the heads where it takes the shift otherwise.
    if (m_nAntenna == ANTENNA_ARBITRARY) {
        m.nShiftX = m_nH1 > 0 ? int32_t(m_nFurther[1]) : 0;
        m.nShiftY = m_nH2 > 0 ? int32_t(m_nFurther[3]) : 0;
    }
    // The sensors as set up: the model lays the vessel out along its axis itself.
    m.aPoints = PlanePoints();
    m.nSensors = ModelSensors(m.aPoints.size());
    return ShowModel(m);
}

int CLGroupVol::SetupLocWindow(int reset, int role, int option)
{
    ComputeHeadLengths();
    if (!m_pViews)
        return 1;
    SLocSchemeSetup s;
    s.nType = LOC_TYPE_CYLINDER;
    // A non-zero orientation swaps the two: with L = 3000 and radius 1000, the scheme gets length
    // 1000 and width 3000.
    s.nLength = m_nOrientation ? RoundToInt(m_dRadius) : int32_t(m_nLength);
    s.nWidth = m_nOrientation ? int32_t(m_nLength) : RoundToInt(m_dRadius);
    s.nRing1 = m_nH1;
    s.nRing2 = m_nH2;
    s.nVariant = m_nOrientation;
    s.nVariantCode = m_nAntenna;
    s.nSensorSize = int32_t(m_nSensorSize);
    if (m_nAntenna != ANTENNA_ARBITRARY) {
        s.nShiftX = m_nShiftX;
        s.nShiftY = m_nShiftY;
    }
    s.nCutoff = int32_t(m_nCutoff);
    s.bKeepAspect = m_bKeepAspect;
    m_ShownPoints.clear();
    if (!m_aPoints.empty()) {
        m_ShownPoints = m_aPoints;
    } else {
        // Spatial sensors lose Z, and X and Y change places with a non-zero orientation to match
        // the swapped scheme.
        for (const CLocalPoint3D& p : m_aPoints3D)
            m_ShownPoints.push_back(
                {p.nChannel, p.nImage, m_nOrientation ? p.nY : p.nX, m_nOrientation ? p.nX : p.nY, p.nColor});
    }
    // The points are passed by address, so m_ShownPoints must stay unchanged through the call
    // below.
    s.pPoints = m_ShownPoints.data();
    s.nPoints = uint32_t(std::min<size_t>(m_ShownPoints.size(), m_nSensors));
    s.pCoordFilter = m_aCoordFilter;
    return m_pViews->SetupScheme(role, s, reset, option) ? 1 : 0;
}
