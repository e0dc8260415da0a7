// Surface descriptions into a sewn kit B-rep: tolerance, cuts at low continuity, trimmed
// regions, sewing and the legacy and abort modes.
#include <gtest/gtest.h>

#include "nurbs/kglIwBrepSew.h"
#include "nurbs/kglSurfacesToIwBrep.h"
#include "nurbs/tests/kglIwBrepTestData.h"

namespace {

using DescList = kglPtrMesh<kglLKLD_NurbsSurfDesc*>;

// The list owns the description only once Append succeeds; if it fails, ASSERT_TRUE returns from
// Hand before the release and the unique_ptr still frees it.
void Hand(DescList& list, std::unique_ptr<kglLKLD_NurbsSurfDesc> d) {
    ASSERT_TRUE(list.Append(d.get()));
    d.release();
}

DescList Cube() {
    DescList list;
    for (auto& d : CubeDescs()) Hand(list, std::move(d));
    return list;
}

// The degree-1 surface folded at u = 0.5: (0, y, 0) - (1, y, 0) - (1, y, 1) for y in [0, 1].
std::unique_ptr<kglLKLD_NurbsSurfDesc> Folded() {
    // Row by row: the three u points for v = 0, then again for v = 1, so nPointsU = 3 and nPointsV
    // = 2 match the six points appended.
    auto d = std::make_unique<kglLKLD_NurbsSurfDesc>();
    for (double y : {0.0, 1.0})
        for (const kglVector4& p : {kglVector4(0, y, 0, 1), kglVector4(1, y, 0, 1), kglVector4(1, y, 1, 1)})
            d->mshPoints.Append(p);
    // Order 2 with three points needs five knots; the inner knot 0.5 puts the kink at the middle
    // row (1, y, 0), so each half is a flat unit square.
    for (double k : {0.0, 0.0, 0.5, 1.0, 1.0}) d->mshKnotsU.Append(k);
    for (double k : {0.0, 0.0, 1.0, 1.0}) d->mshKnotsV.Append(k);
    d->nOrderU = d->nOrderV = 2;
    d->nPointsU = 3;
    d->nPointsV = 2;
    return d;
}

// Copies the kit's array of faces into a std::vector so tests can use size() and range loops.
std::vector<IwFace*> Faces(const IwBrep& brep) {
    IwTA<IwFace*> faces;
    brep.GetAll(faces);
    return {faces.GetData(), faces.GetData() + faces.GetSize()};
}

// Sewn, the cube's 24 face edges merge into 12 and the shell splits space into an inside and an
// outside region. At tolerance 0 every face keeps its own four edges and only one region exists.
TEST(kglSurfacesToIwBrep, CubeFacesSewnOrLeftApart) {
    const struct {
        const char* name;
        int32_t legacy;
        double sewTol;
        ULONG edges, regions;
    } cases[] = {
        {"legacy, one sewing at 1e-6", 1, 1e-6, 12, 2},
        {"passes up to 1e-3", 0, 1e-3, 12, 2},
        {"tolerance 0: no sewing", 0, 0, 24, 1},
    };
    for (const auto& c : cases) {
        LegacyUsage legacy(c.legacy);
        DescList cube = Cube();
        IwBrep brep;
        // The last argument is the robust flag; a result of 1 is success.
        ASSERT_EQ(kglSurfacesToIwBrep(&cube, c.sewTol, &brep, 0), 1) << c.name;
        EXPECT_EQ(Faces(brep).size(), 6u) << c.name;
        IwTA<IwEdge*> edges;
        brep.GetAll(edges);
        EXPECT_EQ(edges.GetSize(), c.edges) << c.name;
        IwTA<IwRegion*> regions;
        brep.GetRegions(regions);
        EXPECT_EQ(regions.GetSize(), c.regions) << c.name;
        double volume = 0;
        // The volume is 1 either way, so sewing changes only topology, not the enclosed solid.
        ASSERT_EQ(brep.ComputeVolume(volume), IW_SUCCESS);
        EXPECT_NEAR(volume, 1, 1e-9) << c.name;
        // Only the sewn cases are checked for edges shared by exactly two faces; unsewn edges each
        // border a single face.
        if (c.edges != 12) continue;
        for (ULONG i = 0; i < edges.GetSize(); i++) {
            IwTA<IwFace*> faces;
            edges[i]->GetFaces(faces);
            EXPECT_EQ(faces.GetSize(), 2u) << c.name;
        }
    }
}

TEST(kglSurfacesToIwBrep, ToleranceFromTheControlBoxAndTheTenUnitSegment) {
    const struct {
        int32_t legacy;
        double tolerance;
    } cases[] = {{0, 1.00498756e-4}, {1, 1e-6}};  // legacy mode keeps the B-rep's own
    for (const auto& c : cases) {
        LegacyUsage legacy(c.legacy);
        DescList list;
        Hand(list, UnitPlaneDesc());
        IwBrep brep;
        // A sewing tolerance of 0 leaves the B-rep's tolerance set only by the mode under test.
        ASSERT_EQ(kglSurfacesToIwBrep(&list, 0, &brep, 0), 1);
        EXPECT_NEAR(brep.GetTolerance(), c.tolerance, 1e-12) << c.legacy;
    }
}

TEST(kglSurfacesToIwBrep, LowContinuityCutsUntrimmedSurfacesOnly) {
    LegacyUsage legacy(0);
    DescList untrimmed;
    Hand(untrimmed, Folded());
    IwBrep cut;
    // Untrimmed, the surface is split at the knot 0.5 into two faces, each of area 1.
    ASSERT_EQ(kglSurfacesToIwBrep(&untrimmed, 0, &cut, 0), 1);
    std::vector<IwFace*> halves = Faces(cut);
    ASSERT_EQ(halves.size(), 2u);
    for (IwFace* f : halves) {
        double area = 0;
        ASSERT_EQ(f->ComputeArea(area), IW_SUCCESS);
        EXPECT_NEAR(area, 1, 1e-9);
    }

    DescList trimmed;
    auto folded = Folded();
    // The loop covers the whole parameter square, so the trimmed surface stays whole.
    AddTrimLoop(*folded, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    Hand(trimmed, std::move(folded));
    IwBrep whole;
    ASSERT_EQ(kglSurfacesToIwBrep(&trimmed, 1e-3, &whole, 0), 1);
    std::vector<IwFace*> faces = Faces(whole);
    ASSERT_EQ(faces.size(), 1u);
    ULONG first = 0, second = 0;
    auto* surface = static_cast<IwBSplineSurface*>(faces[0]->GetSurface());
    ASSERT_EQ(surface->GetNumberControlPoints(first, second), IW_SUCCESS);
    // 3 by 2 control points, the same as the original description, show no cut was made.
    EXPECT_EQ(first * second, 6u);  // the uncut surface
    double area = 0;
    ASSERT_EQ(faces[0]->ComputeArea(area), IW_SUCCESS);
    // Area 2 is both unit halves together on one face.
    EXPECT_NEAR(area, 2, 1e-9);
}

TEST(kglSurfacesToIwBrep, EmptyListAnswersZeroAndLeavesTheBrep) {
    DescList empty;
    IwBrep brep(iwContext(), 0.5);
    // With no descriptions the call answers 0 and leaves the tolerance given to the constructor,
    // 0.5, untouched.
    EXPECT_EQ(kglSurfacesToIwBrep(&empty, 1e-3, &brep, 0), 0);
    EXPECT_EQ(brep.GetTolerance(), 0.5);
    EXPECT_TRUE(Faces(brep).empty());
}

TEST(kglSurfacesToIwBrep, InvalidDescriptionsArePassedOverInEveryMode) {
    for (int32_t mode : {0, 1}) {
        LegacyUsage legacy(mode);
        DescList list;
        auto broken = UnitPlaneDesc();
        // Four points against 3 × 2 makes this description invalid. The null entry after it is
        // passed over as well, leaving one face from the valid plane.
        broken->nPointsU = 3;  // disagrees with its points
        Hand(list, std::move(broken));
        list.Append(nullptr);
        Hand(list, UnitPlaneDesc());
        IwBrep brep;
        EXPECT_EQ(kglSurfacesToIwBrep(&list, 0, &brep, 0), 1) << mode;
        EXPECT_EQ(Faces(brep).size(), 1u) << mode;
    }
}

}  // namespace

namespace {

TEST(kglSurfacesToIwBrep, RegionWithoutFacesEndsOnlyTheAbortMode) {
    const struct {
        int32_t legacy;
        int robust;
        int answer;
    } cases[] = {{1, 0, 0}, {1, 1, 1}, {0, 0, 1}};
    for (const auto& c : cases) {
        LegacyUsage legacy(c.legacy);
        DescList list;
        auto outside = UnitPlaneDesc();
        // The loop lies wholly outside the unit parameter square, so it leaves the trimmed region
        // with no face.
        AddTrimLoop(*outside, {{2, 2}, {3, 2}, {3, 3}, {2, 3}});  // trims off the surface
        Hand(list, std::move(outside));
        Hand(list, UnitPlaneDesc());
        IwBrep brep;
        EXPECT_EQ(kglSurfacesToIwBrep(&list, 0, &brep, c.robust), c.answer) << c.legacy << c.robust;
        // When the answer is 0 the test makes no claim about what the B-rep holds.
        if (c.answer) {
            EXPECT_EQ(Faces(brep).size(), 1u) << c.legacy << c.robust;
        }
    }
}

}  // namespace
