// Where the kernel's curves, surfaces and topology lie: points and derivatives of curves and
// surfaces, the nearest points of two entities, and curve approximations.
#include <cmath>

#include <BRepExtrema_DistShapeShape.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Vec.hxx>

#include "kits/pk/pk_occt.h"

namespace pk {
namespace {

// PK_CURVE_eval writes n_derivs + 1 vectors, at most 4: the position and up to the third
// derivative.
constexpr int kMaxCurveDerivs = 3;
// PK_SURF_eval allows up to second derivatives in each of u and v separately, so at most 3 × 3
// vectors.
constexpr int kMaxSurfDerivs = 2;

PK_VECTOR_t Vector(const gp_XYZ& v) { return {{v.X(), v.Y(), v.Z()}}; }

// Only the plain query is accepted: version 3 options, no bounds, the minimum extremum, and a
// finite tolerance of 0 or more; anything else makes PK_TOPOL_range fail with bad value.
bool RangeOptionsValid(const PK_TOPOL_range_o_t* o)
{
    return o && o->o_t_version == 3 && o->lower_bound == PK_range_type_none_c &&
           o->upper_bound == PK_range_type_none_c && o->extremum == PK_range_minimum_c &&
           std::isfinite(o->tolerance) && o->tolerance >= 0;
}

// Solution i of the engine's search on one of the two shapes, named by its topology.
PK_range_end_t EndOf(const BRepExtrema_DistShapeShape& d, int i, bool first, const BodyData& b)
{
    // Value-initialised, so parameters the support type does not set stay 0.
    PK_range_end_t end{};
    const TopoDS_Shape support = first ? d.SupportOnShape1(i) : d.SupportOnShape2(i);
    // The support shape's tag is looked up in the body of the entity the shape came from.
    end.topol = TagIn(b, KindOf(support.ShapeType()), support);
    end.vector = Vector((first ? d.PointOnShape1(i) : d.PointOnShape2(i)).XYZ());
    const BRepExtrema_SupportType type = first ? d.SupportTypeShape1(i) : d.SupportTypeShape2(i);
    // An edge support fills one parameter and a face support two; a vertex support leaves both at
    // 0.
    if (type == BRepExtrema_IsOnEdge)
        first ? d.ParOnEdgeS1(i, end.parameters[0]) : d.ParOnEdgeS2(i, end.parameters[0]);
    else if (type == BRepExtrema_IsInFace)
        first ? d.ParOnFaceS1(i, end.parameters[0], end.parameters[1])
              : d.ParOnFaceS2(i, end.parameters[0], end.parameters[1]);
    return end;
}

}  // namespace
}  // namespace pk

using namespace pk;

PK_ERROR_code_t PK_CURVE_eval(PK_CURVE_t curve, double t, int n_derivs, PK_VECTOR_t* p)
{
    const char* name = "PK_CURVE_eval";
    PK_ENTRY(name);
    CurveData* c = CurveOf(curve);
    // A curve entity without a 3D curve counts as the wrong class, and a tag naming nothing gives
    // not a tag.
    if (!c || c->curve.IsNull())
        return Fail(name, Find(curve) ? PK_ERROR_wrong_class : PK_ERROR_not_a_tag, curve);
    // p must have room for n_derivs + 1 vectors.
    if (!p || !std::isfinite(t) || n_derivs < 0 || n_derivs > kMaxCurveDerivs)
        return Fail(name, PK_ERROR_bad_value, curve);
    return Guard(name, PK_ERROR_bad_value, [&]() -> PK_ERROR_code_t {
        // p[0] is the position and p[k] the k-th derivative; for example, n_derivs = 2 writes
        // p[0], p[1] and p[2].
        p[0] = Vector(c->curve->Value(t).XYZ());
        for (int k = 1; k <= n_derivs; ++k)
            p[k] = Vector(c->curve->DN(t, k).XYZ());
        return PK_ERROR_no_errors;
    });
}

PK_ERROR_code_t PK_SURF_eval(PK_SURF_t surf, PK_UV_t uv, int n_u_derivs, int n_v_derivs, PK_LOGICAL_t triangular,
                             PK_VECTOR_t* p)
{
    const char* name = "PK_SURF_eval";
    PK_ENTRY(name);
    SurfData* s = SurfOf(surf);
    if (!s)
        return Fail(name, Find(surf) ? PK_ERROR_wrong_class : PK_ERROR_not_a_tag, surf);
    // Triangular output is not supported, so any true value is refused.
    if (!p || triangular || !std::isfinite(uv.param[0]) || !std::isfinite(uv.param[1]) || n_u_derivs < 0 ||
        n_v_derivs < 0 || n_u_derivs > kMaxSurfDerivs || n_v_derivs > kMaxSurfDerivs)
        return Fail(name, PK_ERROR_bad_value, surf);
    return Guard(name, PK_ERROR_bad_value, [&]() -> PK_ERROR_code_t {
        // Derivatives are stored with u varying fastest: with n_u_derivs = 1 and n_v_derivs = 2
        // there are 6 vectors, and p[3] (i = 1, j = 1) is the mixed uv derivative.
        for (int j = 0; j <= n_v_derivs; ++j)
            for (int i = 0; i <= n_u_derivs; ++i)
                p[i + (n_u_derivs + 1) * j] = Vector(i + j ? s->surf->DN(uv.param[0], uv.param[1], i, j).XYZ()
                                                           : s->surf->Value(uv.param[0], uv.param[1]).XYZ());
        return PK_ERROR_no_errors;
    });
}

PK_ERROR_code_t PK_TOPOL_range(PK_TOPOL_t topol_1, PK_TOPOL_t topol_2, const PK_TOPOL_range_o_t* options,
                               PK_TOKEN_t* result, PK_range_1_r_t* range)
{
    const char* name = "PK_TOPOL_range";
    PK_ENTRY(name);
    // Outputs are reset only after the options pass, so a bad call leaves them as the caller had
    // them.
    if (!result || !range || !RangeOptionsValid(options))
        return Fail(name, PK_ERROR_bad_value);
    *result = PK_range_result_none_c;
    *range = PK_range_1_r_t{};
    TopoDS_Shape shapes[2];
    // ShapeOf fills each shape and returns the body it lies in, which EndOf needs to turn supports
    // back into tags.
    const BodyData* bodies[2] = {ShapeOf(topol_1, shapes[0]), ShapeOf(topol_2, shapes[1])};
    for (int k = 0; k < 2; ++k)
        if (!bodies[k])
            return Fail(name, Find(k ? topol_2 : topol_1) ? PK_ERROR_wrong_class : PK_ERROR_not_a_tag,
                        k ? topol_2 : topol_1);
    return Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
        BRepExtrema_DistShapeShape distance;
        // A tolerance of 0 leaves the engine's own deflection in place.
        if (options->tolerance > 0)
            distance.SetDeflection(options->tolerance);
        distance.LoadS1(shapes[0]);
        distance.LoadS2(shapes[1]);
        // A search that fails or finds nothing is still a success, with the result left as none.
        if (!distance.Perform() || !distance.IsDone() || distance.NbSolution() < 1)
            return PK_ERROR_no_errors;
        range->distance = distance.Value();
        // Only the engine's first solution is reported, even when it finds several at the same
        // distance.
        range->end[0] = EndOf(distance, 1, true, *bodies[0]);
        range->end[1] = EndOf(distance, 1, false, *bodies[1]);
        *result = PK_range_result_found_c;
        return PK_ERROR_no_errors;
    });
}

// The kernel's B-curve conversion approximates whenever it is given a tolerance.
PK_ERROR_code_t PK_CURVE_make_approx(PK_CURVE_t curve, PK_INTERVAL_t interval, const PK_CURVE_make_approx_o_t* options,
                                     PK_BCURVE_t* approx)
{
    const char* name = "PK_CURVE_make_approx";
    PK_ENTRY(name);
    // *approx is cleared before the checks, so every failure leaves 0.
    if (approx)
        *approx = 0;
    // Only version 1 options asking for a B-curve, with a finite tolerance above 0, are accepted.
    if (!approx || !options || options->o_t_version != 1 || options->form != PK_approx_bcurve_c ||
        !std::isfinite(options->tolerance) || !(options->tolerance > 0))
        return Fail(name, PK_ERROR_bad_value, curve);
    return PK_CURVE_make_bcurve(curve, interval, PK_LOGICAL_false, PK_LOGICAL_false, options->tolerance, approx);
}
