// Sewing the exporter's bodies at a tolerance set relative to the model, and merging chains of
// tangent edges of a face into single edges on one fitted curve.
#include <algorithm>
#include <cmath>

#include "kgl_ps/kglpsExportHelpers.h"
#include "kgl_ps/kglpsExporter.h"
#include "kgl_ps/kglpsKernel.h"
#include "kgl_ps/kglpsUtils.h"

namespace {

// Below this scaled model tolerance, MergeEdges does nothing and answers 0. Half of the tolerance
// later becomes the sampling chord and the fit tolerance.
constexpr double kSmallestMergeTolerance = 5e-6;

// Deletes the wire body and answers 0, for the failures of a chain merge.
int DropWire(int wire)
{
    PK_ENTITY_delete(1, &wire);
    return 0;
}

void TrackAndFree(PK_TOPOL_track_r_t& tracking)
{
    kglpsUtils::TrackFID(tracking);
    PK_TOPOL_track_r_f(&tracking);
}

// The edge at the vertex the walk leaves by: the first, or the second when the first arrives.
int LeavingEdge(int vertex, int* sense)
{
    int n = 0;
    int* edges = nullptr;
    PK_LOGICAL_t* senses = nullptr;
    if (PK_VERTEX_ask_oriented_edges(vertex, &n, &edges, &senses) != PK_ERROR_no_errors || n == 0) {
        PK_MEMORY_free(edges);
        PK_MEMORY_free(senses);
        return 0;
    }
    int at = n == 2 && senses[0] ? 1 : 0;
    int edge = edges[at];
    if (sense)
        *sense = senses[at];
    PK_MEMORY_free(edges);
    PK_MEMORY_free(senses);
    return edge;
}

// The wire's edges in order from the start vertex; closed chains end back at it.
std::vector<int> WalkWire(int start, bool closed)
{
    std::vector<int> walked;
    int vertex = start;
    for (;;) {
        int edge = LeavingEdge(vertex, nullptr);
        // The repeat check stops a walk that loops without passing start from running forever.
        if (!edge || std::find(walked.begin(), walked.end(), edge) != walked.end())
            return walked;
        PK_VERTEX_t ends[2] = {0, 0};
        PK_EDGE_ask_vertices(edge, ends);
        walked.push_back(edge);
        if (ends[1] == start || !ends[1])
            return walked;
        vertex = ends[1];
        int n = 0;
        int* edges = nullptr;
        PK_LOGICAL_t* senses = nullptr;
        // Asked only for the number of edges at the new vertex; the arrays are freed at once.
        PK_VERTEX_ask_oriented_edges(vertex, &n, &edges, &senses);
        PK_MEMORY_free(edges);
        PK_MEMORY_free(senses);
        if (!closed && n == 1)
            return walked;
    }
}

// Points along the walked edges at chordal tolerance h, each edge's last point left to the next.
bool ChainPoints(const std::vector<int>& walked, double h, std::vector<PK_VECTOR_t>& points)
{
    for (size_t i = 0; i < walked.size(); ++i) {
        int curve = 0;
        PK_INTERVAL_t interval{};
        PK_LOGICAL_t reversed = 0;
        if (PK_EDGE_ask_geometry(walked[i], PK_LOGICAL_true, &curve, nullptr, &interval) != PK_ERROR_no_errors ||
            !curve || PK_EDGE_ask_sense(walked[i], &reversed) != PK_ERROR_no_errors)
            return false;
        int n = 0;
        PK_VECTOR_t* sampled = nullptr;
        const PK_CURVE_output_vectors_o_t chord{1, h, 0, 0};
        if (PK_CURVE_output_vectors(curve, interval, &chord, &n, &sampled) != PK_ERROR_no_errors)
            return false;
        // hold frees the kernel's sample array when this loop pass ends, after the copy into
        // edgePoints.
        kglpsKernelArray<PK_VECTOR_t> hold(sampled);
        std::vector<PK_VECTOR_t> edgePoints(sampled, sampled + n);
        if (reversed)
            std::reverse(edgePoints.begin(), edgePoints.end());
        if (i + 1 < walked.size())
            edgePoints.pop_back();
        points.insert(points.end(), edgePoints.begin(), edgePoints.end());
    }
    return true;
}

}  // namespace

// Stores the unit and factor before the tolerance is worked out. The scale is refreshed only when
// ScaleToMeters is set; otherwise the earlier scale stays.
double kglpsExport::GetSewTol(unsigned newUnit, double newUnitFactor)
{
    unit = int32_t(newUnit);
    unitFactor = newUnitFactor;
    if (options.ScaleToMeters)
        SetScale();
    return GetSewTol();
}

// Worked numbers with a model tolerance of 1e-8 and a scale of 1000: a bound of 0.01 gives 10, a
// bound of -5 gives 5*1e-8*1000 = 5e-5, and a bound of 0 gives 1e-5.
double kglpsExport::GetSewTol()
{
    const double bound = options.SewGapBound, tolerance = kglpsModelTolerance();
    if (bound > 0)
        return bound * scale;
    if (bound < 0)
        return -bound * tolerance * scale;
    return tolerance * scale;
}

// Sets the unit the same way as GetSewTol(unit, factor), then sews with the list form.
int kglpsExport::SewBodies(std::vector<int>& bodies, unsigned newUnit, double newUnitFactor)
{
    if (bodies.empty())
        return 1;
    unit = int32_t(newUnit);
    unitFactor = newUnitFactor;
    if (options.ScaleToMeters)
        SetScale();
    return SewBodies(bodies);
}

// Sews the bodies that are not closed single-face sheets. Those sheets have their second region
// made solid, are left out of the sew and are placed first in the result, ahead of the sewn and
// then the unsewn bodies.
int kglpsExport::SewBodies(std::vector<int>& bodies)
{
    if (bodies.empty())
        return 1;
    const std::vector<int> copy = bodies;
    // Closed single-face sheets become solids and are not sewn.
    std::vector<int> closed, toSew;
    for (int body : bodies) {
        std::vector<int> regions = kglpsAskList(PK_BODY_ask_regions, body);
        if (kglpsAskList(PK_BODY_ask_faces, body).size() == 1 && regions.size() == 2) {
            PK_REGION_make_solid(regions[1]);
            closed.push_back(body);
        } else {
            toSew.push_back(body);
        }
    }
    // With fewer than two bodies to sew, the list is restored as it came in, though any closed
    // sheets have already been turned solid.
    if (toSew.size() < 2) {
        bodies = copy;
        return 1;
    }
    int sewnCount = 0, unsewnCount = 0;
    int *sewn = nullptr, *unsewn = nullptr;
    SewBodies(toSew, GetSewTol(), &sewnCount, &sewn, &unsewnCount, &unsewn);
    // Both holders free the kernel arrays when this function returns.
    kglpsKernelArray<int> holdSewn(sewn), holdUnsewn(unsewn);
    // When the sew returns nothing, the original list is kept.
    if (sewnCount == 0 && unsewnCount == 0) {
        bodies = copy;
        return 1;
    }
    bodies = closed;
    bodies.insert(bodies.end(), sewn, sewn + sewnCount);
    bodies.insert(bodies.end(), unsewn, unsewn + unsewnCount);
    return 1;
}

// When the kernel reports a sew failure, its output arrays are dropped. Every input body that
// still exists is then handed back as unsewn, in newly allocated kernel memory, so the caller
// frees one array just as on success. Answers 1 only on a clean sew.
int kglpsExport::SewBodies(std::vector<int>& bodies, double tolerance, int* sewnCount, int** sewn, int* unsewnCount,
                           int** unsewn)
{
    if (!sewnCount || !sewn || !unsewnCount || !unsewn)
        return 0;
    PK_BODY_sew_bodies_o_t sewOptions{7, PK_LOGICAL_false, PK_LOGICAL_true, PK_LOGICAL_true};
    int problemCount = 0;
    PK_BODY_problem_group_t* problems = nullptr;
    PK_ERROR_code_t error = PK_BODY_sew_bodies(int(bodies.size()), bodies.data(), tolerance, &sewOptions, sewnCount,
                                               sewn, unsewnCount, unsewn, &problemCount, &problems);
    if (error == PK_ERROR_sew_failed) {
        PK_MEMORY_free(*sewn);
        PK_MEMORY_free(*unsewn);
        *sewnCount = 0;
        *sewn = nullptr;
        std::vector<int> alive;
        for (int body : bodies) {
            PK_LOGICAL_t is = 0;
            if (PK_ENTITY_is(body, &is) == PK_ERROR_no_errors && is)
                alive.push_back(body);
        }
        *unsewnCount = int(alive.size());
        *unsewn = nullptr;
        // This branch covers both no surviving bodies and a failed allocation; either leaves an
        // unsewn count of 0.
        if (!alive.empty() && PK_MEMORY_alloc(alive.size() * sizeof(int), reinterpret_cast<void**>(unsewn)) ==
                                  PK_ERROR_no_errors)
            std::copy(alive.begin(), alive.end(), *unsewn);
        else
            *unsewnCount = 0;
    }
    for (int i = 0; i < problemCount; ++i)
        PK_MEMORY_free(problems[i].entities);
    PK_MEMORY_free(problems);
    return error == PK_ERROR_no_errors;
}

// For each face, groups the edges that have a curve into chains of G1 neighbours within
// g1AngleTolerance and merges each chain. Any merge in a body is followed by removal of redundant
// topology across that body.
int kglpsExport::MergeEdges(std::vector<int>& bodies, unsigned newUnit, double newUnitFactor, double g1AngleTolerance)
{
    unit = int32_t(newUnit);
    unitFactor = newUnitFactor;
    if (options.ScaleToMeters)
        SetScale();
    const double tolerance = kglpsModelTolerance() * scale;
    if (tolerance < kSmallestMergeTolerance)
        return 0;
    for (int body : bodies) {
        bool merged = false;
        for (int face : kglpsAskList(PK_BODY_ask_faces, body)) {
            // Edges with a curve, each used in at most one chain.
            std::vector<int> candidates;
            for (int edge : kglpsAskList(PK_FACE_ask_edges, face)) {
                PK_EDGE_type_t type{};
                if (PK_EDGE_ask_type(edge, &type) == PK_ERROR_no_errors && type.curve == PK_EDGE_type_curve_c)
                    candidates.push_back(edge);
            }
            std::vector<bool> used(candidates.size(), false);
            std::vector<std::vector<int>> chains;
            // Each unused candidate seeds one chain. Edges it pulls in are marked, so no edge
            // joins two chains. Found edges that are not candidates of this face are left out.
            for (size_t c = 0; c < candidates.size(); ++c) {
                if (used[c])
                    continue;
                used[c] = true;
                int n = 0;
                int* found = nullptr;
                if (PK_EDGE_find_g1_edges(candidates[c], g1AngleTolerance, nullptr, &n, &found) != PK_ERROR_no_errors)
                    continue;
                kglpsKernelArray<int> hold(found);
                if (n < 2)
                    continue;
                std::vector<int> chain{candidates[c]};
                for (int i = 0; i < n; ++i) {
                    auto at = std::find(candidates.begin(), candidates.end(), found[i]);
                    size_t k = size_t(at - candidates.begin());
                    if (at != candidates.end() && !used[k]) {
                        used[k] = true;
                        chain.push_back(found[i]);
                    }
                }
                if (chain.size() >= 2)
                    chains.push_back(chain);
            }
            for (const std::vector<int>& chain : chains)
                merged = MergeEdgeChain(&face, chain, options.MergeEdgesAlsoClosed, tolerance) || merged;
        }
        if (merged) {
            PK_TOPOL_track_r_t tracking{};
            if (PK_TOPOL_delete_redundant_2(1, &body, &tracking) == PK_ERROR_no_errors)
                TrackAndFree(tracking);
        }
    }
    return 1;
}

// Copies the chain into a wire body, orients it, samples it and fits one B-curve through the
// points. PK_FACE_change then puts that curve on every chain edge. The face is rolled back to a
// partition mark unless the change succeeds with an ok status and the face's edge count is
// unchanged. The wire is deleted on every path after it is made.
int kglpsExport::MergeEdgeChain(int* face, const std::vector<int>& chain, int alsoClosed, double tolerance)
{
    if (chain.size() < 2)
        return 1;
    int wire = 0;
    PK_TOPOL_track_r_t copyTracking{};
    if (PK_EDGE_make_wire_body(int(chain.size()), chain.data(), &wire, &copyTracking) != PK_ERROR_no_errors || !wire)
        return 0;
    TrackAndFree(copyTracking);

    // Ends of the chain: vertices of a single edge, with that edge's sense there.
    std::vector<std::pair<int, int>> ends;  // vertex, sense
    for (int vertex : kglpsAskList(PK_BODY_ask_vertices, wire)) {
        int n = 0;
        int* edges = nullptr;
        PK_LOGICAL_t* senses = nullptr;
        PK_VERTEX_ask_oriented_edges(vertex, &n, &edges, &senses);
        if (n == 1)
            ends.push_back({vertex, senses[0]});
        PK_MEMORY_free(edges);
        PK_MEMORY_free(senses);
    }
    // A wire with no single-edge vertex is a loop. Loops are merged only when alsoClosed is set.
    const bool closed = ends.empty();
    int start = 0, startEdge = 0;
    if (closed) {
        if (!alsoClosed)
            return DropWire(wire);
        std::vector<int> vertices = kglpsAskList(PK_BODY_ask_vertices, wire);
        start = vertices.empty() ? 0 : vertices[0];
        int n = 0;
        int* edges = nullptr;
        PK_LOGICAL_t* senses = nullptr;
        if (!start || PK_VERTEX_ask_oriented_edges(start, &n, &edges, &senses) != PK_ERROR_no_errors || n == 0) {
            PK_MEMORY_free(edges);
            PK_MEMORY_free(senses);
            return DropWire(wire);
        }
        // Prefers an edge whose sense at start is false. When every sense is true, the first edge
        // is reversed instead.
        auto leaving = std::find(senses, senses + n, PK_LOGICAL_false);
        startEdge = leaving != senses + n ? edges[leaving - senses] : edges[0];
        if (leaving == senses + n)
            PK_EDGE_reverse_2(startEdge);
        PK_MEMORY_free(edges);
        PK_MEMORY_free(senses);
    } else {
        // Prefers an end where its edge's sense is false. Otherwise the first end is used and its
        // edge is reversed.
        auto leaving = std::find_if(ends.begin(), ends.end(), [](auto e) { return !e.second; });
        start = leaving != ends.end() ? leaving->first : ends[0].first;
        startEdge = LeavingEdge(start, nullptr);
        if (leaving == ends.end())
            PK_EDGE_reverse_2(startEdge);
    }
    // Makes the other wire edges follow the start edge's direction, so the walk and the samples
    // run one way.
    PK_EDGE_propagate_orientation(startEdge);

    // Half the tolerance is both the sampling chord and the fit tolerance. For example, 1e-5 gives
    // 5e-6.
    const double h = tolerance / 2;
    std::vector<PK_VECTOR_t> points;
    if (!ChainPoints(WalkWire(start, closed), h, points))
        return DropWire(wire);
    DropWire(wire);
    if (points.size() < 2)
        return 0;

    PK_BCURVE_create_spline_o_t splineOptions{2, h, closed ? PK_LOGICAL_true : PK_LOGICAL_false};
    PK_BCURVE_spline_r_t spline{};
    PK_ERROR_code_t error = PK_BCURVE_create_spline_2(int(points.size()), points.data(), &splineOptions, &spline);
    // The fit is accepted only when it succeeds with an ok status, gives exactly one B-curve, and
    // that curve is not reported closed.
    bool fitted = error == PK_ERROR_no_errors && spline.status == PK_bcurve_spline_ok_c && spline.n_bcurves == 1 &&
                  spline.properties[0] != PK_bcurve_closed_c;
    int curve = fitted ? spline.bcurves[0] : 0;
    PK_BCURVE_spline_r_f(&spline);
    if (!curve)
        return 0;

    int partition = 0, mark = 0;
    PK_SESSION_ask_curr_partition(&partition);
    // The mark is taken before the face changes, so a failed or rejected change can be undone.
    PK_PARTITION_make_pmark(partition, &mark);
    const size_t edgeCount = kglpsAskList(PK_FACE_ask_edges, *face).size();
    std::vector<int> curves(chain.size(), curve);
    PK_FACE_change_t change{PK_FACE_change_edges_c};
    // Each chain edge is paired with the same fitted curve.
    PK_FACE_change_o_t changeOptions{14, int(chain.size()), chain.data(), curves.data(), 2 * tolerance};
    PK_TOPOL_track_r_t tracking{};
    PK_TOPOL_local_r_t local{};
    error = PK_FACE_change(1, face, tolerance, &change, &changeOptions, &tracking, &local);
    TrackAndFree(tracking);
    bool changed = error == PK_ERROR_no_errors &&
                   (local.status == PK_local_status_ok_c || local.status == PK_local_status_ok_tolerant_c) &&
                   kglpsAskList(PK_FACE_ask_edges, *face).size() == edgeCount;
    PK_TOPOL_local_r_f(&local);
    if (!changed)
        PK_PMARK_goto(mark);
    // The mark is deleted on both paths, after any rollback.
    PK_PMARK_delete(mark);
    // The new edges hold the curve's geometry; the free curve itself is not wanted.
    PK_ENTITY_delete(1, &curve);
    return changed;
}
