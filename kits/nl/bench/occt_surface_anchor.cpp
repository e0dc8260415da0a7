// The engine's B-spline surface evaluated, refined, meshed and searched for nearest points directly for
// the benchmarks.
#include "kits/nl/bench/occt_surface_anchor.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepLib.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <BndLib_AddSurface.hxx>
#include <Bnd_Box.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <GeomAPI_PointsToBSplineSurface.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomLProp_SLProps.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Poly_Triangulation.hxx>
#include <ShapeFix_Face.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>

#include <algorithm>
#include <vector>

namespace nl_anchor {

// Holds the engine's surface handle; MakeSurface and FitGrid hand one out, and the caller releases
// it with Free.
struct Surface {
    Handle(Geom_BSplineSurface) s;
};

namespace {

// Turns a flat knot vector into distinct values and their multiplicities, merging only equal
// neighbours. The knots 0 0 0 1 2 2 2 give values 0, 1, 2 with multiplicities 3, 1, 3, stored in
// 1-based arrays.
void Distinct(const double* k, int count, TColStd_Array1OfReal& values, TColStd_Array1OfInteger& mults) {
    std::vector<double> v;
    std::vector<int> m;
    for (int i = 0; i < count; i++) {
        if (!v.empty() && k[i] == v.back())
            m.back()++;
        else
            v.push_back(k[i]), m.push_back(1);
    }
    values.Resize(1, int(v.size()), false);
    mults.Resize(1, int(v.size()), false);
    for (size_t i = 0; i < v.size(); i++) values(int(i) + 1) = v[i], mults(int(i) + 1) = m[i];
}

}  // namespace

// xyzw holds 4 numbers per pole with u running fastest, the fourth being the weight. Each knot
// vector has pole count + order entries, and degree = order - 1. A cubic with 4 poles takes 8
// knots.
Surface* MakeSurface(const double* xyzw, int nu, int nv, const double* uKnots, int uOrder,
                     const double* vKnots, int vOrder) {
    TColgp_Array2OfPnt poles(1, nu, 1, nv);
    TColStd_Array2OfReal weights(1, nu, 1, nv);
    for (int j = 0; j < nv; j++)
        for (int i = 0; i < nu; i++) {
            const double* p = xyzw + 4 * (i + j * nu);
            poles(i + 1, j + 1) = gp_Pnt(p[0], p[1], p[2]);
            weights(i + 1, j + 1) = p[3];
        }
    TColStd_Array1OfReal uk(1, 1), vk(1, 1);
    TColStd_Array1OfInteger um(1, 1), vm(1, 1);
    Distinct(uKnots, nu + uOrder, uk, um);
    Distinct(vKnots, nv + vOrder, vk, vm);
    return new Surface{new Geom_BSplineSurface(poles, weights, uk, vk, um, vm, uOrder - 1, vOrder - 1)};
}

void Free(Surface* surface) {
    delete surface;
}

// Each repetition copies the surface and inserts the n values as single knots into the copy only.
// Add is true, so a value that is already a knot gains multiplicity. The copy is dropped, so the
// surface stays unchanged and every round repeats the same work.
void RefineUKnots(const Surface* surface, const double* values, int n, int reps) {
    TColStd_Array1OfReal knots(1, n);
    TColStd_Array1OfInteger mults(1, n);
    for (int i = 0; i < n; i++) knots(i + 1) = values[i], mults(i + 1) = 1;
    for (int r = 0; r < reps; r++) {
        Handle(Geom_BSplineSurface) s = Handle(Geom_BSplineSurface)::DownCast(surface->s->Copy());
        s->InsertUKnots(knots, mults, 0.0, Standard_True);
    }
}

// Samples a side x side grid from corner to corner of the parameter bounds, and needs side of at
// least 2. Order 0 takes points, 1 first derivatives, and anything else second derivatives too.
double EvaluateGrid(const Surface* surface, int side, int order) {
    double u0, u1, v0, v1, sum = 0;
    surface->s->Bounds(u0, u1, v0, v1);
    gp_Pnt p;
    gp_Vec du, dv, duu, dvv, duv;
    for (int j = 0; j < side; j++) {
        const double v = v0 + (v1 - v0) * j / (side - 1);
        for (int i = 0; i < side; i++) {
            const double u = u0 + (u1 - u0) * i / (side - 1);
            if (order == 0)
                surface->s->D0(u, v, p);
            else if (order == 1)
                surface->s->D1(u, v, p, du, dv);
            else
                surface->s->D2(u, v, p, du, dv, duu, dvv, duv);
            // The X parts are summed so that the result depends on every evaluation.
            sum += p.X() + du.X() + duu.X();
        }
    }
    return sum;
}

// Fills box with the optimal bounds as minimum x, y, z, then maximum x, y, z, the order
// Bnd_Box::Get gives them.
void OptimalBox(const Surface* surface, double tolerance, double box[6]) {
    Bnd_Box bounds;
    BndLib_AddSurface::AddOptimal(GeomAdaptor_Surface(surface->s), tolerance, bounds);
    bounds.Get(box[0], box[1], box[2], box[3], box[4], box[5]);
}

// Sums the Gaussian curvature over a side x side grid, skipping points where it is undefined. The
// last index takes the exact upper bound, so rounding cannot step past it.
double CurvatureGrid(const Surface* surface, int side) {
    double u0, u1, v0, v1, sum = 0;
    surface->s->Bounds(u0, u1, v0, v1);
    GeomLProp_SLProps props(surface->s, 2, 1e-9);
    for (int i = 0; i < side; i++) {
        const double u = i == side - 1 ? u1 : u0 + (u1 - u0) * i / (side - 1);
        for (int j = 0; j < side; j++) {
            props.SetParameters(u, j == side - 1 ? v1 : v0 + (v1 - v0) * j / (side - 1));
            if (props.IsCurvatureDefined()) sum += props.GaussianCurvature();
        }
    }
    return sum;
}

namespace {

// A closed wire of the parameter-space curves on the surface, each curve an edge between
// vertices at the loop's corners; the curves' 3D forms are built afterwards.
TopoDS_Wire Wire(const std::vector<Handle(Geom2d_BSplineCurve)>& curves, const Handle(Geom_Surface)& s) {
    // One vertex per curve at its start point, lifted to 3D. Edge i runs from vertex i to vertex i
    // + 1, and the last edge back to vertex 0, closing the loop. A single curve therefore starts
    // and ends at the same vertex, so it must be closed.
    std::vector<TopoDS_Vertex> vertices;
    for (const auto& c : curves) {
        gp_Pnt2d uv = c->StartPoint();
        vertices.push_back(BRepBuilderAPI_MakeVertex(s->Value(uv.X(), uv.Y())));
    }
    BRepBuilderAPI_MakeWire wire;
    for (size_t i = 0; i < curves.size(); i++)
        wire.Add(BRepBuilderAPI_MakeEdge(curves[i], s, vertices[i], vertices[(i + 1) % curves.size()],
                                         curves[i]->FirstParameter(), curves[i]->LastParameter())
                     .Edge());
    return wire.Wire();
}

// A straight degree-1 curve with two poles; knots 0 and 1, each of multiplicity 2, give the
// parameter range 0 to 1.
Handle(Geom2d_BSplineCurve) Line(double x0, double y0, double x1, double y1) {
    TColgp_Array1OfPnt2d poles(1, 2);
    poles(1) = gp_Pnt2d(x0, y0);
    poles(2) = gp_Pnt2d(x1, y1);
    TColStd_Array1OfReal k(1, 2);
    TColStd_Array1OfInteger m(1, 2);
    k(1) = 0, k(2) = 1, m(1) = m(2) = 2;
    return new Geom2d_BSplineCurve(poles, k, m, 1);
}

}  // namespace

struct Face {
    TopoDS_Face f;
};

Face* MakeFaceWithHole(const Surface* surface, const double* xyw, int count, const double* knots, int order) {
    double u0, u1, v0, v1;
    surface->s->Bounds(u0, u1, v0, v1);
    // The outer loop runs round the parameter rectangle: (u0,v0), (u1,v0), (u1,v1), (u0,v1), and
    // back.
    TopoDS_Wire outer = Wire({Line(u0, v0, u1, v0), Line(u1, v0, u1, v1), Line(u1, v1, u0, v1), Line(u0, v1, u0, v0)},
                             surface->s);
    TColgp_Array1OfPnt2d poles(1, count);
    TColStd_Array1OfReal weights(1, count);
    // xyw holds x, y and weight for each pole of the hole curve in parameter space; count + order
    // knots are read, as in MakeSurface.
    for (int i = 0; i < count; i++) poles(i + 1) = gp_Pnt2d(xyw[3 * i], xyw[3 * i + 1]), weights(i + 1) = xyw[3 * i + 2];
    TColStd_Array1OfReal kv(1, 1);
    TColStd_Array1OfInteger km(1, 1);
    Distinct(knots, count + order, kv, km);
    TopoDS_Wire hole = Wire({new Geom2d_BSplineCurve(poles, weights, kv, km, order - 1)}, surface->s);
    // The hole wire is reversed so it runs against the outer loop and bounds a hole rather than a
    // second face.
    hole.Reverse();
    BRepBuilderAPI_MakeFace made(surface->s, outer, Standard_True);
    made.Add(hole);
    TopoDS_Face face = made.Face();
    // The edges were made from parameter-space curves; their 3D curves are built here, then
    // ShapeFix_Face repairs the face before it is handed out.
    BRepLib::BuildCurves3d(face);
    ShapeFix_Face fix(face);
    fix.Perform();
    return new Face{fix.Face()};
}

void Free(Face* face) {
    delete face;
}

int Mesh(Face* face, double deflection) {
    // Any earlier triangulation is removed first, so each call meshes from scratch. The mesher
    // takes an absolute deflection, an angle of 0.5 and no parallel run.
    BRepTools::Clean(face->f);
    BRepMesh_IncrementalMesh mesher(face->f, deflection, Standard_False, 0.5, Standard_False);
    TopLoc_Location where;
    Handle(Poly_Triangulation) t = BRep_Tool::Triangulation(face->f, where);
    // The triangle count, or 0 when meshing left no triangulation.
    return t.IsNull() ? 0 : t->NbTriangles();
}

// Sums the nearest distances of count points. With perQuery set, a projector is built for each
// point; otherwise one projector is set up once and reused through Perform. A point with no
// solution adds nothing.
double ProjectAll(const Surface* surface, const double* xyz, int count, bool perQuery) {
    double u0, u1, v0, v1, sum = 0;
    surface->s->Bounds(u0, u1, v0, v1);
    GeomAPI_ProjectPointOnSurf once;
    if (!perQuery) once.Init(surface->s, u0, u1, v0, v1, 1e-9);
    for (int i = 0; i < count; i++) {
        const gp_Pnt p(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]);
        if (perQuery) {
            GeomAPI_ProjectPointOnSurf proj(p, surface->s, u0, u1, v0, v1, 1e-9);
            if (proj.NbPoints() > 0) sum += proj.LowerDistance();
        } else {
            once.Perform(p);
            if (once.NbPoints() > 0) sum += once.LowerDistance();
        }
    }
    return sum;
}

// The largest nearest-point distance of the points, 0 when none projects or count is 0.
double FarthestDistance(const Surface* surface, const double* xyz, int count) {
    double u0, u1, v0, v1, worst = 0;
    surface->s->Bounds(u0, u1, v0, v1);
    GeomAPI_ProjectPointOnSurf projector;
    projector.Init(surface->s, u0, u1, v0, v1, 1e-9);
    for (int i = 0; i < count; i++) {
        projector.Perform(gp_Pnt(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]));
        if (projector.NbPoints() > 0) worst = std::max(worst, projector.LowerDistance());
    }
    return worst;
}

// Measures how far the triangles' centroids, taken in the triangulation's own node coordinates,
// lie from the surface. Returns 0 when the face has no triangulation.
double CentroidDeviation(const Surface* surface, const Face* face) {
    TopLoc_Location where;
    Handle(Poly_Triangulation) t = BRep_Tool::Triangulation(face->f, where);
    if (t.IsNull()) return 0;
    std::vector<double> centroids;
    for (int k = 1; k <= t->NbTriangles(); k++) {
        int n[3];
        t->Triangle(k).Get(n[0], n[1], n[2]);
        gp_XYZ c = (t->Node(n[0]).XYZ() + t->Node(n[1]).XYZ() + t->Node(n[2]).XYZ()) / 3;
        centroids.insert(centroids.end(), {c.X(), c.Y(), c.Z()});
    }
    return FarthestDistance(surface, centroids.data(), t->NbTriangles());
}

// Fits a C2 surface of the given degree in both directions through an nu x nv grid, u running
// fastest. Returns null when the fit fails; otherwise the u and v pole counts are written to
// poles.
Surface* FitGrid(const double* xyz, int nu, int nv, int degree, double tol, int poles[2]) {
    TColgp_Array2OfPnt points(1, nu, 1, nv);
    for (int j = 0; j < nv; j++)
        for (int i = 0; i < nu; i++) {
            const double* p = xyz + 3 * (i + j * nu);
            points(i + 1, j + 1) = gp_Pnt(p[0], p[1], p[2]);
        }
    GeomAPI_PointsToBSplineSurface fit(points, degree, degree, GeomAbs_C2, tol);
    if (!fit.IsDone()) return nullptr;
    auto* made = new Surface{fit.Surface()};
    poles[0] = made->s->NbUPoles(), poles[1] = made->s->NbVPoles();
    return made;
}

}  // namespace nl_anchor
