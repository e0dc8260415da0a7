// The disc surface tool: the default disc by segments, the exact quarter ring, handles read back
// into radii and angles, the segment cap, the disc frame of the model file, and the two
// placeholder tools that refuse to start.
#include <cmath>
#include <filesystem>

#include "scene/kglGroup.h"
#include "tools/surfaces/MT_SurfDisc.h"
#include "tools/surfaces/MT_SurfPlaceholders.h"
#include "tools/surfaces/tests/kglSurfaceToolTestWorld.h"

namespace {

using DiscTest = SurfaceToolTest;

// Radius is the distance from the z axis. Degrees is the angle about it, from atan2, in (-180,
// 180].
double Radius(const kglVector4& p) { return std::hypot(p.x, p.y); }
double Degrees(const kglVector4& p) { return std::atan2(p.y, p.x) * 180 / M_PI; }

// The default disc has 8 segments. Its outer row of control points lies at 1 / cos 22.5° ≈
// 1.0823922, at 22.5 + 45k degrees, so the quadratic pieces touch the unit circle. The inner row
// is all at the centre, giving 2 × 8 = 16 point flags.
TEST_F(DiscTest, TheDefaultIsAPeriodicDiscOfEightSegments)
{
    auto* disc = Start<MT_SurfDisc>();
    kglLKLD_NurbsSurfDesc& s = Surface(disc);
    EXPECT_EQ(std::u16string(s.strName.GetBuffer()), u"Disc");
    EXPECT_EQ(s.nFlags, 1);
    EXPECT_EQ(s.nOrderU, 3);
    EXPECT_EQ(s.nOrderV, 2);
    ASSERT_EQ(s.nPointsV, 2u);
    ASSERT_EQ(s.nPointsU, 8u);
    for (uint32_t k = 0; k < 8; k++) {
        const kglVector4& p = s.mshPoints[s.nPointsU + k];
        EXPECT_NEAR(Radius(p), 1.0823922, 1e-7) << k;
        // The remainder about 360 wraps the difference, so -22.5 and 337.5 count as the same
        // angle.
        EXPECT_NEAR(std::remainder(Degrees(p) - (22.5 + 45 * k), 360), 0, 1e-9) << k;
        ExpectNear(s.mshPoints[k], {0, 0, 0, 1});
    }
    EXPECT_EQ(s.mshPointFlags.GetCount(), 16u);
}

TEST_F(DiscTest, ExactArcsMakeARationalQuarter)
{
    auto* disc = Start<MT_SurfDisc>();
    // The first representation choice selects exact arcs and the second is cleared, as the sphere
    // tests' exact setting does.
    disc->representation[0] = 1;
    disc->representation[1] = 0;
    Change(disc, disc->end, 90.0, MT_SurfDisc::END);
    kglLKLD_NurbsSurfDesc& s = Surface(disc);
    EXPECT_EQ(s.nFlags, 0);
    ASSERT_EQ(s.nPointsU, 3u);
    // The quarter's outer row is two end points of weight 1 and a corner of weight 0.7071068,
    // which is cos 45°. Its middle parameter lands exactly on radius 1.
    const kglVector4 outerRow[3] = {{1, 0, 0, 1}, {1, 1, 0, 0.7071068}, {0, 1, 0, 1}};
    for (int k = 0; k < 3; k++) {
        ExpectNear(s.mshPoints[3 + k], outerRow[k]);
        EXPECT_NEAR(s.mshPoints[3 + k].w, outerRow[k].w, 1e-7);
        ExpectNear(s.mshPoints[k], {0, 0, 0, 1});
    }
    EXPECT_NEAR(Radius(At(s, 0.5 * (s.mshKnotsU[0] + s.mshKnotsU[s.mshKnotsU.GetCount() - 1]), 1)), 1, 1e-9);
}

TEST_F(DiscTest, DraggedHandlesSetAnglesAndRadii)
{
    auto* disc = Start<MT_SurfDisc>();
    // Dragging the end handle to (0, -1, 0) reads as 270, not -90.
    Change(disc, disc->handles[1], {0, -1, 0, 1}, MT_SurfDisc::END_HANDLE);
    EXPECT_NEAR(disc->end, 270, 1e-9);
    Change(disc, disc->handles[3], {0, 2, 0, 1}, MT_SurfDisc::OUTER_HANDLE);
    EXPECT_NEAR(disc->outer, 2, 1e-12);
    ExpectNear(disc->handles[3], {0, 2, 0, 1});
    EXPECT_NEAR(Radius(Surface(disc).mshPoints[Surface(disc).nPointsU]), 2, 1e-12);
    // After a recompute the outer handle is back on the x axis at (2, 0, 0). The inner handle sits
    // at (0.5, 0, 0).
    Change(disc, disc->inner, 0.5, MT_SurfDisc::INNER);
    ExpectNear(disc->handles[3], {2, 0, 0, 1});
    ExpectNear(disc->handles[2], {0.5, 0, 0, 1});
    // A handle on the axis leaves its angle as it was.
    Change(disc, disc->handles[0], {0, 0, 0, 1}, MT_SurfDisc::START_HANDLE);
    EXPECT_EQ(disc->start, 0);
}

TEST_F(DiscTest, TooManySegmentsAreCutTo1000)
{
    auto* disc = Start<MT_SurfDisc>();
    const int refreshed = server.refreshes;
    // A request for 5000 segments is cut to 1000, with a refresh, and the net has 1000 points
    // around.
    Change(disc, disc->segments, 5000, MT_SurfDisc::SEGMENTS);
    EXPECT_EQ(disc->segments, 1000);
    EXPECT_GT(server.refreshes, refreshed);
    EXPECT_EQ(Surface(disc).nPointsU, 1000u);
}

TEST_F(DiscTest, TheSavedDiscFrameMovesTheSurfaceWhenLoaded)
{
    auto* disc = Start<MT_SurfDisc>();
    std::vector<kglVector4> was(Surface(disc).mshPoints.begin(), Surface(disc).mshPoints.end());
    // The translated disc frame is what the tool data saves, 128 bytes. Loading it into a fresh
    // disc moves every point by (1, 2, 3), and the outer handle from (1, 0, 0) to (2, 2, 3).
    disc->frame.Translate({1, 2, 3, 1});
    const std::u16string path = kglWide(folder / "ldat");
    kglStream* out = kglStreamOpen(path.c_str(), KGL_GENERIC_WRITE, KGL_CREATE_ALWAYS, 0, 0);
    ASSERT_EQ(disc->Send(MT_MSG_SAVE_DATA, out), 1);
    kglStreamClose(out);
    EXPECT_EQ(std::filesystem::file_size(folder / "ldat"), 128u);

    auto* loaded = Start<MT_SurfDisc>();
    kglStream* in = kglStreamOpen(path.c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING, 0, 0);
    ASSERT_EQ(loaded->Send(MT_MSG_LOAD_DATA, in), 1);
    kglStreamClose(in);
    loaded->Send(MT_MSG_CHANGED, -1);
    kglLKLD_NurbsSurfDesc& s = Surface(loaded);
    ASSERT_EQ(s.mshPoints.GetCount(), was.size());
    for (uint32_t i = 0; i < was.size(); i++)
        ExpectNear(s.mshPoints[i], was[i] + kglVector4{1, 2, 3, 1} - kglVector4{0, 0, 0, 1});
    ExpectNear(loaded->handles[3], {2, 2, 3, 1});

    // A file one byte short of the frame is refused (0), and the frame stays identity.
    std::filesystem::resize_file(folder / "ldat", 127);
    MT_SurfDisc cut;
    in = kglStreamOpen(path.c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING, 0, 0);
    EXPECT_EQ(cut.Send(MT_MSG_LOAD_DATA, in), 0);
    kglStreamClose(in);
    EXPECT_EQ(cut.frame, kglMatrix44());
}

TEST_F(DiscTest, ValuesAFileCannotBuildFromLeaveAnEmptyDisc)
{
    auto* disc = Start<MT_SurfDisc>();
    // A count far past the limit is still built with 1000 points around.
    disc->segments = 2000000000;
    EXPECT_EQ(disc->Send(MT_MSG_CHANGED, -1), 1);
    EXPECT_EQ(Surface(disc).nPointsU, 1000u);
    // A NaN end, unlike the sphere's NaN values, makes the recompute answer 0 as well as emptying
    // the surface. A finite end through Change rebuilds the disc.
    disc->end = std::nan("");
    EXPECT_EQ(disc->Send(MT_MSG_CHANGED, -1), 0);
    EXPECT_EQ(Surface(disc).mshPoints.GetCount(), 0u);
    EXPECT_EQ(Change(disc, disc->end, 180.0, MT_SurfDisc::END), 1);
    EXPECT_GT(Surface(disc).mshPoints.GetCount(), 0u);
}

// Inside a model file a read past the chunk's end reads nothing and answers 1: a disc frame cut
// short there must not load as zeros.
TEST_F(DiscTest, AFrameCutShortByItsChunkIsRefused)
{
    const std::u16string path = kglWide(folder / "chunk");
    kglStream* out = kglStreamOpen(path.c_str(), KGL_GENERIC_WRITE, KGL_CREATE_ALWAYS, 0, 0);
    kglChunk written(kglChunkId("ldat"));
    ASSERT_EQ(written.BeginWrite(out), 1);
    // The chunk holds 15 doubles, one short of the 16 a frame needs.
    const double values[15] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 1, 1};
    ASSERT_EQ(kglWriteToolDoubles(out, values, 15), 1);
    ASSERT_EQ(written.EndWrite(out), 1);
    kglStreamClose(out);

    MT_SurfDisc cut;
    kglStream* in = kglStreamOpen(path.c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING, 0, 0);
    kglChunk read;
    // The load reads inside the open chunk, so its read of the missing 16th double takes the
    // chunk's past-the-end path.
    ASSERT_EQ(read.BeginRead(in), 1);
    EXPECT_EQ(cut.Send(MT_MSG_LOAD_DATA, in), 0);
    kglStreamClose(in);
    EXPECT_EQ(cut.frame, kglMatrix44());
}

TEST_F(DiscTest, PlaceholdersDescribeThemselvesAndRefuseToStart)
{
    // Each placeholder gives its id (32 or 33), name and group. Attaching answers -1 and adds no
    // leaf. It offers a single object parameter. Its clone keeps the id, and neither id is in the
    // registry.
    MT_SurfHyper* hyper = new MT_SurfHyper;
    MT_SurfMetaball* metaball = new MT_SurfMetaball;
    for (auto [tool, id, name] : {std::tuple<kglModelingTool*, int, std::u16string>{hyper, 32, u"Hyperbolic"},
                                  {metaball, 33, u"Metaballs"}}) {
        EXPECT_EQ(tool->Send(MT_MSG_TOOL_ID), id);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(tool->Send(MT_MSG_NAME))), name);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(tool->Send(MT_MSG_GROUP))), u"Primitives");
        const size_t leaves = world.GetRootGroup()->children.GetCount();
        EXPECT_EQ(tool->Send(MT_MSG_ATTACH, &server, 0), -1);
        EXPECT_EQ(world.GetRootGroup()->children.GetCount(), leaves);
        EXPECT_EQ(tool->resultLeaf, nullptr);
        kglMTParamArray params;
        EXPECT_EQ(tool->Send(MT_MSG_PARAMETERS, &params), 1);
        EXPECT_EQ(params.count, 1);
        EXPECT_EQ(params.items[0].type, MTP_OBJECT);
        auto* clone = reinterpret_cast<kglModelingTool*>(tool->Send(MT_MSG_CLONE));
        EXPECT_EQ(clone->Send(MT_MSG_TOOL_ID), id);
        clone->Release();
        EXPECT_EQ(kglToolRegistryIndexOf(id), -1);
        tool->Release();
    }
}

}  // namespace
