// Sheets moved onto a new surface: the face of a sheet body rebuilt on a surface over the same
// parameter box, its edges keeping their curves in the parameter plane.
#include <algorithm>
#include <cmath>
#include <vector>

#include <BRepLib.hxx>
#include <BRepTools.hxx>
#include <BRepTools_Modification.hxx>
#include <BRepTools_Modifier.hxx>
#include <BRep_Tool.hxx>
#include <Precision.hxx>
#include <ShapeBuild_ReShape.hxx>
#include <ShapeFix_Face.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include "kits/pk/pk_occt.h"

namespace pk {
namespace {

// The face goes onto the surface with the curves its edges have in the parameter plane; the
// edges lose their space curves (made again afterwards) and the vertices move to where their
// parameters lie on the new surface.
class OntoSurface : public BRepTools_Modification {
public:
    OntoSurface(const Handle(Geom_Surface)& surface, const TopoDS_Face& face) : surface(surface), face(face) {}

    Standard_Boolean NewSurface(const TopoDS_Face& f, Handle(Geom_Surface)& s, TopLoc_Location& l, double& tol,
                                Standard_Boolean& revWires, Standard_Boolean& revFace) override
    {
        s = surface;
        l = TopLoc_Location();
        tol = BRep_Tool::Tolerance(f);
        revWires = revFace = Standard_False;
        return Standard_True;
    }
    Standard_Boolean NewCurve(const TopoDS_Edge& e, Handle(Geom_Curve)& c, TopLoc_Location& l, double& tol) override
    {
        c.Nullify();
        l = TopLoc_Location();
        tol = BRep_Tool::Tolerance(e);
        return Standard_True;
    }
    Standard_Boolean NewPoint(const TopoDS_Vertex& v, gp_Pnt& p, double& tol) override
    {
        const gp_Pnt2d uv = BRep_Tool::Parameters(v, face);
        p = surface->Value(uv.X(), uv.Y());
        tol = BRep_Tool::Tolerance(v);
        return Standard_True;
    }
    Standard_Boolean NewCurve2d(const TopoDS_Edge& e, const TopoDS_Face& f, const TopoDS_Edge&, const TopoDS_Face&,
                                Handle(Geom2d_Curve)& c, double& tol) override
    {
        double first, last;
        c = BRep_Tool::CurveOnSurface(e, f, first, last);
        tol = BRep_Tool::Tolerance(e);
        return !c.IsNull();
    }
    Standard_Boolean NewParameter(const TopoDS_Vertex&, const TopoDS_Edge&, double&, double&) override
    {
        return Standard_False;
    }
    GeomAbs_Shape Continuity(const TopoDS_Edge& e, const TopoDS_Face& f1, const TopoDS_Face& f2, const TopoDS_Edge&,
                             const TopoDS_Face&, const TopoDS_Face&) override
    {
        return BRep_Tool::Continuity(e, f1, f2);
    }

private:
    Handle(Geom_Surface) surface;
    TopoDS_Face face;
};

// True when the face's parameter box lies within the surface's.
bool WithinSurface(const TopoDS_Face& face, const Geom_Surface& surface)
{
    double u0, u1, v0, v1, su0, su1, sv0, sv1;
    BRepTools::UVBounds(face, u0, u1, v0, v1);
    surface.Bounds(su0, su1, sv0, sv1);
    const double e = Precision::PConfusion();
    return u0 >= su0 - e && u1 <= su1 + e && v0 >= sv0 - e && v1 <= sv1 + e;
}

// The keys of the geometry the body's face ran on before: its surface, its edges' space curves
// and its vertices' points.
std::vector<const Standard_Transient*> GeometryKeys(const TopoDS_Face& face)
{
    std::vector<const Standard_Transient*> keys{BRep_Tool::Surface(face).get()};
    for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
        double f, l;
        keys.push_back(BRep_Tool::Curve(TopoDS::Edge(ex.Current()), f, l).get());
    }
    for (TopExp_Explorer ex(face, TopAbs_VERTEX); ex.More(); ex.Next())
        keys.push_back(ex.Current().TShape().get());
    return keys;
}

// Tags of geometry the body no longer runs on go with it.
void ForgetGeometry(BodyData& b, const std::vector<const Standard_Transient*>& keys, const Standard_Transient* kept)
{
    for (const Standard_Transient* key : keys) {
        auto it = key && key != kept ? b.geometry.find(key) : b.geometry.end();
        if (it == b.geometry.end())
            continue;
        if (Find(it->second))
            RemoveEntity(it->second);
        b.geometry.erase(it);
    }
}

}  // namespace
}  // namespace pk

using namespace pk;

PK_ERROR_code_t PK_BODY_embed_in_surf(PK_BODY_t body, PK_SURF_t surf, double tolerance)
{
    const char* name = "PK_BODY_embed_in_surf";
    PK_ENTRY(name);
    BodyData* b = Body(body);
    if (!b)
        return Fail(name, PK_ERROR_wrong_class, body);
    SurfData* s = SurfOf(surf);
    if (!s)
        return Fail(name, PK_ERROR_wrong_class, surf);
    if (!(tolerance > 0) || !std::isfinite(tolerance) || b->maps[kFace].Extent() != 1 ||
        b->maps[KindOf(PK_CLASS_region)].Extent() != 0)
        return Fail(name, PK_ERROR_bad_value, body);
    const TopoDS_Face old = TopoDS::Face(b->maps[kFace](1));
    if (!old.Location().IsIdentity())
        return Fail(name, PK_ERROR_bad_value, body);
    return Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
        if (!WithinSurface(old, *s->surf))
            return Fail(name, PK_ERROR_bad_value, surf);
        // Everything is made aside; the body changes only once the face is whole.
        BRepTools_Modifier modifier(b->shape, new OntoSurface(s->surf, old));
        if (!modifier.IsDone())
            return Fail(name, PK_ERROR_geometry_failed, body);
        Handle(BRepTools_History) history = new BRepTools_History;
        AddModified(*b, [&](const TopoDS_Shape& old) { return modifier.ModifiedShape(old); }, *history);
        const TopoDS_Face moved = TopoDS::Face(modifier.ModifiedShape(old));
        BRepLib::BuildCurves3d(moved, std::min(tolerance, kCurves3dPrecision));
        Handle(ShapeBuild_ReShape) context = new ShapeBuild_ReShape;
        ShapeFix_Face fix(moved);
        fix.SetContext(context);
        fix.SetPrecision(tolerance);
        fix.Perform();
        if (!fix.Face().IsSame(moved))
            context->Replace(moved, fix.Face());
        const TopoDS_Shape mended = context->Apply(modifier.ModifiedShape(b->shape));
        history->Merge(context->History());
        const std::vector<const Standard_Transient*> superseded = GeometryKeys(old);
        std::vector<PK_TOPOL_track_record_t> records = RebuildBody(body, {}, mended, history);
        HandOut(records, nullptr);
        ForgetGeometry(*Body(body), superseded, s->surf.get());
        Adopt(body, surf, s->surf);
        return PK_ERROR_no_errors;
    });
}
