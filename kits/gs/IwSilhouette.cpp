// Silhouettes of kit B-spline surfaces: the engine's contour lines of the surface for a view
// direction or eye point, as kit curves, and the surface's cache of silhouette sets.
#include <Adaptor3d_TopolTool.hxx>
#include <Contap_Contour.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <GeomConvert.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Line.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColgp_Array1OfPnt.hxx>

#include <vector>

#include "kits/gs/IwEngineSurface.h"

// The silhouette sets stored for one surface, held through a shared_ptr member and created on the
// first add; each set owns its curves through unique_ptr, so the curves go with the set.
struct IwSilhouetteCache {
    struct Set {
        double tol, angle;
        IwVector3d direction;
        int viewFlag;
        bool trimmed;
        // Owned copies of the curves given to AddCurvesToCache; GetCachedCurves hands out further
        // copies, never these.
        std::vector<std::unique_ptr<IwBSplineCurve>> curves;
    };
    std::vector<Set> sets;

    // Linear search that needs an exact match of all five key parts; doubles compare with ==, so
    // values differing in the last bit are different keys. The first match wins.
    const Set* Find(double tol, double angle, const IwVector3d& d, int viewFlag, bool trimmed) const {
        for (const Set& s : sets)
            if (s.tol == tol && s.angle == angle && s.direction.x == d.x && s.direction.y == d.y &&
                s.direction.z == d.z && s.viewFlag == viewFlag && s.trimmed == trimmed)
                return &s;
        // No set under this key; GetCachedCurves then answers false.
        return nullptr;
    }
};

namespace {

// A contour line of the engine as a B-spline curve: walked lines through their points,
// straight lines and circles between their first and last vertex; lines along the domain's
// border are left to the caller's edges.
Handle(Geom_BSplineCurve) LineCurve(const Contap_Line& line, double tol) {
    // Only walked lines, straight lines and circles give a curve; every other kind of contour line
    // falls to default and gives null, which the caller skips.
    switch (line.TypeContour()) {
        case Contap_Walking: {
            // A fit needs at least two points.
            if (line.NbPnts() < 2) return nullptr;
            // The engine's arrays and lines are 1-based, so points run from 1 to NbPnts.
            TColgp_Array1OfPnt points(1, line.NbPnts());
            for (int i = 1; i <= line.NbPnts(); i++) points(i) = line.Point(i).Value();
            // Approximation of degree 2 to 8 with C1 continuity within tol; a failed fit gives
            // null.
            GeomAPI_PointsToBSpline fit(points, 2, 8, GeomAbs_C1, tol);
            return fit.IsDone() ? fit.Curve() : nullptr;
        }
        case Contap_Lin:
        case Contap_Circle: {
            if (line.NbVertex() < 2) return nullptr;
            // The curve runs from the first vertex's parameter to the last; on a circle with
            // vertices at 0.5 and 2.0 that is an arc of 1.5 radians.
            const double a = line.Vertex(1).ParameterOnLine(), b = line.Vertex(line.NbVertex()).ParameterOnLine();
            // Written as !(b > a) so that equal, reversed or NaN parameters are all refused before
            // a trimmed curve is built.
            if (!(b > a)) return nullptr;
            Handle(Geom_Curve) basis;
            if (line.TypeContour() == Contap_Lin)
                basis = new Geom_Line(line.Line());
            else
                basis = new Geom_Circle(line.Circle());
            return GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(basis, a, b));
        }
        default: return nullptr;
    }
}

}  // namespace

// The unnamed double is the angle, which only the cache key uses.
IwStatus IwBSplineSurface::CreateSilhouetteCurves(IwContext& ctx, const IwExtent2d& domain, const IwVector3d& direction,
                                                  int viewFlag, double tol, double, IwTA<IwCurve*>& out) const {
    Engine* e = GetEngine();
    // !(tol > 0) also refuses a NaN tolerance.
    if (!e || !(tol > 0)) return IW_ERR_BAD_DATA;
    return Guarded([&] {
        // The adaptor restricts the engine surface to the domain, x being the first parameter and
        // y the second.
        Handle(GeomAdaptor_Surface) surface =
            new GeomAdaptor_Surface(e->s, domain.min.x, domain.max.x, domain.min.y, domain.max.y);
        Handle(Adaptor3d_TopolTool) tool = new Adaptor3d_TopolTool(surface);
        Contap_Contour contour;
        // With viewFlag the direction is passed as a point (an eye point); otherwise it is passed
        // as a vector (a view direction).
        if (viewFlag)
            contour.Perform(surface, tool, gp_Pnt(direction.x, direction.y, direction.z));
        else
            contour.Perform(surface, tool, gp_Vec(direction.x, direction.y, direction.z));
        if (!contour.IsDone()) return IW_ERR_KERNEL;
        // Lines that give no curve, or whose conversion fails, are skipped; the call still answers
        // IW_SUCCESS, even with no curve added.
        for (int i = 1; i <= contour.NbLines(); i++) {
            Handle(Geom_BSplineCurve) c = LineCurve(contour.Line(i), tol);
            IwBSplineCurve* kit = nullptr;
            if (!c.IsNull() && NewCurveFrom(ctx, c, kit) == IW_SUCCESS) out.Add(kit);
        }
        return IW_SUCCESS;
    });
}

bool IwBSplineSurface::GetCachedCurves(double tol, double angle, const IwVector3d& direction, int viewFlag, bool trimmed,
                                       IwContext& ctx, IwTA<IwCurve*>& out) const {
    const IwSilhouetteCache::Set* set = silhouettes ? silhouettes->Find(tol, angle, direction, viewFlag, trimmed) : nullptr;
    if (!set) return false;
    for (const auto& c : set->curves) {
        IwBSplineCurve* copy = nullptr;
        // A failed copy answers false, but the copies already added to out stay there.
        if (c->Copy(ctx, copy) != IW_SUCCESS) return false;
        out.Add(copy);
    }
    // True also for a stored set with no curves.
    return true;
}

IwStatus IwBSplineSurface::AddCurvesToCache(double tol, double angle, const IwVector3d& direction, int viewFlag,
                                            bool trimmed, const IwTA<IwCurve*>& curves) {
    if (!silhouettes) silhouettes = std::make_shared<IwSilhouetteCache>();
    IwSilhouetteCache::Set set{tol, angle, direction, viewFlag, trimmed, {}};
    for (ULONG i = 0; i < curves.GetSize(); i++) {
        // Only kit B-spline curves can be stored; another kind, or a null entry, fails the whole
        // add, and the partly built set is destroyed without being stored.
        auto* c = dynamic_cast<IwBSplineCurve*>(curves[i]);
        IwBSplineCurve* copy = nullptr;
        if (!c || c->Copy(iwContext(), copy) != IW_SUCCESS) return IW_ERR_BAD_DATA;
        // The unique_ptr takes ownership of the copy.
        set.curves.emplace_back(copy);
    }
    // Appended even when a set under the same key exists; Find keeps returning the earlier one.
    silhouettes->sets.push_back(std::move(set));
    return IW_SUCCESS;
}
