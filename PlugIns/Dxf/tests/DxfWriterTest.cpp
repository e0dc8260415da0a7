// The DXF writer through the plug-in's export filter: the order of sections per version, the
// header and layer table, the pair and number texts, colours, mesh, curve and dimension
// entities, and failed writes failing the export.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "KGL_Lorix/kglRecordingLorix.h"
#include "PlugIns/Dxf/DxfBuild.h"
#include "PlugIns/Dxf/DxfPlugin.h"
#include "PlugIns/Dxf/DxfWriter.h"
#include "PlugIns/Dxf/testing/DxfTestExport.h"
#include "core/kglStream.h"
#include "core/kglString.h"
#include "leaves/kglDimensionDraw.h"
#include "leaves/kglLKLD_Dimension.h"
#include "scene/kglLayer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/kglWorldViewInfo.h"

namespace {

// Each test starts from the default export settings and leaves them so, with one layer in the
// world as every document has, and a display whose tessellator cuts large mesh faces.
class DxfWriterTest : public ::testing::Test {
protected:
    // The layer is added in the constructor, before SetUp, so every export sees one layer as a
    // document has.
    DxfWriterTest() { model.AddLayer("Default"); }
    void SetUp() override { kglSetLorix(&display); }
    void TearDown() override
    {
        kglSetLorix(nullptr);
        // Restores the global export settings that the test changed, so the next test starts from
        // the defaults.
        dxfExportOptions = DxfExportOptions();
    }

    // Sets the version in the global options, exports the model to a string and splits it into
    // (code, value) pairs.
    DxfPairs ExportPairs(int version)
    {
        dxfExportOptions.version = version;
        return DxfSplitPairs(model.Export());
    }

    DxfTestExport model;
    kglRecordingLorix display;
};

// n points with x = i, y alternating 0 and 1, and z = i / 2; Zigzag(3) gives (0, 0, 0), (1, 1,
// 0.5) and (2, 0, 1).
std::vector<kglVector4> Zigzag(int n)
{
    std::vector<kglVector4> points;
    for (int i = 0; i < n; i++)
        points.emplace_back(i, i % 2, 0.5 * i, 1);
    return points;
}

int Count(const std::vector<std::string>& values, const std::string& value)
{
    return int(std::count(values.begin(), values.end(), value));
}

// The pairs of the entity that begins at the n-th pair of code 0 with that kind.
DxfPairs Entity(const DxfPairs& pairs, const std::string& kind, int n = 0)
{
    for (size_t i = 0; i < pairs.size(); i++) {
        if (pairs[i].first != 0 || pairs[i].second != kind || n--)
            continue;
        DxfPairs entity{pairs[i]};
        for (size_t k = i + 1; k < pairs.size() && pairs[k].first != 0; k++)
            entity.push_back(pairs[k]);
        return entity;
    }
    return {};
}

// A missing value gives 1e300, so a check against a real coordinate fails instead of reading out
// of range.
double Value(const DxfPairs& entity, int code, int n = 0)
{
    const std::vector<std::string> values = DxfValues(entity, code);
    return size_t(n) < values.size() ? std::stod(values[size_t(n)]) : 1e300;
}

// DXF gives a point's y under the x code plus 10 and its z under the x code plus 20, for example
// 10, 20 and 30.
kglVector4 PointOf(const DxfPairs& entity, int code, int n = 0)
{
    return kglVector4(Value(entity, code, n), Value(entity, code + 10, n), Value(entity, code + 20, n), 1);
}

}  // namespace

TEST_F(DxfWriterTest, AnR12FileHoldsTheVersionAloneAndItsEntitiesOnLayer0)
{
    model.AddCurve(Zigzag(4), 2, 0);
    const DxfPairs pairs = ExportPairs(DXF_R12);
    // The R12 file opens with a HEADER that holds $ACADVER alone and then goes straight to
    // ENTITIES; there are no other sections.
    const DxfPairs opening(pairs.begin(), pairs.begin() + 7);
    EXPECT_EQ(opening, (DxfPairs{{0, "SECTION"},
                                 {2, "HEADER"},
                                 {9, "$ACADVER"},
                                 {1, "AC1009"},
                                 {0, "ENDSEC"},
                                 {0, "SECTION"},
                                 {2, "ENTITIES"}}));
    EXPECT_EQ(DxfPairs(pairs.end() - 2, pairs.end()), (DxfPairs{{0, "ENDSEC"}, {0, "EOF"}}));
    EXPECT_EQ(Count(DxfKinds(pairs), "SECTION"), 2);
    // R12 pairs carry no code-100 subclass markers, and the only entity handle is "100".
    EXPECT_EQ(DxfValues(pairs, 100).size(), 0u);
    EXPECT_EQ(DxfValues(pairs, 5), std::vector<std::string>{"100"});
    EXPECT_EQ(DxfValues(pairs, 8), std::vector<std::string>{"0"});
    EXPECT_EQ(Entity(pairs, "SPLINE").size(), 8u + 6 + 3 * 4);
    EXPECT_EQ(model.events, (std::vector<int>{0, 2}));
}

// The LAYER table is the third TABLE. It counts 3 records with "0" first, and its records take
// handles 100 to 102 in order. The seed is then 103, written as 16 hex digits.
TEST_F(DxfWriterTest, A2000FileOfLayersAloneCountsLayer0AndPatchesTheHandleSeedInPlace)
{
    model.AddLayer("Parts");
    dxfExportOptions.version = DXF_2000;
    const std::string bytes = model.Export();
    const DxfPairs pairs = DxfSplitPairs(bytes);
    std::vector<std::string> sections;
    // Collects each section's name, which is the pair that follows a (0, SECTION) pair.
    for (size_t i = 1; i < pairs.size(); i++)
        if (pairs[i - 1] == DxfPairs::value_type{0, "SECTION"})
            sections.push_back(pairs[i].second);
    EXPECT_EQ(sections, (std::vector<std::string>{"HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS"}));
    EXPECT_TRUE(DxfSection(pairs, "ENTITIES").empty());
    EXPECT_EQ(pairs.back(), (DxfPairs::value_type{0, "EOF"}));

    const DxfPairs tables = DxfSection(pairs, "TABLES");
    const DxfPairs layerTable = Entity(tables, "TABLE", 2);
    EXPECT_EQ(layerTable, (DxfPairs{{0, "TABLE"}, {2, "LAYER"}, {5, "2"}, {100, "AcDbSymbolTable"}, {70, "3"}}));
    const char* names[] = {"0", "Default", "Parts"};
    const char* handles[] = {"100", "101", "102"};
    for (int i = 0; i < 3; i++) {
        const DxfPairs record = Entity(tables, "LAYER", i);
        EXPECT_EQ(DxfValues(record, 2), std::vector<std::string>{names[i]});
        EXPECT_EQ(DxfValues(record, 5), std::vector<std::string>{handles[i]});
        EXPECT_EQ(DxfValues(record, 390), std::vector<std::string>{i ? "1F" : "1D"});
    }
    // The seed sits where the placeholder was, at the offset the writer kept.
    const std::string seed = "9\r\n$HANDSEED\r\n5\r\n0000000000000103\r\n";
    EXPECT_EQ(bytes.substr(dxfWriter.handleSeedPosition, seed.size()), seed);
    EXPECT_EQ(bytes.find("$HANDSEED"), bytes.rfind("$HANDSEED"));
    EXPECT_EQ(DxfValues(DxfSection(pairs, "HEADER"), 5), std::vector<std::string>{"0000000000000103"});
}

TEST_F(DxfWriterTest, HeaderVariablesPerVersionAndR13DiffersFromR14OnlyInTheHeader)
{
    const struct {
        int version;
        size_t variables;
        const char* acadVersion;
    } cases[] = {{DXF_R12, 1, "AC1009"}, {DXF_R13, 157, "AC1012"}, {DXF_R14, 160, "AC1014"}, {DXF_2000, 197, "AC1015"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        const DxfPairs header = DxfSection(ExportPairs(c.version), "HEADER");
        const std::vector<std::string> names = DxfValues(header, 9);
        EXPECT_EQ(names.size(), c.variables);
        EXPECT_EQ(DxfValues(header, 1).front(), c.acadVersion);
        EXPECT_EQ(names.front(), "$ACADVER");
    }
    DxfPairs r13 = ExportPairs(DXF_R13), r14 = ExportPairs(DXF_R14);
    // R13 and R14 exports must match pair for pair in every section but the HEADER, and must
    // differ there.
    for (const char* section : {"CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS"})
        EXPECT_EQ(DxfSection(r13, section), DxfSection(r14, section)) << section;
    EXPECT_NE(DxfSection(r13, "HEADER"), DxfSection(r14, "HEADER"));
}

TEST_F(DxfWriterTest, FixedTextsAlignTheirCodesAndIntegerValues)
{
    dxfExportOptions.version = DXF_2000;
    const std::string bytes = model.Export();
    // Fixed texts carry their codes right-aligned; the computed pairs do not.
    EXPECT_NE(bytes.find("  0\r\nSECTION\r\n  2\r\nCLASSES\r\n  0\r\nCLASS\r\n"), std::string::npos);
    EXPECT_NE(bytes.find(" 90\r\n        0\r\n280\r\n     0\r\n281\r\n     1\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("371\r\n    -2\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("0\r\nTABLE\r\n2\r\nLAYER\r\n5\r\n2\r\n"), std::string::npos);
    // No empty lines at all, and the loop below requires a '\r' before every '\n'.
    EXPECT_EQ(bytes.find("\n\n"), std::string::npos);
    for (size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1))
        ASSERT_EQ(bytes[at - 1], '\r') << at;
}

TEST(DxfWriterTexts, NumbersCodesAndLayerNames)
{
    DxfWriter w;
    // Real takes the precision when Begin is called, which is why Begin runs again after each
    // change.
    dxfExportOptions.precision = 3;
    w.Begin(nullptr);
    EXPECT_EQ(w.Real(1.0 / 3), "0.333");
    dxfExportOptions.precision = 15;
    w.Begin(nullptr);
    EXPECT_EQ(w.Real(1.0 / 3), "0." + std::string(15, '3'));
    // A number past the pair's line of old is still written whole.
    EXPECT_EQ(w.Real(-1e300).size(), 1 + 301 + 1 + 15u);
    // Resets the global options that this plain TEST changed, since it has no TearDown.
    dxfExportOptions = DxfExportOptions();

    kglLayer layer;
    std::string name;
    const struct {
        const char* name;
        const char* written;
    } cases[] = {{"a\r\n0\r\nEOF", "a__0__EOF"},
                 {"a b c", "a_b_c"},
                 {"0", "0"},
                 // 55 ASCII bytes then a three-byte character: the character does not fit and goes.
                 {"0123456789012345678901234567890123456789012345678901234\xE2\x82\xAC\xE2\x82\xAC"
                  "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC",
                  "0123456789012345678901234567890123456789012345678901234"}};
    for (const auto& c : cases) {
        layer.name.SetUtf8(c.name);
        EXPECT_EQ(DxfWriter::LayerName(&layer, &name), 1);
        EXPECT_EQ(name, c.written);
    }
    // A null layer writes as "0".
    DxfWriter::LayerName(nullptr, &name);
    EXPECT_EQ(name, "0");
    // Seventy bytes of two-byte characters keep 56 bytes: 28 whole characters.
    std::string umlauts;
    for (int i = 0; i < 35; i++)
        umlauts += "\xC3\xA4";
    layer.name.SetUtf8(umlauts.c_str());
    DxfWriter::LayerName(&layer, &name);
    EXPECT_EQ(name, umlauts.substr(0, 56));
}

TEST(DxfWriterTexts, ColourIndexIsTheFirstNearestPaletteEntry)
{
    const struct {
        kglVector4 colour;
        int index;
    } cases[] = {
        {{1, 0, 0, 1}, 1},          {{1, 1, 1, 1}, 7},          {{0.5, 0, 0.5, 1}, 216}, {{0.502, 0.502, 0.502, 1}, 8},
        {{0, 0, 0, 1}, 18},         {{1, 0.498, 0.498, 1}, 11}, {{0.8, 0, 0, 1}, 12},    {{1, 0.247, 0, 1}, 20},
        {{1, 0.624, 0.498, 1}, 21}, {{0.2, 0.2, 0.2, 1}, 250}};
    for (const auto& c : cases)
        EXPECT_EQ(DxfColorIndex(c.colour), c.index) << c.colour.x << " " << c.colour.y << " " << c.colour.z;
    EXPECT_STREQ(DxfColorString({0.5, 0, 0.5, 1}), "216");
}

TEST_F(DxfWriterTest, TriangleMeshIsAPolyfaceWithOneBasedCorners)
{
    // Four corners and two triangles, (0, 1, 2) and (0, 2, 3).
    model.AddTriMesh({{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}}, {0, 1, 2, 0, 2, 3});
    for (int version : {DXF_R12, DXF_2000}) {
        const DxfPairs entities = DxfSection(ExportPairs(version), "ENTITIES");
        EXPECT_EQ(DxfKinds(entities), (std::vector<std::string>{"POLYLINE", "VERTEX", "VERTEX", "VERTEX", "VERTEX",
                                                                "VERTEX", "VERTEX", "SEQEND"}));
        const DxfPairs polyline = Entity(entities, "POLYLINE");
        // Code 71 counts the 4 vertices and 72 the 2 faces; vertex records carry 70 = 192 and face
        // records 70 = 128.
        EXPECT_EQ(DxfValues(polyline, 71), std::vector<std::string>{"4"});
        EXPECT_EQ(DxfValues(polyline, 72), std::vector<std::string>{"2"});
        EXPECT_EQ(Count(DxfValues(entities, 70), "192"), 4);
        EXPECT_EQ(Count(DxfValues(entities, 70), "128"), 2);
        // The sixth VERTEX is the second face; its third corner, model index 3, is written
        // one-based as 4.
        EXPECT_EQ(DxfValues(Entity(entities, "VERTEX", 5), 73), std::vector<std::string>{"4"});
        const std::vector<std::string> handles = DxfValues(entities, 5);
        // 2000 files number the layer records "0" and "Default" first.
        const int base = version == DXF_R12 ? 0x100 : 0x102;
        for (size_t i = 0; i < handles.size(); i++)
            EXPECT_EQ(std::stoi(handles[i], nullptr, 16), base + int(i));
        EXPECT_EQ(handles.size(), 8u);
    }
}

TEST_F(DxfWriterTest, PolygonMeshFacesOfMoreThanFourCornersBecomeTriangles)
{
    model.AddPolyMesh(
        {{0, 0, 0, 1}, {2, 0, 0, 1}, {3, 1, 0, 1}, {1, 2, 0, 1}, {-1, 1, 0, 1}, {4, 2, 0, 1}, {2, 3, 0, 1}},
        {0, 1, 2, 3, 4, 2, 5, 6, 3}, {5, 4});
    const DxfPairs entities = DxfSection(ExportPairs(DXF_2000), "ENTITIES");
    EXPECT_EQ(DxfValues(Entity(entities, "POLYLINE"), 72), std::vector<std::string>{"4"});
    EXPECT_EQ(DxfValues(entities, 74).size(), 1u);
    EXPECT_EQ(Count(DxfValues(entities, 100), "AcDbFaceRecord"), 4);
    EXPECT_EQ(Count(DxfValues(entities, 70), "192"), 7);
}

TEST_F(DxfWriterTest, CurvesAsSplinesPolylinesAndLines)
{
    // Five points with arguments 4 and 1; the spline must have 70 = 3 and degree 3.
    model.AddCurve({{0, 0, 0, 1}, {1, 2, 0, 1}, {3, 2, 0, 1}, {4, 0, 0, 1}, {2, -2, 0, 1}}, 4, 1);
    DxfPairs spline = Entity(DxfSection(ExportPairs(DXF_2000), "ENTITIES"), "SPLINE");
    const double points = Value(spline, 73);
    EXPECT_EQ(DxfValues(spline, 70), std::vector<std::string>{"3"});
    EXPECT_EQ(DxfValues(spline, 71), std::vector<std::string>{"3"});
    // Knot count = control points + 4 = control points + degree + 1; every knot has its own code
    // 40, and no code 41 weights are written for a curve with all weights 1.
    EXPECT_EQ(Value(spline, 72), points + 4);
    EXPECT_EQ(DxfValues(spline, 40).size(), size_t(points + 4));
    EXPECT_EQ(DxfValues(spline, 41).size(), 0u);

    dxfExportOptions.curvesAsSpline = 0;
    const DxfPairs polyline = DxfSection(ExportPairs(DXF_2000), "ENTITIES");
    const int vertices = Count(DxfKinds(polyline), "VERTEX");
    EXPECT_GT(vertices, 5);
    // Without splines the curve becomes a polyline with 70 = 9 and more than five vertices.
    EXPECT_EQ(DxfValues(Entity(polyline, "POLYLINE"), 70), std::vector<std::string>{"9"});
    dxfExportOptions.curvesAsLines = 1;
    const DxfPairs lines = DxfSection(ExportPairs(DXF_2000), "ENTITIES");
    // With lines instead, one LINE joins each pair of neighbouring vertices, and there is nothing
    // else in the section.
    EXPECT_EQ(Count(DxfKinds(lines), "LINE"), vertices - 1);
    EXPECT_EQ(DxfKinds(lines).size(), size_t(vertices - 1));
}

TEST_F(DxfWriterTest, ARationalCurveCarriesEveryWeightAndADegenerateOneNothing)
{
    std::vector<kglVector4> points = Zigzag(4);
    // A weight differing from 1 by 1e-7 still makes the spline rational: 70 = 4 and one code 41
    // per point.
    points[2].w = 1.0000001;
    model.AddCurve(points, 3, 0);
    // Two points 1e-7 apart make a degenerate curve, which writes nothing; only the first curve's
    // SPLINE remains.
    model.AddCurve({{1, 1, 1, 1}, {1, 1, 1 + 1e-7, 1}}, 2, 0);
    const DxfPairs entities = DxfSection(ExportPairs(DXF_2000), "ENTITIES");
    EXPECT_EQ(DxfKinds(entities), std::vector<std::string>{"SPLINE"});
    EXPECT_EQ(DxfValues(entities, 70), std::vector<std::string>{"4"});
    EXPECT_EQ(DxfValues(entities, 41).size(), 4u);
}

TEST_F(DxfWriterTest, NonFiniteLeavesAndEmptySurfacesWriteNothing)
{
    std::vector<kglVector4> points = Zigzag(4);
    kglLeaf* curve = model.AddCurve(points, 3, 0);
    // A NaN x translation makes the curve non-finite, so it is dropped; the empty surface leaf
    // added next writes nothing either.
    reinterpret_cast<kglMatrix44*>(curve->Send(NODE_MSG_GET_MATRIX))->m[12] = std::nan("");
    model.AddLeaf(1);
    const std::string bytes = model.Export();
    ASSERT_FALSE(bytes.empty());
    EXPECT_TRUE(DxfSection(DxfSplitPairs(bytes), "ENTITIES").empty());
    // Not even the text "nan" may reach the file.
    EXPECT_EQ(bytes.find("nan"), std::string::npos);
}

TEST_F(DxfWriterTest, HiddenAndUnselectedLeavesAreLeftOut)
{
    // A visible leaf on a hidden layer is written all the same.
    *model.AddCurve(Zigzag(3), 2, 0)->GetLayerPtr() = model.AddLayer("Off", 1);
    // A leaf flagged hidden is left out even though its layer is visible.
    model.AddCurve(Zigzag(3), 2, 0)->leafFlags |= LEAF_FLAG_HIDDEN;
    kglLeaf* selected = model.AddCurve(Zigzag(3), 2, 0);
    *selected->GetFlagsPtr() |= NODE_FLAG_SELECTED;
    EXPECT_EQ(Count(DxfKinds(DxfSection(ExportPairs(DXF_2000), "ENTITIES")), "SPLINE"), 2);
    // With saveFlags = 1 only the selected leaf is written.
    model.world.saveFlags = 1;
    EXPECT_EQ(Count(DxfKinds(DxfSection(ExportPairs(DXF_2000), "ENTITIES")), "SPLINE"), 1);
}

namespace {

// While it lives, files of this process cannot grow past the given size: writes beyond it fail
// (and raise no signal), and streams write straight to their files.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
        kglSetStreamWindowSize(0);
    }
    // Restores the window size, then the limit and the signal's default action; copies are deleted
    // so this runs only once.
    ~FileSizeLimit()
    {
        kglSetStreamWindowSize(4096);
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, SIG_DFL);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved{};
};

}  // namespace

TEST_F(DxfWriterTest, AStreamRefusingWritesAfterTheHeaderFailsTheExport)
{
    model.AddCurve(Zigzag(4), 2, 0);
    for (int version : {DXF_R12, DXF_2000}) {
        SCOPED_TRACE(version);
        dxfExportOptions.version = version;
        const std::string whole = model.Export();
        // The first ENDSEC closes the HEADER.
        const size_t header = whole.find("ENDSEC\r\n") + 8;
        const std::string path = model.folder + "refused.dxf";
        int answer;
        {
            FileSizeLimit limit(header);
            answer = model.Export(path);
        }
        EXPECT_EQ(answer, 0);
        EXPECT_EQ(model.events, (std::vector<int>{0, 2}));
        // The export must return 0, and the file must hold exactly the header, the part written
        // before the limit.
        EXPECT_EQ(std::filesystem::file_size(path), header);
    }
}

namespace {

// A dimension along X from (0, 0, 0) to (length, 0, 0), its line 3 above in the top view.
kglLeaf* AddHorizontal(DxfTestExport& model, double length, kglVector4* l1, kglVector4* l2)
{
    // A point-to-point dimension leaf (kind 11) in mode 0 with all four line offsets 3. l1 and l2
    // receive the ends of its dimension line as drawn in a top view looking down -z.
    kglLeaf* leaf = model.AddLeaf(11);
    auto* data = reinterpret_cast<kglLKLD_Dimension_PtPt*>(leaf->SendKernel(LK_MSG_GET_DATA));
    *data->Point1Ptr() = kglVector4(0, 0, 0, 1);
    *data->Point2Ptr() = kglVector4(length, 0, 0, 1);
    *data->ModePtr() = 0;
    for (int i = 0; i < 4; i++)
        data->LineOffsetPtr()[i] = 3;
    kglWorldViewInfo top;
    top.nViewKind = 2;
    top.vDir = kglVector4(0, 0, -1, 1);
    kglDimension_GetLinePoints(leaf, top, l1, l2);
    return leaf;
}

bool Coincide(const kglVector4& a, const kglVector4& b)
{
    return a.Distance(b) < 1e-9;
}

}  // namespace

TEST_F(DxfWriterTest, PointToPointDimensionsOfOldVersionsAreDrawnWithArrowsInsideOrOutside)
{
    kglVector4 l1, l2;
    kglLeaf* leaf = AddHorizontal(model, 10, &l1, &l2);
    ASSERT_FALSE(Coincide(l1, l2));
    DxfPairs entities = DxfSection(ExportPairs(DXF_R14), "ENTITIES");
    EXPECT_EQ(DxfKinds(entities), (std::vector<std::string>{"LINE", "LINE", "LINE", "SOLID", "SOLID", "TEXT"}));
    const DxfPairs line = Entity(entities, "LINE", 2);
    // At length 10 the arrows fit inside: the third LINE, the dimension line, is shortened by 1 at
    // each end, and the centred text sits 0.2 above the midpoint.
    EXPECT_TRUE(Coincide(PointOf(line, 10), l1 + kglVector4(1, 0, 0, 0)));
    EXPECT_TRUE(Coincide(PointOf(line, 11), l2 - kglVector4(1, 0, 0, 0)));
    DxfPairs text = Entity(entities, "TEXT");
    EXPECT_EQ(DxfValues(text, 1), std::vector<std::string>{"10.00"});
    EXPECT_EQ(DxfValues(text, 72), std::vector<std::string>{"1"});
    EXPECT_TRUE(DxfValues(text, 50).empty());
    EXPECT_TRUE(Coincide(PointOf(text, 10), (l1 + l2) * 0.5 + kglVector4(0, 0.2, 0, 0)));

    leaf->Delete();
    AddHorizontal(model, 2, &l1, &l2);
    entities = DxfSection(ExportPairs(DXF_R14), "ENTITIES");
    // At length 2 the arrows go outside: the dimension line runs whole from l1, and a LINE leads
    // 15 past l1, where the text is centred 7.5 to the left.
    EXPECT_EQ(DxfKinds(entities), (std::vector<std::string>{"LINE", "LINE", "LINE", "SOLID", "SOLID", "LINE", "TEXT"}));
    EXPECT_TRUE(Coincide(PointOf(Entity(entities, "LINE", 2), 10), l1));
    EXPECT_TRUE(Coincide(PointOf(Entity(entities, "LINE", 3), 10), l1 - kglVector4(15, 0, 0, 0)));
    text = Entity(entities, "TEXT");
    EXPECT_EQ(DxfValues(text, 1), std::vector<std::string>{"2.00"});
    EXPECT_TRUE(Coincide(PointOf(text, 10), l1 - kglVector4(7.5, 0, 0, 0) + kglVector4(0, 0.2, 0, 0)));
}

TEST_F(DxfWriterTest, AnAngleOverHalfATurnIsDrawnOverTheOtherSide)
{
    // The legs point at 0 and 270 degrees. Going counter-clockwise from the first leg to the
    // second is 270 degrees, over half a turn, so the 90-degree side is drawn.
    kglLeaf* leaf = model.AddLeaf(12);
    auto* data = reinterpret_cast<kglLKLD_Dimension_Angle*>(leaf->SendKernel(LK_MSG_GET_DATA));
    *data->Point1Ptr() = kglVector4(10, 0, 0, 1);
    *data->Point2Ptr() = kglVector4(0, -10, 0, 1);
    *data->VertexPtr() = kglVector4(0, 0, 0, 1);
    *data->RadiusPtr() = 10;
    *data->ArmsPtr() = 0;
    const DxfPairs entities = DxfSection(ExportPairs(DXF_R13), "ENTITIES");
    EXPECT_EQ(DxfKinds(entities), (std::vector<std::string>{"LINE", "LINE", "ARC", "SOLID", "SOLID", "TEXT"}));
    const DxfPairs arc = Entity(entities, "ARC");
    // 0.1 expressed in degrees, about 5.73; the arc is set in by this much at both ends for the
    // arrows.
    const double o = 0.1 * 180 / 3.14159265358979323846;
    // From the second leg (at 270 degrees) to the first, inside the arrows.
    EXPECT_NEAR(Value(arc, 50), 270 + o, 1e-9);
    EXPECT_NEAR(Value(arc, 51), -o, 1e-9);
    // The degree sign is written as the escape \U+00b0.
    EXPECT_EQ(DxfValues(Entity(entities, "TEXT"), 1), std::vector<std::string>{"90\\U+00b0"});
}

TEST_F(DxfWriterTest, In2000FilesDimensionsAndTextsTakeTheDimensionColourAndLeadersTheirOwn)
{
    kglVector4 l1, l2;
    AddHorizontal(model, 10, &l1, &l2);
    kglLeaf* leader = model.AddLeaf(14);
    auto* data = reinterpret_cast<kglLKLD_Dimension_Leader*>(leader->SendKernel(LK_MSG_GET_DATA));
    *data->Point1Ptr() = kglVector4(0, 0, 0, 1);
    *data->Point2Ptr() = kglVector4(5, 5, 0, 1);
    // The value contains a two-byte character and a CR LF; the CR LF must become two spaces, so
    // the value stays on one line.
    data->TextPtr()->SetUtf8("Bohrung \xC3\xB8 5\r\nneu");
    *reinterpret_cast<kglVector4*>(leader->Send(NODE_MSG_COLOR_PTR)) = kglVector4(0, 0, 1, 1);
    const DxfPairs entities = DxfSection(ExportPairs(DXF_2000), "ENTITIES");
    EXPECT_EQ(DxfKinds(entities), (std::vector<std::string>{"DIMENSION", "LEADER", "MTEXT"}));
    const DxfPairs dimension = Entity(entities, "DIMENSION");
    // The DIMENSION and its MTEXT both take index 216. The DIMENSION carries 70 = 32, and its
    // point 10 is the line end l2. The leader keeps its own blue, index 5.
    EXPECT_EQ(DxfValues(dimension, 62), std::vector<std::string>{"216"});
    EXPECT_EQ(DxfValues(dimension, 70), std::vector<std::string>{"32"});
    EXPECT_TRUE(Coincide(PointOf(dimension, 10), l2));
    EXPECT_EQ(DxfValues(Entity(entities, "LEADER"), 62), std::vector<std::string>{"5"});
    const DxfPairs mtext = Entity(entities, "MTEXT");
    EXPECT_EQ(DxfValues(mtext, 62), std::vector<std::string>{"216"});
    // The text stays one value line.
    EXPECT_EQ(DxfValues(mtext, 1), std::vector<std::string>{"Bohrung \xC3\xB8 5  neu"});
}

TEST_F(DxfWriterTest, ADimensionAlongTheReferenceViewWritesNothing)
{
    kglLeaf* leaf = model.AddLeaf(11);
    auto* data = reinterpret_cast<kglLKLD_Dimension_PtPt*>(leaf->SendKernel(LK_MSG_GET_DATA));
    *data->Point1Ptr() = kglVector4(0, 0, 0, 1);
    *data->Point2Ptr() = kglVector4(0, 0, 10, 1);
    *data->ModePtr() = 2;
    for (int version : {DXF_R14, DXF_2000})
        EXPECT_TRUE(DxfSection(ExportPairs(version), "ENTITIES").empty());
}

TEST_F(DxfWriterTest, SurfacesAreWrittenAsTheirTessellationInEitherForm)
{
    const std::vector<kglVector4> outline = Zigzag(5);
    // A ruled surface over a five-point zigzag; both tessellation modes must give a polyface whose
    // counts under 71 and 72 match its vertex and face records.
    DxfAddRuled(model.AddLeaf(1), outline.data(), uint32_t(outline.size()), nullptr, 3, 0, {0, 0, 4, 1});
    for (int accurate : {0, 1}) {
        SCOPED_TRACE(accurate);
        dxfExportOptions.accurateTessellation = accurate;
        const DxfPairs entities = DxfSection(ExportPairs(DXF_2000), "ENTITIES");
        const DxfPairs polyline = Entity(entities, "POLYLINE");
        ASSERT_FALSE(polyline.empty());
        EXPECT_EQ(DxfValues(polyline, 70), std::vector<std::string>{"64"});
        EXPECT_EQ(Count(DxfValues(entities, 70), "192"), std::stoi(DxfValues(polyline, 71).at(0)));
        EXPECT_EQ(Count(DxfValues(entities, 70), "128"), std::stoi(DxfValues(polyline, 72).at(0)));
        EXPECT_GT(Count(DxfValues(entities, 70), "128"), 4);
        EXPECT_EQ(DxfKinds(entities).back(), "SEQEND");
    }
}

TEST_F(DxfWriterTest, RadiusDimensionsDrawALineFromTheCentreOnlyWithTheTextOutside)
{
    const struct {
        kglVector4 text;
        int flags;
        std::vector<std::string> kinds;
        const char* value;
    } cases[] = {
        {{1, 1, 0, 1}, 2, {"LINE", "SOLID", "TEXT"}, "R5.00"},
        {{6, 8, 0, 1}, 2, {"LINE", "SOLID", "LINE", "TEXT"}, "R5.00"},
        // The diameter form takes the third point as the far end of the diameter.
        {{6, 8, 0, 1}, 4, {"LINE", "SOLID", "LINE", "LINE", "SOLID", "TEXT"}, "\\U+22052.50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        kglLeaf* leaf = model.AddLeaf(13);
        auto* data = reinterpret_cast<kglLKLD_Dimension_Radius*>(leaf->SendKernel(LK_MSG_GET_DATA));
        *data->Point1Ptr() = kglVector4(3, 4, 0, 1);
        *data->Point2Ptr() = c.text;
        *data->CenterPtr() = kglVector4(c.flags == 4 ? 3 : 0, c.flags == 4 ? 1.5 : 0, 0, 1);
        *data->FlagsPtr() = c.flags;
        const DxfPairs entities = DxfSection(ExportPairs(DXF_R14), "ENTITIES");
        EXPECT_EQ(DxfKinds(entities), c.kinds);
        EXPECT_EQ(DxfValues(Entity(entities, "TEXT"), 1), std::vector<std::string>{c.value});
        // Deleting the leaf each round leaves one dimension per export.
        leaf->Delete();
    }
}
