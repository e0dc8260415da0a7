// Kit faces back into surface descriptions: trims only where the face is really trimmed.
#include <gtest/gtest.h>

#include "nurbs/kglIwFaceToSurfDesc.h"
#include "nurbs/tests/kglIwBrepTestData.h"

namespace {

TEST(kglIwFaceToSurfDesc, TrimsOnlyWhereTheFaceIsTrimmed) {
    const struct {
        const char* name;
        std::vector<std::vector<IwPoint3d>> loops;
        // The expected trim counts follow the loops: no loops give 0, the outer square plus the
        // square hole give 4 + 4 = 8, and the triangle gives 3.
        uint32_t trims;
    } cases[] = {
        {"whole face", {}, 0},
        {"square hole", {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                         {{0.4, 0.4, 0}, {0.4, 0.6, 0}, {0.6, 0.6, 0}, {0.6, 0.4, 0}}}, 8},
        {"diagonal cut", {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, 3},
    };
    for (const auto& c : cases) {
        IwBrep brep;
        KitCurves curves;
        std::vector<ULONG> sizes;
        for (const auto& loop : c.loops) {
            curves.Polygon(loop);
            sizes.push_back(ULONG(loop.size()));
        }
        IwFace* face = PlaneFace(brep, curves, sizes);
        ASSERT_NE(face, nullptr) << c.name;
        kglLKLD_NurbsSurfDesc desc;
        ASSERT_EQ(kglIwFaceToSurfDesc(face, &desc), 1) << c.name;
        // The bilinear plane has a 2 by 2 net, so its four control points must come back whatever
        // the trimming.
        EXPECT_EQ(desc.nPointsU * desc.nPointsV, 4u) << c.name;
        ASSERT_EQ(desc.GetTrims()->GetList()->GetCount(), c.trims) << c.name;
        for (uint32_t i = 0; i < c.trims; i++) {
            kglLKLD_NurbsCurveDesc* trim = desc.GetTrims()->GetDesc(int(i));
            // Every trim written for a trimmed face must carry the bit tested here.
            EXPECT_EQ(trim->nFlags & 2, 2) << c.name;
            for (const kglVector4& p : trim->mshPoints) {
                EXPECT_GE(p.x, -1e-9);  // parameter-plane points of the unit domain
                EXPECT_LE(p.y, 1 + 1e-9);
            }
        }
    }
}

TEST(kglIwFaceToSurfDesc, FaceOnAPlaneLeavesTheDescriptionUntouched) {
    IwBrep brep;
    KitCurves square;
    // Dimension 3 makes these lines space curves, as CreatePlanarFaceWith3DCurves needs for
    // building a face on a plane.
    square.Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 3);
    IwFace* face = nullptr;
    ASSERT_EQ(brep.CreatePlanarFaceWith3DCurves(nullptr, square.list, 1e-7, face), IW_SUCCESS);
    kglLKLD_NurbsSurfDesc desc;
    // A face on a plane rather than a B-spline surface is refused with 0, and the description
    // keeps no points and order 0.
    EXPECT_EQ(kglIwFaceToSurfDesc(face, &desc), 0);
    EXPECT_EQ(desc.mshPoints.GetCount(), 0u);
    EXPECT_EQ(desc.nOrderU, 0);
    // A null face is refused the same way.
    EXPECT_EQ(kglIwFaceToSurfDesc(nullptr, &desc), 0);
}

}  // namespace
