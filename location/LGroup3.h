// CLGroup3: the planar location group (location type 1, a flat plate with sensors at known plane
// coordinates) and the tank-wall group (type 9, the wall of a vertical tank unrolled into a plane
// of perimeter by wall height). An event assembled on one antenna of three sensors (a triad) or
// four (a quad) is solved for the source point from the arrival-time differences, checked, and
// recorded. The two differ only in their titles and the vertical extent of the location map.
#pragma once

#include "LGroup2D.h"

class CLGroup3 : public CLGroup2D
{
public:
    CLGroup3(CLocEnv& env, const QString& name, int number, int type);

    int SetupLocWindow(int reset, int role, int option) override;
    int LocateEvent(double d1, double d2, double d3, TAG_EV_DATA_OUT* h0, TAG_EV_DATA_OUT* h1,
                    TAG_EV_DATA_OUT* h2, TAG_EV_DATA_OUT* h3, uint32_t i0, uint32_t i1, uint32_t i2,
                    uint32_t i3, const int32_t* antenna, uint32_t antennaNumber) override;

    // The source relative to the antenna's entry 0 from the arrival times of entries 1 and 2 (alpha,
    // beta) or 1 to 3 minus that of entry 0, in us; 1 solved. The result: SolutionX/Y, RefFlightTime
    // (minus the travel time to entry 0), and for the quad the residual and the fitted squared
    // velocity.
    int SolveTriad(double alpha, double beta);
    int SolveQuad(double alpha, double beta, double gamma);

    // The absolute point of a solved event on its way to the record: 1 accepted (the point may be
    // replaced by the one recorded and shown), 0 refused. The plane: the antenna's zone.
    virtual int PlacePoint(ZPOINT* p, uint32_t antennaNumber)
    {
        return CheckCellNeighbourhood(*p, antennaNumber);
    }

    // The absolute point of a solution (x, y) found relative to the sensor at `origin`, rounded as
    // every located point is; false when the solution lies beyond kMaxSolution of that sensor. No
    // scheme reaches that far (its sizes and coordinates stay within CGroup::kMaxExtent), and the
    // placement's sums on such a point would leave 32 bits.
    static bool AbsolutePoint(double x, double y, const ZPOINT& origin, ZPOINT* p);
    static constexpr int32_t kMaxSolution = 4 * CGroup::kMaxExtent;

    double SolutionX() const { return m_dX; }
    double SolutionY() const { return m_dY; }
    double RefFlightTime() const { return m_dTau; }
    double Residual() const { return m_dResidual; }
    double FittedV2() const { return m_dFitV2; }
    // Quad solves made by the last SolveQuad (the velocity search makes several).
    int QuadSolves() const { return m_nSolves; }

protected:
    double m_dX = 0, m_dY = 0, m_dTau = 0, m_dResidual = 0, m_dFitV2 = 0;
    int m_nSolves = 0;
};
