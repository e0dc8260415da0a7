// Curve leaves into wire bodies: one wire for the leaf when its curves join, one per curve when
// the kernel finds them apart; the B-curve standard form of a numerics curve, its distinct
// knots and its closure.
#include <algorithm>
#include <cmath>

#include "kgl_ps/kglpsExportHelpers.h"
#include "kgl_ps/kglpsExporter.h"
#include "kgl_ps/kglpsKernel.h"
#include "kgl_ps/kglpsUtils.h"
#include "core/kglMatrix44.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglNCurve.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"

namespace {

using namespace kglpsExportHelpers;

// A description that IsDegenerate reports as degenerate at this tolerance is skipped before any
// curve is made.
constexpr double kDegenerateDesc = 1e-6;
// Leaf-kernel message of the curve kind: the notice that a description was loaded into a
// numerics curve.
constexpr uint32_t kMsgCurveLoaded = 67;

// The pointers are nulled after freeing so a second FreeForm on the same form frees nothing twice.
void FreeForm(PK_BCURVE_sf_t& sf)
{
    PK_MEMORY_free(sf.vertex);
    PK_MEMORY_free(sf.knot_mult);
    PK_MEMORY_free(sf.knot);
    sf.vertex = nullptr;
    sf.knot_mult = nullptr;
    sf.knot = nullptr;
}

// A kept curve: the kernel curve, its interval and the description it came from.
struct KeptCurve {
    // The kernel curve handle; after a collapsed-span repair it is one of the repaired pieces,
    // with that piece's own interval.
    int curve;
    PK_INTERVAL_t interval;
    // Index of the source description in the leaf's list; it maps wire edges back to descriptions
    // for attributes and tags.
    unsigned desc;
};

}  // namespace

int kglpsExport::GetDistinctKnots(const kglFastMesh<double>& knots, double tolerance, unsigned maxMultiplicity,
                                  std::vector<double>* values, std::vector<int>* multiplicities)
{
    if (!values || !multiplicities)
        return 0;
    values->clear();
    multiplicities->clear();
    // Fewer than two knots is a failure, with both output vectors already cleared.
    const uint32_t n = knots.GetCount();
    if (n < 2)
        return 0;
    const double* k = knots.GetItems();
    // Starting one below the first knot makes the first knot always start a new value, for any
    // tolerance below 1.
    double last = k[0] - 1.0;
    unsigned running = 1;
    for (uint32_t i = 0; i < n; ++i) {
        // Each knot is compared with the first knot of the current run, not with the previous
        // knot. Trace of {0,0,0,1,2,2,2} with maxMultiplicity 3: values become {0,1,2}, and
        // multiplicities go [0], then [3,0], [3,1,0], and after the loop [3,1,3].
        if (std::abs(k[i] - last) > tolerance) {
            values->push_back(k[i]);
            if (!multiplicities->empty())
                multiplicities->back() = int(running);
            multiplicities->push_back(0);
            running = 1;
            last = k[i];
        } else if (++running > maxMultiplicity) {
            return 0;
        }
    }
    multiplicities->back() = int(running);
    return 1;
}

int kglpsExport::CheckCurveIsClosedOrPeriodic(const kglNCurve* curve, int* closed, int* periodic)
{
    if (!curve || !closed || !periodic)
        return 0;
    *closed = *periodic = 0;
    kglFastMesh<kglVector4> points;
    kglFastMesh<double> knots;
    int order = 0;
    // GetArrays is called through const_cast because the curve is passed in as const.
    if (!const_cast<kglNCurve*>(curve)->GetArrays(&points, &knots, &order))
        return 0;
    const double tol = kglpsModelTolerance() * scale, tol2 = tol * tol;
    const uint32_t n = points.GetCount();
    // The return value is 1 whenever the arrays could be read; closed and periodic carry the
    // result. Closed means the first and last control points lie within the model tolerance
    // (squared distances, so w is ignored).
    if (n == 0 || Dist2(points[0], points[n - 1]) >= tol2)
        return 1;
    *closed = 1;
    kglVector4 start, end;
    // Periodic needs at least 4 control points and first and last legs with the same unit
    // direction within the tolerance; a leg too short to have a direction leaves periodic at 0.
    if (n >= 4 && UnitLeg(points[0], points[1], &start) && UnitLeg(points[n - 2], points[n - 1], &end))
        *periodic = Dist2(start, end) < tol2;
    return 1;
}

int kglpsExport::ConvertCurve(const kglNCurve* curve, PK_INTERVAL_t* domain, PK_BCURVE_sf_t* sf, int planar)
{
    if (!sf)
        return 0;
    // The arrays are nulled first so every early return leaves a form that FreeForm can take.
    sf->vertex = nullptr;
    sf->knot_mult = nullptr;
    sf->knot = nullptr;
    auto* c = const_cast<kglNCurve*>(curve);
    if (!c || !c->IsValid() || !domain)
        return 0;
    kglFastMesh<kglVector4> points;
    kglFastMesh<double> knots;
    int order = 0;
    if (!c->GetArrays(&points, &knots, &order) || points.GetCount() == 0)
        return 0;
    // The domain is written before the knot check, so it may be filled even when the conversion
    // fails.
    c->GetDomain(&domain->value[0], &domain->value[1]);
    std::vector<double> values;
    std::vector<int> multiplicities;
    if (!GetDistinctKnots(knots, kKnotTolerance, unsigned(order), &values, &multiplicities))
        return 0;
    const bool rational = c->IsRational() != 0;
    const int dim = planar ? 2 : 3;
    std::vector<double> vertices;
    for (uint32_t i = 0; i < points.GetCount(); ++i) {
        const kglVector4& p = points[i];
        const double xyz[3] = {p.x, p.y, p.z};
        for (int k = 0; k < dim; ++k)
            vertices.push_back(rational ? xyz[k] * p.w : xyz[k]);
        if (rational)
            vertices.push_back(p.w);
    }
    int closed = 0, periodic = 0;
    CheckCurveIsClosedOrPeriodic(curve, &closed, &periodic);
    // A curve of order 4 (cubic) gives degree 3.
    sf->degree = order - 1;
    sf->n_vertices = int(points.GetCount());
    sf->vertex_dim = dim + (rational ? 1 : 0);
    sf->is_rational = rational;
    sf->vertex = KernelCopy(vertices);
    sf->form = PK_BCURVE_form_unset_c;
    sf->n_knots = int(values.size());
    sf->knot_mult = KernelCopy(multiplicities);
    sf->knot = KernelCopy(values);
    sf->knot_type = PK_knot_unspecified_c;
    // Periodic is always false here. ExportCurve sets it only for descriptions flagged as closed.
    sf->is_periodic = PK_LOGICAL_false;
    sf->is_closed = closed;
    sf->self_intersecting = PK_self_intersect_unset_c;
    // KernelCopy returns nullptr on allocation failure, so any missing array frees the others and
    // fails the conversion.
    if (!sf->vertex || !sf->knot_mult || !sf->knot) {
        FreeForm(*sf);
        return 0;
    }
    return 1;
}

int kglpsExport::ExportCurve(kglLeaf* leaf, std::vector<int>* bodies)
{
    kglMatrix44 matrix;
    // Only a bad leaf, a leaf of another kind, or a failed matrix returns 0. A curve leaf with no
    // data, or with no curve kept, returns 1.
    if (!leaf || !bodies || KindOf(leaf) != kKindCurve || !GetLeafMtx(leaf, &matrix))
        return 0;
    auto* data = LeafData<kglLKLD_NurbsCurve>(leaf);
    if (!data)
        return 1;
    const bool logging = options.DebugLog || options.FileLog;
    if (logging) {
        DumpLeafTitle(dump, leaf, "Curve");
        data->Dump();
    }
    const double tolerance = kglpsModelTolerance() * scale;
    std::vector<KeptCurve> kept;
    bool selfIntersecting = false;
    kglPtrMesh<kglLKLD_NurbsCurveDesc*>* descs = data->GetList();
    for (uint32_t i = 0; i < descs->GetCount(); ++i) {
        kglLKLD_NurbsCurveDesc* desc = (*descs)[i];
        if (!desc || desc->IsDegenerate(kDegenerateDesc) || !desc->IsValid(0))
            continue;
        kglNCurve* curve = kglpsNewNCurve();
        if (!curve)
            continue;
        // When the leaf kernel keeps offsets for description i, the curve is built with them;
        // otherwise it is built from the description alone.
        auto* offsets = reinterpret_cast<kglFastMesh<kglVector4>*>(leaf->SendKernel(kMsgDescOffsets, intptr_t(i)));
        if (offsets)
            curve->SetFromCurveDescEx(desc, offsets);
        else
            curve->SetFromCurveDesc(desc);
        leaf->SendKernel(kMsgCurveLoaded);
        // Curves are moved into world space with the leaf's matrix before conversion, so the
        // kernel geometry and the closure tolerance are in the same space.
        curve->Transform(matrix);
        if (options.DebugLog)
            curve->Dump();
        PK_INTERVAL_t domain{};
        PK_BCURVE_sf_t sf{};
        if (ConvertCurve(curve, &domain, &sf, 0)) {
            // Bit 0 of the description's flags forces the B-curve closed, whatever the control
            // points say; periodic still comes from the end-leg test.
            if (*desc->GetFlags() & 1) {
                int closed = 0, periodic = 0;
                CheckCurveIsClosedOrPeriodic(curve, &closed, &periodic);
                sf.is_closed = PK_LOGICAL_true;
                sf.is_periodic = periodic;
            }
            if (logging)
                dump.OutputBCurve_sf(sf);
            int bcurve = 0;
            if (PK_BCURVE_create(&sf, &bcurve) == PK_ERROR_no_errors && bcurve) {
                std::vector<PK_check_fault_s> faults;
                PK_TOKEN_t fault = 0;
                // Only the first fault the check reports decides what happens. Without
                // CheckGeomBody, fault stays 0 and the curve is kept as it is.
                if (options.CheckGeomBody && !kglpsUtils::CheckGeom(bcurve, &faults) && !faults.empty())
                    fault = faults[0].state;
                std::vector<int> pieces;
                // A collapsed span is repaired into pieces that are each kept with their own
                // interval. The original is deleted unless the repair returned it as one of the
                // pieces.
                if (fault == PK_check_state_collapsed_span_c && RepairDegenCurve(bcurve, tolerance, &pieces)) {
                    for (int piece : pieces) {
                        PK_INTERVAL_t interval{};
                        PK_CURVE_ask_interval(piece, &interval);
                        kept.push_back({piece, interval, i});
                    }
                    if (std::find(pieces.begin(), pieces.end(), bcurve) == pieces.end())
                        PK_ENTITY_delete(1, &bcurve);
                } else {
                    kept.push_back({bcurve, domain, i});
                    // A self-intersection fault does not drop the curve. It makes every wire call
                    // below switch off the session's self-intersection check for its duration.
                    selfIntersecting = selfIntersecting || fault == PK_check_state_self_int_c;
                }
            }
            // PK_BCURVE_create does not take the form's arrays, so they are freed on every path
            // after it.
            FreeForm(sf);
        }
        curve->Delete();
    }
    if (kept.empty())
        return 1;

    // Wires of the kept curves. The kernel takes the curves it makes edges on, so each call runs
    // on copies: a wire made takes the copies and the kept curves go, a call that fails leaves
    // the kept curves for the next.
    PK_CURVE_make_wire_body_o_t wireOptions{2, tolerance, PK_LOGICAL_true, PK_LOGICAL_true, PK_LOGICAL_true,
                                            PK_LOGICAL_true, PK_wire_indices_yes_c};
    std::vector<std::pair<unsigned, int>> descEdges;
    auto deleteCurves = [](const std::vector<int>& curves) {
        if (!curves.empty())
            PK_ENTITY_delete(int(curves.size()), curves.data());
    };
    auto makeWire = [&](const std::vector<KeptCurve>& curves) {
        std::vector<int> originals, copies;
        std::vector<PK_INTERVAL_t> intervals;
        for (const KeptCurve& k : curves) {
            int copy = 0;
            PK_ENTITY_copy(k.curve, &copy);
            originals.push_back(k.curve);
            copies.push_back(copy);
            intervals.push_back(k.interval);
        }
        if (selfIntersecting)
            PK_SESSION_set_check_self_int(PK_LOGICAL_false);
        int body = 0, n = 0;
        int* edges = nullptr;
        int* indices = nullptr;
        PK_ERROR_code_t error = PK_CURVE_make_wire_body_2(int(copies.size()), copies.data(), intervals.data(),
                                                          &wireOptions, &body, &n, &edges, &indices);
        if (selfIntersecting)
            PK_SESSION_set_check_self_int(PK_LOGICAL_true);
        // On success the copies belong to the new body and the originals go. On failure the unused
        // copies go and the originals stay for a retry.
        deleteCurves(error == PK_ERROR_no_errors ? originals : copies);
        if (error == PK_ERROR_no_errors && options.SetDescIdAttrs)
            for (int e = 0; e < n; ++e) {
                // indices[e] is the position, in the list handed to this call, of the curve that
                // edge e came from; for a one-curve call it is always 0.
                unsigned desc = curves[size_t(indices[e])].desc;
                kglpsUtils::SetDescIdxAttribute(edges[e], desc, 0);
                descEdges.push_back({desc, edges[e]});
            }
        PK_MEMORY_free(edges);
        PK_MEMORY_free(indices);
        return std::pair{error, body};
    };

    std::vector<int> candidates;
    auto [error, whole] = makeWire(kept);
    // Disjoint curves are retried one wire per curve. A failed single wire deletes that curve and
    // pushes a body of 0, which the acceptance loop then rejects.
    if (error == PK_ERROR_disjoint_wire) {
        for (const KeptCurve& k : kept) {
            auto [oneError, single] = makeWire({k});
            if (oneError != PK_ERROR_no_errors)
                deleteCurves({k.curve});
            candidates.push_back(single);
        }
    } else if (error == PK_ERROR_no_errors) {
        candidates.push_back(whole);
    } else {
        for (const KeptCurve& k : kept)
            deleteCurves({k.curve});
    }

    // A candidate not accepted goes with the curves it took.
    bool anyAccepted = false;
    for (int body : candidates) {
        // A body is accepted when checks are off, when it passes the check, when
        // RepairFaultyEntities is 1 and the repair succeeds, or when faulty entities are accepted
        // anyway; these are tried in that order.
        bool accepted = body && (!options.CheckGeomBody || kglpsUtils::CheckBody(body, nullptr) ||
                                 (options.RepairFaultyEntities == 1 && RepairBody(body, tolerance, 1)) ||
                                 options.AcceptFaultyEntities);
        if (!accepted) {
            if (body)
                PK_ENTITY_delete(1, &body);
            continue;
        }
        SetAttributesFromLeaf(leaf, body);
        bodies->push_back(body);
        anyAccepted = true;
    }

    if (options.SetTagsOnDescs)
        for (auto [desc, edge] : descEdges) {
            kglFastMesh<int>* tags = (*descs)[desc]->GetPKTags();
            tags->Clear();
            tags->Append(edge);
        }
    return anyAccepted;
}
