// Kit faces into surface leaves: trims from the boundary loops (or, legacy, its curves), one leaf
// per face in a group, skipped faces, and the conversion stopping or going on after a failure.
#include <gtest/gtest.h>

#include <vector>

#include "nurbs/kglFacesToSurfaceLeaves.h"
#include "nurbs/testing/kglTestNurbsLeaves.h"
#include "nurbs/tests/kglIwBrepTestData.h"
#include "scene/kglGroup.h"

namespace {

using Loops = std::vector<std::vector<IwPoint3d>>;

const Loops kWhole = {};
const Loops kSquareHole = {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                           {{0.4, 0.4, 0}, {0.4, 0.6, 0}, {0.6, 0.6, 0}, {0.6, 0.4, 0}}};
const Loops kDiagonalCut = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};

// Faces of the unit plane in one kit B-rep, each bounded by its loops.
struct Faces {
    IwBrep brep;
    std::vector<std::unique_ptr<KitCurves>> curves;
    IwTA<IwFace*> list;

    void Add(const Loops& loops) {
        curves.push_back(std::make_unique<KitCurves>());
        std::vector<ULONG> sizes;
        for (const auto& loop : loops) {
            curves.back()->Polygon(loop);
            sizes.push_back(ULONG(loop.size()));
        }
        IwFace* face = PlaneFace(brep, *curves.back(), sizes);
        ASSERT_NE(face, nullptr);
        list.Add(face);
    }
    // A face on the kit's own plane, which is no B-spline surface.
    void AddPlanar() {
        curves.push_back(std::make_unique<KitCurves>());
        curves.back()->Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 3);
        IwFace* face = nullptr;
        ASSERT_EQ(brep.CreatePlanarFaceWith3DCurves(nullptr, curves.back()->list, 1e-7, face), IW_SUCCESS);
        list.Add(face);
    }
};

kglFastMesh<int> Skip(std::initializer_list<int> entries) {
    kglFastMesh<int> skip;
    for (int e : entries) skip.Append(e);
    return skip;
}

kglLKLD_NurbsSurf& Data(kglLeaf* leaf) {
    return *reinterpret_cast<kglLKLD_NurbsSurf*>(leaf->SendKernel(LK_MSG_GET_DATA));
}

TEST(kglFacesToSurfaceLeaves, TrimsFromTheBoundaryInBothWays) {
    const struct {
        const char* name;
        const Loops& loops;
        int legacy;
        uint32_t trims;
    } cases[] = {
        {"whole face", kWhole, 0, 0},
        {"whole face, legacy", kWhole, 1, 0},
        {"square hole", kSquareHole, 0, 8},
        {"square hole, legacy", kSquareHole, 1, 8},
        {"diagonal cut", kDiagonalCut, 0, 3},
        {"diagonal cut, legacy", kDiagonalCut, 1, 3},
    };
    for (const auto& c : cases) {
        LegacyUsage legacy(c.legacy);
        Faces faces;
        faces.Add(c.loops);
        kglTestNurbsLeaf s(kglTestNurbsSurfKind);
        kglLeaf* leaf = s.leaf;
        ASSERT_EQ(kglFacesToSurfaceLeaves(faces.list, &leaf, nullptr, 0, {}), 1) << c.name;
        EXPECT_EQ(leaf, s.leaf) << c.name;
        kglLKLD_NurbsSurf& data = Data(leaf);
        ASSERT_EQ(data.mshpSurfs.GetCount(), 1u) << c.name;
        kglLKLD_NurbsSurfDesc* desc = data.mshpSurfs[0];
        EXPECT_EQ(desc->nPointsU * desc->nPointsV, 4u) << c.name;
        EXPECT_EQ(desc->mshPointFlags.GetCount(), 4u) << c.name;
        kglLKLD_NurbsCurve& trims = desc->lkldTrims;
        ASSERT_EQ(trims.mshpCurves.GetCount(), c.trims) << c.name;
        EXPECT_EQ(bool(desc->nFlags & NURBS_DESC_SHRINK), c.trims > 0) << c.name;
        // The surface, then every trim announced with its running index.
        std::vector<kglTestNotice> expected = {{WORLD_EVENT_ENTITY_ADDED, desc, 0}};
        for (uint32_t i = 0; i < c.trims; i++) {
            kglLKLD_NurbsCurveDesc* trim = trims.mshpCurves[i];
            expected.push_back({WORLD_EVENT_ENTITY_ADDED, trim, int32_t(i + 1)});
            EXPECT_TRUE(trim->nFlags & NURBS_DESC_CLOSING) << c.name;
            EXPECT_EQ(trim->mshPointFlags.GetCount(), trim->mshPoints.GetCount()) << c.name;
            // Each loop closes: every trim is joined at its end.
            EXPECT_NE(trim->rgJoin[1].pCurve, nullptr) << c.name << " trim " << i;
        }
        EXPECT_EQ(s.Notices(), expected) << c.name;
    }
}

TEST(kglFacesToSurfaceLeaves, ClearFirstReplacesTheLeafsSurfaces) {
    Faces faces;
    faces.Add(kWhole);
    kglTestNurbsLeaf s(kglTestNurbsSurfKind);
    kglLeaf* leaf = s.leaf;
    ASSERT_EQ(kglFacesToSurfaceLeaves(faces.list, &leaf, nullptr, 0, {}), 1);
    ASSERT_EQ(kglFacesToSurfaceLeaves(faces.list, &leaf, nullptr, 0, {}), 1);
    EXPECT_EQ(Data(leaf).mshpSurfs.GetCount(), 2u);
    ASSERT_EQ(kglFacesToSurfaceLeaves(faces.list, &leaf, nullptr, 1, {}), 1);
    EXPECT_EQ(Data(leaf).mshpSurfs.GetCount(), 1u);
}

TEST(kglFacesToSurfaceLeaves, OneNewLeafPerFaceInTheGroupSkippingMarkedFaces) {
    Faces faces;
    faces.Add(kWhole);
    faces.Add(kDiagonalCut);
    faces.Add(kSquareHole);
    kglTestNurbsLeaf s(kglTestNurbsSurfKind);  // registers the kinds and gives a world
    kglGroup* group = s.world.root;
    const uint32_t before = group->children.GetCount();
    kglLeaf* leaf = nullptr;
    // The skip list is shorter than the faces: the faces past it are converted.
    ASSERT_EQ(kglFacesToSurfaceLeaves(faces.list, &leaf, group, 0, Skip({1})), 1);
    ASSERT_EQ(group->children.GetCount(), before + 2);
    EXPECT_EQ(group->children[before + 1], leaf);
    const uint32_t trims[2] = {3, 8};
    for (uint32_t i = 0; i < 2; i++) {
        auto* added = static_cast<kglLeaf*>(group->children[before + i]);
        ASSERT_EQ(Data(added).mshpSurfs.GetCount(), 1u);
        EXPECT_EQ(Data(added).mshpSurfs[0]->lkldTrims.mshpCurves.GetCount(), trims[i]);
    }
}

TEST(kglFacesToSurfaceLeaves, StopsOnlyWhereItMust) {
    kglTestNurbsLeaf s(kglTestNurbsSurfKind);
    kglTestNurbsLeaf curves(kglTestNurbsCurveKind);
    Faces none;
    Faces good;
    good.Add(kWhole);
    // A face that is no B-spline ends the conversion; the face before it stays converted.
    Faces planarSecond;
    planarSecond.Add(kWhole);
    planarSecond.AddPlanar();
    planarSecond.Add(kWhole);
    kglLeaf* noLeaf = nullptr;
    const struct {
        const char* name;
        const IwTA<IwFace*>& faces;
        kglLeaf* leaf;
        uint32_t surfaces;
    } cases[] = {
        {"no faces", none.list, s.leaf, 0},
        {"no leaf", good.list, noLeaf, 0},
        {"a curve leaf", good.list, curves.leaf, 0},
        {"face not on a B-spline", planarSecond.list, s.leaf, 1},
    };
    for (const auto& c : cases) {
        Data(s.leaf).Clear();
        kglLeaf* leaf = c.leaf;
        EXPECT_EQ(kglFacesToSurfaceLeaves(c.faces, &leaf, nullptr, 0, {}), 0) << c.name;
        EXPECT_EQ(Data(s.leaf).mshpSurfs.GetCount(), c.surfaces) << c.name;
    }
    EXPECT_EQ(kglFacesToSurfaceLeaves(good.list, nullptr, s.world.root, 0, {}), 0);
    // The kind makes no description: nothing to convert into.
    s.Kernel()->failNewDesc = true;
    kglLeaf* leaf = s.leaf;
    EXPECT_EQ(kglFacesToSurfaceLeaves(good.list, &leaf, nullptr, 0, {}), 0);
    // A skipped face that is no B-spline does not stop anything.
    s.Kernel()->failNewDesc = false;
    EXPECT_EQ(kglFacesToSurfaceLeaves(planarSecond.list, &leaf, nullptr, 0, Skip({0, 1, 0})), 1);
}

}  // namespace
