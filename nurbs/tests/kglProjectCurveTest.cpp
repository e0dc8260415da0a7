// Projection of curves onto surfaces: trim curves added to a surface description and curves
// added to a curve leaf, with the pieces and patches the projection is cut into.
#include <gtest/gtest.h>

#include <vector>

#include "kits/gs/IwSurface.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNURBS.h"
#include "nurbs/kglProjectCurve.h"
#include "nurbs/testing/kglTestNurbsLeaves.h"
#include "scene/kglWorld.h"

namespace {

void SetPlane(kglNURBS& s) {
    // Corner (u, v) maps to (u, v, 0), so a plane point's x, y equal its surface parameters.
    const kglVector4 p[4] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}};
    const double k[4] = {0, 0, 1, 1};
    // One knot array {0, 0, 1, 1} serves for u and v, degree 1 both ways.
    ASSERT_EQ(s.Set(p, k, 2, 2, 2, k, 2), 1);
}

// A polyline through the points, knots 0, 1, 2, ...
void SetPolyline(kglNURBS& c, std::vector<kglVector4> pts) {
    std::vector<double> k{0};
    for (size_t i = 0; i < pts.size(); i++) k.push_back(double(i));
    // Knots 0, 0, 1, .., n − 1, n − 1 clamp the order-2 polyline at its ends; two points give {0,
    // 0, 1, 1}.
    k.push_back(double(pts.size() - 1));
    ASSERT_EQ(c.Set(pts.data(), k.data(), 2, uint32_t(pts.size()), 1, nullptr, 0), 1);
}

// Projection straight down the z axis.
const kglVector4 kDown(0, 0, -1, 1);

// A surface leaf whose data holds one description of the plane.
struct SurfaceLeaf {
    kglTestNurbsLeaf leaf{kglTestNurbsSurfKind};
    kglLKLD_NurbsSurf data;
    // The description is appended to data's list in the constructor, and the trims land in its
    // list.
    kglLKLD_NurbsSurfDesc* desc = new kglLKLD_NurbsSurfDesc();
    SurfaceLeaf() { data.GetList()->Append(desc); }
    kglPtrMesh<kglLKLD_NurbsCurveDesc*>& Trims() { return *desc->GetTrims()->GetList(); }
};

TEST(kglProjectCurve, LineAcrossThePlaneBecomesOneTrimCurve) {
    SurfaceLeaf s;
    kglNURBS plane, line;
    SetPlane(plane);
    SetPolyline(line, {{-1, 0.5, 1, 1}, {2, 0.5, 1, 1}});
    // The line runs from x = −1 to 2 at height 1; only x in [0, 1] falls on the plane.
    ASSERT_EQ(kglProjectCurveToTrims(s.desc, &line, kDown, s.leaf.leaf, &s.data, &plane, 1e-6), 1);
    ASSERT_EQ(s.Trims().GetCount(), 1u);
    kglLKLD_NurbsCurveDesc* trim = s.Trims()[0];
    EXPECT_EQ(*trim->GetFlags(), 2);
    EXPECT_EQ(s.leaf.Notices(), (std::vector<kglTestNotice>{{WORLD_EVENT_ENTITY_ADDED, trim, 1}}));
    const kglFastMesh<kglVector4>& p = *trim->GetPoints();
    ASSERT_GE(p.GetCount(), 2u);
    // In (u, v) of the surface: the kit's exchanged directions are brought back.
    EXPECT_NEAR(p[0].x, 0, 1e-7);
    EXPECT_NEAR(p[0].y, 0.5, 1e-7);
    EXPECT_NEAR(p[p.GetCount() - 1].x, 1, 1e-7);
    EXPECT_NEAR(p[p.GetCount() - 1].y, 0.5, 1e-7);
}

TEST(kglProjectCurve, ShortStretchBetweenCornersJoinsTheNextPiece) {
    SurfaceLeaf s;
    kglNURBS plane, polyline;
    SetPlane(plane);
    // The middle stretch is 0.0005 long, between corners at 0.3 and 0.3005.
    SetPolyline(polyline, {{-0.5, 0.5, 1, 1}, {0.3, 0.5, 1, 1}, {0.3005, 0.5, 1, 1}, {1.5, 0.5, 1, 1}});
    ASSERT_EQ(kglProjectCurveToTrims(s.desc, &polyline, kDown, s.leaf.leaf, &s.data, &plane, 1e-6), 1);
    // Three stretches meet the plane, yet only two trims result, each announced once.
    ASSERT_EQ(s.Trims().GetCount(), 2u);
    EXPECT_EQ(s.leaf.CountNotices(WORLD_EVENT_ENTITY_ADDED), 2);
}

TEST(kglProjectCurve, NothingToProjectAndFailingLeaves) {
    SurfaceLeaf s;
    kglNURBS plane, dot, line;
    SetPlane(plane);
    const kglVector4 one(0.5, 0.5, 1, 1);
    const double k[2] = {0, 0};
    // A single point of order 1 gives nothing to project: the call succeeds and adds no trim.
    ASSERT_EQ(dot.Set(&one, k, 1, 1, 1, nullptr, 0), 1);
    EXPECT_EQ(kglProjectCurveToTrims(s.desc, &dot, kDown, s.leaf.leaf, &s.data, &plane, 1e-6), 1);
    EXPECT_EQ(s.Trims().GetCount(), 0u);

    SetPolyline(line, {{-1, 0.5, 1, 1}, {2, 0.5, 1, 1}});
    // With description creation made to fail, both projections return 0, and the surface gains no
    // trim.
    s.leaf.Kernel()->failNewDesc = true;
    EXPECT_EQ(kglProjectCurveToTrims(s.desc, &line, kDown, s.leaf.leaf, &s.data, &plane, 1e-6), 0);
    EXPECT_EQ(s.Trims().GetCount(), 0u);
    kglTestNurbsLeaf curves(kglTestNurbsCurveKind);
    curves.Kernel()->failNewDesc = true;
    EXPECT_EQ(kglProjectCurveToCurves(&line, kDown, curves.leaf, &plane, 1e-6), 0);
}

TEST(kglProjectCurve, LineAcrossThePlaneBecomesOneCurveOfTheLeaf) {
    kglTestNurbsLeaf curves(kglTestNurbsCurveKind);
    kglNURBS plane, line;
    SetPlane(plane);
    SetPolyline(line, {{-1, 0.5, 1, 1}, {2, 0.5, 1, 1}});
    ASSERT_EQ(kglProjectCurveToCurves(&line, kDown, curves.leaf, &plane, 1e-6), 1);
    kglPtrMesh<kglLKLD_NurbsCurveDesc*>& descs = *curves.Kernel()->curves.GetList();
    ASSERT_EQ(descs.GetCount(), 1u);
    const kglFastMesh<kglVector4>& p = *descs[0]->GetPoints();
    ASSERT_GE(p.GetCount(), 2u);
    EXPECT_NEAR(p[0].x, 0, 1e-7);
    EXPECT_NEAR(p[0].y, 0.5, 1e-7);
    // Curves of a curve leaf are stored in space, so z stays on the plane at 0.
    EXPECT_NEAR(p[0].z, 0, 1e-7);
    EXPECT_NEAR(p[p.GetCount() - 1].x, 1, 1e-7);
    EXPECT_NEAR(p[p.GetCount() - 1].z, 0, 1e-7);
    const kglFastMesh<unsigned char>& flags = *descs[0]->GetPointFlags();
    // One flag per point, each 0.
    ASSERT_EQ(flags.GetCount(), p.GetCount());
    for (unsigned char f : flags) EXPECT_EQ(f, 0);
}

// A folded surface (a crease along the middle of its first kit direction) is projected patch
// by patch; a smooth one at once.
TEST(kglProjectCurve, CreasedSurfaceIsProjectedPatchByPatch) {
    // Three pairs of poles at x = 0, 1, 2: flat at z = 0 up to x = 1, then rising to z = 1 at x =
    // 2.
    std::vector<IwPoint3d> folded{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {2, 0, 1}, {2, 1, 1}};
    IwTA<IwPoint3d> poles;
    for (const auto& p : folded) poles.Add(p);
    IwTA<double> uk, vk;
    IwTA<ULONG> um, vm;
    for (double x : {0.0, 0.5, 1.0}) uk.Add(x);
    // Multiplicities 2, 1, 2 on knots 0, 0.5, 1 clamp the degree-1 surface and put the bend at u =
    // 0.5.
    for (ULONG m : {2ul, 1ul, 2ul}) um.Add(m);
    for (double x : {0.0, 1.0}) vk.Add(x);
    for (ULONG m : {2ul, 2ul}) vm.Add(m);
    IwBSplineSurface* s = nullptr;
    ASSERT_EQ(IwBSplineSurface::CreateCanonical(iwContext(), 1, 1, poles, 0, um, vm, uk, vk, 0, nullptr,
                                                IwExtent2d(), s),
              IW_SUCCESS);
    std::unique_ptr<IwBSplineSurface> surface(s);
    IwBSplineCurve* c = nullptr;
    ASSERT_EQ(IwBSplineCurve::CreateLineSegment(iwContext(), 3, {-1, 0.5, 5}, {3, 0.5, 5}, nullptr, c), IW_SUCCESS);
    std::unique_ptr<IwBSplineCurve> line(c);
    IwTA<IwCurve*> space, uv;
    // The line at height 5 is projected along (0, 0, −1); pieces in space and in (u, v) come back
    // in separate arrays.
    ASSERT_EQ(kglIwProjectCurveOnSurface(surface.get(), line.get(), 0, 0, -1, &space, &uv, 1e-6), IW_SUCCESS);
    // One piece on each side of the crease, each ending (within the projection's accuracy)
    // 1e-7 short of it.
    ASSERT_EQ(uv.GetSize(), 2u);
    ASSERT_EQ(space.GetSize(), 2u);
    IwPoint3d end;
    // Evaluated at the end of its interval, the first (u, v) piece should stop at u ≈ 0.5.
    uv[0]->EvaluatePoint(uv[0]->GetNaturalInterval().max, end);
    EXPECT_NEAR(end.x, 0.5, 1e-6);
    // The returned curves are deleted here, by the caller.
    for (ULONG i = 0; i < 2; i++) {
        delete space[i];
        delete uv[i];
    }
}

}  // namespace
