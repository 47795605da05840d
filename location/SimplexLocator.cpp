#include "SimplexLocator.h"

#include "common/VectorState.h"

#include <algorithm>
#include <cmath>

void CSimplexLocator::Setup(double length, double width, double height, double velocity)
{
    m_dBox[0] = length;
    m_dBox[1] = width;
    m_dBox[2] = height;
    m_dVelocity = velocity;
}

bool CSimplexLocator::InObjectBox(const double p[3], double margin) const
{
    for (int k = 0; k < 3; ++k)
        if (!(p[k] >= -margin && p[k] <= m_dBox[k] + margin))
            return false;
    return true;
}

double CSimplexLocator::Evaluate(const double p[3]) const
{
    if (!InObjectBox(p, kMargin)) {
        // Outside the object a point scores worse than the nearest point inside it, and the
        // farther out the worse, so the search always turns back (a fixed score would undercut
        // the residuals of large objects).
        double q[3], out = 0;
        for (int k = 0; k < 3; ++k) {
            q[k] = std::clamp(p[k], -kMargin, m_dBox[k] + kMargin);
            out += (p[k] - q[k]) * (p[k] - q[k]);
        }
        return kPenalty * (1 + std::sqrt(out)) + Residual(q);
    }
    return Residual(p);
}

double CSimplexLocator::Residual(const double p[3]) const
{
    const uint32_t n = m_nHits;
    double mean = 0;
    double flight[64];
    std::vector<double> big;
    double* d = flight;
    if (n > 64) {
        big.resize(n);
        d = big.data();
    }
    for (uint32_t i = 0; i < n; ++i) {
        const double dist = std::sqrt((p[0] - m_X[i]) * (p[0] - m_X[i]) + (p[1] - m_Y[i]) * (p[1] - m_Y[i]) +
                                      (p[2] - m_Z[i]) * (p[2] - m_Z[i]));
        d[i] = dist / m_dVelocity; // ms
        mean += d[i] - m_T[i];
    }
    mean /= n;
    double sum = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const double r = (d[i] - (mean + m_T[i])) * 1000;
        sum += r * r;
    }
    return sum;
}

void CSimplexLocator::StartPoint(double out[3])
{
    double lo[3] = {m_X[0], m_Y[0], m_Z[0]}, hi[3] = {m_X[0], m_Y[0], m_Z[0]};
    for (uint32_t i = 1; i < m_nHits; ++i) {
        const double v[3] = {m_X[i], m_Y[i], m_Z[i]};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], v[k]);
            hi[k] = std::max(hi[k], v[k]);
        }
    }
    // The first edge is a quarter of the sensors' largest extent. Taken from their heights alone it
    // is 0 when they share one height (the search then stops at once on the best grid point, up to
    // a metre from the source) and only millimetres when they nearly do (the small simplex settles
    // on a false point at the box's wall nearly a metre away, still within the residual accepted).
    m_dEdge = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]}) * 0.25;
    double best = 0;
    bool found = false;
    for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 2; ++j)
            for (int k = 1; k <= 2; ++k) {
                const double p[3] = {lo[0] + i * (hi[0] - lo[0]) / 3, lo[1] + j * (hi[1] - lo[1]) / 3,
                                     lo[2] + k * (hi[2] - lo[2]) / 3};
                // Outside the widened box a point scores at least the penalty and is never the
                // start. Inside, the best point starts the search even when its residual reaches the
                // penalty, as it does at most points of a large object.
                if (!InObjectBox(p, kMargin))
                    continue;
                const double f = Evaluate(p);
                if (!found || f < best) {
                    best = f;
                    std::copy(p, p + 3, out);
                    found = true;
                }
            }
    if (!found) {
        // No grid point inside the object: start from the sensors' centre moved into the box.
        for (int k = 0; k < 3; ++k)
            out[k] = std::clamp((lo[k] + hi[k]) / 2, 0.0, m_dBox[k]);
    }
}

void CSimplexLocator::BuildSimplex(const double start[3], double a)
{
    const double n = 3;
    const double p = a / (n * std::sqrt(2.0)) * (std::sqrt(n + 1) + n - 1);
    const double q = a / (n * std::sqrt(2.0)) * (std::sqrt(n + 1) - 1);
    for (int v = 0; v < 4; ++v)
        for (int k = 0; k < 3; ++k)
            m_dV[v][k] = start[k] + (v == 0 ? 0 : (k == v - 1 ? p : q));
}

int CSimplexLocator::SimplexSearch()
{
    double start[3];
    StartPoint(start);
    BuildSimplex(start, m_dEdge);
    for (int v = 0; v < 4; ++v)
        m_dF[v] = Evaluate(m_dV[v]);
    // The search gives up far outside the object: beyond the box widened by its largest side,
    // and at least by 10 m. A fixed bound of 10 m from the origin would give up on every source
    // beyond it in a longer object, as soon as the search came near.
    const double reach = std::max({10000.0, m_dBox[0], m_dBox[1], m_dBox[2]});
    for (m_nIterations = 1;; ++m_nIterations) {
        int h = 0, l = 0;
        for (int v = 1; v < 4; ++v) {
            if (m_dF[v] > m_dF[h])
                h = v;
            if (m_dF[v] < m_dF[l])
                l = v;
        }
        const double fh = m_dF[h], fl = m_dF[l];
        double c[3] = {}, r[3], e[3];
        for (int v = 0; v < 4; ++v)
            if (v != h)
                for (int k = 0; k < 3; ++k)
                    c[k] += m_dV[v][k] / 3;
        for (int k = 0; k < 3; ++k)
            r[k] = 2 * c[k] - m_dV[h][k];
        const double fr = Evaluate(r);
        if (fl > fr) {
            for (int k = 0; k < 3; ++k)
                e[k] = 2 * r[k] - c[k];
            const double fe = Evaluate(e);
            std::copy(fl > fe ? e : r, (fl > fe ? e : r) + 3, m_dV[h]);
            m_dF[h] = Evaluate(m_dV[h]);
        } else {
            double fs = -1;
            for (int v = 0; v < 4; ++v)
                if (v != h)
                    fs = std::max(fs, m_dF[v]);
            if (fr > fs) {
                if (fr <= fh)
                    std::copy(r, r + 3, m_dV[h]);
                for (int k = 0; k < 3; ++k)
                    e[k] = (m_dV[h][k] + c[k]) / 2;
                const double fe = Evaluate(e);
                if (fe < fh) {
                    std::copy(e, e + 3, m_dV[h]);
                    m_dF[h] = fe;
                } else {
                    for (int v = 0; v < 4; ++v) {
                        for (int k = 0; k < 3; ++k)
                            m_dV[v][k] = (m_dV[l][k] + m_dV[v][k]) / 2;
                        m_dF[v] = Evaluate(m_dV[v]);
                    }
                }
            } else {
                std::copy(r, r + 3, m_dV[h]);
                m_dF[h] = fr;
            }
        }
        const double fc = Evaluate(c);
        double spread = 0;
        for (double f : m_dF)
            spread += (f - fc) * (f - fc);
        spread = std::sqrt(spread);
        const double rms = std::sqrt(fl / m_nHits);
        if (m_nIterations > kMaxIterations)
            return FAILED;
        bool far = false;
        for (int k = 0; k < 3; ++k)
            if (m_dV[l][k] < -reach || m_dV[l][k] > m_dBox[k] + reach)
                far = true;
        if (far) {
            std::copy(m_dV[l], m_dV[l] + 3, m_dSolution);
            return DIVERGED;
        }
        if (spread / 3 < 0.0001) {
            std::copy(m_dV[l], m_dV[l] + 3, m_dSolution);
            return rms <= kMaxRms ? CONVERGED : FAILED;
        }
    }
}

int CSimplexLocator::Locate(const double (*sensors)[3], const double* timesUs, uint32_t count)
{
    zk::ClearUpperVectorState();
    if (count < 1 || !(m_dVelocity > 0))
        return 0;
    m_nHits = count;
    m_X.resize(count);
    m_Y.resize(count);
    m_Z.resize(count);
    m_T.resize(count);
    double t0 = timesUs[0];
    for (uint32_t i = 1; i < count; ++i)
        t0 = std::min(t0, timesUs[i]);
    for (uint32_t i = 0; i < count; ++i) {
        m_X[i] = sensors[i][0];
        m_Y[i] = sensors[i][1];
        m_Z[i] = sensors[i][2];
        m_T[i] = (timesUs[i] - t0) / 1000;
    }
    if (SimplexSearch() != CONVERGED)
        return 0;
    return InObjectBox(m_dSolution, kMargin) ? 1 : 0;
}
