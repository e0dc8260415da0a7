// Hostile and broken drawings: non-finite numbers, counts larger than the file, splines whose
// knots do not fit, smooth meshes without vertices, and embedded solids whose SAT files must go.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "PlugIns/Dxf/testing/DxfTestImport.h"
#include "core/kglFolders.h"
#include "core/kglString.h"
#include "scene/kglGroup.h"
#include "scene/kglHostService.h"
#include "scene/kglLeaf.h"

namespace {

// Each test imports into its own importer t. Read wraps bare entity pairs in an ENTITIES section
// of an ASCII drawing and returns what Import returns: 1 on success, 0 when the file fails.
class DxfHostileTest : public ::testing::Test {
protected:
    int Read(const DxfPairs& entities) { return t.Import(DxfAscii(DxfEntities(entities))); }

    DxfTestImport t;
};

// A line from the origin to (x, 1, 0). The x coordinate is raw text, so a case can put a
// non-finite or overflowing number there, while LineTo("2") gives the good line.
DxfPairs LineTo(const char* x)
{
    return {{0, "LINE"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, x}, {21, "1"}, {31, "0"}};
}

// The entity followed by a good line, read into a fresh model: only the line may come out.
void ExpectOnlyTheLineIsKept(const DxfPairs& entity)
{
    // The bad entity comes first, so the reader must get past it and still reach the line behind
    // it.
    DxfPairs file = entity;
    DxfPairs line = LineTo("2");
    file.insert(file.end(), line.begin(), line.end());
    // A fresh importer for each case keeps children of earlier cases out of the count.
    DxfTestImport fresh;
    // A dropped entity does not fail the file: the import still answers 1.
    ASSERT_EQ(1, fresh.Import(DxfAscii(DxfEntities(file))));
    ASSERT_EQ(1u, fresh.ChildCount());
    EXPECT_EQ("LINE", DxfTestImport::Name(fresh.Leaf(0)));
}

TEST_F(DxfHostileTest, NonFiniteNumbersDropTheirEntity)
{
    // Each case hides one bad value in a different place: an end point, a radius, an angle, a
    // knot, a face corner, a polyline vertex and a bulge.
    const DxfPairs entities[] = {
        LineTo("nan"),
        LineTo("1e999"),
        {{0, "CIRCLE"}, {10, "0"}, {40, "inf"}},
        {{0, "ARC"}, {10, "0"}, {40, "1"}, {50, "nan"}},
        {{0, "SPLINE"}, {71, "1"}, {40, "0"}, {40, "0"}, {40, "nan"}, {40, "1"}, {10, "0"}, {10, "1"}},
        {{0, "3DFACE"}, {10, "nan"}, {11, "1"}, {12, "1"}, {22, "1"}},
        {{0, "POLYLINE"}, {70, "0"}, {0, "VERTEX"}, {10, "0"}, {0, "VERTEX"}, {10, "-inf"}, {0, "SEQEND"}},
        {{0, "LWPOLYLINE"}, {10, "0"}, {20, "0"}, {42, "nan"}, {10, "1"}, {20, "0"}},
        // Finite numbers whose arc overflows.
        {{0, "LWPOLYLINE"}, {10, "0"}, {20, "0"}, {42, "1e308"}, {10, "1"}, {20, "0"}},
        {{0, "ARC"}, {10, "0"}, {40, "1e308"}, {39, "1e308"}, {210, "1e308"}},
    };
    for (const DxfPairs& e : entities) {
        // The entity's kind, taken from its first pair, names the failing case in the test output.
        SCOPED_TRACE(e[0].second);
        ExpectOnlyTheLineIsKept(e);
    }
}

TEST_F(DxfHostileTest, CountsLargerThanTheFileMakeNoMesh)
{
    // Flag 16 polylines whose counts in groups 71 to 74 ask for tens of thousands of vertices,
    // while only one VERTEX follows.
    const DxfPairs entities[] = {
        {{0, "POLYLINE"}, {70, "16"}, {71, "30000"}, {72, "30000"}, {0, "VERTEX"}, {10, "1"}, {0, "SEQEND"}},
        {{0, "POLYLINE"}, {70, "16"}, {75, "6"}, {71, "32767"}, {72, "32767"}, {73, "32767"}, {74, "32767"},
         {0, "VERTEX"}, {10, "1"}, {0, "SEQEND"}},
    };
    for (const DxfPairs& e : entities)
        ExpectOnlyTheLineIsKept(e);
}

TEST_F(DxfHostileTest, ASplineWhoseKnotsDoNotFitItsPointsIsDropped)
{
    // Degree 3 with four control points needs 4 + 3 + 1 = 8 knots, but only three are given.
    ASSERT_EQ(1, Read({{0, "SPLINE"}, {71, "3"}, {40, "0"}, {40, "0"}, {40, "1"}, {10, "0"}, {10, "1"},
                       {10, "2"}, {10, "3"}, {0, "LINE"}, {11, "1"}}));
    ASSERT_EQ(1u, t.ChildCount());
    EXPECT_EQ("LINE", DxfTestImport::Name(t.Leaf(0)));
}

TEST_F(DxfHostileTest, SmoothMeshesWithoutUsableVerticesAreDropped)
{
    // Two smooth-mesh polylines: the first has a single vertex carrying flag 8, and the second has
    // no vertex at all.
    ASSERT_EQ(1, Read({{0, "POLYLINE"}, {70, "16"}, {75, "5"}, {0, "VERTEX"}, {10, "0"}, {70, "8"},
                       {0, "SEQEND"}, {0, "POLYLINE"}, {70, "16"}, {75, "6"}, {0, "SEQEND"}, {0, "LINE"},
                       {11, "1"}}));
    ASSERT_EQ(1u, t.ChildCount());
    EXPECT_EQ("LINE", DxfTestImport::Name(t.Leaf(0)));
}

TEST_F(DxfHostileTest, APolylineCutOffBeforeItsSeqendFailsTheImport)
{
    // No ENDSEC or EOF: the data stops while the polyline still waits for its SEQEND.
    std::string text = DxfAscii({{0, "SECTION"}, {2, "ENTITIES"}, {0, "POLYLINE"}, {70, "0"}, {0, "VERTEX"},
                                 {10, "0"}});
    EXPECT_EQ(0, t.Import(text));
    // The state shows that the failure came from the data running out.
    EXPECT_EQ(DXF_STATE_DATA_ENDED, t.reader.state);
}

// The translator of the tests: it records the SAT text it was handed and makes one group.
std::string translated;
// These are globals because the translator is a plain function pointer with no context. SetUp
// clears both before each solid test.
int calls = 0;
// Reads the SAT file at the UTF-16 path it is given and keeps its bytes. It then adds one new
// group to the target group, so the import shows a child, and returns 1.
int RecordingTranslator(const char16_t* file, kglGroup* group)
{
    calls++;
    kglWideToUtf8 path(file);
    std::ifstream in(path.Get(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    translated = text.str();
    group->Send(NODE_MSG_ADD_CHILD, kglNewGroup());
    return 1;
}
// Installed as DxfBindTranslator in SetUp, so the reader gets the recording translator.
DxfTranslatorProc BindRecordingTranslator()
{
    return &RecordingTranslator;
}

class DxfSolidTest : public DxfHostileTest {
protected:
    void SetUp() override
    {
        // Points the temporary folder at the scratch folder, so LeftOver sees any SAT file written
        // there. The old environment is kept for TearDown.
        kglEnvironment environment = kglGetEnvironment();
        saved = environment;
        environment.tempFolder.SetUtf8(t.folder.c_str());
        kglSetEnvironment(environment);
        translated.clear();
        calls = 0;
        // CTImport starts null, so a test can tell whether its import bound a translator.
        CTImport = nullptr;
        DxfBindTranslator = &BindRecordingTranslator;
    }
    // Unhooks the test translator and restores the environment, so later tests inherit neither.
    void TearDown() override
    {
        CTImport = nullptr;
        DxfBindTranslator = nullptr;
        kglSetEnvironment(saved);
    }

    // The header sets the release version. The one 3DSOLID on layer "solids" carries its data in
    // group 1 and 3 lines, including an empty line and one holding a caret and a tab.
    std::string Solid(const char* version)
    {
        return DxfAscii({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, version}, {0, "ENDSEC"},
                         {0, "SECTION"}, {2, "ENTITIES"}, {0, "3DSOLID"}, {8, "solids"}, {70, "1"},
                         {1, "nmo"}, {3, "ignored"}, {1, ""}, {1, "^ a\t?"}, {0, "ENDSEC"}, {0, "EOF"}});
    }

    // Files left in the temporary folder besides the drawing.
    int LeftOver()
    {
        // Each entry other than the drawing counts, so any SAT file left behind makes the result
        // nonzero.
        int n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(t.folder))
            n += entry.path().filename() != "drawing.dxf";
        return n;
    }

    kglEnvironment saved;
};

TEST_F(DxfSolidTest, AnEmbeddedSolidReachesTheTranslatorDecodedAndItsFileGoes)
{
    t.options.solids3d = 1;
    ASSERT_EQ(1, t.Import(Solid("AC1015")));
    EXPECT_EQ(1, calls);
    // Printable bytes mirror (159 - b); the space after a caret goes, a tab becomes a space.
    EXPECT_EQ("120\n\nA> `\n", translated);
    EXPECT_EQ(0, LeftOver());
    ASSERT_EQ(1u, t.ChildCount());
    // Child rather than Leaf: the translator added a group, not a leaf.
    EXPECT_EQ("3DModelerData", DxfTestImport::Name(t.Child(0)));
}

TEST_F(DxfSolidTest, SolidsOfLaterReleasesAreSkipped)
{
    t.options.solids3d = 1;
    // AC1018 is later than AC1015. Its solid is passed over with no translator call and no file
    // written.
    ASSERT_EQ(1, t.Import(Solid("AC1018")));
    EXPECT_EQ(0, calls);
    EXPECT_EQ(0u, t.ChildCount());
    EXPECT_EQ(0, LeftOver());
}

TEST_F(DxfSolidTest, WithTheOptionOffTheTranslatorIsNeverBound)
{
    ASSERT_EQ(1, t.Import(Solid("AC1015")));
    EXPECT_EQ(nullptr, CTImport);
    EXPECT_EQ(0, calls);
    EXPECT_EQ(0u, t.ChildCount());
}

TEST_F(DxfSolidTest, ASolidCutOffByTheEndOfTheFileLeavesNoFile)
{
    t.options.solids3d = 1;
    // The file ends inside the solid's data, so the import fails before the translator runs and
    // leaves no SAT file behind.
    EXPECT_EQ(0, t.Import(DxfAscii({{0, "SECTION"}, {2, "ENTITIES"}, {0, "3DSOLID"}, {1, "abc"}})));
    EXPECT_EQ(0, calls);
    EXPECT_EQ(0, LeftOver());
}

}  // namespace
