// The subset of an ASE text mesh the 3-D views draw: the vertex and face counts, the vertices and
// the faces, with the bounding box of the vertices. Lines are fed one at a time; the counts are
// bounded by the size of the file they come from, so a damaged count cannot ask for more memory
// than the file could describe.
#pragma once

#include "Views3DRecords.h"

#include <QStringView>

#include <cstdint>
#include <vector>

class CAseMesh
{
public:
    // fileBytes: the size of the file; counts above what it can hold mark the mesh damaged.
    explicit CAseMesh(int64_t fileBytes);

    // Handles one line (tokens separated by space, tab and colon).
    void ParseLine(QStringView line);
    // Splits text into lines and handles each (tests and in-memory meshes).
    void ParseText(QStringView text);

    // A count beyond the file's size, a negative count or a coordinate that is not finite.
    bool IsDamaged() const { return m_bDamaged; }
    bool HasBox() const { return m_bBox; }

    std::vector<float> m_arrVertices; // x, y, z per vertex
    std::vector<TAGMeshFace> m_arrFaces;
    float m_fMin[3] = {0, 0, 0};
    float m_fMax[3] = {0, 0, 0};

    // The least bytes a vertex line and a face line take in a file.
    static constexpr int64_t kVertexLineBytes = 20;
    static constexpr int64_t kFaceLineBytes = 36;

private:
    int64_t m_nMaxVertices;
    int64_t m_nMaxFaces;
    bool m_bDamaged = false;
    bool m_bBox = false;
};
