// The NURBS sphere through the world: exact and approximated spheres and zones, the handles
// read back through the tool frame, the segment cap, the tool frame in the model file, and
// values it cannot build from.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>

#include "tools/surfaces/MT_SolidSphere.h"
#include "tools/surfaces/tests/kglPrimitiveTestWorld.h"

namespace {

using Sphere = MT_SolidSphere;

class SolidSphereTest : public PrimitiveToolTest {
protected:
    // Exact starts a sphere, switches it to exact arcs and then sets the radius through Change
    // with the RADIUS parameter, expecting 1. The arcs are switched first so that the one
    // recompute from the radius change already builds the exact sphere.
    Sphere* Exact(double radius)
    {
        Sphere* sphere = Start<Sphere>();
        UseExactArcs(sphere->representation);
        EXPECT_EQ(Change(sphere, sphere->radius, radius, Sphere::RADIUS), 1);
        return sphere;
    }
    // FromCentre is the length of the point's x, y and z, so it reads a point's distance from the
    // leaf's origin. For example, (0, 3, 4) gives 5.
    static double FromCentre(const kglVector4& p) { return std::sqrt(kglVec3Dot(p, p)); }
};

TEST_F(SolidSphereTest, SpheresAndZonesLieOnTheirSphere)
{
    // Each case sets the sphere's fields directly and gives the control-net shape and flags it
    // must build. With exact arcs, a whole sphere has 8 by 5 points and flag 1. A half turn (end
    // 180) has 5 by 5 points and flag 0. Start equal to end gives the whole sphere, and exact arcs
    // ignore the segment counts. Only the segment-built case may bulge past the radius, up to
    // 2.0076.
    const struct {
        const char* name;
        std::function<void(Sphere*)> set;
        double least, most;  // distance from the centre over the surface
        uint32_t pointsU, pointsV;
        int32_t flags;
    } cases[] = {
        {"exact, radius 2", [](Sphere* s) { UseExactArcs(s->representation); s->radius = 2; }, 2, 2, 8, 5, 1},
        {"eight by eight segments", [](Sphere* s) { s->radius = 2; }, 2, 2.0076, 8, 8, 1},
        {"exact half", [](Sphere* s) { UseExactArcs(s->representation); s->radius = 2; s->end = 180; }, 2, 2, 5, 5, 0},
        {"start and end alike", [](Sphere* s) { UseExactArcs(s->representation); s->start = s->end = 30; }, 1, 1, 8, 5, 1},
        {"exact ignores the counts", [](Sphere* s) { UseExactArcs(s->representation); s->uSegments = s->vSegments = 12; }, 1, 1, 8, 5, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sphere* sphere = Start<Sphere>();
        c.set(sphere);
        // The fields were written without Change, so a full recompute with -1 is what builds the
        // surface. It must answer 1.
        ASSERT_EQ(sphere->Send(MT_MSG_CHANGED, -1), 1);
        kglLKLD_NurbsSurfDesc& s = Surface(sphere);
        EXPECT_EQ(s.nPointsU, c.pointsU);
        EXPECT_EQ(s.nPointsV, c.pointsV);
        EXPECT_EQ(s.nFlags, c.flags);
        // There is one point flag for every control point.
        EXPECT_EQ(s.mshPointFlags.GetCount(), s.mshPoints.GetCount());
        // Every sampled point must stay inside the case's band, with 1e-9 of slack on each side.
        for (const kglVector4& p : Grid(s)) {
            EXPECT_GE(FromCentre(p), c.least - 1e-9);
            EXPECT_LE(FromCentre(p), c.most + 1e-9);
        }
    }
}

// A top below the bottom must give the same zone as the two values the right way round. On the
// unit sphere, z then stays between sin(-30°) = -0.5 and sin(60°) ≈ 0.866.
TEST_F(SolidSphereTest, LatitudesGivenEitherWayBuildTheSameZone)
{
    Sphere* a = Exact(1);
    a->top = -30;
    a->bottom = 60;
    a->Send(MT_MSG_CHANGED, -1);
    Sphere* b = Exact(1);
    b->top = 60;
    b->bottom = -30;
    b->Send(MT_MSG_CHANGED, -1);
    // The two grids are compared point by point, so the order of the samples must match as well as
    // their places.
    const std::vector<kglVector4> za = Grid(Surface(a)), zb = Grid(Surface(b));
    ASSERT_EQ(za.size(), zb.size());
    for (size_t i = 0; i < za.size(); i++)
        ExpectNear(za[i], zb[i]);
    for (const kglVector4& p : za) {
        EXPECT_GE(p.z, std::sin(-M_PI / 6) - 1e-9);
        EXPECT_LE(p.z, std::sin(M_PI / 3) + 1e-9);
    }
}

// The handles are dragged in the leaf, where the tool frame moved the sphere to (1, 2, 3).
TEST_F(SolidSphereTest, DraggedHandlesSetTheAnglesLatitudesAndRadius)
{
    // The shift is a point with w = 1. Subtracting (0, 0, 0, 1) when it is added keeps the dragged
    // handle's w at 1: (0, -1, 0, 1) becomes (1, 1, 3, 1).
    const kglVector4 shift{1, 2, 3, 1};
    // Each case names a handle, where it is dropped relative to the sphere's centre, the member
    // that must change and its expected value. Start at (0, -1, 0) reads as 270 rather than -90.
    // End at (1, 0, 0) reads as 360. Top at (1, 0, 1) reads as latitude 45. Bottom at (0, 1, -√3)
    // reads as -60. Radius at (0, 3, 4) reads as 5.
    const struct {
        int handle;
        kglVector4 at;
        double Sphere::*value;
        double expected;
    } cases[] = {
        {Sphere::START_HANDLE, {0, -1, 0, 1}, &Sphere::start, 270},
        {Sphere::END_HANDLE, {1, 0, 0, 1}, &Sphere::end, 360},
        {Sphere::TOP_HANDLE, {1, 0, 1, 1}, &Sphere::top, 45},
        {Sphere::BOTTOM_HANDLE, {0, 1, -std::sqrt(3.0), 1}, &Sphere::bottom, -60},
        {Sphere::RADIUS_HANDLE, {0, 3, 4, 1}, &Sphere::radius, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handle);
        Sphere* sphere = Start<Sphere>();
        sphere->end = 90;
        sphere->frame.Translate(shift);
        // The server's refresh count is taken before the drag, to check that the drag asks for at
        // least one refresh.
        const int refreshed = server.refreshes;
        EXPECT_EQ(Change(sphere, Sphere::classHandles[c.handle - Sphere::START_HANDLE], c.at + shift - kglVector4{0, 0, 0, 1},
                         c.handle),
                  1);
        // The pointer to member picks the one field this case's handle must have set.
        EXPECT_NEAR(sphere->*c.value, c.expected, 1e-9);
        EXPECT_GT(server.refreshes, refreshed);
    }
    // Every recompute puts the handles back onto the values, in the leaf.
    Sphere* sphere = Start<Sphere>();
    sphere->frame.Translate(shift);
    sphere->radius = 2;
    sphere->top = 30;
    sphere->Send(MT_MSG_CHANGED, -1);
    // After the recompute, the radius handle sits at the centre (1, 2, 3) plus (2, 0, 0). The top
    // handle at latitude 30 sits at the centre plus (cos 30°, 0, sin 30°) = (√0.75, 0, 0.5).
    ExpectNear(Sphere::classHandles[Sphere::RADIUS_HANDLE - Sphere::START_HANDLE], {3, 2, 3, 1});
    ExpectNear(Sphere::classHandles[Sphere::TOP_HANDLE - Sphere::START_HANDLE], {1 + std::sqrt(0.75), 2, 3.5, 1});
}

TEST_F(SolidSphereTest, SegmentCountsAboveAThousandAreCut)
{
    Sphere* sphere = Start<Sphere>();
    using Count = int32_t Sphere::*;
    // Each pair ties a count field to its parameter id, so both counts go through the same cut and
    // refresh check.
    for (auto [field, param] : {std::pair<Count, int>{&Sphere::uSegments, Sphere::U_SEGMENTS}, {&Sphere::vSegments, Sphere::V_SEGMENTS}}) {
        const int refreshed = server.refreshes;
        EXPECT_EQ(Change(sphere, sphere->*field, 5000, param), 1);
        EXPECT_EQ(sphere->*field, 1000);
        EXPECT_GT(server.refreshes, refreshed);
    }
    // The control net follows the cut counts: 1000 points each way, not 5000.
    EXPECT_EQ(Surface(sphere).nPointsU, 1000u);
    EXPECT_EQ(Surface(sphere).nPointsV, 1000u);
}

TEST_F(SolidSphereTest, TheToolFrameTravelsInTheModelFile)
{
    Sphere* sphere = Exact(2);
    kglMatrix44 frame;
    // A rotation of 40° about (1, 1, 0) followed by a translation fills every cell of the matrix.
    // A round trip that dropped or reordered any cell would then show.
    frame.RotateAxisDeg({1, 1, 0}, 40);
    frame.Translate({1, -2, 3});
    sphere->frame = frame;
    sphere->Send(MT_MSG_CHANGED, -1);
    ASSERT_EQ(SaveAndLoad(), 1);
    ASSERT_EQ(back.history.GetCount(), 1u);
    auto* read = dynamic_cast<Sphere*>(back.history[0]);
    ASSERT_NE(read, nullptr);
    // The frame's 16 doubles (128 bytes) must come back bit for bit, not just near.
    EXPECT_EQ(std::memcmp(read->frame.m, frame.m, 128), 0);
    read->Send(MT_MSG_CHANGED, -1);
    // The reread tool's control points must equal the saved tool's exactly, so the frame alone
    // rebuilds the same sphere.
    const std::vector<kglVector4> was(Surface(sphere).mshPoints.begin(), Surface(sphere).mshPoints.end());
    const std::vector<kglVector4> is(Surface(read).mshPoints.begin(), Surface(read).mshPoints.end());
    EXPECT_EQ(is, was);
}

TEST_F(SolidSphereTest, AFrameCutShortIsRefusedAndTheSphereStays)
{
    Sphere* sphere = Exact(2);
    sphere->frame.Translate({1, 2, 3});
    const std::u16string path = kglWide(folder / "ldat");
    kglStream* out = kglStreamOpen(path.c_str(), KGL_GENERIC_WRITE, KGL_CREATE_ALWAYS, 0, 0);
    // Saving the tool data writes 128 bytes, which is the size of the frame matrix. Cutting the
    // file to 120 bytes drops its last double.
    ASSERT_EQ(sphere->Send(MT_MSG_SAVE_DATA, out), 1);
    kglStreamClose(out);
    EXPECT_EQ(std::filesystem::file_size(folder / "ldat"), 128u);
    std::filesystem::resize_file(folder / "ldat", 120);

    Sphere* cut = Exact(2);
    // The points of an untouched exact sphere of radius 2 are recorded before the load. They serve
    // as the shape the refused load must leave in place.
    const std::vector<kglVector4> was(Surface(cut).mshPoints.begin(), Surface(cut).mshPoints.end());
    kglStream* in = kglStreamOpen(path.c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING, 0, 0);
    // A load short of the whole frame answers 0 and leaves the frame at identity rather than
    // partly overwritten.
    EXPECT_EQ(cut->Send(MT_MSG_LOAD_DATA, in), 0);
    kglStreamClose(in);
    EXPECT_EQ(cut->frame, kglMatrix44());
    cut->Send(MT_MSG_CHANGED, -1);
    const std::vector<kglVector4> is(Surface(cut).mshPoints.begin(), Surface(cut).mshPoints.end());
    EXPECT_EQ(is, was);
}

TEST_F(SolidSphereTest, AValueThatIsNotFiniteLeavesAnEmptySphere)
{
    using Value = double Sphere::*;
    // Each of radius, top and start is set to NaN in turn.
    for (Value value : {Value(&Sphere::radius), Value(&Sphere::top), Value(&Sphere::start)}) {
        Sphere* sphere = Start<Sphere>();
        sphere->*value = std::nan("");
        // A NaN still lets the recompute answer 1, but the surface it leaves has no control
        // points. Setting the value back to 0 through Change builds points again, even with radius
        // 0.
        EXPECT_EQ(sphere->Send(MT_MSG_CHANGED, -1), 1);
        EXPECT_EQ(Surface(sphere).mshPoints.GetCount(), 0u);
        EXPECT_EQ(Change(sphere, sphere->*value, 0.0, -1), 1);
        EXPECT_GT(Surface(sphere).mshPoints.GetCount(), 0u);
    }
}

}  // namespace
