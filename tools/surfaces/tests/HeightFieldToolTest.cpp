// The height-field tool: pictures written here as 24-bit BMP and as PNG, their grey values
// sampled into the surface, sizes rescaling without reading again, the proportions and filter
// sizes linked to the picture, the flat rectangle without a picture, an unreadable picture, the
// triangle-mesh form and the private data of the model file.
#include <png.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/kglFolders.h"
#include "kits/img/kglImage.h"
#include "mesh/kglLKLD_TriMesh.h"
#include "mesh/kinds/kglBuiltInMeshKinds.h"
#include "scene/kglGroup.h"
#include "scene/kglLeafKernel.h"
#include "tools/surfaces/MT_HeightField.h"
#include "tools/surfaces/tests/kglSurfaceToolTestWorld.h"

namespace {

// The colour (red, green, blue) of the pixel at a column and row counted from the bottom.
using Pixels = std::function<std::array<uint8_t, 3>(int32_t x, int32_t y)>;

// A bottom-up 24-bit BMP.
void WriteBMP(const std::filesystem::path& path, int32_t w, int32_t h, const Pixels& colour)
{
    const uint32_t row = (uint32_t(w) * 3 + 3) & ~3u, size = 54 + row * uint32_t(h);
    std::vector<uint8_t> bytes(size, 0);
    auto put32 = [&bytes](size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++)
            bytes[at + i] = uint8_t(v >> (8 * i));
    };
    bytes[0] = 'B', bytes[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    bytes[26] = 1, bytes[28] = 24;
    put32(34, row * uint32_t(h));
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++) {
            auto [r, g, b] = colour(x, y);
            uint8_t* p = &bytes[54 + row * uint32_t(y) + uint32_t(x) * 3];
            p[0] = b, p[1] = g, p[2] = r;
        }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(size));
}

// An RGB PNG, stored top row first.
void WritePNG(const std::filesystem::path& path, int32_t w, int32_t h, const Pixels& colour)
{
    std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++) {
            auto c = colour(x, y);
            std::copy(c.begin(), c.end(), &rgb[(size_t(h - 1 - y) * size_t(w) + size_t(x)) * 3]);
        }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(w);
    png.height = png_uint_32(h);
    png.format = PNG_FORMAT_RGB;
    ASSERT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), 0, nullptr));
}

using Writer = void (*)(const std::filesystem::path&, int32_t, int32_t, const Pixels&);

Pixels Grey(std::vector<uint8_t> columns)
{
    return [columns](int32_t x, int32_t) {
        const uint8_t g = columns[size_t(x) % columns.size()];
        return std::array<uint8_t, 3>{g, g, g};
    };
}

class HeightFieldTest : public SurfaceToolTest {
protected:
    // The textures folder is the default one of a program installed in the test's folder, with
    // settings of its own, so that tests running side by side share nothing.
    void SetUp() override
    {
        ASSERT_TRUE(kglBuiltInMeshKindsNamed);
        MT_HeightField::reloadMark = 0;
        SurfaceToolTest::SetUp();
        kglEnvironment environment;
        environment.programPath.SetUtf8((folder / "bin/x64/Ordalis").c_str());
        environment.localData.SetUtf8((folder / "local").c_str());
        kglSetEnvironment(environment);
        std::filesystem::create_directories(folder / "Textures");
        textures = kglGetFolder(KGL_FOLDER_TEXTURES);
        ASSERT_EQ(textures, kglWide(folder / "Textures/"));
    }
    void TearDown() override
    {
        kglSetEnvironment(kglEnvironment());
        SurfaceToolTest::TearDown();
    }

    // The tool started, nu typed, then the picture of that name chosen.
    MT_HeightField* WithPicture(const char16_t* name, int32_t nu = 5)
    {
        auto* tool = Start<MT_HeightField>();
        Change(tool, tool->samplesU, nu, MT_HeightField::SAMPLES_U);
        tool->fileName = name;
        EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_HeightField::FILE), 1);
        return tool;
    }

    std::filesystem::path Texture(const char* name) const { return std::filesystem::path(folder / "Textures") / name; }

    static std::vector<double> Column(kglLKLD_NurbsSurfDesc& s, uint32_t row, double kglVector4::*field)
    {
        std::vector<double> values;
        for (uint32_t k = 0; k < s.nPointsU; k++)
            values.push_back(s.mshPoints[row * s.nPointsU + k].*field);
        return values;
    }

    static void ExpectValues(const std::vector<double>& is, const std::vector<double>& expected, double tolerance)
    {
        ASSERT_EQ(is.size(), expected.size());
        for (size_t i = 0; i < is.size(); i++)
            EXPECT_NEAR(is[i], expected[i], tolerance) << i;
    }

    std::u16string textures;
};

const std::vector<double> kColumnHeights = {0, 0.1666667, 0.4444444, 0.7222222, 1};

class HeightFieldPictureTest : public HeightFieldTest, public ::testing::WithParamInterface<Writer> {};

TEST_P(HeightFieldPictureTest, GreyColumnsBecomeHeights)
{
    GetParam()(Texture("columns"), 5, 3, Grey({60, 90, 140, 190, 240}));
    auto* tool = WithPicture(u"columns");
    EXPECT_EQ(tool->length, 6);
    EXPECT_EQ(tool->samplesV, 3);
    EXPECT_EQ(tool->filterX, 0);
    EXPECT_EQ(tool->filterY, 0);
    kglLKLD_NurbsSurfDesc& s = Surface(tool);
    ASSERT_EQ(s.nPointsU, 5u);
    ASSERT_EQ(s.nPointsV, 3u);
    ExpectValues(Column(s, 0, &kglVector4::x), {0, 2, 4, 6, 10}, 1e-12);
    for (uint32_t row = 0; row < 3; row++) {
        EXPECT_NEAR(s.mshPoints[row * 5].y, (std::vector<double>{0, 2, 6}[row]), 1e-12);
        ExpectValues(Column(s, row, &kglVector4::z), kColumnHeights, 1e-7);
    }
    EXPECT_EQ(s.nOrderU, 3);
    EXPECT_EQ(s.nOrderV, 3);
    EXPECT_EQ(KnotsU(s), (std::vector<double>{0, 0, 0, 1, 2, 3, 3, 3}));
    EXPECT_EQ(KnotsV(s), (std::vector<double>{0, 0, 0, 1, 1, 1}));

    // Sizes scale the points as they are: the picture is not read again.
    std::filesystem::remove(Texture("columns"));
    Change(tool, tool->height, 2.0, MT_HeightField::HEIGHT);
    std::vector<double> doubled;
    for (double z : kColumnHeights)
        doubled.push_back(2 * z);
    ExpectValues(Column(Surface(tool), 2, &kglVector4::z), doubled, 2e-7);
    EXPECT_TRUE(server.boxes.empty());

    GetParam()(Texture("columns"), 5, 3, Grey({60, 90, 140, 190, 240}));
    Change(tool, tool->flips[MT_HeightField::MIRROR], 1, MT_HeightField::FLIPS);
    ExpectValues(Column(Surface(tool), 1, &kglVector4::z), std::vector<double>(doubled.rbegin(), doubled.rend()), 2e-7);
}

INSTANTIATE_TEST_SUITE_P(Formats, HeightFieldPictureTest, ::testing::Values(&WriteBMP, &WritePNG));

TEST_F(HeightFieldTest, GreyWeighsRedGreenAndBlueWhateverTheByteOrder)
{
    // A pixel of 40 in every channel falls just short of 40 and is truncated to 39; pure red is
    // 76.5, truncated to 76, read from BGR (BMP) and RGB (PNG) alike.
    const Pixels two = [](int32_t x, int32_t) {
        return x ? std::array<uint8_t, 3>{255, 0, 0} : std::array<uint8_t, 3>{40, 40, 40};
    };
    for (auto [writer, file, name] :
         {std::tuple<Writer, const char*, const char16_t*>{&WriteBMP, "two.bmp", u"two.bmp"}, {&WritePNG, "two.png", u"two.png"}}) {
        writer(Texture(file), 2, 1, two);
        auto* tool = WithPicture(name, 2);
        EXPECT_EQ(tool->gmin, 39);
        EXPECT_EQ(tool->grange, 76 - 39);
    }
}

// A picture's size against the sizes, counts and filter it sets: {w, h, W, nu, L, nv, rx}.
struct ShapeCase {
    int32_t w, h;
    double W;
    int32_t nu;
    double L;
    int32_t nv, rx;
};

class HeightFieldShapeTest : public HeightFieldTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(HeightFieldShapeTest, LengthCountsAndFilterFollowThePicture)
{
    const ShapeCase& c = GetParam();
    WritePNG(Texture("shape.png"), c.w, c.h, Grey({128}));
    auto* tool = Start<MT_HeightField>();
    Change(tool, tool->width, c.W, MT_HeightField::WIDTH);
    Change(tool, tool->samplesU, c.nu, MT_HeightField::SAMPLES_U);
    tool->fileName = u"shape.png";
    tool->Send(MT_MSG_CHANGED, MT_HeightField::FILE);
    ASSERT_TRUE(server.boxes.empty());
    EXPECT_DOUBLE_EQ(tool->length, c.L);
    EXPECT_EQ(tool->samplesV, c.nv);
    EXPECT_EQ(tool->filterX, c.rx);
    // One grey has no range: every sample stands at 0.
    for (const kglVector4& p : Surface(tool).mshPoints)
        EXPECT_EQ(p.z, 0);
}

INSTANTIATE_TEST_SUITE_P(Pictures, HeightFieldShapeTest,
                         ::testing::Values(ShapeCase{640, 480, 10, 20, 7.5, 15, 16}, ShapeCase{101, 20, 10, 21, 10 * 20 / 101.0, 4, 2}));

TEST_F(HeightFieldTest, WithoutAPictureTheResultIsAFlatRectangle)
{
    auto* tool = Start<MT_HeightField>();
    kglLKLD_NurbsSurfDesc& s = Surface(tool);
    ASSERT_EQ(s.mshPoints.GetCount(), 4u);
    const kglVector4 corners[4] = {{0, 10, 0, 1}, {10, 10, 0, 1}, {0, 0, 0, 1}, {10, 0, 0, 1}};
    for (int i = 0; i < 4; i++)
        ExpectNear(s.mshPoints[i], corners[i]);
    EXPECT_EQ(s.nOrderU, 2);
    EXPECT_EQ(s.nOrderV, 2);
    EXPECT_EQ(KnotsU(s), (std::vector<double>{0, 0, 1, 1}));
    EXPECT_EQ(tool->Send(MT_MSG_KIND), 0);
}

TEST_F(HeightFieldTest, AnUnreadablePictureIsReportedAndTheNameRevertsToTheLastGoodOne)
{
    WritePNG(Texture("good.png"), 5, 3, Grey({60, 90, 140, 190, 240}));
    auto* tool = WithPicture(u"good.png");
    std::ofstream(Texture("broken.png")) << "not a picture";
    for (const char16_t* name : {u"missing.png", u"broken.png"}) {
        tool->fileName = name;
        EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_HeightField::FILE), 0);
        ASSERT_FALSE(server.boxes.empty());
        EXPECT_EQ(server.boxes.back(), u"Cannot read " + std::u16string(name));
        EXPECT_EQ(std::u16string(tool->fileName.GetBuffer()), u"good.png");
        EXPECT_FALSE(HasSurface(tool));
    }
    // The last good picture is still there for the next change. Three samples two pixels apart
    // take a filter one pixel wide each way: the means 75, 140 and 215 over a range of 180.
    EXPECT_EQ(Change(tool, tool->samplesU, 3, MT_HeightField::SAMPLES_U), 1);
    EXPECT_EQ(tool->filterX, 1);
    ExpectValues(Column(Surface(tool), 0, &kglVector4::z), {15 / 180.0, 80 / 180.0, 155 / 180.0}, 1e-12);
}

TEST_F(HeightFieldTest, AbsoluteNamesAreUsedAsTheyStandAndSavedRelative)
{
    WritePNG(Texture("abs.png"), 5, 3, Grey({60, 90, 140, 190, 240}));
    const std::u16string absolute = textures + u"abs.png";
    auto* tool = WithPicture(absolute.c_str());
    EXPECT_TRUE(HasSurface(tool));
    EXPECT_TRUE(server.boxes.empty());
    const std::u16string path = kglWide(folder / "ldat");
    kglStream* out = kglStreamOpen(path.c_str(), KGL_GENERIC_WRITE, KGL_CREATE_ALWAYS, 0, 0);
    ASSERT_EQ(tool->Send(MT_MSG_SAVE_DATA, out), 1);
    kglStreamClose(out);
    MT_HeightField back;
    kglStream* in = kglStreamOpen(path.c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING, 0, 0);
    ASSERT_EQ(back.Send(MT_MSG_LOAD_DATA, in), 1);
    kglStreamClose(in);
    EXPECT_EQ(std::u16string(back.fileName.GetBuffer()), u"abs.png");
    EXPECT_EQ(std::u16string(back.lastGoodName.GetBuffer()), u"abs.png");
}

TEST_F(HeightFieldTest, ALoadedToolReadsItsPictureAgainAndBuildsTheSameHeights)
{
    WritePNG(Texture("saved.png"), 5, 3, Grey({60, 90, 140, 190, 240}));
    auto* tool = WithPicture(u"saved.png");
    Change(tool, tool->height, 3.0, MT_HeightField::HEIGHT);
    std::vector<kglVector4> was(Surface(tool).mshPoints.begin(), Surface(tool).mshPoints.end());
    ASSERT_EQ(SaveAndLoad(), 1);
    auto* loaded = dynamic_cast<MT_HeightField*>(back.history[0]);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(MT_HeightField::reloadMark, 1);
    EXPECT_EQ(loaded->Send(MT_MSG_CHANGED, MT_HeightField::SAMPLES_V), 1);
    kglLKLD_NurbsSurfDesc& s = Surface(loaded);
    ASSERT_EQ(s.mshPoints.GetCount(), was.size());
    for (size_t i = 0; i < was.size(); i++)
        ExpectNear(s.mshPoints[uint32_t(i)], was[i], 1e-12);
}

TEST_F(HeightFieldTest, ShortPrivateDataChangesNothing)
{
    WritePNG(Texture("kept.png"), 5, 3, Grey({60, 90, 140, 190, 240}));
    auto* tool = WithPicture(u"kept.png");
    const std::u16string path = kglWide(folder / "ldat");
    kglStream* out = kglStreamOpen(path.c_str(), KGL_GENERIC_WRITE, KGL_CREATE_ALWAYS, 0, 0);
    ASSERT_EQ(tool->Send(MT_MSG_SAVE_DATA, out), 1);
    kglStreamClose(out);
    // The name "kept.png" with its terminator after a 4-byte count, three doubles, two ints.
    ASSERT_EQ(std::filesystem::file_size(folder / "ldat"), 4u + 9 + 24 + 8);
    std::filesystem::resize_file(folder / "ldat", 4 + 9 + 24 + 6);
    MT_HeightField cut;
    MT_HeightField::reloadMark = 0;
    kglStream* in = kglStreamOpen(path.c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING, 0, 0);
    EXPECT_EQ(cut.Send(MT_MSG_LOAD_DATA, in), 0);
    kglStreamClose(in);
    EXPECT_TRUE(cut.fileName.IsEmpty());
    EXPECT_EQ(cut.builtHeight, 1);
    EXPECT_EQ(MT_HeightField::reloadMark, 0);
}

TEST_F(HeightFieldTest, CountsAndFiltersFromAFileAreHeldBeforeSampling)
{
    WritePNG(Texture("held.png"), 5, 3, Grey({60, 90, 140, 190, 240}));
    auto* tool = WithPicture(u"held.png");
    tool->options[MT_HeightField::FILTER_FROM_SPACING] = 0;
    tool->options[MT_HeightField::KEEP_GRID_SHAPE] = 0;
    tool->samplesU = 2000000000;
    tool->samplesV = -7;
    tool->filterX = 2000000000;
    tool->filterY = -3;
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, MT_HeightField::SAMPLES_U), 1);
    EXPECT_EQ(tool->samplesU, 1000);
    EXPECT_EQ(tool->samplesV, 2);
    EXPECT_EQ(tool->filterX, kglImage::MaxSide);
    EXPECT_EQ(tool->filterY, 0);
    // A filter wider than the picture takes every column: one mean height all along.
    for (const kglVector4& p : Surface(tool).mshPoints)
        EXPECT_NEAR(p.z, (144 - 60) / 180.0, 1e-12);
    tool->width = std::nan("");
    tool->options[MT_HeightField::KEEP_GRID_SHAPE] = 1;
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_HeightField::SAMPLES_U), 1);
    EXPECT_EQ(tool->samplesV, 2);
}

TEST_F(HeightFieldTest, ATriangleMeshLeafGetsTheSamplesAsAMesh)
{
    WritePNG(Texture("mesh.png"), 5, 3, Grey({60, 90, 140, 190, 240}));
    kglLeaf* leaf = kglNewLeafByKind(7);
    ASSERT_NE(leaf, nullptr);
    world.GetRootGroup()->AddChild(leaf);
    auto* tool = static_cast<MT_HeightField*>(kglToolRegistryNewById(MT_HeightField::kToolId));
    ASSERT_EQ(tool->Send(MT_MSG_ATTACH, &server, leaf), 1);
    world.history.Append(tool);
    Change(tool, tool->samplesU, 5, MT_HeightField::SAMPLES_U);
    tool->fileName = u"mesh.png";
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, MT_HeightField::FILE), 1);
    auto& mesh = *reinterpret_cast<kglLKLD_TriMesh*>(leaf->SendKernel(LK_MSG_GET_DATA));
    const uint32_t nu = 5, nv = 3, cells = 8;
    ASSERT_EQ(mesh.mshVertices.GetCount(), nu * nv);
    EXPECT_EQ(mesh.mshVertSel.GetCount(), nu * nv);
    ASSERT_EQ(mesh.mshTriangles.GetCount(), 2 * cells);
    ASSERT_EQ(mesh.mshEdges.GetCount(), 3 * cells + (nu - 1) + (nv - 1));
    EXPECT_NEAR(mesh.mshVertices[nu * nv - 1].z, 1, 1e-12);
    // Every triangle's slot k is the edge from its corner k - 1 to corner k, and names the
    // triangle back; every edge lies on one or two triangles.
    std::vector<int> uses(mesh.mshEdges.GetCount(), 0);
    for (uint32_t t = 0; t < mesh.mshTriangles.GetCount(); t++) {
        const kglLKLD_TriMesh_Triangle& tri = mesh.mshTriangles[t];
        for (int k = 0; k < 3; k++) {
            const kglLKLD_TriMesh_Edge& e = mesh.mshEdges[uint32_t(tri.nEdgeIdx[k])];
            const int32_t a = tri.nVertIdx[(k + 2) % 3], b = tri.nVertIdx[k];
            EXPECT_TRUE((e.nVertIdx[0] == a && e.nVertIdx[1] == b) || (e.nVertIdx[0] == b && e.nVertIdx[1] == a));
            EXPECT_TRUE(e.nTriIdx[0] == int32_t(t) || e.nTriIdx[1] == int32_t(t)) << t << " " << k;
            uses[size_t(tri.nEdgeIdx[k])]++;
        }
    }
    for (size_t e = 0; e < uses.size(); e++) {
        EXPECT_EQ(uses[e], mesh.mshEdges[uint32_t(e)].nTriIdx[1] < 0 ? 1 : 2) << e;
        EXPECT_EQ(mesh.mshEdges[uint32_t(e)].nFlags, TRIMESH_EDGE_SOFT);
    }
    // The relief rises along x only: every cell's normal is a unit vector across y, facing down.
    for (const kglLKLD_TriMesh_Triangle& tri : mesh.mshTriangles)
        for (const kglVector4& n : tri.vNormals) {
            EXPECT_NEAR(std::hypot(n.x, n.y, n.z), 1, 1e-12);
            EXPECT_EQ(n.y, 0);
            EXPECT_LT(n.z, 0);
        }
}

}  // namespace
