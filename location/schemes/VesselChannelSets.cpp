#include "VesselChannelSets.h"

#include "SchemeStrings.h"
#include "common/ModuleStrings.h"

#include <algorithm>

using namespace schemes;

bool CVesselChannelSets::Contains(const std::vector<CLocalPoint>& points, int32_t channel)
{
    return std::any_of(points.begin(), points.end(), [channel](const CLocalPoint& p) { return p.nChannel == channel; });
}

void CVesselChannelSets::Split(const std::vector<CLocalPoint>& points)
{
    m_arrLeft.clear();
    m_arrRight.clear();
    m_arrShell.clear();
    m_nLeftCentre = m_nRightCentre = -1;
    for (const CLocalPoint& p : points) {
        switch (p.nImage) {
        case 0:
            m_arrShell.push_back(p);
            break;
        case 1:
            m_arrLeft.push_back(p);
            m_arrShell.push_back(p);
            break;
        case 2:
            m_arrRight.push_back(p);
            m_arrShell.push_back(p);
            break;
        case 3:
            m_arrLeft.push_back(p);
            m_nLeftCentre = p.nChannel;
            break;
        case 4:
            m_arrRight.push_back(p);
            m_nRightCentre = p.nChannel;
            break;
        case 5:
            m_arrRight.push_back(p);
            m_arrLeft.push_back(p);
            m_arrShell.push_back(p);
            break;
        default:
            break; // no part of a cylinder
        }
    }
}

std::vector<CLocalPoint> CVesselChannelSets::OfferForShell(uint32_t channelCount) const
{
    std::vector<CLocalPoint> out;
    for (uint32_t c = 0; c < channelCount; ++c) {
        const int32_t ch = int32_t(c);
        if (ch == m_nLeftCentre || ch == m_nRightCentre || Contains(m_arrShell, ch))
            continue;
        out.push_back({ch, 0, 0, 0, 0});
    }
    return out;
}

std::vector<CLocalPoint> CVesselChannelSets::OfferForHead(Side side, uint32_t channelCount) const
{
    const std::vector<CLocalPoint>& own = Head(side);
    const std::vector<CLocalPoint>& other = Head(side == LEFT ? RIGHT : LEFT);
    const int32_t otherCentre = side == LEFT ? m_nRightCentre : m_nLeftCentre;
    std::vector<CLocalPoint> out;
    for (uint32_t c = 0; c < channelCount; ++c) {
        const int32_t ch = int32_t(c);
        if (ch == otherCentre || Contains(own, ch) || (m_nBelts != 1 && Contains(other, ch)))
            continue;
        out.push_back({ch, 0, 0, 0, 0});
    }
    return out;
}

void CVesselChannelSets::SetHead(Side side, const std::vector<CLocalPoint>& points)
{
    Head(side) = points;
    const int32_t centre = side == LEFT ? m_nLeftCentre : m_nRightCentre;
    for (const CLocalPoint& p : points)
        if (!Contains(m_arrShell, p.nChannel) && p.nChannel != centre)
            m_arrShell.push_back(p);
    ValidateCentre(side);
}

void CVesselChannelSets::ValidateCentre(Side side)
{
    int32_t& centre = Centre(side);
    if (centre != -1 && !Contains(Head(side), centre))
        centre = -1;
}

void CVesselChannelSets::ChooseCentre(Side side, int index)
{
    const std::vector<CLocalPoint>& own = Head(side);
    int32_t& centre = Centre(side);
    centre = index >= 0 && size_t(index) < own.size() ? own[size_t(index)].nChannel : -1;
    if (centre == -1)
        return;
    const auto same = [centre](const CLocalPoint& p) { return p.nChannel == centre; };
    auto s = std::find_if(m_arrShell.begin(), m_arrShell.end(), same);
    if (s != m_arrShell.end())
        m_arrShell.erase(s);
    const Side otherSide = side == LEFT ? RIGHT : LEFT;
    std::vector<CLocalPoint>& other = Head(otherSide);
    auto o = std::find_if(other.begin(), other.end(), same);
    if (o != other.end()) {
        other.erase(o);
        ValidateCentre(otherSide);
    }
}

CVesselChannelSets::SVerdict CVesselChannelSets::Check() const
{
    const uint32_t least = m_nAntenna == 0 ? 3 : m_nAntenna == 1 ? 4 : 0;
    if (m_nBelts < 1)
        return {IDS_BAD_BELTS, m_nBelts};
    if (m_nBelts == 1 && m_bEdges)
        return {IDS_EDGE_BELT, 1};
    if (m_nBelts >= 3) {
        int32_t n = 0;
        for (const CLocalPoint& p : m_arrShell)
            n += !Contains(m_arrLeft, p.nChannel) && !Contains(m_arrRight, p.nChannel);
        const int32_t d = m_nBelts - (m_bRightIncluded ? 1 : 0) - (m_bLeftIncluded ? 1 : 0);
        if (n / d < 2)
            return {IDS_FEW_PER_BELT, m_nBelts};
    }
    if (m_bLeftIncluded && m_arrLeft.size() < least + (m_nLeftCentre != -1 ? 1u : 0u))
        return {IDS_FEW_ON_HEAD1, 0};
    if (m_bRightIncluded && m_arrRight.size() < least + (m_nRightCentre != -1 ? 1u : 0u))
        return {IDS_FEW_ON_HEAD2, 0};
    return {};
}

std::vector<CLocalPoint> CVesselChannelSets::Merge() const
{
    std::vector<CLocalPoint> out;
    for (const CLocalPoint& p : m_arrLeft) {
        const int32_t code = p.nChannel == m_nLeftCentre ? 3 : Contains(m_arrRight, p.nChannel) ? 5 : 1;
        out.push_back({p.nChannel, code, p.nX, p.nY, p.nColor});
    }
    for (const CLocalPoint& p : m_arrRight) {
        int32_t code;
        if (p.nChannel == m_nRightCentre)
            code = 4;
        else if (Contains(m_arrLeft, p.nChannel))
            continue; // already in as a rim of both heads
        else
            code = 2;
        out.push_back({p.nChannel, code, p.nX, p.nY, p.nColor});
    }
    for (const CLocalPoint& p : m_arrShell) {
        if (Contains(m_arrLeft, p.nChannel) || Contains(m_arrRight, p.nChannel))
            continue;
        out.push_back({p.nChannel, 0, p.nX, p.nY, p.nColor});
    }
    // An excluded head gives its rims back to the shell and loses its centre (the last one).
    auto dropHead = [&out](int32_t rim, int32_t both, int32_t otherRim, int32_t centre) {
        for (CLocalPoint& p : out) {
            if (p.nImage == rim)
                p.nImage = 0;
            else if (p.nImage == both)
                p.nImage = otherRim;
        }
        for (size_t i = out.size(); i-- > 0;)
            if (out[i].nImage == centre) {
                out.erase(out.begin() + std::ptrdiff_t(i));
                break;
            }
    };
    if (!m_bLeftIncluded)
        dropHead(1, 5, 2, 3);
    if (!m_bRightIncluded)
        dropHead(2, 5, 1, 4);
    return out;
}

std::vector<CLocalPoint> CVesselChannelSets::ConeSelection(const std::vector<CLocalPoint>& points)
{
    std::vector<CLocalPoint> out;
    for (const CLocalPoint& p : points)
        if (p.nImage == 0 || p.nImage == 1 || p.nImage == 2 || p.nImage == 5)
            out.push_back(p);
    return out;
}

CVesselChannelSets::SVerdict CVesselChannelSets::ConeCheck(int32_t belts, uint32_t selected)
{
    if (belts < 2)
        return {IDS_BAD_BELTS, belts};
    if (belts >= 3 && selected / uint32_t(belts) < 2)
        return {IDS_FEW_PER_BELT, belts};
    return {};
}

void CVesselChannelSets::SetCodes(std::vector<CLocalPoint>& points, int32_t centre, int32_t centreCode, int32_t bottom,
                                  int32_t bottomCode)
{
    for (CLocalPoint& p : points) {
        if (centre != -1 && p.nChannel == centre)
            p.nImage = centreCode;
        else if (bottom != -1 && p.nChannel == bottom)
            p.nImage = bottomCode;
        else
            p.nImage = 0;
    }
}

int32_t CVesselChannelSets::ChannelOfCode(const std::vector<CLocalPoint>& points, int32_t code, bool lastWins)
{
    int32_t found = -1;
    for (const CLocalPoint& p : points)
        if (p.nImage == code) {
            found = p.nChannel;
            if (!lastWins)
                break;
        }
    return found;
}

CVesselChannelSets::SVerdict CVesselChannelSets::SphereCheck(int32_t arrangement, uint32_t selected, int32_t belts,
                                                             bool topChosen, bool bottomChosen, int32_t top,
                                                             int32_t bottom)
{
    if (arrangement != 0) {
        if (arrangement == 1 && selected < 8)
            return {IDS_TOO_FEW, 0};
        return {};
    }
    if (!topChosen || !bottomChosen || top == bottom)
        return {IDS_INPUT_ERROR, 0};
    if (belts < 1)
        return {IDS_BAD_BELTS, belts};
    // The poles are not counted: each belt needs 3 sensors of its own.
    if (selected < 2 || (selected - 2) / uint32_t(belts) < 3)
        return {IDS_FEW_PER_BELT, belts};
    return {};
}

QString CVesselChannelSets::SVerdict::Text() const
{
    switch (id) {
    case IDS_BAD_BELTS:
    case IDS_EDGE_BELT:
    case IDS_FEW_PER_BELT:
        return zk::FormatStringOf<IDS_BAD_BELTS, IDS_EDGE_BELT, IDS_FEW_PER_BELT>(id, arg);
    default:
        return zk::LoadString(id);
    }
}

