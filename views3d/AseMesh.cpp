/*
 * Reads mesh lines into flat arrays of vertices and faces and tracks the bounding box. Each line
 * is cut into tokens and its first token selects the handling; other keywords are ignored. A count
 * line must come before the entries it covers, because it sizes the array and indices outside it
 * are skipped. Once the mesh is marked damaged, all further lines are ignored.
 */
#include "AseMesh.h"

#include "common/TextField.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

// Up to max tokens of a line (separators: space, tab, colon; line ends and zeros end the line).
int Tokenize(QStringView line, QStringView* out, int max)
{
    // The tokens are views into line, so nothing is copied and they are valid only as long as its
    // text. "*MESH_VERTEX 0: 1.5" gives "*MESH_VERTEX", "0" and "1.5".
    int n = 0;
    qsizetype i = 0;
    const qsizetype size = line.size();
    while (i < size && n < max) {
        while (i < size && (line[i] == u' ' || line[i] == u'\t' || line[i] == u':'))
            ++i;
        if (i >= size || line[i] == u'\r' || line[i] == u'\n' || line[i] == u'\0')
            break;
        const qsizetype start = i;
        while (i < size && line[i] != u' ' && line[i] != u'\t' && line[i] != u':' && line[i] != u'\r' &&
               line[i] != u'\n' && line[i] != u'\0')
            ++i;
        out[n++] = line.mid(start, i - start);
    }
    return n;
}

// A decimal integer with an optional sign at the start of the token; saturates at the int64
// range; 0 without digits.
int64_t ParseInteger(QStringView t)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        negative = t[i++] == u'-';
    int64_t v = 0;
    for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i) {
        const int digit = t[i].unicode() - u'0';
        // Tests before multiplying, since signed overflow is undefined. After 922337203685477580 a
        // digit 7 still fits, while an 8 saturates.
        if (v > (std::numeric_limits<int64_t>::max() - digit) / 10)
            return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
        v = v * 10 + digit;
    }
    return negative ? -v : v;
}

} // namespace

CAseMesh::CAseMesh(int64_t fileBytes)
    : m_nMaxVertices(fileBytes / kVertexLineBytes + 1), m_nMaxFaces(fileBytes / kFaceLineBytes + 1)
{
}

void CAseMesh::ParseLine(QStringView line)
{
    if (m_bDamaged)
        return;
    // Fourteen tokens hold the longest line used: keyword, index and six label and value pairs of
    // a face.
    QStringView tok[14];
    const int n = Tokenize(line, tok, 14);
    if (n == 0)
        return;
    const QStringView key = tok[0];
    if (key == u"*MESH_NUMVERTEX" || key == u"*MESH_NUMFACES") {
        if (n < 2)
            return;
        const bool vertices = key == u"*MESH_NUMVERTEX";
        const int64_t count = ParseInteger(tok[1]);
        // Checked before assign, so a wild count never reaches the allocation.
        if (count < 0 || count > (vertices ? m_nMaxVertices : m_nMaxFaces)) {
            m_bDamaged = true;
            return;
        }
        if (vertices)
            m_arrVertices.assign(size_t(count) * 3, 0.0f);
        else
            m_arrFaces.assign(size_t(count), TAGMeshFace{});
        return;
    }
    if (key == u"*MESH_VERTEX") {
        if (n < 2)
            return;
        const int64_t i = ParseInteger(tok[1]);
        if (i < 0 || i >= int64_t(m_arrVertices.size() / 3))
            return;
        float* v = &m_arrVertices[size_t(i) * 3];
        int read = 0;
        // A coordinate absent from the line keeps its earlier value, which is 0 after the count
        // line.
        for (int k = 0; k < 3 && 2 + k < n; ++k, ++read) {
            const double d = zk::ParseDecimal(tok[2 + k]);
            if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
                m_bDamaged = true;
                return;
            }
            v[k] = float(d);
        }
        if (read == 0)
            return;
        // Vertex 0 starts the box anew, so a second vertex list beginning with it does not inherit
        // the extent of the first.
        if (i == 0 || !m_bBox) {
            for (int k = 0; k < 3; ++k)
                m_fMin[k] = m_fMax[k] = v[k];
            m_bBox = true;
        } else {
            for (int k = 0; k < 3; ++k) {
                m_fMin[k] = std::min(m_fMin[k], v[k]);
                m_fMax[k] = std::max(m_fMax[k], v[k]);
            }
        }
        return;
    }
    if (key == u"*MESH_FACE") {
        if (n < 2)
            return;
        const int64_t i = ParseInteger(tok[1]);
        if (i < 0 || i >= int64_t(m_arrFaces.size()))
            return;
        // The six values are written through a pointer to a, so they must lie one after another in
        // TAGMeshFace as 32-bit integers.
        int32_t* f = &m_arrFaces[size_t(i)].a;
        // Six pairs of a label and a value: the labels are skipped by their position.
        for (int k = 0; k < 6 && 3 + 2 * k < n; ++k) {
            // In "*MESH_FACE 0: A: 5 B: 6" the tokens 3 and 5 hold the values 5 and 6; the sixth
            // value is token 13.
            const int64_t v = ParseInteger(tok[3 + 2 * k]);
            f[k] = int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
        }
    }
}

void CAseMesh::ParseText(QStringView text)
{
    qsizetype start = 0;
    while (start < text.size() && !m_bDamaged) {
        // The last line may lack a line end. A carriage return before the line feed stays in the
        // line, where Tokenize stops at it.
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        ParseLine(text.mid(start, end - start));
        start = end + 1;
    }
}
