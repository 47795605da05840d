// The ASE mesh reader: the subset read, normalisation into the model, damaged files refused, and
// random input that must never crash (ZK_ASE_FUZZ_ROUNDS sets the number of rounds of a local run).
#include "../kernel/BoxRecorder.h"
#include "ModelFixture.h"

#include "views3d/AseMesh.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <random>

namespace
{

// The declared counts decide which lines are taken: with 4 vertices the indices run from 0 to 3,
// so the line for vertex 4 with its 999s must not stretch the ranges. These are -60 to 60 in x,
// -50 to 50 in y and 0 to 100 in z. The lower-case face line must not alter face 1.
const char* const kCube = "*3DSMAX_ASCIIEXPORT\t200\n"
                          "*GEOMOBJECT {\n"
                          "\t*MESH {\n"
                          "\t\t*MESH_NUMVERTEX 4\n"
                          "\t\t*MESH_NUMFACES 2\n"
                          "\t\t*MESH_VERTEX_LIST {\n"
                          "\t\t\t*MESH_VERTEX    0\t-60.0\t-50.0\t0.0\n"
                          "\t\t\t*MESH_VERTEX    1\t60.0\t-50.0\t0.0\n"
                          "\t\t\t*MESH_VERTEX    2\t60.0\t50.0\t1.0e2\n"
                          "\t\t\t*MESH_VERTEX    3\t-60.0\t50.0\t100\n"
                          "\t\t\t*MESH_VERTEX    4\t999\t999\t999\n"
                          "\t\t}\n"
                          "\t\t*MESH_FACE_LIST {\n"
                          "\t\t\t*MESH_FACE    0:    A:    0 B:    1 C:    2 AB:    1 BC:    1 CA:    0\n"
                          "\t\t\t*MESH_FACE    1:    A:    2 B:    3\n"
                          "\t\t\t*mesh_face    1:    A:    7 B:    7 C:    7\n"
                          "\t\t}\n"
                          "\t}\n"
                          "}\n";

// The name is the same for each call, so a second file in one directory replaces the first. The
// file is closed on return, which flushes it before a reader opens the path. The directory object
// must outlive that use, because it removes its contents when destroyed.
QString WriteFile(const QTemporaryDir& dir, const QByteArray& bytes)
{
    const QString path = dir.filePath(QStringLiteral("m.ase"));
    QFile f(path);
    // A fatal assertion is not possible in a function that returns a value.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

} // namespace

TEST(AseMesh3D, ReadsTheSubsetAndNormalisesIntoTheModel)
{
    QTemporaryDir dir;
    const QString path = WriteFile(dir, kCube);

    CountingModel box;
    // The mode is set before loading, because it decides how the vertices are scaled.
    box.SetGraphMode(GRAPH3D_VOLUME, 1);
    // Three different extents, so that swapped axes would show.
    box.m_dEX = 300;
    box.m_dEY = 200;
    box.m_dEZ = 100;
    ASSERT_TRUE(box.LoadMesh(path));
    EXPECT_EQ(box.m_bMesh, 1);
    EXPECT_EQ(box.m_strMesh, path);
    ASSERT_EQ(box.m_arrVertices.size(), 12u); // vertex 4 of 4 is ignored
    ASSERT_EQ(box.m_arrFaces.size(), 2u);
    const TAGMeshFace f0 = box.m_arrFaces[0];
    EXPECT_EQ((std::vector<int>{f0.a, f0.b, f0.c, f0.ab, f0.bc, f0.ca}),
              (std::vector<int>{0, 1, 2, 1, 1, 0}));
    const TAGMeshFace f1 = box.m_arrFaces[1]; // a line that ends early keeps what it read
    EXPECT_EQ((std::vector<int>{f1.a, f1.b, f1.c}), (std::vector<int>{2, 3, 0}));
    // The mesh fills the box.
    EXPECT_FLOAT_EQ(box.m_arrVertices[0], 0);
    // Vertices are stored flat as x, y, z, so element 3 is the x of vertex 1: (60 + 60) / 120 *
    // 300 = 300. Elements 7 and 8 are the y and z of vertex 2, at the far ends of their ranges.
    EXPECT_FLOAT_EQ(box.m_arrVertices[3], 300);
    EXPECT_FLOAT_EQ(box.m_arrVertices[7], 200);
    EXPECT_FLOAT_EQ(box.m_arrVertices[8], 100);

    // A cylinder view scales x by the y range: x runs from -1.2 t to 1.2 t.
    CountingModel cyl;
    cyl.SetGraphMode(GRAPH3D_CYLINDER, 0);
    cyl.m_dR = 0.5;
    cyl.m_fExtent = 2;
    ASSERT_TRUE(cyl.LoadMesh(path));
    // Half the y range, 50, maps to t = 0.4985. x uses the same factor, so -60 becomes -60 / 50 *
    // t = -0.5982 and the proportions of the cross-section are kept. z is scaled on its own: 0 to
    // 100 becomes -0.997 to 0.997 for an extent of 2.
    const double t = 0.997 * 0.5;
    EXPECT_NEAR(cyl.m_arrVertices[0], -1.2 * t, 1e-5);
    EXPECT_NEAR(cyl.m_arrVertices[3], 1.2 * t, 1e-5);
    EXPECT_NEAR(cyl.m_arrVertices[1], -t, 1e-5);
    EXPECT_NEAR(cyl.m_arrVertices[2], -0.997 * 1, 1e-5);
    EXPECT_NEAR(cyl.m_arrVertices[8], 0.997 * 2 - 0.997, 1e-5);

    cyl.FreeMesh();
    EXPECT_EQ(cyl.m_bMesh, 0);
    EXPECT_TRUE(cyl.m_arrVertices.empty());
    EXPECT_TRUE(cyl.m_strMesh.isEmpty());
}

TEST(AseMesh3D, UnicodeFilesAndFlatMeshes)
{
    QTemporaryDir dir;
    const QString text =
        QStringLiteral("*MESH_NUMVERTEX 3\r\n*MESH_VERTEX 0 1 5 7\r\n*MESH_VERTEX 1 2 5 7\r\n"
                       "*MESH_VERTEX 2 3 5 7\r\n");
    // The mark announces the low byte first. The text is appended in the machine's own byte order,
    // so the two agree on a little-endian machine.
    QByteArray utf16("\xFF\xFE", 2);
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    CountingModel m;
    m.SetGraphMode(GRAPH3D_VOLUME, 1);
    ASSERT_TRUE(m.LoadMesh(WriteFile(dir, utf16)));
    ASSERT_EQ(m.m_arrVertices.size(), 9u);
    // Flat along y and z: those sit in the middle, nothing divides by zero.
    EXPECT_FLOAT_EQ(m.m_arrVertices[3], 319.0f / 2);
    EXPECT_FLOAT_EQ(m.m_arrVertices[4], 319.0f / 2);
    EXPECT_FLOAT_EQ(m.m_arrVertices[5], 319.0f / 2);
    EXPECT_FLOAT_EQ(m.m_arrVertices[6], 319.0f);
}

TEST(AseMesh3D, DamagedFilesAreRefused)
{
    struct Case {
        const char* text;
        bool accepted;
    };
    // A number that is present but unusable refuses the file, while a keyword without its numbers,
    // or an empty file, is accepted. 1e39 is a valid double but lies above the largest float,
    // about 3.4e38.
    const Case cases[] = {
        {"*MESH_NUMVERTEX 4000000000\n", false},
        {"*MESH_NUMVERTEX -1\n", false},
        {"*MESH_NUMFACES 99999999999999999999999\n", false},
        {"*MESH_NUMVERTEX 1\n*MESH_VERTEX 0 1e39 0 0\n", false}, // beyond a float
        {"*MESH_NUMVERTEX 1\n*MESH_VERTEX 0 nan 0 0\n", false},
        {"*MESH_NUMVERTEX 1\n*MESH_VERTEX 0 0 -inf 0\n", false},
        {"*MESH_NUMVERTEX 1\n*MESH_VERTEX 0 1e999 0 0\n", true}, // out of range of a double: read as 0
        {"*MESH_NUMVERTEX\n*MESH_VERTEX\n*MESH_FACE\n", true},
        {"", true},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new recorder and model for each case, so the message counted and the state checked
        // belong to this file alone.
        BoxRecorder boxes;
        CountingModel m;
        m.SetGraphMode(GRAPH3D_VOLUME, 1);
        EXPECT_EQ(m.LoadMesh(WriteFile(dir, c.text)), c.accepted);
        EXPECT_EQ(m.m_bMesh, c.accepted ? 1 : 0);
        if (!c.accepted) {
            ASSERT_EQ(boxes.texts.size(), 1);
            EXPECT_EQ(boxes.texts[0], QStringLiteral("Неверный тип файла!\nЧтение невозможно."));
            EXPECT_TRUE(m.m_arrVertices.empty());
        }
    }
    // A file that cannot be opened leaves the previous mesh.
    CountingModel m;
    m.SetGraphMode(GRAPH3D_VOLUME, 1);
    // A good mesh is loaded first, so that a failed open has something to leave in place.
    ASSERT_TRUE(m.LoadMesh(WriteFile(dir, kCube)));
    EXPECT_FALSE(m.LoadMesh(dir.filePath(QStringLiteral("missing.ase"))));
    EXPECT_EQ(m.m_bMesh, 1);
    EXPECT_EQ(m.m_arrVertices.size(), 12u);
}

TEST(AseMesh3D, RandomInputNeverCrashesNorOverAllocates)
{
    const int rounds = qEnvironmentVariableIsSet("ZK_ASE_FUZZ_ROUNDS")
                           ? qEnvironmentVariableIntValue("ZK_ASE_FUZZ_ROUNDS")
                           : 3000;
    // The fixed seed repeats the same inputs on each run, so a failing round can be reproduced.
    std::mt19937 rng(12345);
    const char* const words[] = {"*MESH_NUMVERTEX",
                                 "*MESH_VERTEX",
                                 "*MESH_NUMFACES",
                                 "*MESH_FACE",
                                 "A:",
                                 ":",
                                 "-",
                                 "1e38",
                                 "-7",
                                 "0",
                                 "3",
                                 "99999999999",
                                 "\t",
                                 " ",
                                 "\n",
                                 "x"};
    for (int i = 0; i < rounds; ++i) {
        QString text;
        const int n = int(rng() % 40);
        for (int k = 0; k < n; ++k) {
            // About a quarter of the pieces are arbitrary UTF-16 units, among them zeros and
            // unpaired surrogates. The rest are words of the format, which get the parser past its
            // keywords and into the numbers.
            if (rng() % 4 == 0)
                text += QChar(char16_t(rng() % 0x10000));
            else
                text += QString::fromLatin1(words[rng() % std::size(words)]);
            text += rng() % 3 ? u' ' : u'\n';
        }
        // The reader is told the text's size in bytes, two per UTF-16 unit, and the limits below
        // are worked out from the same figure.
        CAseMesh mesh(text.size() * 2);
        // The result is ignored, since both acceptance and refusal are fine for random text.
        mesh.ParseText(text);
        // However large a count the text declares, such as 99999999999, the arrays may hold no
        // more entries than lines of the minimum length would fit in that size, plus one. Three
        // floats make a vertex, hence the division by 3.
        ASSERT_LE(int64_t(mesh.m_arrVertices.size() / 3), text.size() * 2 / CAseMesh::kVertexLineBytes + 1);
        ASSERT_LE(int64_t(mesh.m_arrFaces.size()), text.size() * 2 / CAseMesh::kFaceLineBytes + 1);
    }
}
