// Kit B-reps: faces from loops of curves and from whole surfaces, copies, sewing, the
// radial-edge index, placements, moving into a placement and merging.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "kits/gs/IwPrimitiveCreation.h"
#include "kits/gs/IwSew.h"

namespace {

// The bilinear patch through four corners over [0, 1]^2 (corner (i, j) at u = i, v = j).
std::unique_ptr<IwBSplineSurface> Patch(IwPoint3d c00, IwPoint3d c01, IwPoint3d c10, IwPoint3d c11) {
    // Poles are taken as c00, c01, c10, c11, so v varies fastest; degree 1 both ways over knots 0,
    // 1 with end multiplicities 2 gives the bilinear patch, and the caller owns it.
    IwTA<IwPoint3d> poles;
    for (const IwPoint3d& p : {c00, c01, c10, c11}) poles.Add(p);
    IwTA<ULONG> mults;
    mults.Add(2);
    mults.Add(2);
    IwTA<double> knots;
    knots.Add(0);
    knots.Add(1);
    IwBSplineSurface* s = nullptr;
    EXPECT_EQ(IwBSplineSurface::CreateCanonical(iwContext(), 1, 1, poles, 0, mults, mults, knots,
                                                knots, 0, nullptr, IwExtent2d(), s),
              IW_SUCCESS);
    return std::unique_ptr<IwBSplineSurface>(s);
}

std::unique_ptr<IwBSplineSurface> UnitPlane() {
    return Patch({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0});
}

// The curves of a square [a, b]^2 in the parameter plane, counter-clockwise.
struct Curves {
    IwTA<IwCurve*> list;
    // The list owns its curves and deletes each one when it goes out of scope, so a test that
    // drops a curve must delete it and shrink the list itself.
    ~Curves() {
        for (ULONG i = 0; i < list.GetSize(); i++) delete list[i];
    }
    // Dimension 2 makes parameter-plane curves, 3 makes space curves lying in z = 0; corners run
    // (a, a), (b, a), (b, b), (a, b), and the fourth side closes back to (a, a).
    void Square(double a, double b, ULONG dimension = 2) {
        const IwPoint3d c[4] = {{a, a, 0}, {b, a, 0}, {b, b, 0}, {a, b, 0}};
        for (int k = 0; k < 4; k++) {
            IwBSplineCurve* line = nullptr;
            EXPECT_EQ(IwBSplineCurve::CreateLineSegment(iwContext(), dimension, c[k], c[(k + 1) % 4],
                                                        nullptr, line),
                      IW_SUCCESS);
            list.Add(line);
        }
    }
};

IwStatus MakeFaces(IwBrep& brep, const IwSurface& s, const IwTA<ULONG>& sizes,
                   const IwTA<IwCurve*>& uv, IwTA<IwFace*>& faces) {
    IwRegion* region = nullptr;
    IwShell* shell = nullptr;
    // Only parameter-plane curves are passed, the empty list standing for the space curves, on the
    // infinite region over the whole natural domain with the same orientation; the region and
    // shell made are discarded.
    return brep.MakeFacesWithCurves(brep.GetInfiniteRegion(), sizes, IwTA<IwCurve*>(), uv,
                                    IwTA<IwOrTy>(), IwTA<IwVector3d>(), s, s.GetNaturalUVDomain(),
                                    IW_OT_SAME, region, shell, faces);
}

double Area(IwFace* f) {
    // Starts at -1 so a ComputeArea that fails without writing shows up as an impossible area.
    double a = -1;
    EXPECT_EQ(f->ComputeArea(a), IW_SUCCESS);
    return a;
}

TEST(IwBrep, LoopsClassifiedInTheParameterPlaneGiveOneFacePerOuterLoop) {
    auto plane = UnitPlane();
    IwBrep brep;
    Curves c;
    c.Square(0.1, 0.9);  // outer
    c.Square(0.2, 0.4);  // hole
    c.Square(0.25, 0.35);  // island inside the hole: a face of its own
    IwTA<ULONG> sizes;
    for (int k = 0; k < 3; k++) sizes.Add(4);
    IwTA<IwFace*> faces;
    ASSERT_EQ(MakeFaces(brep, *plane, sizes, c.list, faces), IW_SUCCESS);
    // All three loops run counter-clockwise, yet nesting sorts them: the outer square less the
    // hole gives 0.64 - 0.04 = 0.60, and the island is a second face of 0.01.
    ASSERT_EQ(faces.GetSize(), 2u);
    EXPECT_NEAR(Area(faces[0]), 0.64 - 0.04, 1e-9);
    EXPECT_NEAR(Area(faces[1]), 0.01, 1e-9);
    EXPECT_EQ(faces[0]->GetBrep(), &brep);
    ASSERT_TRUE(faces[0]->GetSurface());
    EXPECT_NE(faces[0]->GetSurface(), plane.get());  // the face holds its own copy
}

TEST(IwBrep, RefusedLoopsAddNoFace) {
    const struct {
        const char* name;
        double a, b;  // the square [a, b]^2
        ULONG size;
        IwStatus status;
    } cases[] = {
        {"counts disagree", 0.1, 0.9, 5, IW_ERR_BAD_DATA},
        {"off the surface", 2, 3, 4, IW_ERR_OUT_OF_RANGE},
    };
    // A fresh plane and B-rep per case: sizes claims 5 curves where 4 are given, or the square [2,
    // 3]^2 lies outside the [0, 1]^2 domain.
    for (const auto& c : cases) {
        auto plane = UnitPlane();
        IwBrep brep;
        Curves curves;
        curves.Square(c.a, c.b);
        IwTA<ULONG> sizes;
        sizes.Add(c.size);
        IwTA<IwFace*> faces;
        // A refused call must add no face either to the output or to the B-rep.
        EXPECT_EQ(MakeFaces(brep, *plane, sizes, curves.list, faces), c.status) << c.name;
        EXPECT_EQ(faces.GetSize(), 0u) << c.name;
        IwTA<IwFace*> all;
        brep.GetAll(all);
        EXPECT_EQ(all.GetSize(), 0u) << c.name;
    }
}

TEST(IwBrep, SpaceCurvesBoundAFaceToo) {
    auto plane = UnitPlane();
    IwBrep brep;
    Curves c;
    c.Square(0.0, 0.5, 3);
    IwTA<ULONG> sizes;
    sizes.Add(4);
    IwTA<IwFace*> faces;
    IwRegion* region = nullptr;
    IwShell* shell = nullptr;
    // A null region is accepted and replaced by the infinite region; only space curves are given
    // here.
    ASSERT_EQ(brep.MakeFacesWithCurves(nullptr, sizes, c.list, IwTA<IwCurve*>(), IwTA<IwOrTy>(),
                                       IwTA<IwVector3d>(), *plane, plane->GetNaturalUVDomain(),
                                       IW_OT_SAME, region, shell, faces),
              IW_SUCCESS);
    ASSERT_EQ(faces.GetSize(), 1u);
    // The half-unit square gives 0.25, and a single face leaves the shell open.
    EXPECT_NEAR(Area(faces[0]), 0.25, 1e-7);
    EXPECT_EQ(region, brep.GetInfiniteRegion());
    EXPECT_EQ(shell->GetRegion(), region);
    EXPECT_FALSE(shell->IsClosed());
}

// The unit cube as six separate faces, normals outwards.
void AddCube(IwBrep& brep) {
    const IwPoint3d p[8] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0},
                            {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    // Corner order c00, c01, c10, c11 chosen so that Su x Sv points out of the cube.
    const int sides[6][4] = {{0, 1, 2, 3}, {4, 6, 5, 7}, {0, 4, 1, 5},
                             {2, 3, 6, 7}, {0, 2, 4, 6}, {1, 5, 3, 7}};
    // Vertex index is x + 2y + 4z, so for the bottom {0, 1, 2, 3}: Su = c10 - c00 = (0, 1, 0), Sv
    // = c01 - c00 = (1, 0, 0), and Su x Sv = (0, 0, -1) points down, out of the cube.
    for (const auto& s : sides) {
        auto patch = Patch(p[s[0]], p[s[1]], p[s[2]], p[s[3]]);
        IwFace* face = nullptr;
        // Each side becomes a face with its own four edges, so the cube starts with 24 unshared
        // edges.
        ASSERT_EQ(brep.CreateFaceFromSurface(patch.get(), patch->GetNaturalUVDomain(), face), IW_SUCCESS);
    }
}

TEST(IwSew, SixCubeFacesCloseIntoOneShellAroundAnInnerRegion) {
    IwBrep brep;
    AddCube(brep);
    IwTA<IwEdge*> edges;
    brep.GetAll(edges);
    EXPECT_EQ(edges.GetSize(), 24u);
    IwEdge* kept = edges[0];

    IwSewCallBack callback;
    // The switch turns on free-edge counting, and free starts at 99 to show that the count is
    // written.
    IwSew sew(callback, 1e-6, 1, 0);
    sew.SetSwitch(IwSew::COUNT_FREE_EDGES, 1);
    ULONG sewn = 0, free = 99;
    double gap = -1, vertexGap = -1;
    ASSERT_EQ(sew.DoSewing(brep, nullptr, nullptr, sewn, free, gap, vertexGap), IW_SUCCESS);
    // Each of the cube's 12 edges is two coincident edges sewn into one, leaving none free.
    EXPECT_EQ(sewn, 12u);
    EXPECT_EQ(free, 0u);

    edges.RemoveAll();
    brep.GetAll(edges);
    // Sewing halves the edges to 12, each now bounded by two faces and none lamina.
    ASSERT_EQ(edges.GetSize(), 12u);
    bool keptSurvives = false;
    for (ULONG i = 0; i < edges.GetSize(); i++) {
        IwTA<IwFace*> faces;
        edges[i]->GetFaces(faces);
        EXPECT_EQ(faces.GetSize(), 2u);
        EXPECT_FALSE(edges[i]->IsLamina());
        keptSurvives |= edges[i] == kept;
    }
    EXPECT_TRUE(keptSurvives);  // a sewn edge keeps the object of one of the edges it joined
    IwTA<IwRegion*> regions;
    brep.GetRegions(regions);
    // The closed cube splits space into the infinite region outside and one finite region inside,
    // each bounded by one closed shell.
    ASSERT_EQ(regions.GetSize(), 2u);
    EXPECT_TRUE(regions[0]->IsInfinite());
    EXPECT_FALSE(regions[1]->IsInfinite());
    for (IwRegion* region : {regions[0], regions[1]}) {
        IwTA<IwShell*> shells;
        region->GetShells(shells);
        ASSERT_EQ(shells.GetSize(), 1u);
        EXPECT_TRUE(shells[0]->IsClosed());
    }
    double volume = 0;
    ASSERT_EQ(brep.ComputeVolume(volume), IW_SUCCESS);
    EXPECT_NEAR(volume, 1, 1e-9);

    // Uses: mates on the two sides of a face, radials on the same side of the next face.
    IwEdgeuse* u = edges[0]->GetPrimaryEdgeuse();
    // The mate is the use on the other side of the same face, and so lies in the shell of the
    // other region.
    EXPECT_EQ(u->GetMate()->GetMate(), u);
    EXPECT_EQ(u->GetMate()->GetFace(), u->GetFace());
    EXPECT_NE(u->GetMate()->GetShell()->GetRegion(), u->GetShell()->GetRegion());
    IwEdgeuse* r = u->GetRadial();
    EXPECT_NE(r->GetFace(), u->GetFace());
    EXPECT_EQ(r->GetShell(), u->GetShell());
    // The radial use belongs to the neighbouring face in the same shell and has the opposite
    // orientation.
    EXPECT_NE(r->GetOrientation(), u->GetOrientation());
    EXPECT_EQ(u->GetShell()->GetBrep(), &brep);
}

TEST(IwSew, CancellingCallbackLeavesTheBrepAsItWas) {
    struct Cancel : IwSewCallBack {
        bool Cancelled() override { return true; }
    } cancel;
    IwBrep brep;
    AddCube(brep);
    IwSew sew(cancel, 1e-6, 1, 0);
    ULONG sewn, free;
    double gap, vertexGap;
    // Cancelling refuses the whole sew and all 24 edges remain; the output counts are not read.
    EXPECT_EQ(sew.DoSewing(brep, nullptr, nullptr, sewn, free, gap, vertexGap), IW_ERR_CANCELLED);
    IwTA<IwEdge*> edges;
    brep.GetAll(edges);
    EXPECT_EQ(edges.GetSize(), 24u);
}

TEST(IwBrep, CopiesAreDeepAndAssignmentTakesTheCopy) {
    IwBrep brep(iwContext(), 1e-4);
    AddCube(brep);
    // The copy carries the 1e-4 tolerance and has new faces and surfaces that report the copy as
    // their B-rep.
    IwBrep copy(brep);
    EXPECT_EQ(copy.GetTolerance(), 1e-4);
    IwTA<IwFace*> a, b;
    brep.GetAll(a);
    copy.GetAll(b);
    ASSERT_EQ(b.GetSize(), 6u);
    EXPECT_NE(a[0], b[0]);
    EXPECT_NE(a[0]->GetSurface(), b[0]->GetSurface());
    EXPECT_EQ(b[0]->GetBrep(), &copy);

    IwBrep other;
    // Assignment gives the target its own faces, and the six unsewn faces still enclose a volume
    // of 1.
    other = copy;
    IwTA<IwFace*> c;
    other.GetAll(c);
    ASSERT_EQ(c.GetSize(), 6u);
    EXPECT_EQ(c[0]->GetBrep(), &other);
    double volume = 0;
    ASSERT_EQ(other.ComputeVolume(volume), IW_SUCCESS);
    EXPECT_NEAR(volume, 1, 1e-9);
}

TEST(IwBrep, PlanarFaceFromClosedSpaceCurvesHasNoBSplineSurface) {
    IwBrep brep;
    Curves c;
    c.Square(0, 2, 3);
    IwFace* face = nullptr;
    // The planar face is made without a B-spline surface; its area is that of the square of side
    // 2.
    ASSERT_EQ(brep.CreatePlanarFaceWith3DCurves(nullptr, c.list, 1e-7, face), IW_SUCCESS);
    EXPECT_EQ(face->GetSurface(), nullptr);
    EXPECT_NEAR(Area(face), 4, 1e-9);

    Curves open;
    open.Square(0, 2, 3);
    // The last side is deleted and the list shrunk to 3 so the Curves destructor does not delete
    // it again; the open loop is refused.
    delete open.list[3];
    open.list.ReSize(3);
    EXPECT_EQ(brep.CreatePlanarFaceWith3DCurves(nullptr, open.list, 1e-7, face), IW_ERR_BAD_DATA);
}

TEST(IwBrep, NestedSpaceLoopsGiveAFaceWithItsHoleAndAnIslandInside) {
    IwBrep brep;
    Curves c;
    c.Square(4, 6, 3);  // the hole, given first
    c.Square(0, 10, 3);
    c.Square(4.5, 5.5, 3);  // an island inside the hole
    IwTA<IwFace*> faces;
    // The loops may come in any order: the hole comes first yet still lies inside the outer
    // square, and the island inside the hole becomes a face of its own.
    ASSERT_EQ(brep.CreatePlanarFacesWith3DCurves(nullptr, c.list, 1e-7, faces), IW_SUCCESS);
    ASSERT_EQ(faces.GetSize(), 2u);
    EXPECT_NEAR(Area(faces[0]) + Area(faces[1]), 100 - 4 + 1, 1e-9);
    // Face order is not relied on; the larger face is 100 - 4 = 96 and the island 1.
    EXPECT_NEAR(std::max(Area(faces[0]), Area(faces[1])), 96, 1e-9);
}

// A B-rep of one face: the unit plane over its whole domain.
std::unique_ptr<IwBrep> UnitSquare() {
    // The plane is freed on return while its face stays in the B-rep.
    auto plane = UnitPlane();
    auto brep = std::make_unique<IwBrep>();
    IwFace* face = nullptr;
    EXPECT_EQ(brep->CreateFaceFromSurface(plane.get(), IwExtent2d(0, 0, 1, 1), face), IW_SUCCESS);
    return brep;
}

IwExtent3d Box(const IwBrep& brep) {
    IwExtent3d box;
    EXPECT_EQ(brep.CalculateBoundingBox(box), IW_SUCCESS);
    return box;
}

ULONG FaceCount(const IwBrep& brep) {
    IwTA<IwFace*> faces;
    brep.GetAll(faces);
    return faces.GetSize();
}

void ExpectNear(const IwVector3d& a, const IwVector3d& b, double tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(IwAxis2Placement, TheFrameIsTheXAxisAndTheRestOfYAcrossIt) {
    IwAxis2Placement p;
    // Of (1, 1, 0) only the part across the normalised x axis is kept: y = (0, 1, 0), and z = x ×
    // y = (0, 0, 1).
    ASSERT_EQ(p.SetCanonical({1, 2, 3}, {2, 0, 0}, {1, 1, 0}), IW_SUCCESS);
    ExpectNear(p.GetOrigin(), {1, 2, 3}, 0);
    ExpectNear(p.GetXAxis(), {1, 0, 0}, 1e-15);
    ExpectNear(p.GetYAxis(), {0, 1, 0}, 1e-15);
    ExpectNear(p.GetZAxis(), {0, 0, 1}, 1e-15);

    const double nan = std::nan("");
    const struct {
        const char* what;
        IwVector3d origin, x, y;
    } refused[] = {
        {"parallel", {0, 0, 0}, {1, 0, 0}, {-2, 0, 0}},
        {"no x axis", {0, 0, 0}, {0, 0, 0}, {0, 1, 0}},
        {"no y axis", {0, 0, 0}, {1, 0, 0}, {0, 0, 0}},
        {"NaN origin", {nan, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {"infinite axis", {0, 0, 0}, {INFINITY, 0, 0}, {0, 1, 0}},
    };
    // The placement must still be the one set first after every refused call.
    for (const auto& c : refused) {
        EXPECT_EQ(p.SetCanonical(c.origin, c.x, c.y), IW_ERR_BAD_DATA) << c.what;
        ExpectNear(p.GetOrigin(), {1, 2, 3}, 0);
        ExpectNear(p.GetXAxis(), {1, 0, 0}, 1e-15);
    }
}

TEST(IwBrep, TransformScalesThenMovesFacesSurfacesAndEdgesIntoThePlacement) {
    auto brep = UnitSquare();
    IwTA<IwEdge*> edges;
    brep->GetAll(edges);
    IwAxis2Placement p;
    // A quarter turn about z, then to (10, 0, 5): x goes to y and y to -x.
    ASSERT_EQ(p.SetCanonical({10, 0, 5}, {0, 1, 0}, {-1, 0, 0}), IW_SUCCESS);
    const IwVector3d twice{2, 2, 2};
    // With scale 2 a point (u, v) maps to (10 - 2v, 2u, 5): corner (1, 1) goes to (8, 2, 5) and
    // area 1 becomes 4.
    ASSERT_EQ(brep->Transform(p, &twice), IW_SUCCESS);

    const IwExtent3d box = Box(*brep);
    ExpectNear(box.min, {8, 0, 5}, 1e-6);
    ExpectNear(box.max, {10, 2, 5}, 1e-6);
    IwTA<IwFace*> faces;
    brep->GetAll(faces);
    IwPoint3d corner;
    ASSERT_EQ(faces[0]->GetSurface()->EvaluatePoint({1, 1}, corner), IW_SUCCESS);
    ExpectNear(corner, {8, 2, 5}, 1e-12);
    double area = 0;
    ASSERT_EQ(faces[0]->ComputeArea(area), IW_SUCCESS);
    EXPECT_NEAR(area, 4, 1e-9);
    IwTA<IwEdge*> after;
    brep->GetAll(after);
    ASSERT_EQ(after.GetSize(), edges.GetSize());
    for (ULONG i = 0; i < edges.GetSize(); i++) EXPECT_EQ(after[i], edges[i]);

    const IwVector3d uneven{1, 2, 1}, none{0, 0, 0};
    // Uneven and zero scaling are both refused without moving the faces.
    EXPECT_EQ(brep->Transform(p, &uneven), IW_ERR_NOT_SUPPORTED);
    EXPECT_EQ(brep->Transform(p, &none), IW_ERR_BAD_DATA);
    ExpectNear(Box(*brep).min, {8, 0, 5}, 1e-6);
}

TEST(IwBrep, MergingAddsCopiesOfTheOthersFacesAndLeavesItAsItWas) {
    auto target = UnitSquare();
    auto source = UnitSquare();
    IwAxis2Placement up;
    ASSERT_EQ(up.SetCanonical({0, 0, 1}, {1, 0, 0}, {0, 1, 0}), IW_SUCCESS);
    // With no scale given, the source is only lifted 1 along z.
    ASSERT_EQ(source->Transform(up, nullptr), IW_SUCCESS);

    // The source's face is copied in, not moved: the source still has one face.
    ASSERT_EQ(target->MergeBrep(source.get(), 0), IW_SUCCESS);
    EXPECT_EQ(FaceCount(*target), 2u);
    EXPECT_EQ(FaceCount(*source), 1u);
    ExpectNear(Box(*target).max, {1, 1, 1}, 1e-6);
    IwTA<IwFace*> faces;
    target->GetAll(faces);
    for (ULONG i = 0; i < faces.GetSize(); i++) EXPECT_EQ(faces[i]->GetBrep(), target.get());

    // The self-merge doubles the target to 4 faces, and the refused calls after it leave that
    // count.
    ASSERT_EQ(target->MergeBrep(target.get(), 0), IW_SUCCESS);
    EXPECT_EQ(FaceCount(*target), 4u);
    EXPECT_EQ(target->MergeBrep(source.get(), 1), IW_ERR_NOT_SUPPORTED);
    EXPECT_EQ(target->MergeBrep(nullptr, 0), IW_ERR_BAD_DATA);
    EXPECT_EQ(FaceCount(*target), 4u);
}

}  // namespace

namespace {
namespace draft {

TEST(IwPrimitiveCreation, AStraightDraftSweepOfASquareGivesItsFourWalls) {
    IwBrep brep;
    Curves square;
    square.Square(0, 2, 3);
    IwTA<IwFace*> faces;
    // A square of side 2 swept 3 along +z gives four walls, each 2 wide and 3 high, 24 in all.
    ASSERT_EQ(IwPrimitiveCreation(&brep).CreateDraftSweep(square.list, {0, 0, 1}, 3, 0, 1, faces), IW_SUCCESS);
    ASSERT_EQ(faces.GetSize(), 4u);
    double area = 0;
    for (ULONG i = 0; i < faces.GetSize(); i++) area += Area(faces[i]);
    EXPECT_NEAR(area, 4 * 2 * 3, 1e-6);
    // A zero direction and a NaN third argument are each refused as bad data.
    EXPECT_EQ(IwPrimitiveCreation(&brep).CreateDraftSweep(square.list, {0, 0, 0}, 3, 0, 1, faces), IW_ERR_BAD_DATA);
    EXPECT_EQ(IwPrimitiveCreation(&brep).CreateDraftSweep(square.list, {0, 0, 1}, NAN, 0, 1, faces), IW_ERR_BAD_DATA);
}

}  // namespace draft
}  // namespace
