// CSimplexLocator: the source of an event inside a box-shaped object (length x width x height,
// mm) from the arrival times of its hits at sensors anywhere in space. The objective is the sum of
// squared arrival-time residuals once the unknown emission time is removed (their mean); a coarse
// grid inside the sensors' box gives the start, and a Nelder-Mead simplex search refines it. A point
// outside the object box widened by 5 mm scores a penalty on top of the residual at the nearest
// point inside, growing with its distance out, so the search stays inside the box.
#pragma once

#include <cstdint>
#include <vector>

class CSimplexLocator
{
public:
    static constexpr double kMargin = 5;        // mm around the object box
    static constexpr double kPenalty = 1000000; // least objective outside the widened box, us^2
    static constexpr double kMaxRms = 1000;     // largest rms residual accepted, us
    static constexpr int kMaxIterations = 500;

    // The object box (mm) and the wave speed (m/s).
    void Setup(double length, double width, double height, double velocity);

    // Locates one event: per hit its sensor's X, Y, Z (mm) and its arrival time (us, any origin).
    // 1 when the search converged with a small residual and the point lies in the widened box.
    int Locate(const double (*sensors)[3], const double* timesUs, uint32_t count);

    const double* Solution() const { return m_dSolution; }
    double StartEdge() const { return m_dEdge; }
    int Iterations() const { return m_nIterations; }
    double Evaluate(const double p[3]) const;
    // The sum of squared residuals (us^2) at a point, wherever it lies.
    double Residual(const double p[3]) const;
    bool InObjectBox(const double p[3], double margin) const;
    // The start point: the best of eight grid points inside the sensors' box.
    void StartPoint(double out[3]);
    // The regular simplex of edge a on the start point.
    void BuildSimplex(const double start[3], double edge);
    const double (*Vertices() const)[3] { return m_dV; }

private:
    enum { FAILED = 0, CONVERGED = 1, DIVERGED = 2 };
    int SimplexSearch();
    double m_dBox[3] = {};
    double m_dVelocity = 0; // m/s
    // The event: sensor coordinates and arrival times in ms after the earliest hit.
    std::vector<double> m_X, m_Y, m_Z, m_T;
    uint32_t m_nHits = 0;
    double m_dV[4][3] = {};
    double m_dF[4] = {};
    double m_dSolution[3] = {};
    double m_dEdge = 0;
    int m_nIterations = 0;
};
