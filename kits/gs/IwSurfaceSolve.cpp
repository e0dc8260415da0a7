// Queries of kit B-spline surfaces on the engine: nearest points (local descent and global
// search with the border checked), line crossings, drops onto tangent planes and boxes.
#include <Bnd_Box.hxx>
#include <Bnd_Box2d.hxx>
#include <BndLib_Add2dCurve.hxx>
#include <BndLib_Add3dCurve.hxx>
#include <BndLib_AddSurface.hxx>
#include <Extrema_GenLocateExtPS.hxx>
#include <Extrema_POnSurf.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <GeomAPI_IntCS.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_Line.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "kits/gs/IwEngineSurface.h"

namespace {

// The domain clamped into the natural one; false when nothing of it is left.
bool Clamp(const IwSurface& surface, const IwExtent2d& domain, IwExtent2d& out) {
    // Intersects the domain with the natural one coordinate by coordinate: natural [0,1]x[0,1] and
    // domain [-0.5,0.5]x[0.2,2] give [0,0.5]x[0.2,1].
    IwExtent2d n = surface.GetNaturalUVDomain();
    out = {std::max(domain.min.x, n.min.x), std::max(domain.min.y, n.min.y),
           std::min(domain.max.x, n.max.x), std::min(domain.max.y, n.max.y)};
    // Strict comparisons: a domain that shrinks to a line or a point, or lies wholly outside,
    // counts as empty, and callers answer IW_ERR_BAD_EXTENT.
    return out.max.x > out.min.x && out.max.y > out.min.y;
}

IwExtent3d ToExtent(const Bnd_Box& box) {
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    return {{x0, y0, z0}, {x1, y1, z1}};
}

}  // namespace

// The global search of one domain, kept with the engine surface so that repeated solves on the
// same surface reuse the engine's sample grid and the border curves.
struct IwSurfacePointSolver {
    // The domain the projector and sides were built for; SolverFor compares it exactly to decide
    // on reuse.
    IwExtent2d domain;
    GeomAPI_ProjectPointOnSurf projector;
    struct Side {
        Handle(Geom_Curve) iso;
        bool alongU;  // the side runs in the first parameter at a fixed second one
        double fixed;
        Bnd_Box box;
    };
    // Sides 0 and 1 are the second-parameter minimum and maximum sides, which run along u; sides 2
    // and 3 are the first-parameter minimum and maximum sides, which run along v.
    std::array<Side, 4> sides;

    IwSurfacePointSolver(const Handle(Geom_BSplineSurface)& s, const IwExtent2d& d, double tol)
        : domain(d) {
        // The tolerance is fixed here. SolverFor reuses a solver on the domain alone, so a later
        // solve on the same domain keeps this tolerance.
        projector.Init(s, d.min.x, d.max.x, d.min.y, d.max.y, tol);
        const double fixed[4] = {d.min.y, d.max.y, d.min.x, d.max.x};
        for (int k = 0; k < 4; k++) {
            Side& side = sides[k];
            side.alongU = k < 2;
            side.fixed = fixed[k];
            // VIso at a fixed second parameter runs in the first parameter, and UIso the other way
            // round; the result is downcast to a B-spline so that Segment can cut it.
            Handle(Geom_BSplineCurve) iso = Handle(Geom_BSplineCurve)::DownCast(
                side.alongU ? s->VIso(side.fixed) : s->UIso(side.fixed));
            // Cut to the domain's interval, so that the side covers only the domain's border.
            if (side.alongU) iso->Segment(d.min.x, d.max.x);
            else iso->Segment(d.min.y, d.max.y);
            side.iso = iso;
            // The side's box, not enlarged, gives CheckBorder a cheap lower bound on the distance
            // to the side.
            BndLib_Add3dCurve::Add(GeomAdaptor_Curve(iso), 0.0, side.box);
        }
    }

    // The nearest border point, when nearer than best: a point inside that is nearest to the
    // given point is a foot of a perpendicular, which the projector finds; one on the border
    // need not be.
    void CheckBorder(const gp_Pnt& p, IwSolution& best, bool& found) {
        for (const Side& side : sides) {
            Bnd_Box at;
            at.Add(p);
            // When the box is no nearer than the best so far, no point of the side can be nearer,
            // so the side is skipped.
            if (found && side.box.Distance(at) >= best.distance) continue;
            GeomAdaptor_Curve c(side.iso);
            double t0 = c.FirstParameter(), t1 = c.LastParameter();
            // Both ends are candidates, because the nearest point of a side may be a corner, where
            // no perpendicular foot exists.
            std::vector<std::pair<double, double>> cands{{t0, p.Distance(c.Value(t0))},
                                                         {t1, p.Distance(c.Value(t1))}};
            GeomAPI_ProjectPointOnCurve onCurve(p, side.iso, t0, t1);
            if (onCurve.NbPoints() > 0)
                cands.push_back({onCurve.LowerDistanceParameter(), onCurve.LowerDistance()});
            for (auto [t, dist] : cands) {
                // Only a strictly nearer candidate replaces the best, so ties keep the earlier
                // one; while found is false, the first candidate is taken as it is.
                if (found && !(dist < best.distance)) continue;
                best.distance = dist;
                best.uv = side.alongU ? IwPoint2d(t, side.fixed) : IwPoint2d(side.fixed, t);
                found = true;
            }
        }
    }
};

namespace {

// One solver is kept per engine surface in e.solver; a different domain replaces it, so
// alternating between two domains rebuilds the solver each time.
IwSurfacePointSolver& SolverFor(IwBSplineSurface::Engine& e, const IwExtent2d& domain, double tol) {
    auto* solver = static_cast<IwSurfacePointSolver*>(e.solver.get());
    if (!solver || solver->domain.min.x != domain.min.x || solver->domain.min.y != domain.min.y ||
        solver->domain.max.x != domain.max.x || solver->domain.max.y != domain.max.y) {
        auto made = std::make_shared<IwSurfacePointSolver>(e.s, domain, tol);
        solver = made.get();
        // Assigning e.solver releases the old solver; the reference returned stays valid until
        // e.solver is replaced.
        e.solver = std::move(made);
    }
    return *solver;
}

}  // namespace

IwStatus IwSurface::LocalPointSolve(const IwExtent2d& domain, int type, const IwPoint3d& point,
                                    const IwPoint2d& start, IwSolution& solution, bool& found) const {
    // Reset first, so that every early return leaves found false.
    found = false;
    IwBSplineSurface::Engine* e = IwEngineOf(*this);
    if (type != IW_SO_MINIMIZE) return IW_ERR_NOT_SUPPORTED;
    IwExtent2d d;
    if (!e || !point.IsFinite() || !std::isfinite(start.x) || !std::isfinite(start.y)) return IW_ERR_BAD_DATA;
    if (!Clamp(*this, domain, d)) return IW_ERR_BAD_EXTENT;
    return Guarded([&] {
        GeomAdaptor_Surface s(e->s, d.min.x, d.max.x, d.min.y, d.max.y);
        Extrema_GenLocateExtPS ext(s);
        // The start is clamped into the domain, so the descent begins inside it: start (1.3, -0.2)
        // on [0,1]x[0,1] begins at (1, 0).
        ext.Perform(gp_Pnt(point.x, point.y, point.z), std::clamp(start.x, d.min.x, d.max.x),
                    std::clamp(start.y, d.min.y, d.max.y), Standard_False);
        // A descent that does not converge still answers IW_SUCCESS, with found false and solution
        // left untouched.
        if (ext.IsDone()) {
            double u, v;
            ext.Point().Parameter(u, v);
            solution.uv = {u, v};
            // The engine reports the squared distance.
            solution.distance = std::sqrt(ext.SquareDistance());
            found = true;
        }
        return IW_SUCCESS;
    });
}

IwStatus IwSurface::GlobalPointSolve(const IwExtent2d& domain, int type, const IwPoint3d& point,
                                     double tol, const double* maxDistance, int requested,
                                     IwSolutionArray& solutions) const {
    // Cleared first, so that every failure leaves an empty array.
    solutions.RemoveAll();
    IwBSplineSurface::Engine* e = IwEngineOf(*this);
    if (type != IW_SO_MINIMIZE || requested != 0) return IW_ERR_NOT_SUPPORTED;
    IwExtent2d d;
    if (!e || !point.IsFinite()) return IW_ERR_BAD_DATA;
    if (!Clamp(*this, domain, d)) return IW_ERR_BAD_EXTENT;
    return Guarded([&] {
        // The tolerance is made positive and at least 1e-9: -0.001 becomes 0.001, and 0 becomes
        // 1e-9.
        IwSurfacePointSolver& solver = SolverFor(*e, d, std::max(std::fabs(tol), 1e-9));
        gp_Pnt p(point.x, point.y, point.z);
        solver.projector.Perform(p);
        IwSolution best;
        // The projector may find no interior foot; best then stays unset, and only the border can
        // supply a point.
        bool found = solver.projector.NbPoints() > 0;
        if (found) {
            solver.projector.LowerDistanceParameters(best.uv.x, best.uv.y);
            best.distance = solver.projector.LowerDistance();
        }
        // Runs even when the projector found a point, because a border point may be nearer.
        solver.CheckBorder(p, best, found);
        // The bound is inclusive; at most one solution is ever added.
        if (found && (!maxDistance || best.distance <= *maxDistance)) solutions.Add(best);
        return IW_SUCCESS;
    });
}

IwStatus IwSurface::GlobalLineIntersect(const IwExtent2d& domain, const IwPoint3d& point,
                                        const IwVector3d& dir, const IwExtent1d* interval, int,
                                        double, IwSolutionArray& solutions) const {
    solutions.RemoveAll();
    IwBSplineSurface::Engine* e = IwEngineOf(*this);
    double len = dir.Length();
    IwExtent2d d;
    // gp_Dir normalises dir, so a direction of length up to 1e-12 is refused before it is built;
    // len also rescales the parameters below.
    if (!e || !point.IsFinite() || !dir.IsFinite() || !(len > 1e-12)) return IW_ERR_BAD_DATA;
    if (!Clamp(*this, domain, d)) return IW_ERR_BAD_EXTENT;
    return Guarded([&] {
        Handle(Geom_Line) line =
            new Geom_Line(gp_Pnt(point.x, point.y, point.z), gp_Dir(dir.x, dir.y, dir.z));
        // The trimmed surface limits crossings to the clamped domain.
        Handle(Geom_Surface) s = new Geom_RectangularTrimmedSurface(e->s, d.min.x, d.max.x, d.min.y, d.max.y);
        GeomAPI_IntCS inter(line, s);
        if (!inter.IsDone()) return IW_ERR_KERNEL;
        std::vector<IwSolution> found;
        for (int i = 1; i <= inter.NbPoints(); i++) {
            double u, v, w;
            inter.Parameters(i, u, v, w);
            // The engine's line runs at unit speed; the caller's at the speed of dir.
            double t = w / len;
            // The interval bounds are inclusive and apply to the caller's t.
            if (interval && (t < interval->min || t > interval->max)) continue;
            found.push_back({t, 0, {u, v}});
        }
        // Sorted by |t|, nearest first on either side of the point: t = -1, 2 and 0.5 come out as
        // 0.5, -1, 2. A stable sort keeps the engine's order for equal |t|.
        std::stable_sort(found.begin(), found.end(), [](const IwSolution& a, const IwSolution& b) {
            return std::fabs(a.param) < std::fabs(b.param);
        });
        for (const IwSolution& s : found) solutions.Add(s);
        return IW_SUCCESS;
    });
}

IwStatus IwSurface::DropPointsToTangentPlane(const IwPoint2d& uv, int, int, ULONG count,
                                             const IwPoint3d* points, IwPoint2d* out) const {
    IwBSplineSurface::Engine* e = IwEngineOf(*this);
    // points and out are needed only when count is nonzero; count 0 succeeds and writes nothing.
    if (!e || (count && (!points || !out)) || !std::isfinite(uv.x) || !std::isfinite(uv.y))
        return IW_ERR_BAD_DATA;
    return Guarded([&] {
        gp_Pnt p;
        gp_Vec su, sv;
        e->s->D1(uv.x, uv.y, p, su, sv);
        // Normal equations of the least-squares step [su sv] (du, dv) = x - p.
        double a = su.Dot(su), b = su.Dot(sv), c = sv.Dot(sv), det = a * c - b * b;
        // det = |su|²|sv|² - (su.sv)² vanishes when the tangents are parallel or one is zero. The
        // threshold is relative to a*c, with a floor of 1, and such a point is refused.
        if (!(std::fabs(det) > 1e-24 * std::max(1.0, a * c))) return IW_ERR_BAD_DATA;
        for (ULONG i = 0; i < count; i++) {
            // A non-finite point stops with IW_ERR_BAD_DATA after the earlier outputs have already
            // been written.
            if (!points[i].IsFinite()) return IW_ERR_BAD_DATA;
            gp_Vec r(p, gp_Pnt(points[i].x, points[i].y, points[i].z));
            double ru = r.Dot(su), rv = r.Dot(sv);
            // Cramer's rule for [a b; b c](du, dv) = (ru, rv). With su = (1,0,0), sv = (0,2,0) and
            // r = (3,4,5): a = 1, b = 0, c = 4, det = 4, ru = 3, rv = 8, so du = 3 and dv = 2, and
            // 3 su + 2 sv = (3,4,0) is the foot on the plane.
            out[i] = {uv.x + (c * ru - b * rv) / det, uv.y + (a * rv - b * ru) / det};
        }
        return IW_SUCCESS;
    });
}

IwStatus IwSurface::CalculateBoundingBox(const IwExtent2d& domain, IwExtent3d& box) const {
    IwBSplineSurface::Engine* e = IwEngineOf(*this);
    IwExtent2d d;
    if (!e) return IW_ERR_BAD_DATA;
    if (!Clamp(*this, domain, d)) return IW_ERR_BAD_EXTENT;
    return Guarded([&] {
        Bnd_Box b;
        BndLib_AddSurface::Add(GeomAdaptor_Surface(e->s, d.min.x, d.max.x, d.min.y, d.max.y), 0.0, b);
        // An empty box is reported as IW_ERR_KERNEL, and box is left unchanged.
        if (b.IsVoid()) return IW_ERR_KERNEL;
        box = ToExtent(b);
        return IW_SUCCESS;
    });
}

// The interval must be finite and strictly increasing; it is not clamped to the curve's own range.
IwStatus IwBSplineCurve::CalculateBoundingBox(const IwExtent1d& interval, IwExtent3d& box) const {
    Engine* e = GetEngine();
    if (!e || !std::isfinite(interval.min) || !std::isfinite(interval.max) ||
        !(interval.max > interval.min))
        return IW_ERR_BAD_DATA;
    return Guarded([&] {
        // With a space curve c3 the box is 3D; otherwise the plane curve c2 is boxed.
        if (e->c3) {
            Bnd_Box b;
            BndLib_Add3dCurve::Add(GeomAdaptor_Curve(e->c3, interval.min, interval.max), 0.0, b);
            if (b.IsVoid()) return IW_ERR_KERNEL;
            box = ToExtent(b);
        } else {
            Bnd_Box2d b;
            BndLib_Add2dCurve::Add(Geom2dAdaptor_Curve(e->c2, interval.min, interval.max), 0.0, b);
            if (b.IsVoid()) return IW_ERR_KERNEL;
            double x0, y0, x1, y1;
            b.Get(x0, y0, x1, y1);
            // A plane curve's box gets z = 0 at both corners.
            box = {{x0, y0, 0}, {x1, y1, 0}};
        }
        return IW_SUCCESS;
    });
}
