// The rules of the vessel channel selections, without windows. A cylindrical vessel's sensors are
// one point list whose image codes say where each sensor lies (0 shell, 1 first-head rim, 2
// second-head rim, 3 and 4 the head centres, 5 both rims); the selection splits it into a left
// head, a shell and a right head, edits each, checks them and merges them back with fresh codes.
// The cone, head and sphere selections keep one list; their checks and result codes are here too.
#pragma once

#include <QString>

#include "location/LocRecords.h"

#include <cstdint>
#include <vector>

class CVesselChannelSets
{
public:
    // A refusal: the message's string id (schemes::IDS_…) and its %d value; id 0 means accepted.
    struct SVerdict {
        uint32_t id = 0;
        int32_t arg = 0;
        explicit operator bool() const { return id == 0; }
        // The message that tells the operator what is wrong.
        QString Text() const;
    };
    enum Side { LEFT, RIGHT };

    // ---- the cylinder ----------------------------------------------------------------------------
    // Splits a point list into the three parts (points of code 6 and above are dropped).
    void Split(const std::vector<CLocalPoint>& points);
    // The channels offered when a part is edited: every channel below channelCount that the part
    // does not exclude, as points with all other fields 0.
    std::vector<CLocalPoint> OfferForShell(uint32_t channelCount) const;
    std::vector<CLocalPoint> OfferForHead(Side side, uint32_t channelCount) const;
    // A head edited: its list replaced, its new channels join the shell, its centre is kept only
    // when still on the head.
    void SetHead(Side side, const std::vector<CLocalPoint>& points);
    void SetShell(const std::vector<CLocalPoint>& points) { m_arrShell = points; }
    // The centre chosen (index into the head list, -1 for none): it leaves the shell and the other
    // head.
    void ChooseCentre(Side side, int index);
    // The centre is -1 when its channel is no longer on the head.
    void ValidateCentre(Side side);
    // The checks of OK, in their order.
    SVerdict Check() const;
    // The merged point list: left head, right-only head points, shell-only points; the codes of an
    // excluded head are dropped.
    std::vector<CLocalPoint> Merge() const;

    std::vector<CLocalPoint> m_arrLeft, m_arrRight, m_arrShell;
    int32_t m_nLeftCentre = -1, m_nRightCentre = -1;
    int32_t m_nBelts = 2;
    int32_t m_bEdges = 0;
    int32_t m_bLeftIncluded = 0, m_bRightIncluded = 0;
    int32_t m_nAntenna = 0; // 0 triangular, 1 quadrangular, 2 arbitrary

    // ---- the cone, the head and the sphere -------------------------------------------------------
    // The cone's selection: the points with codes 0, 1, 2 and 5.
    static std::vector<CLocalPoint> ConeSelection(const std::vector<CLocalPoint>& points);
    static SVerdict ConeCheck(int32_t belts, uint32_t selected);
    // Every code set to 0 (the cone), or to 6 for the centre channel (the head).
    static void SetCodes(std::vector<CLocalPoint>& points, int32_t centre, int32_t centreCode,
                         int32_t bottom = -1, int32_t bottomCode = 0);
    // The first point of the code, or the last for lastWins; -1 when none.
    static int32_t ChannelOfCode(const std::vector<CLocalPoint>& points, int32_t code, bool lastWins);
    // The sphere's checks: arrangement 0 sector, 1 cubic, 2 arbitrary.
    static SVerdict SphereCheck(int32_t arrangement, uint32_t selected, int32_t belts, bool topChosen,
                                bool bottomChosen, int32_t top, int32_t bottom);
    static bool Contains(const std::vector<CLocalPoint>& points, int32_t channel);

private:
    std::vector<CLocalPoint>& Head(Side side) { return side == LEFT ? m_arrLeft : m_arrRight; }
    const std::vector<CLocalPoint>& Head(Side side) const { return side == LEFT ? m_arrLeft : m_arrRight; }
    int32_t& Centre(Side side) { return side == LEFT ? m_nLeftCentre : m_nRightCentre; }
};
