// Curves a kit surface makes of other curves and of itself: parallel projection along a
// direction, the drop of a curve along the surface normals, the sides of a parameter domain,
// and composite curves joined end to end.
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepProj_Projection.hxx>
#include <BRep_Tool.hxx>
#include <Geom2dConvert.hxx>
#include <Geom2dConvert_CompCurveToBSplineCurve.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomConvert.hxx>
#include <GeomConvert_CompCurveToBSplineCurve.hxx>
#include <GeomProjLib.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "kits/gs/IwEngineSurface.h"

namespace {

// The space engine curve of a kit curve, or null.
Handle(Geom_BSplineCurve) SpaceCurveOf(const IwCurve& curve) {
    if (!curve.IsKindOf(IwBSplineCurve_TYPE)) return nullptr;
    IwBSplineCurve::Engine* e = static_cast<const IwBSplineCurve&>(curve).GetEngine();
    return e ? e->c3 : nullptr;
}

// Deletes the curves made so far when a call fails, hands them to the lists when it succeeds.
struct MadeCurves {
    // The made curves are owned here until HandOver. An early return inside Guarded therefore
    // deletes them in the destructor instead of leaking them.
    std::vector<IwCurve*> space, uv;
    ~MadeCurves() {
        for (IwCurve* c : space) delete c;
        for (IwCurve* c : uv) delete c;
    }
    void HandOver(IwTA<IwCurve*>* spaceOut, IwTA<IwCurve*>* uvOut) {
        // A null list means the caller does not want that kind of curve, so those curves are
        // deleted. Clearing the vectors afterwards keeps the destructor from deleting curves that
        // now belong to the lists.
        for (IwCurve* c : space) spaceOut ? spaceOut->Add(c) : delete c;
        for (IwCurve* c : uv) uvOut ? uvOut->Add(c) : delete c;
        space.clear();
        uv.clear();
    }
};

// One projected piece: its space and parameter-plane curves and where it starts along the
// projected curve.
struct Piece {
    Handle(Geom_BSplineCurve) space;
    Handle(Geom2d_BSplineCurve) uv;
    // start is a parameter on the curve's image in the plane across the direction, not on the
    // curve itself.
    double start;
};

}  // namespace

IwStatus IwSurface::CreateParallelProjectionCurves(IwContext& ctx, const IwExtent2d& domain,
                                                   const IwCurve& curve, const IwVector3d& dir,
                                                   const double*, const double*, const double*,
                                                   IwTA<IwCurve*>* spaceCurves,
                                                   IwTA<IwCurve*>* uvCurves) const {
    IwBSplineSurface::Engine* e = IwEngineOf(*this);
    Handle(Geom_BSplineCurve) c3 = SpaceCurveOf(curve);
    // The direction must not be near zero, since gp_Dir cannot be built from a zero vector. The
    // domain must be non-empty for a face to be made. The three double pointers are ignored.
    if (!e || c3.IsNull() || !(dir.Length() > 1e-12) || domain.IsEmpty()) return IW_ERR_BAD_DATA;
    MadeCurves made;
    IwStatus status = Guarded([&] {
        gp_Dir d(dir.x, dir.y, dir.z);
        BRepBuilderAPI_MakeFace face(e->s, domain.min.x, domain.max.x, domain.min.y, domain.max.y,
                                     Precision::Confusion());
        BRepBuilderAPI_MakeEdge edge(c3);
        if (!face.IsDone() || !edge.IsDone()) return IW_ERR_KERNEL;
        // The pieces run the way the curve runs: each end is placed on the curve seen along
        // the direction, in a plane across it.
        Handle(Geom_Plane) across = new Geom_Plane(gp_Pnt(0, 0, 0), d);
        // The curve is flattened along the direction onto a plane through the origin. Each piece
        // end is then matched against this flat curve.
        Handle(Geom_Curve) flat = GeomProjLib::ProjectOnPlane(c3, across, d, Standard_True);
        auto along = [&](const gp_Pnt& p) {
            // The point loses its component along d and so lands on that plane. For example, with
            // d = (0, 0, 1), the point (1, 2, 5) becomes (1, 2, 0). The result is the parameter of
            // the nearest point on the flat curve, or 0 when none is found.
            gp_Pnt q = p.Translated(-gp_Vec(d) * gp_Vec(d).Dot(gp_Vec(p.XYZ())));
            GeomAPI_ProjectPointOnCurve onCurve(q, flat);
            return onCurve.NbPoints() > 0 ? onCurve.LowerDistanceParameter() : 0.0;
        };
        std::vector<Piece> pieces;
        // The projection can yield several shapes, and every edge in them becomes its own piece.
        for (BRepProj_Projection proj(edge.Edge(), face.Face(), d); proj.More(); proj.Next()) {
            for (TopExp_Explorer ex(proj.Current(), TopAbs_EDGE); ex.More(); ex.Next()) {
                const TopoDS_Edge& ed = TopoDS::Edge(ex.Current());
                double f, l;
                Handle(Geom_Curve) sc = BRep_Tool::Curve(ed, f, l);
                if (sc.IsNull()) continue;
                Handle(Geom2d_Curve) pc = BRep_Tool::CurveOnSurface(ed, face.Face(), f, l);
                // When the edge carries no curve on the face, a parameter-plane curve is computed
                // by projecting onto the untrimmed surface.
                if (pc.IsNull()) {
                    double tol = Precision::Confusion();
                    pc = GeomProjLib::Curve2d(sc, f, l, e->s, tol);
                }
                if (pc.IsNull()) return IW_ERR_KERNEL;
                Piece piece{GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(sc, f, l)),
                            Geom2dConvert::CurveToBSplineCurve(new Geom2d_TrimmedCurve(pc, f, l)), 0};
                double a = along(piece.space->StartPoint()), b = along(piece.space->EndPoint());
                // Space and parameter-plane curves are reversed together so they stay in step
                // while the piece follows the curve's direction.
                if (a > b) {
                    piece.space->Reverse();
                    piece.uv->Reverse();
                }
                piece.start = std::min(a, b);
                pieces.push_back(piece);
            }
        }
        // stable_sort keeps pieces with equal start in the order the projection produced them.
        std::stable_sort(pieces.begin(), pieces.end(),
                         [](const Piece& x, const Piece& y) { return x.start < y.start; });
        for (const Piece& piece : pieces) {
            IwBSplineCurve *s = nullptr, *uv = nullptr;
            IwStatus st = NewCurveFrom(ctx, piece.space, s);
            // The space curve is handed to made before the parameter-plane curve is built. If that
            // second build fails, the destructor still deletes the space curve, and on success the
            // two lists stay paired index by index.
            if (st == IW_SUCCESS) made.space.push_back(s);
            if (st == IW_SUCCESS) st = NewCurveFrom(ctx, piece.uv, uv);
            if (st != IW_SUCCESS) return st;
            made.uv.push_back(uv);
        }
        return IW_SUCCESS;
    });
    // The lists are touched only when every piece was made.
    if (status == IW_SUCCESS) made.HandOver(spaceCurves, uvCurves);
    return status;
}

IwStatus IwSurface::DropCurve(IwContext& ctx, const IwExtent2d& domain, const IwCurve& curve,
                              const IwExtent1d& interval, double tol, double& maxMoved,
                              double& achieved, IwTA<IwCurve*>& out) const {
    IwBSplineSurface::Engine* e = IwEngineOf(*this);
    Handle(Geom_BSplineCurve) c3 = SpaceCurveOf(curve);
    // The interval must have positive length. A tol of 0 or less turns off the deviation check
    // further down.
    if (!e || c3.IsNull() || domain.IsEmpty() || !(interval.max > interval.min)) return IW_ERR_BAD_DATA;
    MadeCurves made;
    IwStatus status = Guarded([&] {
        Handle(Geom_Surface) s = new Geom_RectangularTrimmedSurface(
            e->s, domain.min.x, domain.max.x, domain.min.y, domain.max.y);
        Handle(Geom_Curve) piece = new Geom_TrimmedCurve(c3, interval.min, interval.max);
        // How far the curve moves: the largest distance of its samples from the surface.
        constexpr int kSamples = 32;
        double moved = 0;
        GeomAPI_ProjectPointOnSurf onSurface;
        onSurface.Init(s, domain.min.x, domain.max.x, domain.min.y, domain.max.y);
        for (int k = 0; k <= kSamples; k++) {
            // There are 33 evenly spaced samples, k = 0 to 32. A sample whose projection onto the
            // trimmed surface finds no point is skipped, so maxMoved covers only the samples that
            // project.
            onSurface.Perform(piece->Value(interval.min + k * (interval.max - interval.min) / kSamples));
            if (onSurface.NbPoints() > 0) moved = std::max(moved, onSurface.LowerDistance());
        }
        // If the drop yields no curve, the call still succeeds: out is left unchanged, and
        // achieved reports 0.
        Handle(Geom_Curve) dropped = GeomProjLib::Project(piece, s);
        double deviation = 0;
        if (!dropped.IsNull()) {
            Handle(Geom_BSplineCurve) bs = GeomConvert::CurveToBSplineCurve(dropped);
            for (int k = 0; k <= kSamples; k++) {
                gp_Pnt p = bs->Value(bs->FirstParameter() + k * (bs->LastParameter() - bs->FirstParameter()) / kSamples);
                onSurface.Perform(p);
                if (onSurface.NbPoints() > 0) deviation = std::max(deviation, onSurface.LowerDistance());
            }
            // On this failure neither maxMoved nor achieved is written, and no curve reaches out.
            if (tol > 0 && deviation > tol) return IW_ERR_KERNEL;
            IwBSplineCurve* made3 = nullptr;
            IwStatus st = NewCurveFrom(ctx, bs, made3);
            if (st != IW_SUCCESS) return st;
            made.space.push_back(made3);
        }
        maxMoved = moved;
        achieved = deviation;
        return IW_SUCCESS;
    });
    if (status == IW_SUCCESS) made.HandOver(&out, nullptr);
    return status;
}

IwStatus IwSurface::CreateNaturalTrimCurves(IwContext& ctx, const IwExtent2d& domain, int, int,
                                            IwTA<IwCurve*>& spaceCurves, IwTA<IwCurve*>& uvCurves,
                                            IwTA<IwOrTy>& orientations) const {
    IwBSplineSurface::Engine* e = IwEngineOf(*this);
    // The two int arguments are ignored.
    if (!e || domain.IsEmpty()) return IW_ERR_BAD_DATA;
    MadeCurves made;
    IwStatus status = Guarded([&] {
        const IwPoint2d& a = domain.min;
        const IwPoint2d& b = domain.max;
        // Corners counter-clockwise in the parameter plane; side k runs from corner k to k + 1.
        const IwPoint2d corner[5] = {{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}, {a.x, a.y}};
        for (int k = 0; k < 4; k++) {
            const IwPoint2d &p = corner[k], &q = corner[k + 1];
            // Even sides run along u at a fixed v, which is a VIso curve; odd sides run along v at
            // a fixed u, which is a UIso curve.
            bool alongU = k % 2 == 0;
            double from = alongU ? p.x : p.y, to = alongU ? q.x : q.y;
            Handle(Geom_BSplineCurve) iso = Handle(Geom_BSplineCurve)::DownCast(
                alongU ? e->s->VIso(p.y) : e->s->UIso(p.x));
            // Segment needs increasing bounds, so the piece is cut first and then reversed for the
            // two sides that run backwards.
            iso->Segment(std::min(from, to), std::max(from, to));
            if (from > to) iso->Reverse();
            IwBSplineCurve *space = nullptr, *uv = nullptr;
            IwStatus st = NewCurveFrom(ctx, iso, space);
            if (st != IW_SUCCESS) return st;
            made.space.push_back(space);
            // The side in the parameter plane runs over the same parameters as its space curve.
            IwExtent1d range = space->GetNaturalInterval();
            st = IwBSplineCurve::CreateLineSegment(ctx, 2, {p.x, p.y, 0}, {q.x, q.y, 0}, &range, uv);
            if (st != IW_SUCCESS) return st;
            made.uv.push_back(uv);
        }
        return IW_SUCCESS;
    });
    if (status != IW_SUCCESS) return status;
    made.HandOver(&spaceCurves, &uvCurves);
    // Orientations are appended only after both curve lists are filled, one entry per side.
    for (int k = 0; k < 4; k++) orientations.Add(IW_OT_SAME);
    return IW_SUCCESS;
}

// ---------------------------------------------------------------------------------------------
// Composite curves

IwCompositeCurve::~IwCompositeCurve() {
    // The composite owns its pieces and deletes them here.
    for (ULONG i = 0; i < pieces.GetSize(); i++) delete pieces[i];
}

namespace {

// With start set, the point is taken at the beginning of the natural interval; otherwise at its
// end.
gp_Pnt EndOf(const IwBSplineCurve& c, bool start) {
    IwPoint3d p;
    IwExtent1d t = c.GetNaturalInterval();
    c.EvaluatePoint(start ? t.min : t.max, p);
    return {p.x, p.y, p.z};
}

// A new copy of the curve running the other way.
IwStatus Reversed(IwContext& ctx, const IwBSplineCurve& c, IwBSplineCurve*& out) {
    IwBSplineCurve::Engine* e = c.GetEngine();
    if (!e) return IW_ERR_BAD_DATA;
    return Guarded([&] {
        // A space curve is reversed when one exists; otherwise the parameter-plane curve is used.
        if (e->c3) return NewCurveFrom(ctx, Handle(Geom_BSplineCurve)::DownCast(e->c3->Reversed()), out);
        return NewCurveFrom(ctx, Handle(Geom2d_BSplineCurve)::DownCast(e->c2->Reversed()), out);
    });
}

}  // namespace

// Chains are built greedily from copies, and the input curves are left untouched. Each chain is
// seeded with the first unused curve and then grown. Any curve that is not a B-spline curve makes
// the whole call fail before anything is built.
IwStatus IwCompositeCurve::BuildCompositesFromCurves(IwContext& ctx, const IwTA<IwCurve*>& curves,
                                                     double tol, IwTA<IwCompositeCurve*>& out) {
    std::vector<const IwBSplineCurve*> left;
    for (ULONG i = 0; i < curves.GetSize(); i++) {
        if (!curves[i] || !curves[i]->IsKindOf(IwBSplineCurve_TYPE)) return IW_ERR_NOT_SUPPORTED;
        left.push_back(static_cast<const IwBSplineCurve*>(curves[i]));
    }
    std::vector<IwCompositeCurve*> made;
    auto fail = [&](IwStatus st) {
        for (IwCompositeCurve* c : made) delete c;
        return st;
    };
    while (!left.empty()) {
        auto* chain = new IwCompositeCurve();
        chain->MadeIn(ctx);
        chain->joinTolerance = tol;
        made.push_back(chain);
        std::vector<IwBSplineCurve*> run;
        IwBSplineCurve* first = nullptr;
        // fail deletes every chain made so far, including this one, which is already in made.
        if (IwStatus st = left.front()->Copy(ctx, first); st != IW_SUCCESS) return fail(st);
        run.push_back(first);
        left.erase(left.begin());
        // Grow the chain at its end, then at its start, while some curve meets it.
        for (bool atEnd : {true, false}) {
            for (bool grown = true; grown;) {
                grown = false;
                // When growing at the end, the chain's last piece is measured at its end point;
                // when growing at the start, the first piece is measured at its start point.
                gp_Pnt end = EndOf(atEnd ? *run.back() : *run.front(), !atEnd);
                for (auto it = left.begin(); it != left.end(); ++it) {
                    // For example, say the chain ends at Q and a candidate runs from R to Q. Its
                    // start R is too far away, but its end Q is within tol, so a reversed copy
                    // running Q to R is appended.
                    bool sameWay = EndOf(**it, atEnd).Distance(end) <= tol;
                    if (!sameWay && EndOf(**it, !atEnd).Distance(end) > tol) continue;
                    IwBSplineCurve* next = nullptr;
                    IwStatus st = sameWay ? (*it)->Copy(ctx, next) : Reversed(ctx, **it, next);
                    if (st != IW_SUCCESS) {
                        // The copies in run are not yet in the chain, so they are deleted here;
                        // fail deletes the chains themselves.
                        for (IwBSplineCurve* c : run) delete c;
                        return fail(st);
                    }
                    atEnd ? run.push_back(next) : (void)run.insert(run.begin(), next);
                    left.erase(it);
                    grown = true;
                    // erase invalidates the iterator, so the scan restarts from the new end.
                    break;
                }
            }
        }
        for (IwBSplineCurve* c : run) chain->pieces.Add(c);
    }
    // Chains reach out only when every one of them was built.
    for (IwCompositeCurve* c : made) out.Add(c);
    return IW_SUCCESS;
}

// joinTolerance is the tolerance a chain was built with, or the largest gap measured by
// CreateFromCurves. The floor of 1e-7 lets a chain with no gaps still join.
IwStatus IwCompositeCurve::GetCanonical(IwContext& ctx, IwBSplineCurve*& out) const {
    // The gaps the chain was built with are bridged.
    return IwBSplineCurve::CreateByJoining(ctx, pieces, std::max(joinTolerance, 1e-7), out);
}

IwStatus IwCompositeCurve::GetCanonical(IwTA<IwBSplineCurve*>& curves, IwTA<int>& sameWay) const {
    curves.RemoveAll();
    sameWay.RemoveAll();
    for (ULONG i = 0; i < pieces.GetSize(); i++) {
        curves.Add(pieces[i]);
        // Each piece is reported as running the chain's way.
        sameWay.Add(1);
    }
    return IW_SUCCESS;
}

// Curves are copied in the given order, and none is reversed. If a copy fails, the unique_ptr
// deletes the chain along with the copies already in it.
IwStatus IwCompositeCurve::CreateFromCurves(IwContext& ctx, const IwTA<IwBSplineCurve*>& curves, bool closed,
                                            IwCompositeCurve*& out) {
    out = nullptr;
    if (curves.GetSize() == 0) return IW_ERR_BAD_DATA;
    auto chain = std::unique_ptr<IwCompositeCurve>(new IwCompositeCurve());
    chain->closed = closed;
    for (ULONG i = 0; i < curves.GetSize(); i++) {
        IwBSplineCurve* copy = nullptr;
        if (!curves[i]) return IW_ERR_BAD_DATA;
        if (IwStatus st = curves[i]->Copy(ctx, copy); st != IW_SUCCESS) return st;
        chain->pieces.Add(copy);
        if (i) {
            // The join tolerance grows to the largest end-to-start gap between neighbours. For
            // example, gaps of 0.001 and 0.003 give 0.003. The gap from the last curve back to the
            // first is not measured, even when closed is set.
            const double gap = EndOf(*curves[i - 1], false).Distance(EndOf(*curves[i], true));
            chain->joinTolerance = std::max(chain->joinTolerance, gap);
        }
    }
    // The chain is registered only after every copy has succeeded.
    chain->MadeIn(ctx);
    out = chain.release();
    return IW_SUCCESS;
}

IwStatus IwBSplineCurve::CreateByJoining(IwContext& ctx, const IwTA<IwBSplineCurve*>& curves, double tol,
                                         IwBSplineCurve*& out) {
    out = nullptr;
    // !(tol >= 0) rejects both negative and NaN tolerances.
    if (curves.GetSize() == 0 || !(tol >= 0)) return IW_ERR_BAD_DATA;
    std::vector<IwBSplineCurve::Engine*> engines;
    for (ULONG i = 0; i < curves.GetSize(); i++) {
        IwBSplineCurve::Engine* e = curves[i] ? curves[i]->GetEngine() : nullptr;
        if (!e) return IW_ERR_BAD_DATA;
        engines.push_back(e);
    }
    // The first curve decides between space and parameter-plane joining. A later curve of the
    // other kind makes Add fail, and the call returns IW_ERR_KERNEL.
    bool space = !engines.front()->c3.IsNull();
    const double gap = std::max(tol, 1e-7);
    return Guarded([&] {
        if (space) {
            GeomConvert_CompCurveToBSplineCurve joined(engines.front()->c3);
            for (size_t i = 1; i < engines.size(); i++)
                if (engines[i]->c3.IsNull() || !joined.Add(engines[i]->c3, gap)) return IW_ERR_KERNEL;
            return NewCurveFrom(ctx, joined.BSplineCurve(), out);
        }
        Geom2dConvert_CompCurveToBSplineCurve joined(engines.front()->c2);
        for (size_t i = 1; i < engines.size(); i++)
            if (engines[i]->c2.IsNull() || !joined.Add(engines[i]->c2, gap)) return IW_ERR_KERNEL;
        return NewCurveFrom(ctx, joined.BSplineCurve(), out);
    });
}
