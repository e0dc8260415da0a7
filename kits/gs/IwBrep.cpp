// Kit B-reps on Open CASCADE: faces from curves and whole surfaces, deep copies, the radial-edge
// index rebuilt from the faces' shared edges, edge-use frames for fillets, face trim curves and
// sewing that carries the faces and edges through the engine's history.
#include <BRepAdaptor_Curve.hxx>
#include <BRepBndLib.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <BRepLib_FindSurface.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomConvert.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <GProp_GProps.hxx>
#include <Geom_Plane.hxx>
#include <Message_ProgressIndicator.hxx>
#include <Message_ProgressScope.hxx>
#include <ShapeFix_Face.hxx>
#include <ShapeFix_Wire.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Wire.hxx>

#include <algorithm>
#include <array>
#include <memory>
#include <cmath>
#include <map>
#include <numeric>
#include <stdexcept>

#include "kits/gs/IwEngineSurface.h"
#include "kits/gs/IwSew.h"

// Each IwEdge owns one of these and deletes it in its destructor; Index and the sewing replace the
// held shape while the object stays.
struct IwEdge::Engine {
    TopoDS_Edge edge;
};

// The index: edges kept across rebuilds, the rest made afresh by each rebuild.
struct IwBrep::Engine {
    // The infinite region is made with the B-rep and kept. Index empties and refills the inner
    // regions, shells, uses and sides, and keeps each edge object whose shape is still found.
    std::unique_ptr<IwRegion> infinite;
    std::vector<std::unique_ptr<IwEdge>> edges;
    std::vector<std::unique_ptr<IwRegion>> inner;
    std::vector<std::unique_ptr<IwShell>> shells;
    std::vector<std::unique_ptr<IwEdgeuse>> uses;
    // The shells of each face's front and back side.
    std::map<const IwFace*, std::array<IwShell*, 2>> sides;
};

namespace {

// Gathers the faces' engine shapes in one compound, so that copies, moves, boxes and volumes treat
// the faces together and edges shared between faces stay shared.
TopoDS_Compound Compound(const std::vector<IwFace*>& faces) {
    BRep_Builder builder;
    TopoDS_Compound c;
    builder.MakeCompound(c);
    for (IwFace* f : faces) builder.Add(c, f->GetEngine()->face);
    return c;
}

const IwBSplineSurface* AsBSpline(const IwSurface* s) {
    // Null, or any surface not of the B-spline kind, answers null, which the callers turn into
    // IW_ERR_NOT_SUPPORTED.
    return s && s->IsKindOf(IwBSplineSurface_TYPE) ? static_cast<const IwBSplineSurface*>(s) : nullptr;
}

// The parameter-plane polygon of a wire on a face, each edge sampled in its direction of travel.
std::vector<gp_Pnt2d> WirePolygon(const TopoDS_Wire& wire, const TopoDS_Face& face) {
    std::vector<gp_Pnt2d> pts;
    // Each edge gives 24 points, from its start up to but not including its end, which the next
    // edge supplies; an edge without a curve on the face adds nothing.
    for (BRepTools_WireExplorer ex(wire, face); ex.More(); ex.Next()) {
        double f, l;
        Handle(Geom2d_Curve) pc = BRep_Tool::CurveOnSurface(ex.Current(), face, f, l);
        if (pc.IsNull()) continue;
        bool reversed = ex.Current().Orientation() == TopAbs_REVERSED;
        constexpr int kSamples = 24;
        for (int k = 0; k < kSamples; k++) {
            double s = double(k) / kSamples;
            // A reversed edge is sampled from its last parameter back to its first, so the points
            // follow the loop.
            pts.push_back(pc->Value(reversed ? l + s * (f - l) : f + s * (l - f)));
        }
    }
    return pts;
}

double SignedArea(const std::vector<gp_Pnt2d>& pts) {
    // Shoelace sum, positive for a counter-clockwise polygon: the unit square (0,0), (1,0), (1,1),
    // (0,1) gives 1.
    double area = 0;
    for (size_t i = 0; i < pts.size(); i++) {
        const gp_Pnt2d& a = pts[i];
        const gp_Pnt2d& b = pts[(i + 1) % pts.size()];
        area += a.X() * b.Y() - b.X() * a.Y();
    }
    return area / 2;
}

bool Encloses(const std::vector<gp_Pnt2d>& poly, const gp_Pnt2d& p) {
    bool inside = false;
    // Counts how often a ray from p towards +x crosses the polygon; an odd count is inside. The
    // crossing test runs only when a and b lie on either side of p's height, so b.Y() - a.Y() is
    // never zero in the division.
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const gp_Pnt2d& a = poly[i];
        const gp_Pnt2d& b = poly[j];
        if ((a.Y() > p.Y()) != (b.Y() > p.Y()) &&
            p.X() < (b.X() - a.X()) * (p.Y() - a.Y()) / (b.Y() - a.Y()) + a.X())
            inside = !inside;
    }
    return inside;
}

// One closed wire of the caller's curves, gaps and order mended on the surface.
IwStatus LoopWire(const IwTA<IwCurve*>& curves, const IwTA<IwOrTy>& orientations, ULONG first,
                  ULONG count, bool space, const Handle(Geom_Surface)& surface,
                  const TopoDS_Face& base, double tol, TopoDS_Wire& out) {
    BRep_Builder builder;
    TopoDS_Wire wire;
    builder.MakeWire(wire);
    // Each curve becomes one edge: a space curve alone, or a parameter curve on the surface.
    for (ULONG i = first; i < first + count; i++) {
        auto* c = dynamic_cast<IwBSplineCurve*>(curves[i]);
        IwBSplineCurve::Engine* ce = c ? c->GetEngine() : nullptr;
        // A curve that is not a kit B-spline, or lacks the form asked for, cannot be used.
        if (!ce || (space ? ce->c3.IsNull() : ce->c2.IsNull())) return IW_ERR_NOT_SUPPORTED;
        std::unique_ptr<BRepBuilderAPI_MakeEdge> edge =
            space ? std::make_unique<BRepBuilderAPI_MakeEdge>(ce->c3)
                  : std::make_unique<BRepBuilderAPI_MakeEdge>(ce->c2, surface);
        if (!edge->IsDone()) return IW_ERR_BAD_DATA;
        TopoDS_Edge e = edge->Edge();
        // Empty orientations leave every curve as given.
        if (orientations.GetSize() && orientations[i] == IW_OT_OPPOSITE) e.Reverse();
        builder.Add(wire, e);
    }
    // The wire is mended against the base face at the B-rep's tolerance; an empty result counts as
    // an engine failure.
    ShapeFix_Wire fix(wire, base, tol);
    fix.Perform();
    out = fix.Wire();
    return out.IsNull() ? IW_ERR_KERNEL : IW_SUCCESS;
}

// True when every point lies in the domain or within a ten-thousandth of its size outside.
bool InsideDomain(const std::vector<gp_Pnt2d>& pts, const IwExtent2d& d) {
    // The margin is a ten-thousandth of each side: a u range of 0 to 10 lets points from -0.001 to
    // 10.001 through.
    double su = 1e-4 * (d.max.x - d.min.x), sv = 1e-4 * (d.max.y - d.min.y);
    return std::all_of(pts.begin(), pts.end(), [&](const gp_Pnt2d& p) {
        return p.X() >= d.min.x - su && p.X() <= d.max.x + su && p.Y() >= d.min.y - sv &&
               p.Y() <= d.max.y + sv;
    });
}

// The faces bounded by the wires: every wire that an even number of others enclose is an outer
// boundary (turned counter-clockwise in the parameter plane), the wires directly inside it its
// holes (turned clockwise). Wires that leave the domain are refused.
IwStatus FacesOfWires(std::vector<TopoDS_Wire>& wires, const Handle(Geom_Surface)& surface,
                      const TopoDS_Face& base, const IwExtent2d& domain, double tol,
                      std::vector<TopoDS_Face>& out) {
    size_t n = wires.size();
    std::vector<std::vector<gp_Pnt2d>> polys(n);
    std::vector<int> depth(n, 0), parent(n, -1);
    for (size_t i = 0; i < n; i++) {
        polys[i] = WirePolygon(wires[i], base);
        // Fewer than 3 samples, or no area, means the wire bounds nothing.
        if (polys[i].size() < 3 || std::fabs(SignedArea(polys[i])) == 0) return IW_ERR_BAD_DATA;
        if (!InsideDomain(polys[i], domain)) return IW_ERR_OUT_OF_RANGE;
    }
    // depth counts the other wires enclosing a wire's middle sample. An outer square, a hole in it
    // and an island in the hole get 0, 1 and 2, and faces come from the square and the island.
    for (size_t i = 0; i < n; i++)
        for (size_t j = 0; j < n; j++)
            if (i != j && Encloses(polys[j], polys[i][polys[i].size() / 2])) depth[i]++;
    // Each odd wire, a hole, is tied to a wire one level up that encloses it; if several do, the
    // last one found wins.
    for (size_t i = 0; i < n; i++) {
        if (depth[i] % 2 == 0) continue;
        for (size_t j = 0; j < n; j++)
            if (depth[j] == depth[i] - 1 && Encloses(polys[j], polys[i][polys[i].size() / 2]))
                parent[i] = int(j);
    }
    for (size_t o = 0; o < n; o++) {
        if (depth[o] % 2) continue;
        // Outer wires are turned to positive area before the face is built on them, and holes to
        // negative area before they are added.
        if (SignedArea(polys[o]) < 0) wires[o].Reverse();
        BRepBuilderAPI_MakeFace maker(surface, wires[o], Standard_True);
        if (!maker.IsDone()) return IW_ERR_KERNEL;
        for (size_t h = 0; h < n; h++) {
            if (parent[h] != int(o)) continue;
            if (SignedArea(polys[h]) > 0) wires[h].Reverse();
            maker.Add(wires[h]);
        }
        TopoDS_Face face = maker.Face();
        // Edges made from parameter curves get space curves, at tolerance 1e-7, C1, degree up to
        // 14 and up to 100 segments.
        BRepLib::BuildCurves3d(face, 1e-7, GeomAbs_C1, 14, 100);
        // The built face is then mended at the B-rep's tolerance, and the mended face is what is
        // handed back.
        ShapeFix_Face fix(face);
        fix.SetPrecision(tol);
        fix.Perform();
        out.push_back(fix.Face());
    }
    return IW_SUCCESS;
}

// Point, normal, tangent and binormal of an edge use at t; uv where the edge lies on the face.
struct UseFrame {
    gp_Pnt point;
    gp_Vec normal, tangent, binormal;
    gp_Pnt2d uv;
};

IwStatus FrameAt(const TopoDS_Edge& edge, const TopoDS_Face& face, bool same, bool back, double t,
                 double step, UseFrame& f) {
    // The use runs the edge forward exactly when same differs from back. That orientation picks
    // the curve on the face, which on a seam edge differs between the two sides.
    TopoDS_Edge inFace = edge;
    inFace.Orientation(same != back ? TopAbs_FORWARD : TopAbs_REVERSED);
    double first, last;
    Handle(Geom2d_Curve) pc = BRep_Tool::CurveOnSurface(inFace, face, first, last);
    if (pc.IsNull()) return IW_ERR_KERNEL;
    BRepAdaptor_Curve curve(edge);
    gp_Pnt p;
    gp_Vec d1;
    curve.D1(t, p, d1);
    // The tangent follows the use, reversed when the use runs against the edge.
    f.tangent = same ? d1 : -d1;
    f.uv = pc->Value(t);
    BRepAdaptor_Surface surface(face, Standard_False);
    gp_Vec su, sv;
    surface.D1(f.uv.X(), f.uv.Y(), f.point, su, sv);
    auto normalAt = [&](const gp_Vec& a, const gp_Vec& b) {
        gp_Vec n = a.Crossed(b);
        // The surface normal is flipped once for a reversed face and once more for the back side,
        // so a back use on a reversed face keeps the surface's own normal.
        return (face.Orientation() == TopAbs_REVERSED) != back ? -n : n;
    };
    f.normal = normalAt(su, sv);
    f.binormal = f.normal.Crossed(f.tangent);
    if (step != 0) {
        // Least squares for the parameter step whose surface step is step along the binormal.
        double len = f.binormal.Magnitude();
        if (len == 0) return IW_ERR_BAD_DATA;
        gp_Vec d = f.binormal * (step / len);
        double a11 = su.Dot(su), a12 = su.Dot(sv), a22 = sv.Dot(sv);
        double det = a11 * a22 - a12 * a12;
        // Parallel or vanishing surface tangents, as at a pole, leave the system without a
        // solution.
        if (std::fabs(det) < 1e-30) return IW_ERR_BAD_DATA;
        double r1 = su.Dot(d), r2 = sv.Dot(d);
        f.uv.SetCoord(f.uv.X() + (r1 * a22 - r2 * a12) / det, f.uv.Y() + (a11 * r2 - a12 * r1) / det);
        // Point, normal and binormal are taken again at the stepped parameters; the tangent stays
        // the edge's.
        surface.D1(f.uv.X(), f.uv.Y(), f.point, su, sv);
        f.normal = normalAt(su, sv);
        f.binormal = f.normal.Crossed(f.tangent);
    }
    return IW_SUCCESS;
}

IwVector3d Vec(const gp_XYZ& v) {
    return {v.X(), v.Y(), v.Z()};
}

gp_Vec Unit(const gp_Vec& v, int unitize) {
    // Scaled to length 1 only when asked and the vector is not zero; a zero vector comes back as
    // it is.
    return unitize && v.Magnitude() > 0 ? v.Normalized() : v;
}

// Relative precision of the adaptive integration of areas and volumes.
constexpr double kPropertyPrecision = 1e-10;

// A sewing's progress: asks the caller's callback whether to stop.
class SewProgress : public Message_ProgressIndicator {
public:
    // Binds the engine's progress checks to the caller's callback; nothing is shown.
    explicit SewProgress(IwSewCallBack& cb) : callback(cb) {}
    Standard_Boolean UserBreak() override { return callback.Cancelled(); }
    void Show(const Message_ProgressScope&, const Standard_Boolean) override {}

private:
    IwSewCallBack& callback;
};

// True when some free edge lies within tol of another one along its middle: the only edges a
// sewing that does not cut edges could join.
bool FreeEdgesWithinReach(const std::vector<TopoDS_Edge>& edges, double tol) {
    // Boxes grown by tol overlap for any two edges within tol, which rules out most pairs before
    // any projection.
    std::vector<Bnd_Box> boxes(edges.size());
    for (size_t i = 0; i < edges.size(); i++) {
        BRepBndLib::Add(edges[i], boxes[i], Standard_False);
        boxes[i].Enlarge(tol);
    }
    auto middleNear = [&](const TopoDS_Edge& a, const TopoDS_Edge& b) {
        BRepAdaptor_Curve ca(a);
        // The middle of a's parameter range is projected onto b's curve within b's range.
        gp_Pnt mid = ca.Value(0.5 * (ca.FirstParameter() + ca.LastParameter()));
        double f, l;
        Handle(Geom_Curve) cb = BRep_Tool::Curve(b, f, l);
        if (cb.IsNull()) return true;  // nothing to measure: let the sewing judge
        GeomAPI_ProjectPointOnCurve onB(mid.Transformed(b.Location().Transformation().Inverted()), cb, f, l);
        // No projection point counts as not near.
        return onB.NbPoints() > 0 && onB.LowerDistance() <= tol;
    };
    // Each pair is tried both ways, each middle against the other edge; the first near pair ends
    // the search.
    for (size_t i = 0; i < edges.size(); i++)
        for (size_t j = i + 1; j < edges.size(); j++)
            if (!boxes[i].IsOut(boxes[j]) &&
                (middleNear(edges[i], edges[j]) || middleNear(edges[j], edges[i])))
                return true;
    return false;
}

// 0 when the shape has no vertices.
double LargestVertexTolerance(const TopoDS_Shape& shape) {
    double largest = 0;
    for (TopExp_Explorer ex(shape, TopAbs_VERTEX); ex.More(); ex.Next())
        largest = std::max(largest, BRep_Tool::Tolerance(TopoDS::Vertex(ex.Current())));
    return largest;
}

// The curves as closed wires, each curve closed or consecutive curves meeting end to start;
// ends[k] is one past wire k's last curve.
IwStatus ClosedWires(const IwTA<IwCurve*>& curves, std::vector<TopoDS_Wire>& wires, std::vector<ULONG>& ends) {
    // Curves are chained in order; once the chain's two end vertices are the same vertex, it is
    // stored as a wire and a new chain begins. Four sides of a square followed by three of a
    // triangle give ends 4 and 7.
    auto chain = std::make_unique<BRepBuilderAPI_MakeWire>();
    bool open = false;
    for (ULONG i = 0; i < curves.GetSize(); i++) {
        auto* c = dynamic_cast<IwBSplineCurve*>(curves[i]);
        IwBSplineCurve::Engine* ce = c ? c->GetEngine() : nullptr;
        if (!ce || ce->c3.IsNull()) return IW_ERR_NOT_SUPPORTED;
        BRepBuilderAPI_MakeEdge edge(ce->c3);
        if (!edge.IsDone()) return IW_ERR_BAD_DATA;
        chain->Add(edge.Edge());
        // A curve that does not join the chain's end fails the whole list.
        if (!chain->IsDone()) return IW_ERR_BAD_DATA;
        TopoDS_Vertex a, b;
        TopExp::Vertices(chain->Wire(), a, b);
        open = a.IsNull() || !a.IsSame(b);
        if (!open) {
            wires.push_back(chain->Wire());
            ends.push_back(i + 1);
            chain = std::make_unique<BRepBuilderAPI_MakeWire>();
        }
    }
    // A chain still open at the end, or no wire at all, refuses the whole list.
    return open || wires.empty() ? IW_ERR_BAD_DATA : IW_SUCCESS;
}

// The plane the wire lies in within tol.
bool PlaneOf(const TopoDS_Wire& wire, double tol, gp_Pln& plane) {
    // Only planes are sought, so the surface found is one; a fit looser than tol does not count.
    BRepLib_FindSurface found(wire, tol, Standard_True);
    if (!found.Found() || found.ToleranceReached() > tol) return false;
    plane = Handle(Geom_Plane)::DownCast(found.Surface())->Pln();
    return true;
}

// The wire running counter-clockwise about the plane's normal for an outer boundary, clockwise
// for a hole, whichever way its curves were given.
TopoDS_Wire Turned(const gp_Pln& plane, const TopoDS_Wire& wire, bool outer) {
    GProp_GProps area;
    // The sign of the face's area over the plane shows which way the wire runs; the wire is
    // reversed when that sign does not match the role asked for.
    BRepGProp::SurfaceProperties(BRepBuilderAPI_MakeFace(plane, wire).Face(), area);
    TopoDS_Wire turned = wire;
    if ((area.Mass() > 0) != outer) turned.Reverse();
    return turned;
}

// The face with its wires turned so that the outer one runs around the material.
TopoDS_Face Oriented(const TopoDS_Face& face, double tol) {
    ShapeFix_Face fix(face);
    fix.SetPrecision(tol);
    // Mode 1 forces the wire orientation mending on.
    fix.FixOrientationMode() = 1;
    fix.Perform();
    return fix.Face();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Topology

void IwRegion::GetShells(IwTA<IwShell*>& out) const {
    for (ULONG i = 0; i < shells.GetSize(); i++) out.Add(shells[i]);
}

IwEdge::~IwEdge() {
    delete engine;
}

bool IwEdge::IsLamina() const {
    // Each appearance of an edge in a face gives two uses, so two uses means one appearance, an
    // edge free on a single face; an edge shared by two faces has four.
    return uses.GetSize() == 2;
}

IwExtent1d IwEdge::GetInterval() const {
    double f, l;
    BRep_Tool::Range(engine->edge, f, l);
    return {f, l};
}

void IwEdge::GetFaces(IwTA<IwFace*>& out) const {
    // A face is listed once even when the edge appears in it twice, as a seam does.
    std::vector<IwFace*> seen;
    for (ULONG i = 0; i < uses.GetSize(); i++) {
        IwFace* f = uses[i]->GetFace();
        if (std::find(seen.begin(), seen.end(), f) != seen.end()) continue;
        seen.push_back(f);
        out.Add(f);
    }
}

IwStatus IwEdgeuse::EvaluateBinormal(double t, int unitize, IwPoint3d& point, IwVector3d& normal,
                                     IwVector3d* tangent, IwVector3d& binormal, IwPoint2d* uv) const {
    // A parameter that is not finite is refused before the engine sees it.
    if (!std::isfinite(t)) return IW_ERR_BAD_DATA;
    return Guarded([&] {
        UseFrame f;
        IwStatus status = FrameAt(edge->GetEngine()->edge, face->GetEngine()->face,
                                  orientation == IW_OT_SAME, back, t, 0, f);
        if (status != IW_SUCCESS) return status;
        point = Vec(f.point.XYZ());
        // unitize touches only the normal, binormal and tangent.
        normal = Vec(Unit(f.normal, unitize).XYZ());
        binormal = Vec(Unit(f.binormal, unitize).XYZ());
        if (tangent) *tangent = Vec(Unit(f.tangent, unitize).XYZ());
        if (uv) *uv = {f.uv.X(), f.uv.Y()};
        return IW_SUCCESS;
    });
}

IwStatus IwEdgeuse::EvaluateBinormalStepOff(double t, double step, IwPoint3d& point,
                                            IwVector3d& normal, IwVector3d* tangent,
                                            IwVector3d& binormal, IwPoint2d* uvOnEdge,
                                            IwPoint2d* uvStepped) const {
    if (!std::isfinite(t) || !std::isfinite(step)) return IW_ERR_BAD_DATA;
    return Guarded([&] {
        const TopoDS_Edge& e = edge->GetEngine()->edge;
        const TopoDS_Face& fc = face->GetEngine()->face;
        bool same = orientation == IW_OT_SAME;
        UseFrame on, off;
        // The unstepped frame serves only for uvOnEdge; point, normal, binormal and tangent come
        // from the stepped frame and are not scaled to unit length.
        IwStatus status = FrameAt(e, fc, same, back, t, 0, on);
        if (status == IW_SUCCESS) status = FrameAt(e, fc, same, back, t, step, off);
        if (status != IW_SUCCESS) return status;
        point = Vec(off.point.XYZ());
        normal = Vec(off.normal.XYZ());
        binormal = Vec(off.binormal.XYZ());
        if (tangent) *tangent = Vec(off.tangent.XYZ());
        if (uvOnEdge) *uvOnEdge = {on.uv.X(), on.uv.Y()};
        if (uvStepped) *uvStepped = {off.uv.X(), off.uv.Y()};
        return IW_SUCCESS;
    });
}

// ---------------------------------------------------------------------------------------------
// B-reps

IwBrep::IwBrep(IwContext& ctx, double tol) : context(&ctx), tolerance(tol), engine(new Engine) {
    // The infinite region exists from construction on; only its shell list changes with each
    // index.
    engine->infinite.reset(new IwRegion(this, true));
    if (ctx.IsLocal()) MadeIn(ctx);
}

// Takes the other's context and tolerance, then copies its faces; CopyFrom may throw.
IwBrep::IwBrep(const IwBrep& other) : IwBrep(*other.context, other.tolerance) {
    CopyFrom(other);
}

IwBrep& IwBrep::operator=(const IwBrep& other) {
    if (this == &other) return *this;
    // The copy is built first, so a copy that throws leaves this B-rep as it was.
    IwBrep copy(other);
    return *this = std::move(copy);
}

IwBrep& IwBrep::operator=(IwBrep&& other) {
    if (this == &other) return *this;
    // Own faces go first; the other's faces are taken over and pointed here, and the other is left
    // empty.
    Clear();
    faces.swap(other.faces);
    for (IwFace* f : faces) f->brep = this;
    tolerance = other.tolerance;
    other.Clear();
    return *this;
}

IwBrep::~IwBrep() {
    Clear();
}

void IwBrep::Clear() {
    // The edges go with the faces and the index is marked stale; shells, uses and regions stay
    // until the next Index replaces them.
    for (IwFace* f : faces) delete f;
    faces.clear();
    engine->edges.clear();
    indexed = false;
}

void IwBrep::CopyFrom(const IwBrep& other) {
    if (other.faces.empty()) return;
    try {
        // One copy of all the faces keeps edges shared between faces shared between the copies;
        // geometry is copied, meshes are not.
        BRepBuilderAPI_Copy copier(Compound(other.faces), Standard_True, Standard_False);
        for (IwFace* f : other.faces) {
            std::unique_ptr<IwFace> face(new IwFace());
            face->engine = new IwFace::Engine{TopoDS::Face(copier.ModifiedShape(f->engine->face))};
            // The kit surface is copied along with the engine face.
            if (f->surface) face->surface = new IwBSplineSurface(*f->surface);
            Adopt(face.release());
        }
    } catch (const Standard_Failure&) {
        // Faces copied so far are dropped before the failure goes on as std::runtime_error, which
        // MergeBrep answers with IW_ERR_KERNEL.
        Clear();
        throw std::runtime_error("the engine could not copy the B-rep");
    }
}

void IwBrep::Adopt(IwFace* face) {
    // The B-rep takes ownership, and the index goes stale.
    face->brep = this;
    faces.push_back(face);
    indexed = false;
}

void IwBrep::Remove(IwFace* face) {
    faces.erase(std::remove(faces.begin(), faces.end(), face), faces.end());
    // The face is deleted, so any pointer to it is gone.
    delete face;
    indexed = false;
}

void IwBrep::GetAll(IwTA<IwFace*>& out) const {
    for (IwFace* f : faces) out.Add(f);
}

void IwBrep::GetAll(IwTA<IwEdge*>& out) const {
    // Edge objects exist only once the B-rep is indexed.
    Index();
    for (const auto& e : engine->edges) out.Add(e.get());
}

void IwBrep::GetRegions(IwTA<IwRegion*>& out) const {
    Index();
    out.Add(engine->infinite.get());
    for (const auto& r : engine->inner) out.Add(r.get());
}

IwRegion* IwBrep::GetInfiniteRegion() const {
    // Available without indexing, but its shells are filled only by Index.
    return engine->infinite.get();
}

void IwBrep::Index() const {
    if (indexed) return;
    Engine& e = *engine;
    e.uses.clear();
    e.shells.clear();
    e.inner.clear();
    e.sides.clear();
    // The infinite region must keep no pointers to the shells just destroyed.
    e.infinite->shells.RemoveAll();

    // Every appearance of every edge in the faces, oriented as the face's loop runs it.
    struct Appearance {
        size_t face;
        bool forward;
    };
    TopTools_IndexedMapOfShape edgeMap;
    std::vector<std::vector<Appearance>> appearances;
    for (size_t fi = 0; fi < faces.size(); fi++)
        for (TopExp_Explorer ex(faces[fi]->engine->face, TopAbs_EDGE); ex.More(); ex.Next()) {
            const TopoDS_Edge& edge = TopoDS::Edge(ex.Current());
            if (BRep_Tool::Degenerated(edge)) continue;  // a pole joins nothing
            // The map numbers edges from 1 and recognizes an edge again from another face, or from
            // the other side of a seam, whatever its orientation; each new number grows
            // appearances by one.
            size_t k = size_t(edgeMap.Add(edge));
            if (k > appearances.size()) appearances.resize(k);
            appearances[k - 1].push_back({fi, edge.Orientation() == TopAbs_FORWARD});
        }

    // Edge objects survive when their shape is still there.
    std::vector<std::unique_ptr<IwEdge>> edges(appearances.size());
    // An old edge keeps its object, and with it the caller's pointer, while its shape is still
    // among the faces; only the first old edge per shape is kept.
    for (auto& old : e.edges) {
        int k = edgeMap.FindIndex(old->engine->edge);
        if (k > 0 && !edges[k - 1]) edges[k - 1] = std::move(old);
    }
    for (size_t k = 0; k < edges.size(); k++) {
        if (!edges[k]) edges[k].reset(new IwEdge(new IwEdge::Engine));
        // Every edge, kept or new, takes the shape as the map holds it and starts without uses.
        edges[k]->engine->edge = TopoDS::Edge(edgeMap(int(k) + 1));
        edges[k]->uses.RemoveAll();
    }
    e.edges = std::move(edges);

    // Shells: faces joined through shared edges.
    std::vector<size_t> root(faces.size());
    // Union-find over the faces; rootOf halves the path as it goes.
    std::iota(root.begin(), root.end(), 0);
    auto rootOf = [&](size_t i) {
        while (root[i] != i) i = root[i] = root[root[i]];
        return i;
    };
    for (const auto& a : appearances)
        for (size_t i = 1; i < a.size(); i++) root[rootOf(a[i].face)] = rootOf(a[0].face);
    // A component is closed only when every edge in it appears exactly twice. A cube is closed; a
    // cube missing a face has four edges seen once and is open; an edge on three faces opens its
    // component too.
    std::vector<bool> closed(faces.size(), true);
    for (const auto& a : appearances)
        if (a.size() != 2) closed[rootOf(a[0].face)] = false;

    std::map<size_t, std::array<IwShell*, 2>> shellOf;  // component -> front, back shell
    // The first face of each component makes that component's shells.
    for (size_t fi = 0; fi < faces.size(); fi++) {
        size_t c = rootOf(fi);
        if (shellOf.count(c)) continue;
        auto add = [&](IwRegion* region, bool isClosed) {
            e.shells.emplace_back(new IwShell(region, isClosed));
            region->shells.Add(e.shells.back().get());
            return e.shells.back().get();
        };
        if (!closed[c]) {
            // An open component has a single shell, on the infinite region, for both sides of its
            // faces.
            IwShell* s = add(e.infinite.get(), false);
            shellOf[c] = {s, s};
            continue;
        }
        // Closed: the side the normals point to faces the infinite region when they point out.
        BRep_Builder builder;
        TopoDS_Shell shell;
        builder.MakeShell(shell);
        // The component's faces from fi on: fi is its first face, so none of them come earlier.
        for (size_t fj = fi; fj < faces.size(); fj++)
            if (rootOf(fj) == c) builder.Add(shell, faces[fj]->engine->face);
        GProp_GProps props;
        BRepGProp::VolumeProperties(shell, props);
        e.inner.emplace_back(new IwRegion(const_cast<IwBrep*>(this), false));
        IwShell* outside = add(e.infinite.get(), true);
        IwShell* inside = add(e.inner.back().get(), true);
        // A volume of 0 or more means the normals point out, so the front side faces the infinite
        // region's shell and the back the inner one; a negative volume swaps them.
        shellOf[c] = props.Mass() >= 0 ? std::array<IwShell*, 2>{outside, inside}
                                       : std::array<IwShell*, 2>{inside, outside};
    }
    for (size_t fi = 0; fi < faces.size(); fi++) e.sides[faces[fi]] = shellOf[rootOf(fi)];

    // Two uses per appearance, mates of each other; the radial of a use is the use of the next
    // appearance that runs the other way, as the neighbouring side of one region does.
    for (size_t k = 0; k < appearances.size(); k++) {
        // Uses are laid out in pairs, front then back, so appearance a holds uses 2a and 2a+1.
        IwEdge* edge = e.edges[k].get();
        for (const Appearance& a : appearances[k]) {
            IwEdgeuse* pair[2];
            for (int side = 0; side < 2; side++) {
                e.uses.emplace_back(new IwEdgeuse());
                IwEdgeuse* u = pair[side] = e.uses.back().get();
                u->edge = edge;
                u->face = faces[a.face];
                u->back = side == 1;
                // A use runs with the edge when it is the front of a forward appearance or the
                // back of a reversed one.
                u->orientation = a.forward != u->back ? IW_OT_SAME : IW_OT_OPPOSITE;
                u->shell = e.sides[u->face][side];
                edge->uses.Add(u);
            }
            pair[0]->mate = pair[1];
            pair[1]->mate = pair[0];
        }
        // The edge's first use stands as its primary.
        edge->primary = edge->uses[0];
        ULONG n = edge->uses.GetSize();
        for (ULONG i = 0; i < n; i++) {
            IwEdgeuse* u = edge->uses[i];
            // i / 2 * 2 + 2 is the front use of the next appearance, wrapping: with n 4, uses 0
            // and 1 look at 2, and uses 2 and 3 look at 0.
            IwEdgeuse* next = edge->uses[(i / 2 * 2 + 2) % n];  // a use of the next appearance
            // With one appearance the radial is the mate; otherwise it is whichever of the next
            // pair runs against this use.
            u->radial = n == 2 ? u->mate : next->orientation != u->orientation ? next : next->mate;
        }
    }
    indexed = true;
}

IwStatus IwBrep::MakeFacesWithCurves(IwRegion* region, const IwTA<ULONG>& loopSizes,
                                     const IwTA<IwCurve*>& curves3d, const IwTA<IwCurve*>& curves2d,
                                     const IwTA<IwOrTy>& orientations, const IwTA<IwVector3d>&,
                                     const IwSurface& surface, const IwExtent2d& domain,
                                     IwOrTy faceOrientation, IwRegion*& outRegion,
                                     IwShell*& outShell, IwTA<IwFace*>& outFaces) {
    // Only kit B-spline surfaces with an engine surface can carry the faces.
    const IwBSplineSurface* bs = AsBSpline(&surface);
    if (!bs || !bs->GetEngine()) return IW_ERR_NOT_SUPPORTED;
    if (region && region->GetBrep() != this) return IW_ERR_BAD_DATA;
    bool space = curves3d.GetSize() > 0;
    // Exactly one of the space and parameter curve lists must be filled.
    if (space == (curves2d.GetSize() > 0)) return IW_ERR_BAD_DATA;
    const IwTA<IwCurve*>& curves = space ? curves3d : curves2d;
    ULONG total = 0;
    for (ULONG k = 0; k < loopSizes.GetSize(); k++) total += loopSizes[k];
    // Loop sizes must add up to the curve count, and orientations must be empty or one per curve:
    // sizes 4 and 3 need 7 curves.
    if (total != curves.GetSize() || (orientations.GetSize() && orientations.GetSize() != total))
        return IW_ERR_BAD_DATA;

    std::vector<TopoDS_Face> made;
    IwStatus status = Guarded([&] {
        const Handle(Geom_BSplineSurface)& s = bs->GetEngine()->s;
        // An empty domain stands for the surface's natural one.
        IwExtent2d d = domain.IsEmpty() ? bs->GetNaturalUVDomain() : domain;
        // A face over the whole domain, which the loops are mended against.
        BRepBuilderAPI_MakeFace base(s, d.min.x, d.max.x, d.min.y, d.max.y, Precision::Confusion());
        if (!base.IsDone()) return IW_ERR_BAD_DATA;
        std::vector<TopoDS_Wire> wires;
        // first moves past each loop in turn; empty loops are passed over.
        for (ULONG k = 0, first = 0; k < loopSizes.GetSize(); first += loopSizes[k++]) {
            if (!loopSizes[k]) continue;
            TopoDS_Wire w;
            IwStatus st = LoopWire(curves, orientations, first, loopSizes[k], space, s, base.Face(),
                                   tolerance, w);
            if (st != IW_SUCCESS) return st;
            wires.push_back(w);
        }
        if (wires.empty()) return IW_ERR_BAD_DATA;
        return FacesOfWires(wires, s, base.Face(), d, tolerance, made);
    });
    // On failure no face has been added.
    if (status != IW_SUCCESS) return status;

    IwFace* first = nullptr;
    for (TopoDS_Face& f : made) {
        // Every face made, the first included, is reversed when the opposite orientation is asked
        // for.
        if (faceOrientation == IW_OT_OPPOSITE) f.Reverse();
        std::unique_ptr<IwFace> face(new IwFace());
        face->engine = new IwFace::Engine{f};
        // Each face holds its own copy of the kit surface.
        face->surface = new IwBSplineSurface(*bs);
        if (!first) first = face.get();
        outFaces.Add(face.get());
        Adopt(face.release());
    }
    // The new faces are indexed at once, to answer the shell on the first face's front side and
    // the region that holds it.
    Index();
    outShell = engine->sides[first][0];
    outRegion = outShell->GetRegion();
    return IW_SUCCESS;
}

IwStatus IwBrep::CreateFaceFromSurface(const IwSurface* surface, const IwExtent2d& domain,
                                       IwFace*& out) {
    const IwBSplineSurface* bs = AsBSpline(surface);
    if (!bs || !bs->GetEngine()) return IW_ERR_NOT_SUPPORTED;
    IwExtent2d n = bs->GetNaturalUVDomain();
    // The domain asked for is clipped to the natural one: natural 0 to 1 and asked -1 to 0.5 give
    // 0 to 0.5; an empty overlap answers IW_ERR_BAD_EXTENT.
    double u0 = std::max(domain.min.x, n.min.x), u1 = std::min(domain.max.x, n.max.x);
    double v0 = std::max(domain.min.y, n.min.y), v1 = std::min(domain.max.y, n.max.y);
    if (!(u1 > u0) || !(v1 > v0)) return IW_ERR_BAD_EXTENT;
    std::unique_ptr<IwFace> face(new IwFace());
    face->surface = new IwBSplineSurface(*bs);
    IwStatus status = Guarded([&] {
        // The face is built on the face's own copy of the surface.
        BRepBuilderAPI_MakeFace maker(face->surface->GetEngine()->s, u0, u1, v0, v1,
                                      Precision::Confusion());
        if (!maker.IsDone()) return IW_ERR_KERNEL;
        face->engine = new IwFace::Engine{maker.Face()};
        return IW_SUCCESS;
    });
    if (status != IW_SUCCESS) return status;
    out = face.get();
    Adopt(face.release());
    return IW_SUCCESS;
}

IwStatus IwBrep::CreatePlanarFaceWith3DCurves(IwRegion* region, const IwTA<IwCurve*>& curves,
                                              double tol, IwFace*& out) {
    // A region, when given, must belong to this B-rep; the curves must be there and tol must be
    // above 0.
    if ((region && region->GetBrep() != this) || !curves.GetSize() || !(tol > 0))
        return IW_ERR_BAD_DATA;
    TopoDS_Face made;
    IwStatus status = Guarded([&] {
        std::vector<TopoDS_Wire> wires;
        std::vector<ULONG> ends;
        if (IwStatus st = ClosedWires(curves, wires, ends); st != IW_SUCCESS) return st;
        gp_Pln plane;
        // The plane comes from the first wire.
        if (!PlaneOf(wires[0], tol, plane)) return IW_ERR_BAD_DATA;
        // The first wire is the outer boundary, turned counter-clockwise; each further wire is
        // added as a hole, turned clockwise.
        BRepBuilderAPI_MakeFace maker(plane, Turned(plane, wires[0], true));
        if (!maker.IsDone()) return IW_ERR_KERNEL;
        for (size_t w = 1; w < wires.size(); w++) maker.Add(Turned(plane, wires[w], false));
        // Orientation mending then runs on the whole face at tol.
        made = Oriented(maker.Face(), tol);
        return IW_SUCCESS;
    });
    if (status != IW_SUCCESS) return status;
    std::unique_ptr<IwFace> face(new IwFace());
    face->engine = new IwFace::Engine{made};
    out = face.get();
    Adopt(face.release());
    return IW_SUCCESS;
}

IwStatus IwBrep::CreatePlanarFacesWith3DCurves(IwRegion* region, const IwTA<IwCurve*>& curves, double tol,
                                               IwTA<IwFace*>& out) {
    if ((region && region->GetBrep() != this) || !curves.GetSize() || !(tol > 0))
        return IW_ERR_BAD_DATA;
    // Each loop's curves, and the loops each one lies inside.
    std::vector<IwTA<IwCurve*>> loops;
    std::vector<std::vector<size_t>> inside;
    IwStatus status = Guarded([&] {
        std::vector<TopoDS_Wire> wires;
        std::vector<ULONG> ends;
        if (IwStatus st = ClosedWires(curves, wires, ends); st != IW_SUCCESS) return st;
        gp_Pln plane;
        if (!PlaneOf(wires[0], tol, plane)) return IW_ERR_BAD_DATA;
        std::vector<TopoDS_Face> alone;
        // Each wire alone as a face on the plane, to classify the other wires' points against.
        for (const TopoDS_Wire& w : wires) {
            BRepBuilderAPI_MakeFace maker(plane, w);
            if (!maker.IsDone()) return IW_ERR_KERNEL;
            alone.push_back(Oriented(maker.Face(), tol));
        }
        inside.assign(wires.size(), {});
        for (size_t j = 0; j < wires.size(); j++) {
            // A wire's first vertex is its probe; inside[j] lists every other wire whose lone face
            // holds that probe strictly inside.
            const gp_Pnt probe = BRep_Tool::Pnt(TopExp::FirstVertex(BRepTools_WireExplorer(wires[j]).Current()));
            for (size_t i = 0; i < wires.size(); i++)
                if (i != j && BRepClass_FaceClassifier(alone[i], probe, tol).State() == TopAbs_IN)
                    inside[j].push_back(i);
        }
        // Splits the curves back into loops at the wire ends.
        ULONG first = 0;
        for (ULONG end : ends) {
            loops.emplace_back();
            for (ULONG k = first; k < end; k++) loops.back().Add(curves[k]);
            first = end;
        }
        return IW_SUCCESS;
    });
    if (status != IW_SUCCESS) return status;
    // A loop inside an even number of others bounds a face; the loops one level deeper that
    // lie inside it are its holes.
    for (size_t i = 0; i < loops.size(); i++) {
        // Odd nesting marks a hole, which is made together with its outer loop.
        if (inside[i].size() % 2) continue;
        IwTA<IwCurve*> bounds = loops[i];
        // A hole of loop i lies inside one more loop than i does, i among them: an outer square, a
        // hole and an island in it give the square with its hole as one face and the island as
        // another.
        for (size_t j = 0; j < loops.size(); j++)
            if (inside[j].size() == inside[i].size() + 1 &&
                std::find(inside[j].begin(), inside[j].end(), i) != inside[j].end())
                for (ULONG k = 0; k < loops[j].GetSize(); k++) bounds.Add(loops[j][k]);
        IwFace* face = nullptr;
        // The face is made by the single-face path, which chains the curves again; loop i comes
        // first and so becomes the outer boundary. A failure leaves faces already made in the
        // B-rep and in out.
        if (IwStatus st = CreatePlanarFaceWith3DCurves(region, bounds, tol, face); st != IW_SUCCESS) return st;
        out.Add(face);
    }
    return IW_SUCCESS;
}

IwStatus IwBrep::AdoptEngineFaces(const TopoDS_Shape& shape, IwTA<IwFace*>& out) {
    // Every face of the shape is wrapped and adopted in the order the explorer finds it.
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
        std::unique_ptr<IwFace> face(new IwFace());
        face->engine = new IwFace::Engine{TopoDS::Face(it.Current())};
        // A face on a B-spline surface carries it as its kit surface, which the callers that
        // turn faces into trimmed surfaces read.
        Handle(Geom_BSplineSurface) bs = Handle(Geom_BSplineSurface)::DownCast(BRep_Tool::Surface(face->engine->face));
        if (!bs.IsNull()) {
            // A scratch context wraps the record, and the kit surface is copied from it before
            // N_enurbs ends the context.
            gwNLib::context scratch;
            N_inurbs(&scratch);
            gwNLib::surface record{};
            IwStatus st = SurfaceRecord(scratch, bs, record);
            if (st == IW_SUCCESS) {
                IwBSplineSurface borrowed(*context, &record);
                face->surface = new IwBSplineSurface(borrowed);
            }
            N_enurbs(&scratch);
            // On failure the face being wrapped is dropped; faces adopted before it stay.
            if (st != IW_SUCCESS) return st;
        }
        out.Add(face.get());
        Adopt(face.release());
    }
    return IW_SUCCESS;
}

IwStatus IwBrep::MergeBrep(const IwBrep* other, int mergeType) {
    if (!other) return IW_ERR_BAD_DATA;
    // Only merge type 0 is done.
    if (mergeType != 0) return IW_ERR_NOT_SUPPORTED;
    std::unique_ptr<IwBrep> copy;
    try {
        copy.reset(new IwBrep(*other));
    } catch (const std::runtime_error&) {
        return IW_ERR_KERNEL;
    }
    // The copy's faces move here and its list is emptied, so the copy's destructor leaves them
    // alone.
    for (IwFace* f : copy->faces) Adopt(f);
    copy->faces.clear();
    return IW_SUCCESS;
}

IwStatus IwBrep::Transform(const IwAxis2Placement& placement, const IwVector3d* scale) {
    const double s = scale ? scale->x : 1;
    // Only a scale equal in x, y and z is taken.
    if (scale && (scale->y != s || scale->z != s)) return IW_ERR_NOT_SUPPORTED;
    // A scale below 1e-12 in size is refused; a negative one is let through.
    if (!std::isfinite(s) || !(std::fabs(s) >= 1e-12)) return IW_ERR_BAD_DATA;
    if (faces.empty()) return IW_SUCCESS;
    Index();  // the edges, so that each of them moves with its faces
    const IwPoint3d& o = placement.GetOrigin();
    const IwVector3d &x = placement.GetXAxis(), &y = placement.GetYAxis(), &z = placement.GetZAxis();
    // Everything is moved aside first; the faces take their moved shapes and surfaces only once
    // all of them are made.
    std::vector<std::unique_ptr<IwBSplineSurface>> surfaces(faces.size());
    std::unique_ptr<BRepBuilderAPI_Transform> mover;
    gp_Trsf t;
    IwStatus status = Guarded([&] {
        // The matrix's columns are the scaled axes and its offset is the origin, so a point (a, b,
        // c) goes to origin + s(a·x + b·y + c·z). With x (0,1,0), y (-1,0,0), z (0,0,1), origin
        // (1,0,0) and s 2, the point (1,0,0) goes to (1,2,0).
        t.SetValues(s * x.x, s * y.x, s * z.x, o.x, s * x.y, s * y.y, s * z.y, o.y, s * x.z, s * y.z, s * z.z, o.z);
        // The faces move as one compound, with their geometry copied.
        mover = std::make_unique<BRepBuilderAPI_Transform>(Compound(faces), t, Standard_True);
        if (!mover->IsDone()) return IW_ERR_KERNEL;
        for (size_t i = 0; i < faces.size(); i++) {
            const IwBSplineSurface* had = faces[i]->surface;
            if (!had || !had->GetEngine()) continue;
            // The kit surface moves too: a copy of its engine surface is transformed, and its
            // record is set into a copy of the kit surface.
            Handle(Geom_BSplineSurface) moved = Handle(Geom_BSplineSurface)::DownCast(had->GetEngine()->s->Copy());
            moved->Transform(t);
            gwNLib::context scratch;
            N_inurbs(&scratch);
            gwNLib::surface record;
            surfaces[i] = std::make_unique<IwBSplineSurface>(*had);
            IwStatus st = SurfaceRecord(scratch, moved, record);
            if (st == IW_SUCCESS) st = surfaces[i]->SetRecord(record);
            N_enurbs(&scratch);
            if (st != IW_SUCCESS) return st;
        }
        return IW_SUCCESS;
    });
    if (status != IW_SUCCESS) return status;
    for (size_t i = 0; i < faces.size(); i++) {
        faces[i]->engine->face = TopoDS::Face(mover->ModifiedShape(faces[i]->engine->face));
        if (!surfaces[i]) continue;
        delete faces[i]->surface;
        faces[i]->surface = surfaces[i].release();
    }
    // Edges are mapped through the same move, so they stay the very edges the moved faces hold.
    for (auto& e : engine->edges) e->engine->edge = TopoDS::Edge(mover->ModifiedShape(e->engine->edge));
    indexed = false;
    return IW_SUCCESS;
}

IwStatus IwBrep::CalculateBoundingBox(IwExtent3d& box) const {
    // No faces, or a box the engine leaves empty, answers IW_ERR_BAD_DATA.
    if (faces.empty()) return IW_ERR_BAD_DATA;
    return Guarded([&] {
        Bnd_Box b;
        BRepBndLib::Add(Compound(faces), b, Standard_False);
        if (b.IsVoid()) return IW_ERR_BAD_DATA;
        double x0, y0, z0, x1, y1, z1;
        b.Get(x0, y0, z0, x1, y1, z1);
        box = IwExtent3d({x0, y0, z0}, {x1, y1, z1});
        return IW_SUCCESS;
    });
}

IwStatus IwBrep::ComputeVolume(double& volume) const {
    return Guarded([&] {
        GProp_GProps props;
        // The volume of all the faces together, at the relative precision above.
        BRepGProp::VolumeProperties(Compound(faces), props, kPropertyPrecision);
        volume = props.Mass();
        return IW_SUCCESS;
    });
}

// ---------------------------------------------------------------------------------------------
// Faces in B-reps

IwStatus IwFace::CreateTrimCurves(int sameParameter, IwTA<IwCurve*>* spaceCurves,
                                  IwTA<IwCurve*>* uvCurves, double& minEdgeTol, double& maxEdgeTol,
                                  double& meanEdgeTol, double& minVertexTol, double& maxVertexTol,
                                  double& meanVertexTol) {
    // Only the tolerance figures are answered; a request for the curves themselves is refused.
    if (!engine || spaceCurves || uvCurves) return IW_ERR_NOT_SUPPORTED;
    return Guarded([&] {
        BRepLib::BuildCurves3d(engine->face, 1e-7, GeomAbs_C1, 14, 100);
        // The B-rep's tolerance is used, or 1e-6 for a face outside any B-rep.
        if (sameParameter) BRepLib::SameParameter(engine->face, brep ? brep->GetTolerance() : 1e-6);
        auto range = [&](TopAbs_ShapeEnum kind, double& lo, double& hi, double& mean) {
            lo = hi = mean = 0;
            int n = 0;
            for (TopExp_Explorer ex(engine->face, kind); ex.More(); ex.Next(), n++) {
                double t = kind == TopAbs_EDGE ? BRep_Tool::Tolerance(TopoDS::Edge(ex.Current()))
                                               : BRep_Tool::Tolerance(TopoDS::Vertex(ex.Current()));
                // The minimum starts at the first tolerance met; with none met, all three figures
                // stay 0.
                lo = n ? std::min(lo, t) : t;
                hi = std::max(hi, t);
                mean += t;
            }
            if (n) mean /= n;
        };
        range(TopAbs_EDGE, minEdgeTol, maxEdgeTol, meanEdgeTol);
        range(TopAbs_VERTEX, minVertexTol, maxVertexTol, meanVertexTol);
        return IW_SUCCESS;
    });
}

IwStatus IwFace::ComputeArea(double& area) const {
    if (!engine) return IW_ERR_BAD_DATA;
    return Guarded([&] {
        GProp_GProps props;
        BRepGProp::SurfaceProperties(engine->face, props, kPropertyPrecision);
        area = props.Mass();
        return IW_SUCCESS;
    });
}

// ---------------------------------------------------------------------------------------------
// Sewing

IwSew::IwSew(IwSewCallBack& cb, double tol, int analyseFaces, int cutEdges)
    : callback(cb), tolerance(tol) {
    switches[ANALYSE_FACES] = analyseFaces;
    switches[CUT_EDGES] = cutEdges;
}

IwStatus IwSew::DoSewing(IwBrep& brep, const IwTA<IwObject*>* vertices, const IwTA<IwEdge*>* edges,
                         ULONG& sewnCount, ULONG& freeCount, double& largestGap,
                         double& largestVertexGap) {
    // Sewing only ever takes the whole B-rep.
    if (vertices || edges) return IW_ERR_NOT_SUPPORTED;
    if (!(tolerance > 0) || !std::isfinite(tolerance)) return IW_ERR_BAD_DATA;
    sewnCount = freeCount = 0;
    largestGap = largestVertexGap = 0;
    IwTA<IwFace*> faces;
    IwTA<IwEdge*> oldEdges;
    brep.GetAll(faces);
    brep.GetAll(oldEdges);
    // An empty B-rep sews with all counts left at 0.
    if (!faces.GetSize()) return IW_SUCCESS;

    // Without cutting, a pass in which no two free edges come within reach would sew nothing:
    // the engine is not asked (the later passes of a growing tolerance are mostly such).
    if (!switches[CUT_EDGES]) {
        std::vector<TopoDS_Edge> free;
        for (ULONG i = 0; i < oldEdges.GetSize(); i++)
            if (oldEdges[i]->IsLamina()) free.push_back(oldEdges[i]->GetEngine()->edge);
        bool reach = true;
        IwStatus status = Guarded([&] {
            reach = FreeEdgesWithinReach(free, tolerance);
            // The largest vertex gap is still reported when the engine is not called.
            if (!reach) largestVertexGap = LargestVertexTolerance(Compound(brep.faces));
            return IW_SUCCESS;
        });
        if (status != IW_SUCCESS) return status;
        if (!reach) {
            // Free edges are counted only when that switch is on.
            if (switches[COUNT_FREE_EDGES]) freeCount = ULONG(free.size());
            return IW_SUCCESS;
        }
    }

    Handle(SewProgress) progress = new SewProgress(callback);
    std::vector<TopoDS_Shape> newFaces(faces.GetSize()), newEdges(oldEdges.GetSize());
    std::vector<bool> degenerate(faces.GetSize(), false);
    IwStatus status = Guarded([&] {
        BRepBuilderAPI_Sewing sew(tolerance, switches[ANALYSE_FACES] != 0, Standard_True,
                                  switches[CUT_EDGES] != 0, switches[NON_MANIFOLD] != 0);
        sew.SetSameParameterMode(switches[SAME_PARAMETER] != 0);
        sew.SetFloatingEdgesMode(switches[FLOATING_EDGES] != 0);
        sew.SetLocalTolerancesMode(switches[LOCAL_TOLERANCES] != 0);
        for (ULONG i = 0; i < faces.GetSize(); i++) sew.Add(faces[i]->GetEngine()->face);
        sew.Perform(progress->Start());
        // A cancelled sewing changes nothing.
        if (progress->UserBreak()) return IW_ERR_CANCELLED;
        if (sew.SewedShape().IsNull()) return IW_ERR_KERNEL;
        // The faces and edges as the sewing left them.
        for (ULONG i = 0; i < faces.GetSize(); i++) {
            const TopoDS_Face& f = faces[i]->GetEngine()->face;
            // A face the sewing found degenerate is removed below; any other takes its sewn form,
            // or stays as it was when untouched.
            degenerate[i] = sew.IsDegenerated(f);
            newFaces[i] = sew.IsModified(f) ? sew.Modified(f) : TopoDS_Shape(f);
            // A face that comes back as anything but a face makes the whole sewing fail.
            if (!degenerate[i] && newFaces[i].ShapeType() != TopAbs_FACE) return IW_ERR_KERNEL;
        }
        for (ULONG i = 0; i < oldEdges.GetSize(); i++) {
            const TopoDS_Edge& e = oldEdges[i]->GetEngine()->edge;
            // Each edge takes what the sewing made of it; a result that is not an edge is not
            // taken below.
            newEdges[i] = sew.IsModifiedSubShape(e) ? sew.ModifiedSubShape(e) : TopoDS_Shape(e);
        }
        // sewnCount is the number of edges the sewing joined, and largestGap the largest tolerance
        // among them.
        sewnCount = ULONG(sew.NbContigousEdges());
        for (int i = 1; i <= sew.NbContigousEdges(); i++)
            largestGap = std::max(largestGap, BRep_Tool::Tolerance(TopoDS::Edge(sew.ContigousEdge(i))));
        largestVertexGap = LargestVertexTolerance(sew.SewedShape());
        if (switches[COUNT_FREE_EDGES]) freeCount = ULONG(sew.NbFreeEdges());
        return IW_SUCCESS;
    });
    if (status != IW_SUCCESS) return status;

    // Nothing below can fail: the B-rep changes only once the sewing is complete.
    for (ULONG i = 0; i < faces.GetSize(); i++)
        if (degenerate[i]) brep.Remove(faces[i]);
        else faces[i]->GetEngine()->face = TopoDS::Face(newFaces[i]);
    // Edge objects keep their identity with the sewn shapes, so the next Index finds and keeps
    // them.
    for (ULONG i = 0; i < oldEdges.GetSize(); i++)
        if (newEdges[i].ShapeType() == TopAbs_EDGE)
            oldEdges[i]->GetEngine()->edge = TopoDS::Edge(newEdges[i]);
    brep.Invalidate();
    return IW_SUCCESS;
}

IwStatus IwEdge::CreateSpaceCurve(IwContext& ctx, IwBSplineCurve*& out) const {
    out = nullptr;
    // out stays null on every failure.
    if (!engine) return IW_ERR_BAD_DATA;
    return Guarded([&] {
        double f = 0, l = 0;
        Handle(Geom_Curve) c = BRep_Tool::Curve(engine->edge, f, l);
        // An edge without a space curve, or with an empty range, has nothing to convert.
        if (c.IsNull() || !(l > f)) return IW_ERR_BAD_DATA;
        // The curve, trimmed to the edge's range, is converted to a B-spline.
        return NewCurveFrom(ctx, GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(c, f, l)), out);
    });
}
