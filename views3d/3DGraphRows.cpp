// Resetting the plot for a point style, the row sets of the correlation and histogram views,
// hiding and showing what they accumulated, and the mesh read from an ASE file.
#include "3DGraphModel.h"

#include "3DScale.h"
#include "AseMesh.h"
#include "Views3DStrings.h"

#include "common/MsgMan.h"
#include "common/TextField.h"
#include "files/FileStrings.h"
#include "kernel/FileException.h"
#include "kernel/Kernel.h"
#include "views/ViewStrings.h"

#include <QFile>

#include <cerrno>
#include <cmath>
#include <new>

namespace
{

// Volume clouds mark drawn voxels in a 320 x 320 x 320 bit grid.
constexpr size_t kVolumeBytes = 4096000;

} // namespace

// Starts a new plot in the given style by dropping the points, the surface and the counters, kept
// ones included. The rows are not touched; FreeRows does that.
void C3DGraphModel::ResetPlot(int pointStyle)
{
    m_nPointStyle = pointStyle;
    // Swapping with an empty vector gives the memory back at once, whereas clear() would hold on
    // to the capacity.
    std::vector<TAGPoint3D>().swap(m_arrPoints);
    std::vector<int32_t>().swap(m_arrSurface);
    m_nLocated = m_nKeptLocated = 0;
    m_nTotal = m_nKeptTotal = 0;
    m_nMaxCell = m_nKeptMax = 0;
    m_arrLitZones.clear();
    if (m_nGraphMode == GRAPH3D_VOLUME && m_nOrientation == 0 && pointStyle == POINT3D_CLOUD &&
        m_arrVolume.empty()) {
        // Running out of memory is no failure here: the grid just stays empty, so code that marks
        // voxels must expect an empty m_arrVolume.
        try {
            m_arrVolume.assign(kVolumeBytes, 0);
        } catch (const std::bad_alloc&) {
            m_arrVolume.clear();
        }
    }
}

// Builds one row per channel for the histogram style of plot, with binX and binY kept in
// m_nMaxCell and m_nTotal. False means no rows exist or, for a count of 0, that the old ones were
// left alone.
bool C3DGraphModel::CreateFullLines(unsigned count, uint32_t binX, uint32_t binY, int cumulative, int summed)
{
    if (count == 0)
        return false;
    FreeRows();
    try {
        m_arrRows.resize(count);
    } catch (const std::bad_alloc&) {
        m_arrRows.clear();
        // The cast comes before the product, so a large count cannot overflow 32 bits in the
        // reported size.
        MemFailed("C3DGraphWnd::CreateFullLines", uint64_t(count) * 112);
        return false;
    }
    m_nMaxCell = binX;
    m_nTotal = binY;
    for (unsigned i = 0; i < count; ++i) {
        C3DPointRow& row = m_arrRows[i];
        row.bShown = ShownChannel(i) ? 1 : 0;
        row.bSummed = summed;
        row.bCumulative = cumulative;
        InitRowBounds(row);
    }
    // The box's diagonal, which fits the box at any turn: edges of 3, 4 and 12 give 13, and a
    // marker size of 0.078.
    m_fExtent = float(std::sqrt(m_dEX * m_dEX + m_dEY * m_dEY + m_dEZ * m_dEZ));
    m_dMarkerSize = m_fExtent * 0.006;
    m_bReady = 1;
    UpdateLayout();
    return true;
}

// Like CreateFullLines, but each row can get room for capacity points at once, and the counters
// stay as they are.
bool C3DGraphModel::CreateLinesDiff(unsigned count, uint32_t capacity)
{
    if (count == 0)
        return false;
    FreeRows();
    try {
        m_arrRows.resize(count);
    } catch (const std::bad_alloc&) {
        m_arrRows.clear();
        MemFailed("C3DGraphWnd::CreateLinesDiff", uint64_t(count) * 112);
        return false;
    }
    for (unsigned i = 0; i < count; ++i) {
        C3DPointRow& row = m_arrRows[i];
        row.bShown = ShownChannel(i) ? 1 : 0;
        InitRowBounds(row);
        if (capacity) {
            try {
                row.pPoints.assign(capacity, TAGPoint3D{0, 0, 0});
            } catch (const std::bad_alloc&) {
                // One failed row drops the whole set, so no caller meets rows of which only some
                // have storage.
                FreeRows();
                return false;
            }
            row.nCapacity = capacity;
        }
    }
    m_fExtent = float(std::sqrt(m_dEX * m_dEX + m_dEY * m_dEY + m_dEZ * m_dEZ));
    m_dMarkerSize = m_fExtent * 0.006;
    m_bReady = 1;
    UpdateLayout();
    return true;
}

void C3DGraphModel::FreeRows()
{
    std::vector<C3DPointRow>().swap(m_arrRows);
}

// Hides what the rows have gathered, or shows it again, without losing data, then rebuilds the row
// bounds from what remains visible and the axis ranges from those.
void C3DGraphModel::ClearAccumulation(int hide)
{
    if (m_arrRows.empty())
        return;
    for (C3DPointRow& row : m_arrRows) {
        InitRowBounds(row);
        if (m_nPointStyle != POINT3D_CLOUD) {
            for (uint32_t j = 0; j < row.nCount; ++j) {
                TAGPoint3D& p = row.pPoints[j];
                float& kept = row.pHiddenZ[j];
                if (hide) {
                    // Adding, not assigning, lets hiding be repeated: a height of 5 is hidden, 2
                    // more arrive and are hidden too, and showing brings back 7.
                    kept += p.z;
                    p.z = 0;
                } else {
                    p.z += kept;
                    kept = 0;
                }
                const double z = row.bCumulative ? row.pPoints[0].z : p.z;
                UpdateHistRanges(row, p.x, p.y, z);
            }
        } else {
            // Cloud points keep their values; the first nHidden of them are merely skipped, so
            // points added later still show.
            row.nHidden = hide ? row.nCount : 0;
            for (uint32_t j = row.nHidden; j < row.nCount; ++j)
                UpdateCloudRanges(row, row.pPoints[j].x, row.pPoints[j].y, row.pPoints[j].z);
        }
    }
    UpdateAxisRanges();
    Invalidate();
}

// ---- Mesh ------------------------------------------------------------------------------------------

void C3DGraphModel::FreeMesh()
{
    std::vector<float>().swap(m_arrVertices);
    std::vector<TAGMeshFace>().swap(m_arrFaces);
    m_bMesh = 0;
    m_strMesh.clear();
}

bool C3DGraphModel::LoadMesh(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        // errno is read first, because any later call may overwrite the reason for the failure.
        const int osError = errno;
        if (m_pKernel) {
            const CFileException e = CFileException::FromFile(file, osError);
            m_pKernel->ShowFileError(fileName, &e);
        }
        return false;
    }
    // The old mesh goes only once the new file is open: a file that cannot be opened leaves it in
    // place, while a damaged one leaves no mesh.
    FreeMesh();
    CAseMesh mesh(file.size());
    char16_t buffer[501];
    try {
        // Lines are parsed one by one, and reading stops as soon as the parser reports damage.
        while (ReadTextLineEx(&file, buffer, 501, nullptr) && !mesh.IsDamaged())
            mesh.ParseLine(QStringView(buffer));
    } catch (const std::bad_alloc&) {
        return false; // out of memory: the mesh stays empty, without a message
    }
    file.close();
    if (mesh.IsDamaged()) {
        CMsgMan::ErrMsg(filestr::IDS_WRONG_FILE_TYPE);
        return false;
    }
    m_arrVertices = std::move(mesh.m_arrVertices);
    m_arrFaces = std::move(mesh.m_arrFaces);
    const size_t nv = m_arrVertices.size() / 3;
    if (nv) {
        const float* mn = mesh.m_fMin;
        const float* mx = mesh.m_fMax;
        // A mesh flat along an axis sits in the middle of that axis.
        auto fit = [](double v, double lo, double hi, double size) {
            const double span = hi - lo;
            return span > 0 ? size * (v - lo) / span : size / 2;
        };
        // The factor 0.997 keeps the mesh just inside the surface of radius R.
        const double t = 0.997 * m_dR, s = m_fExtent, d1 = m_fD1, d2 = m_fD2;
        for (size_t i = 0; i < nv; ++i) {
            float* v = &m_arrVertices[i * 3];
            if (m_nGraphMode == GRAPH3D_VOLUME) {
                // The volume view stretches each axis on its own to fill the box, so the mesh's
                // proportions are not kept.
                v[0] = float(fit(v[0], mn[0], mx[0], m_dEX));
                v[1] = float(fit(v[1], mn[1], mx[1], m_dEY));
                v[2] = float(fit(v[2], mn[2], mx[2], m_dEZ));
            } else {
                const int xAxis = m_nGraphMode == GRAPH3D_SPHERE ? 0 : 1;
                v[0] = float(fit(v[0], mn[xAxis], mx[xAxis], 2 * t) - t);
                v[1] = float(fit(v[1], mn[1], mx[1], 2 * t) - t);
                // Along the axis the mesh spans the body and both domes: the lowest vertex lands
                // at -0.997 * (s / 2 + d1) and the highest at 0.997 * (s / 2 + d2).
                v[2] = float(fit(v[2], mn[2], mx[2], 0.997 * (s + d1 + d2)) - 0.997 * (s / 2 + d1));
            }
        }
    }
    m_bMesh = 1;
    m_strMesh = fileName;
    Invalidate();
    return true;
}
