// The importer's geometry: every kernel curve and surface first becomes a kernel B-spline within
// the model tolerance and then a description (orders, expanded knots, points in model units
// with the weight in w); a face becomes one surface description whose trim curves a host
// service joins into loops.
#include <algorithm>
#include <cmath>

#include "core/kglDebug.h"
#include "kgl_ps/kglpsImporter.h"
#include "kgl_ps/kglpsKernel.h"
#include "kgl_ps/kglpsPlugin.h"
#include "kgl_ps/kglpsUtils.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglLoopSegments.h"
#include "nurbs/kglNCurve.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglMain.h"

namespace {

// A description's flag: the curve lies in a surface's parameter plane, its points (u, v, 0, w).
constexpr int32_t kParameterPlane = 2;
// The surface kind's id.
// Intervals shorter than this hold no curve.
constexpr double kShortest = 1e-14;

// The kernel's B-curve and B-surface records and their arrays, freed on every path.
struct BCurveRecord : PK_BCURVE_sf_t {
    // The record is value-initialised before any early return, so arrays never filled by the
    // kernel are still null pointers when they are freed here.
    ~BCurveRecord() {
        PK_MEMORY_free(vertex);
        PK_MEMORY_free(knot_mult);
        PK_MEMORY_free(knot);
    }
};
// Frees all five arrays of the surface record, the vertices and each direction's knots and
// multiplicities.
struct BSurfRecord : PK_BSURF_sf_t {
    ~BSurfRecord() {
        for (void* p : {static_cast<void*>(vertex), static_cast<void*>(u_knot_mult), static_cast<void*>(v_knot_mult),
                        static_cast<void*>(u_knot), static_cast<void*>(v_knot)})
            PK_MEMORY_free(p);
    }
};
// The trim data of a face with the SP-curves and their parameter-plane curves it brought, all
// deleted with it: they belong to no body, and would stay in the session otherwise.
struct TrimData : PK_SURF_trim_data_t {
    // Each SP-curve is asked for its underlying curve before it is deleted, because the SP-curve
    // is no longer there to ask afterwards. The trim arrays themselves are freed last.
    ~TrimData() {
        for (int i = 0; i < n_spcurves; ++i) {
            PK_SPCURVE_sf_t sp{};
            if (PK_SPCURVE_ask(spcurves[i], &sp) == PK_ERROR_no_errors && sp.curve) PK_ENTITY_delete(1, &sp.curve);
            PK_ENTITY_delete(1, &spcurves[i]);
        }
        PK_SURF_trim_data_f(this);
    }
};

// The distinct knots repeated by their multiplicities.
bool ExpandKnots(int n, const int* mult, const double* knot, kglFastMesh<double>* out) {
    // Knots {0, 1} with multiplicities {4, 4} give 0,0,0,0,1,1,1,1. out is cleared first, and a
    // failed append answers false, leaving a partial list.
    out->Clear();
    for (int i = 0; i < n; ++i)
        for (int m = 0; m < mult[i]; ++m)
            if (!out->Append(knot[i])) return false;
    return true;
}

// One flag per point; false when the count cannot be set.
bool Sized(kglFastMesh<unsigned char>* flags, uint32_t n) { return flags->SetCount(n, 1) != 0; }

// Tag 0 is skipped, so failure paths can pass a B-curve or B-surface that was never made.
void DeleteEntity(int tag) {
    if (tag) PK_ENTITY_delete(1, &tag);
}

kglLKLD_NurbsSurfDesc* NewSurfDesc(kglLeaf* leaf) {
    return reinterpret_cast<kglLKLD_NurbsSurfDesc*>(leaf->SendKernel(LK_MSG_NEW_DESC));
}

// 0 when the leaf gives no data; ConvertFace takes this count minus one as the new description's
// index.
int SurfDescCount(kglLeaf* leaf) {
    auto* data = reinterpret_cast<kglLKLD_NurbsSurf*>(leaf->SendKernel(LK_MSG_GET_DATA));
    return data ? int(data->GetList()->GetCount()) : 0;
}

}  // namespace

// The face's index attribute is set to 0 with flag 1 before its description is removed.
void kglpsImport::RemoveFaceDesc(const int& face, kglLeaf* leaf, kglLKLD_NurbsSurfDesc* desc) {
    if (options.SetDescIdAttrs) kglpsUtils::SetDescIdxAttribute(face, 0, 1);
    leaf->SendKernel(LK_MSG_REMOVE_DESC, desc);
}

// The host's tolerance in model units, or 0.001 without a host main object. Callers divide it by
// scale to get kernel lengths: 0.001 at scale 1000 is 1e-6.
double kglpsImport::ModelTolerance() const {
    kglMain* main = kglHostGetMain();
    return main ? main->GetTolerance() : 0.001;
}

// Sets the scale first. An edge without a curve of its own takes geometry from
// PK_EDGE_ask_geometry, with no sense. An interval under 1e-14 answers 1 and leaves the
// description untouched. A reversed edge has its description reversed after conversion.
int kglpsImport::ConvertEdge(const int& edge, unsigned unit, double factor, kglLKLD_NurbsCurveDesc* desc) {
    if (options.ScaleToUnits) SetScale(unit, factor);
    int curve = 0;
    if (PK_EDGE_ask_curve(edge, &curve) != PK_ERROR_no_errors) return 0;
    PK_INTERVAL_t interval{};
    PK_LOGICAL_t sense = PK_LOGICAL_true;
    if (!curve) {
        PK_CLASS_t cls = 0;
        if (PK_EDGE_ask_geometry(edge, PK_LOGICAL_true, &curve, &cls, &interval) != PK_ERROR_no_errors) return 0;
    } else if (PK_EDGE_ask_oriented_curve(edge, &curve, &sense) != PK_ERROR_no_errors ||
               PK_EDGE_find_interval(edge, &interval) != PK_ERROR_no_errors) {
        return 0;
    }
    if (!curve) return 0;
    if (interval.value[1] - interval.value[0] < kShortest) return 1;
    int bcurve = 0;
    if (PK_CURVE_make_bcurve(curve, interval, 0, 0, ModelTolerance() / scale, &bcurve) != PK_ERROR_no_errors)
        return 0;
    const PK_BCURVE_clamp_knots_o_t clamp{1};
    PK_BCURVE_clamp_knots(bcurve, &clamp);
    const int converted = ConvertBCurve(bcurve, desc);
    DeleteEntity(bcurve);
    return converted && !sense ? ReverseDesc(desc) : converted;
}

// Edge 0 answers 1 with nothing converted. Unlike the overload above, an edge without a curve
// answers 0, and conversion goes through ConvertCurve.
int kglpsImport::ConvertEdge(const int& edge, kglLKLD_NurbsCurveDesc* desc) {
    if (!desc) return 0;
    if (!edge) return 1;
    int curve = 0;
    PK_LOGICAL_t sense = PK_LOGICAL_true;
    PK_INTERVAL_t interval{};
    if (PK_EDGE_ask_oriented_curve(edge, &curve, &sense) != PK_ERROR_no_errors ||
        PK_EDGE_find_interval(edge, &interval) != PK_ERROR_no_errors || !curve)
        return 0;
    const int converted = ConvertCurve(curve, interval, desc);
    return converted && !sense ? ReverseDesc(desc) : converted;
}

// Goes through a host curve: loaded from the description, reversed, then written back into it. The
// host curve is deleted on both outcomes; no host main object answers 0.
int kglpsImport::ReverseDesc(kglLKLD_NurbsCurveDesc* desc) {
    kglMain* main = kglHostGetMain();
    kglNCurve* curve = main ? main->NewNCurve() : nullptr;
    if (!curve) return 0;
    const int reversed = curve->SetFromCurveDesc(desc) && curve->Reverse() && curve->GetCurveDesc(desc);
    curve->Delete();
    return reversed;
}

// Converts the curve over its whole parameter interval.
int kglpsImport::ConvertCurve(const int& curve, kglLKLD_NurbsCurveDesc* desc) {
    PK_INTERVAL_t interval{};
    if (PK_CURVE_ask_interval(curve, &interval) != PK_ERROR_no_errors) return 0;
    return ConvertCurve(curve, interval, desc);
}

// The refined make_bcurve_2 is tried first; only its cant_make_bspline falls back to the plain
// call, and any other error answers 0. Clamping the knots makes the end control points the curve's
// ends; its own result is not checked.
int kglpsImport::ConvertCurve(const int& curve, const PK_INTERVAL_t& interval, kglLKLD_NurbsCurveDesc* desc) {
    if (!desc) return 0;
    if (!curve || interval.value[1] - interval.value[0] < kShortest) return 1;
    if (options.FileLog || options.DebugLog) dump.OutputCurve(curve, interval);
    const double tolerance = ModelTolerance() / scale;
    const PK_CURVE_make_bcurve_o_t make{2, tolerance, PK_LOGICAL_false, 3, 23610, 23150,
                                        PK_LOGICAL_false, PK_LOGICAL_false, 25580};
    int bcurve = 0;
    PK_ERROR_code_t error = PK_CURVE_make_bcurve_2(curve, interval, &make, &bcurve);
    if (error == PK_ERROR_cant_make_bspline) error = PK_CURVE_make_bcurve(curve, interval, 0, 0, tolerance, &bcurve);
    if (error != PK_ERROR_no_errors) return 0;
    const PK_BCURVE_clamp_knots_o_t clamp{1};
    PK_BCURVE_clamp_knots(bcurve, &clamp);
    const int converted = ConvertBCurve(bcurve, desc);
    DeleteEntity(bcurve);
    return converted;
}

// A null description or B-curve, or a failed ask, answers 1 with nothing written. Dimension 2 is a
// parameter curve; dimension 3 rational is a parameter curve with weight; dimension 3 otherwise is
// a 3D curve; dimension 4 is rational 3D. Vertices are divided by their weight: (2, 4, 6, 2) at
// scale 1000 gives (1000, 2000, 3000, 2). Parameter points are not scaled. Order is degree + 1, so
// a cubic gives 4.
int kglpsImport::ConvertBCurve(const int& bcurve, kglLKLD_NurbsCurveDesc* desc) {
    BCurveRecord sf{};
    if (!desc || !bcurve) return 1;
    if (options.FileLog || options.DebugLog) dump.OutputBCurve(bcurve);
    if (PK_BCURVE_ask(bcurve, &sf) != PK_ERROR_no_errors) return 1;
    const int dim = sf.vertex_dim;
    const bool planar = dim == 2 || (dim == 3 && sf.is_rational);
    if (planar) *desc->GetFlags() |= kParameterPlane;
    *desc->GetOrder() = sf.degree + 1;
    if (!ExpandKnots(sf.n_knots, sf.knot_mult, sf.knot, desc->GetKnots())) return 0;
    kglFastMesh<kglVector4>* points = desc->GetPoints();
    points->Clear();
    for (int i = 0; i < sf.n_vertices; ++i) {
        const double* v = sf.vertex + size_t(i) * size_t(dim);
        const double w = sf.is_rational ? v[dim - 1] : 1.0;
        kglVector4 p = planar ? kglVector4{v[0] / w, v[1] / w, 0, w}
                              : kglVector4{v[0] / w * scale, v[1] / w * scale, v[2] / w * scale, w};
        if (!points->Append(p)) return 0;
    }
    return Sized(desc->GetPointFlags(), points->GetCount()) ? 1 : 0;
}

// Converts the surface over its whole uv box.
int kglpsImport::ConvertSurf(const int& surface, kglLKLD_NurbsSurfDesc* desc) {
    PK_UVBOX_t box{};
    if (PK_SURF_ask_uvbox(surface, &box) != PK_ERROR_no_errors) return 0;
    return ConvertSurf(surface, box, desc);
}

// The first try asks for tolerance 0. On an error, or a result other than ok, whatever was made is
// deleted and the surface is tried once more at the model tolerance in kernel lengths.
int kglpsImport::ConvertSurf(const int& surface, const PK_UVBOX_t& box, kglLKLD_NurbsSurfDesc* desc) {
    if (!desc) return 0;
    if (!surface) return 1;
    if (options.FileLog || options.DebugLog) dump.OutputSurf(surface, box);
    PK_SURF_make_bsurf_o_t make{2, 0.0, PK_LOGICAL_false, PK_LOGICAL_false, 23610, 23150, 24970};
    int bsurf = 0;
    PK_TOKEN_t made = 0;
    PK_ERROR_code_t error = PK_SURF_make_bsurf_2(surface, box, &make, &bsurf, &made);
    if (error != PK_ERROR_no_errors || made != PK_SURF_make_bsurf_ok_c) {
        DeleteEntity(bsurf);
        make.tolerance = ModelTolerance() / scale;
        error = PK_SURF_make_bsurf_2(surface, box, &make, &bsurf, &made);
        if (error != PK_ERROR_no_errors || made != PK_SURF_make_bsurf_ok_c) {
            DeleteEntity(bsurf);
            return 0;
        }
    }
    const int converted = ConvertBSurf(bsurf, desc);
    DeleteEntity(bsurf);
    return converted;
}

// The kernel's vertices run along v within each u (index i*nv + j); the description runs along u
// within each v (i + nu*j). With nu = 3 and nv = 2, kernel vertex 2 (i = 1, j = 0) goes to
// description point 1. Only dimension 4 carries a weight.
int kglpsImport::ConvertBSurf(const int& bsurf, kglLKLD_NurbsSurfDesc* desc) {
    BSurfRecord sf{};
    if (!desc || !bsurf) return 1;
    if (options.FileLog || options.DebugLog) dump.OutputBSurf(bsurf);
    if (PK_BSURF_ask(bsurf, &sf) != PK_ERROR_no_errors) return 1;
    *desc->GetOrderU() = sf.u_degree + 1;
    *desc->GetOrderV() = sf.v_degree + 1;
    if (!ExpandKnots(sf.n_u_knots, sf.u_knot_mult, sf.u_knot, desc->GetKnotsU()) ||
        !ExpandKnots(sf.n_v_knots, sf.v_knot_mult, sf.v_knot, desc->GetKnotsV()))
        return 0;
    const uint32_t nu = uint32_t(sf.n_u_vertices), nv = uint32_t(sf.n_v_vertices);
    *desc->GetCountU() = nu;
    *desc->GetCountV() = nv;
    kglFastMesh<kglVector4>* points = desc->GetPoints();
    if (!points->SetCount(nu * nv, 0)) return 0;
    const size_t dim = size_t(sf.vertex_dim);
    for (uint32_t j = 0; j < nv; ++j)
        for (uint32_t i = 0; i < nu; ++i) {
            const double* v = sf.vertex + (size_t(i) * nv + j) * dim;
            const double w = dim == 4 ? v[3] : 1.0;
            (*points)[i + nu * j] = {v[0] * scale / w, v[1] * scale / w, v[2] * scale / w, w};
        }
    return Sized(desc->GetPointFlags(), nu * nv) ? 1 : 0;
}

// The leaf must be of the surface kind. The description is made before the face is checked, so
// face 0 answers 1 and leaves an empty description behind.
int kglpsImport::ConvertFace(const int& face, kglLeaf* leaf) {
    const auto* kind = leaf ? reinterpret_cast<const int32_t*>(leaf->Send(NODE_MSG_KIND_PTR)) : nullptr;
    if (!kind || *kind != kglpsSurfaceKind) return 0;
    kglLKLD_NurbsSurfDesc* desc = NewSurfDesc(leaf);
    if (!desc) return 0;
    if (!face) return 1;
    if (options.SetDescIdAttrs) kglpsUtils::SetDescIdxAttribute(face, unsigned(SurfDescCount(leaf) - 1), 0);

    const kglpsFaceTolerances tol = kglpsFaceTolerancesFor(ModelTolerance(), scale);
    PK_FACE_output_surf_trimmed_o_t output{1, 13903, 0, tol.curve, PK_LOGICAL_true, 13908,
                                           tol.surface, 13910, PK_LOGICAL_false, PK_LOGICAL_false};
    int surf = 0;
    TrimData trims{};
    PK_ERROR_code_t error = PK_FACE_output_surf_trimmed(face, &output, &surf, &trims);
    // Surfaces or trims the kernel cannot put out at the first tolerances may come at looser ones.
    const double ladder[] = {5, 2, 3};
    bool retried = false;
    for (double step : ladder) {
        if (error != PK_ERROR_cant_make_bspline && error != PK_ERROR_cant_make_trimmed_sf) break;
        output.curve_tolerance *= step;
        output.surface_tolerance *= step;
        retried = true;
        error = PK_FACE_output_surf_trimmed(face, &output, &surf, &trims);
    }
    if (error != PK_ERROR_no_errors) {
        // The body comes in without this face: said here and by the answer, so that no caller
        // takes the leaf for the whole body. Its empty description goes unless those are kept.
        kglDebugPrintf("[kglpsImport::ConvertFace] face %d not converted: PK_FACE_output_surf_trimmed error %d\n",
                       face, int(error));
        if (!options.KeepFailedDescs) RemoveFaceDesc(face, leaf, desc);
        return 0;
    }
    if (retried)
        kglDebugPrintf("[*** PK error: PK_FACE_output_surf_trimmed returned PK_ERROR_cant_make_bspline/"
                       "PK_ERROR_cant_make_trimmed_sf - RECOVERED.]\n");

    // A faulty surface answers 0 but keeps its description whatever KeepFailedDescs says; other
    // failures remove it unless failed descriptions are kept.
    int converted = 0;
    std::vector<PK_check_fault_s> faults;
    if (surf && !kglpsUtils::CheckGeom(surf, &faults) &&
        std::any_of(faults.begin(), faults.end(), [surf](const PK_check_fault_s& f) {
            return f.entity_1 == surf && f.state == PK_check_state_bad_surface_c;
        })) {
        converted = -1;  // the surface itself is faulty: the face ends here
    } else {
        const PK_BCURVE_clamp_knots_o_t clamp{1};
        if (surf) PK_BSURF_clamp_knots(surf, &clamp);
        converted = ConvertBSurf(surf, desc);
        // Trim curves are added only after the surface converted, with the widths of its u and v
        // parameter ranges.
        if (converted && trims.n_spcurves > 0) {
            PK_PARAM_sf_t params[2];
            converted = PK_SURF_ask_params(surf, params) == PK_ERROR_no_errors &&
                        AddTrimCurves(trims, params[0].range.value[1] - params[0].range.value[0],
                                      params[1].range.value[1] - params[1].range.value[0], leaf, desc);
        }
    }
    // The output surface is deleted on every path here; trims deletes its SP-curves when it goes
    // out of scope.
    DeleteEntity(surf);
    if (converted == 1) return 1;
    kglDebugPrintf("[kglpsImport::ConvertFace] face %d not converted: %s\n", face,
                   converted == -1 ? "faulty surface" : "its surface or trim curves failed");
    if (converted == -1 || options.KeepFailedDescs) return 0;
    RemoveFaceDesc(face, leaf, desc);
    return 0;
}

// Consecutive SP-curves with the same loop id form one loop, so an id that comes back after
// another id starts a new loop. Each converted curve is held in loops until the host joins them.
// On any failure every curve made so far is deleted; on success none are deleted here.
int kglpsImport::AddTrimCurves(const PK_SURF_trim_data_t& trims, double uRange, double vRange, kglLeaf* leaf,
                               kglLKLD_NurbsSurfDesc* desc) {
    if (trims.n_spcurves <= 0) return 1;
    kglCurveLoops loops;
    int current = -1;
    auto release = [&loops] {
        for (uint32_t l = 0; l < loops.GetCount(); ++l)
            for (uint32_t c = 0; c < loops[l].GetCount(); ++c) delete loops[l][c];
    };
    for (int i = 0; i < trims.n_spcurves; ++i) {
        if (trims.trim_loop[i] != current || loops.GetCount() == 0) {
            current = trims.trim_loop[i];
            if (!loops.SetCount(loops.GetCount() + 1, 1)) break;
        }
        PK_SPCURVE_sf_t sp{};
        auto* curve = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(leaf->SendKernel(LK_MSG_CREATE_DESC, 0));
        const bool ok = curve && PK_SPCURVE_ask(trims.spcurves[i], &sp) == PK_ERROR_no_errors &&
                        ConvertCurve(sp.curve, trims.intervals[i], curve) &&
                        loops[loops.GetCount() - 1].Append(curve);
        if (!ok) {
            delete curve;
            release();
            return 0;
        }
    }
    if (kglHostBuildLoopSegments(&loops, uRange, vRange, leaf, desc)) return 1;
    release();
    return 0;
}
