// Surface leaves into sheet bodies: each description a trimmed or untrimmed sheet over its
// B-surface, then the sheets of the leaf split into faces, sewn and healed; the B-surface
// standard form of a numerics surface, its closure, and trimming curves as kernel trim data.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "core/kglDebug.h"
#include "core/kglMatrix44.h"
#include "kgl_ps/kglpsExportHelpers.h"
#include "kgl_ps/kglpsExporter.h"
#include "kgl_ps/kglpsKernel.h"
#include "kgl_ps/kglpsUtils.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNCurve.h"
#include "nurbs/kglNSurface.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"

namespace {

using namespace kglpsExportHelpers;

constexpr double kDegenerateTrim = 1e-12;
constexpr double kG1Angle = 1e-6;
// Boundary edges this many sewing tolerances apart or closer are one seam that should have sewn.
constexpr double kSeamGapFactor = 10;

// Whether rows of the net close smoothly: for each row along the direction (from point
// at(r, 0) to at(r, last)), its start and end legs point the same way within tol2. Rows with a
// short leg do not count; no row counted is periodic.
template <class At>
bool LegsMatch(uint32_t rows, uint32_t last, At at, double tol2)
{
    // Starts at zero, so when every row has a short leg nothing is counted and the rows are taken
    // as matching.
    double worst = 0;
    // The loop stops at the first row whose legs differ by tol2 or more, since one such row
    // already makes the answer false.
    for (uint32_t r = 0; r < rows && worst < tol2; ++r) {
        kglVector4 start, end;
        // Compares the leg leaving the row's first point with the leg arriving at its last point;
        // a row counts only when UnitLeg succeeds for both.
        if (UnitLeg(at(r, 0), at(r, 1), &start) && UnitLeg(at(r, last - 1), at(r, last), &end))
            worst = std::max(worst, Dist2(start, end));
    }
    return worst < tol2;
}

// Releases the five kernel-allocated arrays of a B-surface form and nulls them, so nothing later
// reads or frees a released array through this form.
void FreeForm(PK_BSURF_sf_t& sf)
{
    for (void* array : {static_cast<void*>(sf.vertex), static_cast<void*>(sf.u_knot_mult),
                        static_cast<void*>(sf.v_knot_mult), static_cast<void*>(sf.u_knot), static_cast<void*>(sf.v_knot)})
        PK_MEMORY_free(array);
    sf.vertex = nullptr;
    sf.u_knot_mult = sf.v_knot_mult = nullptr;
    sf.u_knot = sf.v_knot = nullptr;
}

// Frees the four trim arrays, then value-initialises the struct, which also zeroes n_spcurves, so
// later loops over trim.spcurves run zero times.
void FreeTrim(PK_SURF_trim_data_t& trim)
{
    PK_MEMORY_free(trim.spcurves);
    PK_MEMORY_free(trim.intervals);
    PK_MEMORY_free(trim.trim_loop);
    PK_MEMORY_free(trim.trim_set);
    trim = PK_SURF_trim_data_t{};
}

// Deletes only a nonzero tag that the kernel still reports as an entity, so a tag already deleted
// elsewhere is passed over.
void DeleteIfAlive(int entity)
{
    PK_LOGICAL_t alive = 0;
    if (entity && PK_ENTITY_is(entity, &alive) == PK_ERROR_no_errors && alive)
        PK_ENTITY_delete(1, &entity);
}

// Let unique_ptr release numerics curves and surfaces through their own Delete method.
struct NCurveDeleter {
    void operator()(kglNCurve* c) const { c->Delete(); }
};
struct NSurfaceDeleter {
    void operator()(kglNSurface* s) const { s->Delete(); }
};

// Start, middle and end of an edge with a curve.
bool EdgeSamples(int edge, std::array<PK_VECTOR_t, 3>& at)
{
    // Fails when the geometry query errors or the edge has no curve, so such edges never take part
    // in seam matching.
    int curve = 0;
    PK_INTERVAL_t interval{};
    if (PK_EDGE_ask_geometry(edge, PK_LOGICAL_true, &curve, nullptr, &interval) != PK_ERROR_no_errors || !curve)
        return false;
    // Start, midpoint and end of the edge's interval; for example, the interval [0, 2] gives 0, 1
    // and 2.
    const double t[3] = {interval.value[0], 0.5 * (interval.value[0] + interval.value[1]), interval.value[1]};
    for (int i = 0; i < 3; ++i)
        if (PK_CURVE_eval(curve, t[i], 0, &at[size_t(i)]) != PK_ERROR_no_errors)
            return false;
    return true;
}

// Compares the squared distance with the squared tolerance, so no square root is needed; a
// distance equal to the tolerance counts as near.
bool Near(const PK_VECTOR_t& a, const PK_VECTOR_t& b, double tolerance)
{
    const double d[3] = {a.coord[0] - b.coord[0], a.coord[1] - b.coord[1], a.coord[2] - b.coord[2]};
    return d[0] * d[0] + d[1] * d[1] + d[2] * d[2] <= tolerance * tolerance;
}

// Whether two edges that bound one face each lie on one another within the tolerance (compared
// at their ends and middles, either way round): a seam that sewing left open, where the surface
// the sheets were cut from closes. Open sheets whose boundaries meet nothing have none.
bool HasUnsewnSeam(const std::vector<int>& bodies, double tolerance)
{
    // Three samples of each edge, across all bodies, that bounds exactly one face.
    std::vector<std::array<PK_VECTOR_t, 3>> free;
    for (int body : bodies)
        for (int edge : kglpsAskList(PK_BODY_ask_edges, body)) {
            PK_EDGE_type_t type{};
            std::array<PK_VECTOR_t, 3> at;
            if (PK_EDGE_ask_type(edge, &type) == PK_ERROR_no_errors && type.n_faces == 1 && EdgeSamples(edge, at))
                free.push_back(at);
        }
    // Checks every pair once. The middles must match, and the ends must match either in the same
    // order or reversed, so an edge running the other way still pairs. The first pair found
    // answers true.
    for (size_t i = 0; i < free.size(); ++i)
        for (size_t j = i + 1; j < free.size(); ++j) {
            const auto &a = free[i], &b = free[j];
            if (Near(a[1], b[1], tolerance) && ((Near(a[0], b[0], tolerance) && Near(a[2], b[2], tolerance)) ||
                                                (Near(a[0], b[2], tolerance) && Near(a[2], b[0], tolerance))))
                return true;
        }
    return false;
}

}  // namespace

int kglpsExport::CheckSurfIsClosedOrPeriodic(const kglNSurface* surface, int* closedU, int* closedV, int* periodicU,
                                             int* periodicV)
{
    // Fails only for a null argument or a failing GetArrays; every later exit reports success with
    // the flags it set.
    if (!surface || !closedU || !closedV || !periodicU || !periodicV)
        return 0;
    *closedU = *closedV = *periodicU = *periodicV = 0;
    kglFastMesh<kglVector4> points;
    kglFastMesh<double> uKnots, vKnots;
    uint32_t nu = 0, nv = 0, orderU = 0, orderV = 0;
    if (!const_cast<kglNSurface*>(surface)->GetArrays(&points, &nu, &uKnots, &orderU, &nv, &vKnots, &orderV))
        return 0;
    // A net smaller than 2 by 2, or one with fewer points than nu times nv, succeeds as neither
    // closed nor periodic.
    if (nu < 2 || nv < 2 || points.GetCount() < nu * nv)
        return 1;
    // The kernel tolerance is scaled into model units and compared squared against Dist2.
    const double tol = kglpsModelTolerance() * scale, tol2 = tol * tol;
    // Points are stored with u varying fastest; for example, with nu = 4 the point (iu 1, iv 2) is
    // entry 9.
    auto P = [&](uint32_t iu, uint32_t iv) { return points[iv * nu + iu]; };
    double worstV = 0, worstU = 0;
    // Closed in v means the first and last rows in v coincide at every u; the scan stops as soon
    // as one gap reaches the tolerance.
    for (uint32_t i = 0; i < nu && worstV < tol2; ++i)
        worstV = std::max(worstV, Dist2(P(i, 0), P(i, nv - 1)));
    for (uint32_t j = 0; j < nv && worstU < tol2; ++j)
        worstU = std::max(worstU, Dist2(P(0, j), P(nu - 1, j)));
    *closedV = worstV < tol2;
    *closedU = worstU < tol2;
    // Periodicity is tested only in a closed direction with more than three points, so a row's
    // start leg and end leg share no point.
    if (*closedV && nv > 3)
        *periodicV = LegsMatch(nu, nv - 1, [&](uint32_t r, uint32_t k) { return P(r, k); }, tol2);
    // For u, the lambda swaps its arguments, so each row is a fixed v and its steps run along u.
    if (*closedU && nu > 3)
        *periodicU = LegsMatch(nv, nu - 1, [&](uint32_t r, uint32_t k) { return P(k, r); }, tol2);
    return 1;
}

int kglpsExport::ConvertSurf(const kglNSurface* surface, PK_UVBOX_t* box, PK_BSURF_sf_t* sf)
{
    if (!sf)
        return 0;
    // Pointers are nulled before any early return, so FreeForm on this form never touches stale
    // arrays.
    sf->vertex = nullptr;
    sf->u_knot_mult = sf->v_knot_mult = nullptr;
    sf->u_knot = sf->v_knot = nullptr;
    auto* s = const_cast<kglNSurface*>(surface);
    if (!s || !s->IsValid() || !box)
        return 0;
    kglFastMesh<kglVector4> points;
    kglFastMesh<double> uKnots, vKnots;
    uint32_t nu = 0, nv = 0, orderU = 0, orderV = 0;
    if (!s->GetArrays(&points, &nu, &uKnots, &orderU, &nv, &vKnots, &orderV) || points.GetCount() == 0 ||
        points.GetCount() < nu * nv)
        return 0;
    s->GetDomain(&box->param[0], &box->param[2], &box->param[1], &box->param[3]);
    std::vector<double> uValues, vValues;
    std::vector<int> uMults, vMults;
    // Each knot vector is reduced to distinct values with multiplicities, which is the shape the
    // kernel form takes.
    if (!GetDistinctKnots(uKnots, kKnotTolerance, orderU, &uValues, &uMults) ||
        !GetDistinctKnots(vKnots, kKnotTolerance, orderV, &vValues, &vMults))
        return 0;
    const bool rational = s->IsRational() != 0;
    std::vector<double> vertices;
    // Vertices are written with v varying fastest, the transpose of the net's u-fastest storage.
    for (uint32_t iu = 0; iu < nu; ++iu)
        for (uint32_t iv = 0; iv < nv; ++iv) {
            const kglVector4& p = points[iv * nu + iu];
            // Rational points go out as weighted coordinates followed by the weight: (x*w, y*w,
            // z*w, w).
            if (rational)
                vertices.insert(vertices.end(), {p.x * p.w, p.y * p.w, p.z * p.w, p.w});
            else
                vertices.insert(vertices.end(), {p.x, p.y, p.z});
        }
    int closedU = 0, closedV = 0, periodicU = 0, periodicV = 0;
    // The return value is ignored; if the check fails early, the four flags keep the zeros they
    // were initialised with.
    CheckSurfIsClosedOrPeriodic(surface, &closedU, &closedV, &periodicU, &periodicV);
    // Orders become degrees; for example, order 4 gives degree 3.
    sf->u_degree = int(orderU) - 1;
    sf->v_degree = int(orderV) - 1;
    sf->n_u_vertices = int(nu);
    sf->n_v_vertices = int(nv);
    sf->vertex_dim = rational ? 4 : 3;
    sf->is_rational = rational;
    sf->vertex = KernelCopy(vertices);
    sf->form = PK_BSURF_form_unset_c;
    sf->n_u_knots = int(uValues.size());
    sf->n_v_knots = int(vValues.size());
    sf->u_knot_mult = KernelCopy(uMults);
    sf->v_knot_mult = KernelCopy(vMults);
    sf->u_knot = KernelCopy(uValues);
    sf->v_knot = KernelCopy(vValues);
    sf->u_knot_type = sf->v_knot_type = PK_knot_unspecified_c;
    sf->is_u_periodic = periodicU;
    sf->is_v_periodic = periodicV;
    sf->is_u_closed = closedU;
    sf->is_v_closed = closedV;
    sf->self_intersecting = PK_self_intersect_unset_c;
    // The five copies are checked together; a single null frees the others and fails the
    // conversion.
    if (!sf->vertex || !sf->u_knot_mult || !sf->v_knot_mult || !sf->u_knot || !sf->v_knot) {
        FreeForm(*sf);
        return 0;
    }
    return 1;
}

int kglpsExport::CheckBSurfHasG1Discontinuities(const int& surface, int* hasDiscontinuities)
{
    // Only a null output fails. A failing kernel query still returns 1, with the flag left at 0.
    if (!hasDiscontinuities)
        return 0;
    *hasDiscontinuities = 0;
    int nu = 0, nv = 0;
    double *u = nullptr, *v = nullptr;
    if (PK_BSURF_find_g1_discontinuity(surface, kG1Angle, &nu, &u, &nv, &v) == PK_ERROR_no_errors)
        *hasDiscontinuities = nu > 0 || nv > 0;
    // The parameter arrays from the kernel query are freed whether or not the query succeeded.
    PK_MEMORY_free(u);
    PK_MEMORY_free(v);
    return 1;
}

int kglpsExport::ConvertTrimData(kglLKLD_NurbsSurfDesc* desc, const int& surface, PK_SURF_trim_data_t* trim,
                                 int* hasTrims)
{
    if (!desc || !trim)
        return 0;
    if (hasTrims)
        *hasTrims = 0;
    kglLKLD_NurbsCurve* trims = desc->GetTrims();
    // A description with no trim curves succeeds with hasTrims left at 0, so Export makes an
    // untrimmed sheet from it.
    if (trims->GetList()->GetCount() == 0)
        return 1;
    kglLKLD_NurbsCurveLoops* loops = trims->NewLoops();
    if (!loops)
        return 0;
    trims->BuildLoops(loops, 0);
    const bool logging = options.DebugLog || options.FileLog;
    std::vector<int> spcurves, loopNumbers;
    std::vector<PK_INTERVAL_t> intervals;
    kglFastMesh<unsigned>& sizes = *loops->GetLoopSizes();
    kglFastMesh<unsigned>& indices = *loops->GetLoopCurves();
    // Loop curve indices sit in one flat list, with sizes giving how many belong to each loop;
    // next walks that list across loop boundaries.
    uint32_t next = 0;
    for (uint32_t loop = 0; loop < sizes.GetCount(); ++loop)
        for (uint32_t k = 0; k < sizes[loop] && next < indices.GetCount(); ++k, ++next) {
            uint32_t index = indices[next];
            // Out-of-range indices and degenerate curves are skipped rather than failing the whole
            // description.
            kglLKLD_NurbsCurveDesc* trimDesc = index < trims->GetList()->GetCount() ? trims->GetDesc(int(index)) : nullptr;
            if (!trimDesc || trimDesc->IsDegenerate(kDegenerateTrim))
                continue;
            std::unique_ptr<kglNCurve, NCurveDeleter> curve(kglpsNewNCurve());
            if (!curve)
                continue;
            curve->SetFromCurveDesc(trimDesc);
            curve->RemoveKnots(1e-9, 1e-7);
            if (logging) {
                dump.Outputv("------ Trimming loop %u ; curve %u\n\n", loop, k);
                curve->Dump();
            }
            PK_INTERVAL_t interval{};
            PK_BCURVE_sf_t sf{};
            int bcurve = 0;
            // If the conversion fails, bcurve stays 0 and the curve is skipped below.
            if (ConvertCurve(curve.get(), &interval, &sf, 1)) {
                // Bit 1 of the trim description's flags forces the parameter curve to be closed
                // and periodic.
                if (*trimDesc->GetFlags() & 1)
                    sf.is_periodic = sf.is_closed = PK_LOGICAL_true;
                if (logging)
                    dump.OutputBCurve_sf(sf);
                PK_BCURVE_create(&sf, &bcurve);
                PK_MEMORY_free(sf.vertex);
                PK_MEMORY_free(sf.knot_mult);
                PK_MEMORY_free(sf.knot);
            }
            // The numerics curve is released before the kernel works with the parameter curve,
            // since only the kernel curve is needed from here on.
            curve.reset();
            if (!bcurve)
                continue;
            int spcurve = 0;
            PK_ERROR_code_t error = PK_SPCURVE_create(surface, bcurve, &spcurve);
            if (error == PK_ERROR_no_errors && spcurve) {
                spcurves.push_back(spcurve);
                intervals.push_back(interval);
                loopNumbers.push_back(int(loop));
            } else if (error == PK_ERROR_invalid_geometry) {
                if (logging)
                    dump.Output("[PK_SPCURVE_create error: PK_ERROR_invalid_geometry]\n\n");
                // When the kernel rejects the parameter curve as invalid geometry, embedding it in
                // the surface may yield several SP-curves; each one is kept with its own curve
                // interval and the same loop number.
                int n = 0;
                int* embedded = nullptr;
                if (PK_CURVE_embed_in_surf(bcurve, surface, &n, &embedded) == PK_ERROR_no_errors)
                    for (int e = 0; e < n; ++e) {
                        PK_SPCURVE_sf_t parts{};
                        PK_INTERVAL_t own{};
                        PK_SPCURVE_ask(embedded[e], &parts);
                        PK_CURVE_ask_interval(parts.curve, &own);
                        spcurves.push_back(embedded[e]);
                        intervals.push_back(own);
                        loopNumbers.push_back(int(loop));
                        if (logging) {
                            dump.Outputv("------ PK_BCURVE_t created by PK_CURVE_embed_in_surf (%d of %d)\n\n", e, n);
                            dump.OutputBCurve(parts.curve);
                        }
                    }
                PK_MEMORY_free(embedded);
            }
            // The SP-curves keep their own copy of the parameter curve.
            PK_ENTITY_delete(1, &bcurve);
        }
    // The loops are released before the trim data is filled in.
    trims->DeleteLoops(loops);
    // Only collected SP-curves fill the trim data, all of them in trim set 0; the arrays are
    // kernel copies that FreeTrim releases.
    if (!spcurves.empty()) {
        if (hasTrims)
            *hasTrims = 1;
        trim->n_spcurves = int(spcurves.size());
        trim->spcurves = KernelCopy(spcurves);
        trim->intervals = KernelCopy(intervals);
        trim->trim_loop = KernelCopy(loopNumbers);
        trim->trim_set = KernelCopy(std::vector<int>(spcurves.size(), 0));
    }
    return 1;
}

int kglpsExport::Export(kglLKLD_NurbsSurfDesc* desc, const kglMatrix44& matrix, int* body)
{
    if (!desc || !body)
        return 0;
    *body = 0;
    if (!desc->IsValid(0) || desc->GetPoints()->GetCount() == 0 || desc->GetKnotsU()->GetCount() == 0 ||
        desc->GetKnotsV()->GetCount() == 0)
        return 0;
    const bool logging = options.DebugLog || options.FileLog;
    const double tolerance = kglpsModelTolerance() * scale;
    int surface = 0;
    bool continuityOff = false, selfIntersecting = false;
    int closedU = 0, closedV = 0;
    {
        // The numerics surface lives only inside this block and is deleted before trimming and
        // sheet making begin.
        std::unique_ptr<kglNSurface, NSurfaceDeleter> ns(kglpsNewNSurface());
        if (!ns)
            return 0;
        ns->SetFromSurfDesc(desc);
        ns->Transform(matrix);
        if (options.DebugLog)
            ns->Dump();
        PK_UVBOX_t box{};
        PK_BSURF_sf_t sf{};
        if (ConvertSurf(ns.get(), &box, &sf)) {
            // Flag bits 1 and 2 force u and v closed and periodic, whatever the net test found.
            const int flags = *desc->GetFlags();
            if (flags & 1)
                sf.is_u_closed = sf.is_u_periodic = PK_LOGICAL_true;
            if (flags & 2)
                sf.is_v_closed = sf.is_v_periodic = PK_LOGICAL_true;
            if (logging)
                dump.OutputBSurf_sf(sf);
            if (PK_BSURF_create(&sf, &surface) == PK_ERROR_cant_make_periodic && !surface) {
                // Kept closed but not periodic; its sheet is then made without the continuity check.
                continuityOff = true;
                sf.is_u_periodic = sf.is_v_periodic = PK_LOGICAL_false;
                PK_BSURF_create(&sf, &surface);
            }
            // The closure flags are kept for the closed-surface repair below, because the form is
            // freed on the next line.
            closedU = sf.is_u_closed;
            closedV = sf.is_v_closed;
            FreeForm(sf);
        }
    }
    if (!surface)
        return 0;

    // Only the first reported fault decides what happens. A self-intersection later relaxes the
    // session check; a collapsed span triggers a repair and a second check.
    if (options.CheckGeomBody) {
        std::vector<PK_check_fault_s> faults;
        kglpsUtils::CheckGeom(surface, &faults);
        PK_TOKEN_t first = faults.empty() ? 0 : faults[0].state;
        if (first == PK_check_state_self_int_c)
            selfIntersecting = true;
        if (first == PK_check_state_collapsed_span_c) {
            RepairDegenSurf(&surface, tolerance);
            if (options.CheckGeomBody)
                kglpsUtils::CheckGeom(surface, nullptr);
        }
    }

    PK_SURF_trim_data_t trim{};
    int hasTrims = 0;
    // A failed trim conversion deletes the surface and fails the description.
    if (!ConvertTrimData(desc, surface, &trim, &hasTrims)) {
        DeleteIfAlive(surface);
        return 0;
    }
    bool faulty = false;
    if (!hasTrims) {
        // The session self-intersection check is off only while the sheet is made, and is turned
        // back on right after.
        if (selfIntersecting)
            PK_SESSION_set_check_self_int(PK_LOGICAL_false);
        PK_UVBOX_t box{};
        PK_SURF_ask_uvbox(surface, &box);
        PK_ERROR_code_t error = PK_SURF_make_sheet_body(surface, box, body);
        // Repair is tried only when the kernel rejects a surface closed in u or v, and it may fill
        // in body.
        if (error == PK_ERROR_invalid_geometry && (closedU || closedV))
            RepairInvalidClosedSurf(surface, tolerance, body);
        PK_SESSION_set_check_self_int(PK_LOGICAL_true);
        if (!*body) {
            DeleteIfAlive(surface);
            return 0;
        }
        faulty = (options.CheckGeomBody && !kglpsUtils::CheckBody(*body, nullptr)) || selfIntersecting;
    } else {
        PK_SURF_make_sheet_trimmed_o_t trimmed{2, PK_LOGICAL_true, PK_LOGICAL_true, PK_LOGICAL_true};
        // A surface with G1 kinks, or one already made non-periodic, is trimmed with the
        // continuity check off.
        if (!continuityOff) {
            int kinks = 0;
            CheckBSurfHasG1Discontinuities(surface, &kinks);
            continuityOff = kinks != 0;
        }
        if (continuityOff)
            PK_SESSION_set_check_continuity(PK_LOGICAL_false);
        PK_TOKEN_t check = 0;
        PK_ERROR_code_t error = PK_SURF_make_sheet_trimmed(surface, &trim, tolerance, &trimmed, body, &check);
        // A bad-continuity refusal is retried once with the check off, and that sheet is then
        // counted as faulty.
        if (error == PK_ERROR_bad_continuity && !continuityOff) {
            continuityOff = true;
            PK_SESSION_set_check_continuity(PK_LOGICAL_false);
            error = PK_SURF_make_sheet_trimmed(surface, &trim, tolerance, &trimmed, body, &check);
        }
        // Turns the session continuity check back on on every path after trimming.
        PK_SESSION_set_check_continuity(PK_LOGICAL_true);
        // A sheet is faulty when the body check fails, when continuity was relaxed, or when
        // trimming reported anything other than ok.
        faulty = *body && ((options.CheckGeomBody && !kglpsUtils::CheckBody(*body, nullptr)) || continuityOff ||
                           check != PK_SURF_trim_check_ok_c);
    }

    // Repair is tried only when RepairFaultyEntities is 1. An unrepaired faulty body is kept only
    // when faulty entities are accepted; otherwise it and its SP-curves are deleted.
    if (*body && faulty) {
        bool repaired = options.RepairFaultyEntities == 1 && RepairBody(*body, tolerance, 1);
        if (!repaired && !options.AcceptFaultyEntities) {
            PK_ENTITY_delete(1, body);
            *body = 0;
            for (int i = 0; i < trim.n_spcurves; ++i)
                DeleteIfAlive(trim.spcurves[i]);
        }
    }
    // With no body, nothing holds the SP-curves, so they are deleted; DeleteIfAlive passes over
    // any tags already deleted above.
    if (!*body)
        for (int i = 0; i < trim.n_spcurves; ++i)
            DeleteIfAlive(trim.spcurves[i]);
    FreeTrim(trim);
    if (*body)
        return 1;
    // Reached only on failure, so the surface is deleted only when no sheet was made.
    DeleteIfAlive(surface);
    return 0;
}

int kglpsExport::ExportSurface(kglLeaf* leaf, std::vector<int>* bodies)
{
    kglMatrix44 matrix;
    // Fails for a leaf of another kind or a leaf whose matrix cannot be had; a leaf without data
    // succeeds with no bodies.
    if (!leaf || !bodies || KindOf(leaf) != kKindSurface || !GetLeafMtx(leaf, &matrix))
        return 0;
    auto* data = LeafData<kglLKLD_NurbsSurf>(leaf);
    if (!data)
        return 1;
    if (options.DebugLog || options.FileLog) {
        DumpLeafTitle(dump, leaf, "Surface");
        data->Dump();
    }
    std::vector<int> kept;
    // Whether every description became a sheet and the sheets sewed where they meet: otherwise
    // the bodies are part of the leaf's surface, which the answer says.
    bool whole = true;
    kglPtrMesh<kglLKLD_NurbsSurfDesc*>* descs = data->GetList();
    for (uint32_t i = 0; i < descs->GetCount(); ++i) {
        kglLKLD_NurbsSurfDesc* desc = (*descs)[i];
        if (!desc)
            continue;
        // With offsets kept for it, a copy moved by them stands for the description.
        auto* offsets = reinterpret_cast<kglFastMesh<kglVector4>*>(leaf->SendKernel(kMsgDescOffsets, intptr_t(i)));
        kglLKLD_NurbsSurfDesc* standIn = nullptr;
        if (offsets && offsets->GetCount()) {
            standIn = reinterpret_cast<kglLKLD_NurbsSurfDesc*>(leaf->SendKernel(LK_MSG_CREATE_DESC, 1));
            if (standIn && !standIn->Copy(*desc, offsets)) {
                delete standIn;
                standIn = nullptr;
            }
        }
        std::unique_ptr<kglLKLD_NurbsSurfDesc> owned(standIn);
        int body = 0;
        // A failed description marks the answer partial, but the remaining descriptions are still
        // exported.
        if (!Export(standIn ? standIn : desc, matrix, &body) || !body) {
            kglDebugPrintf("[kglpsExport::ExportSurface] surface description %u not converted\n", i);
            whole = false;
            continue;
        }
        std::vector<int> faces = kglpsAskList(PK_BODY_ask_faces, body);
        // Each face is tagged with the index of the description it came from.
        if (options.SetDescIdAttrs)
            for (int face : faces)
                kglpsUtils::SetDescIdxAttribute(face, i, 0);
        // With sewing on, a multi-face body is split into one sheet per face, so that sewing can
        // rejoin them; faces that fail to become sheets are dropped, and the original body is
        // deleted.
        if (options.SewBodies && faces.size() > 1) {
            for (int face : faces) {
                int sheet = 0;
                if (PK_FACE_make_sheet_body(1, &face, &sheet) == PK_ERROR_no_errors && sheet)
                    kept.push_back(sheet);
            }
            PK_ENTITY_delete(1, &body);
        } else {
            kept.push_back(body);
        }
    }
    // With no sheets made, the leaf succeeds only if no description failed, for example when all
    // its descriptions are null.
    if (kept.empty())
        return whole ? 1 : 0;
    if (options.SewBodies) {
        SewBodies(kept);
        // Boundary edges within ten sewing tolerances of each other count as an open seam; for
        // example, a sewing tolerance of 0.01 gives 0.1.
        if (HasUnsewnSeam(kept, kSeamGapFactor * GetSewTol())) {
            kglDebugPrintf("[kglpsExport::ExportSurface] sheets left open where they meet: the leaf's solid was not made\n");
            whole = false;
        }
    }
    // Healing needs both the geometry check and the heal option set.
    if (options.CheckGeomBody && options.HealBodies)
        HealBodies(kept);
    // Only here do the sheets receive the leaf's attributes and join the output.
    for (int body : kept) {
        SetAttributesFromLeaf(leaf, body);
        bodies->push_back(body);
    }
    return whole ? 1 : 0;
}
