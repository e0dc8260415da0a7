// Validation of the bodies before they are saved, healing of edge precision, and the repairs of
// faulty bodies, degenerate or self-crossing curves, and surfaces the kernel refuses.
#include <algorithm>
#include <cmath>

#include "kgl_ps/kglpsExportHelpers.h"
#include "kgl_ps/kglpsExporter.h"
#include "kgl_ps/kglpsKernel.h"
#include "kgl_ps/kglpsUtils.h"

namespace {

// Largest gap, per coordinate, at which two control points of a B-surface still count as one
// point. For example, (1, 2, 3) and (1, 2, 3 + 5e-15) are the same point, while a gap of 1e-13 in
// any coordinate makes them distinct.
constexpr double kSamePoint = 1e-14;

// If the type query fails, the body counts as not solid, so a failed query can never help a part
// set pass ValidateParts.
bool IsSolid(int body)
{
    PK_TOKEN_t type = 0;
    return PK_BODY_ask_type(body, &type) == PK_ERROR_no_errors && type == PK_BODY_type_solid_c;
}

// Passes the tracking record to kglpsUtils::TrackFID, then releases the kernel memory behind it.
// The record must not be used after this call.
void TrackAndFree(PK_TOPOL_track_r_t& tracking)
{
    kglpsUtils::TrackFID(tracking);
    PK_TOPOL_track_r_f(&tracking);
}

// The first fault state of a check of the geometry, or 0.
PK_TOKEN_t FirstFault(int geometry)
{
    std::vector<PK_check_fault_s> faults;
    // Answers 0 when CheckGeom answers nonzero or lists no faults. Otherwise it answers the state
    // of the first listed fault only.
    return kglpsUtils::CheckGeom(geometry, &faults) || faults.empty() ? 0 : faults[0].state;
}

int SheetOf(int surface)
{
    // Makes a sheet body spanning the surface's whole parameter box. Answers 0 if either the box
    // or the sheet cannot be made.
    PK_UVBOX_t box{};
    int body = 0;
    if (PK_SURF_ask_uvbox(surface, &box) != PK_ERROR_no_errors ||
        PK_SURF_make_sheet_body(surface, box, &body) != PK_ERROR_no_errors)
        return 0;
    return body;
}

void Delete(int entity)
{
    // Zero stands for no entity. Callers can therefore pass a result that may never have been
    // made.
    if (entity)
        PK_ENTITY_delete(1, &entity);
}

// Pieces of a surface with no crossings, when the kernel can cut it into such.
std::vector<int> SelfIntersectionPieces(int surface, double tolerance)
{
    // The fix is tried only after the crossings were found without error. The pieces are kept only
    // when the kernel split the surface into pieces and every piece is ok or trimmed. In every
    // other case any pieces made are deleted, and the result is empty.
    PK_geom_find_o_t find{1};
    PK_geom_crossings_t crossings{};
    std::vector<int> kept;
    if (PK_SURF_find_self_int(surface, &find, &crossings) == PK_ERROR_no_errors) {
        PK_geom_fix_o_t fix{1, tolerance, 0.0};
        PK_geom_pieces_t pieces{};
        PK_TOKEN_t result = 0;
        if (PK_SURF_fix_self_int(surface, &fix, &pieces, &result) == PK_ERROR_no_errors &&
            result == PK_fix_self_int_pieces_c) {
            bool sound = std::all_of(pieces.piece_types, pieces.piece_types + pieces.n_pieces, [](PK_TOKEN_t t) {
                return t == PK_fix_piece_ok_c || t == PK_fix_piece_trimmed_c;
            });
            if (sound)
                kept.assign(pieces.pieces, pieces.pieces + pieces.n_pieces);
            else if (pieces.n_pieces)
                PK_ENTITY_delete(pieces.n_pieces, pieces.pieces);
        }
        // Both kernel result records are freed on every path, including when the find or the fix
        // failed.
        PK_geom_pieces_f(&pieces);
    }
    PK_geom_crossings_f(&crossings);
    return kept;
}

}  // namespace

// Answers 1 when the parts meet the solid rules in the options. With neither ForceExactlyOneSolid
// nor ForceOneSolidAtLeast set, any set passes, even an empty one. With only ForceOneSolidAtLeast
// set, one solid anywhere is enough. Only the exactly-one rule can change bodies.
int kglpsExport::ValidateParts(std::vector<int>& bodies)
{
    if (options.DebugLog || options.FileLog)
        dump.OutputPartsStats(bodies);
    if (!options.ForceExactlyOneSolid)
        return !options.ForceOneSolidAtLeast || std::any_of(bodies.begin(), bodies.end(), IsSolid);
    // Non-solids stay untouched and are put back in front of whatever the unite returns.
    std::vector<int> solids, others;
    for (int body : bodies)
        (IsSolid(body) ? solids : others).push_back(body);
    if (solids.empty())
        return 0;
    // A single solid already meets the rule, and bodies is left as it came in.
    if (solids.size() == 1)
        return 1;
    // Unites the first solid with all the others in one call. With solids {a, b, c}, the target is
    // a and the tools are b and c.
    PK_BODY_boolean_o_t unite{17, PK_boolean_unite_c, 1e-5};
    PK_TOPOL_track_r_t tracking{};
    PK_boolean_r_t united{};
    if (PK_BODY_boolean_2(solids[0], int(solids.size() - 1), solids.data() + 1, &unite, &tracking, &united) !=
        PK_ERROR_no_errors) {
        // Both records are freed on this path too. bodies keeps its original contents and the
        // answer is 0.
        PK_TOPOL_track_r_f(&tracking);
        PK_boolean_r_f(&united);
        return 0;
    }
    TrackAndFree(tracking);
    // Solids that stay apart come back as bodies of their own, so none is lost.
    others.insert(others.end(), united.bodies, united.bodies + united.n_bodies);
    bodies = others;
    // The answer is 1 only when the unite leaves one body. Solids that stay apart give two or more
    // bodies and an answer of 0, even though bodies has already been rebuilt.
    const int one = united.n_bodies == 1;
    PK_boolean_r_f(&united);
    return one;
}

// When ForceRepairOnHealing is set, first repairs each body at the scaled model tolerance without
// the check afterwards. Then optimises the edges of every body. The answer is 1 on every path,
// whatever the repairs report.
int kglpsExport::HealBodies(std::vector<int>& bodies)
{
    if (bodies.empty())
        return 1;
    if (options.ForceRepairOnHealing)
        for (int body : bodies)
            RepairBody(body, kglpsModelTolerance() * scale, 0);
    double largest = 0;
    for (int body : bodies)
        HealBodyEdges(body, &largest);
    return 1;
}

// For each edge, tries PK_EDGE_optimise. It records the precision after the call when the kernel
// reports an improvement, and the precision before it otherwise, then writes out the largest over
// the body. An edge whose precision query fails adds 0.
int kglpsExport::HealBodyEdges(const int& body, double* largestPrecision)
{
    if (!largestPrecision)
        return 0;
    *largestPrecision = 0;
    for (int edge : kglpsAskList(PK_BODY_ask_edges, body)) {
        double before = 0, after = 0;
        PK_EDGE_ask_precision(edge, &before);
        PK_EDGE_optimise_o_t optimise{1, 0.0, PK_EDGE_optimise_update_c};
        PK_TOKEN_t result = 0;
        bool improved = PK_EDGE_optimise(edge, &optimise, &after, &result) == PK_ERROR_no_errors &&
                        result == PK_EDGE_optimise_improved_c;
        *largestPrecision = std::max(*largestPrecision, improved ? after : before);
    }
    return 1;
}

// Takes the maximum over every edge of every body, skipping edges whose query fails. No bodies, or
// no edges, give 0.
int kglpsExport::AskEdgesPrecision(const std::vector<int>& bodies, double* largestPrecision)
{
    if (!largestPrecision)
        return 0;
    *largestPrecision = 0;
    for (int body : bodies)
        for (int edge : kglpsAskList(PK_BODY_ask_edges, body)) {
            double precision = 0;
            if (PK_EDGE_ask_precision(edge, &precision) == PK_ERROR_no_errors)
                *largestPrecision = std::max(*largestPrecision, precision);
        }
    return 1;
}

// Repairs all edges in one call, then each face on its own. A failed edge repair answers 0 before
// any face is touched. A failed face repair only stops the face loop, and the body can still pass.
// The geometry check runs only when both checkAfter and options.CheckGeomBody are set.
int kglpsExport::RepairBody(const int& body, double tolerance, int checkAfter)
{
    if (!body)
        return 0;
    std::vector<int> edges = kglpsAskList(PK_BODY_ask_edges, body);
    if (!edges.empty()) {
        PK_EDGE_repair_o_t repair{3, PK_LOGICAL_true, tolerance, PK_LOGICAL_true, PK_LOGICAL_true};
        PK_TOPOL_track_r_t tracking{};
        if (PK_EDGE_repair(int(edges.size()), edges.data(), &repair, &tracking) != PK_ERROR_no_errors)
            return 0;
        TrackAndFree(tracking);
    }
    for (int face : kglpsAskList(PK_BODY_ask_faces, body)) {
        PK_FACE_repair_o_t repair{1, PK_LOGICAL_true, PK_LOGICAL_true};
        PK_TOPOL_track_r_t tracking{};
        if (PK_FACE_repair(face, &repair, &tracking) != PK_ERROR_no_errors)
            break;
        TrackAndFree(tracking);
    }
    if (checkAfter && options.CheckGeomBody && !kglpsUtils::CheckBody(body, nullptr))
        return 0;
    return 1;
}

// Appends the fixed pieces to *pieces without clearing it, so pieces from several curves can be
// collected in one list. The fix is tried only after the find succeeds. On failure *pieces is left
// as it was.
int kglpsExport::RepairDegenCurve(int curve, double tolerance, std::vector<int>* pieces)
{
    if (!pieces)
        return 0;
    PK_geom_find_o_t find{1};
    PK_geom_degens_t degens{};
    if (PK_CURVE_find_degens(curve, &find, &degens) != PK_ERROR_no_errors) {
        PK_geom_degens_f(&degens);
        return 0;
    }
    PK_geom_fix_o_t fix{1, tolerance, 0.0};
    PK_geom_pieces_t fixed{};
    bool ok = PK_CURVE_fix_degens(curve, &fix, &fixed) == PK_ERROR_no_errors;
    if (ok)
        pieces->insert(pieces->end(), fixed.pieces, fixed.pieces + fixed.n_pieces);
    PK_geom_pieces_f(&fixed);
    PK_geom_degens_f(&degens);
    return ok;
}

// Works like RepairDegenCurve but for crossings. The fix uses a set tolerance of 1e-5 rather than
// one from the caller.
int kglpsExport::RepairSelfIntersCurve(int curve, std::vector<int>* pieces)
{
    if (!pieces)
        return 0;
    PK_geom_find_o_t find{1};
    PK_geom_crossings_t crossings{};
    PK_geom_pieces_t fixed{};
    bool ok = PK_CURVE_find_self_int(curve, &find, &crossings) == PK_ERROR_no_errors;
    if (ok) {
        PK_geom_fix_o_t fix{1, 1e-5, 0.0};
        ok = PK_CURVE_fix_self_int(curve, &fix, &fixed) == PK_ERROR_no_errors;
        if (ok)
            pieces->insert(pieces->end(), fixed.pieces, fixed.pieces + fixed.n_pieces);
    }
    PK_geom_pieces_f(&fixed);
    PK_geom_crossings_f(&crossings);
    return ok;
}

// Sets *distinct to 1 as soon as one control point differs from the point visited just before it
// by more than kSamePoint in some coordinate. Comparing neighbours is enough: if the points are
// not all equal, some consecutive pair must differ. Answers 1 even when the surface cannot be
// read; *distinct then stays 0.
int kglpsExport::BSurfHasDistinctPoints(const int* surface, int* distinct)
{
    if (!distinct)
        return 0;
    *distinct = 0;
    PK_BSURF_sf_t sf{};
    if (!surface || !*surface || PK_BSURF_ask(*surface, &sf) != PK_ERROR_no_errors)
        return 1;
    const int dim = sf.vertex_dim;
    auto at = [&](int iu, int iv, int k) {
        // Points are stored with u as the outer index. Point (iu, iv) starts at (iu * n_v_vertices
        // + iv) * dim. In a net of 4 by 3 points with dim 4, point (2, 1) starts at (2*3 + 1)*4 =
        // 28.
        const double* v = sf.vertex + (size_t(iu) * size_t(sf.n_v_vertices) + size_t(iv)) * size_t(dim);
        // Rational points carry their weight as the fourth value, and each position coordinate is
        // divided by it.
        return sf.is_rational ? v[k] / v[3] : v[k];
    };
    bool first = true;
    double previous[3] = {0, 0, 0};
    for (int iv = 0; iv < sf.n_v_vertices && !*distinct; ++iv)
        for (int iu = 0; iu < sf.n_u_vertices && !*distinct; ++iu) {
            double p[3] = {at(iu, iv, 0), at(iu, iv, 1), at(iu, iv, 2)};
            for (int k = 0; k < 3 && !first; ++k)
                if (std::abs(p[k] - previous[k]) > kSamePoint)
                    *distinct = 1;
            std::copy(p, p + 3, previous);
            first = false;
        }
    // Frees every array that PK_BSURF_ask filled. This step is reached only after the ask
    // succeeded.
    for (void* array : {static_cast<void*>(sf.vertex), static_cast<void*>(sf.u_knot_mult),
                        static_cast<void*>(sf.v_knot_mult), static_cast<void*>(sf.u_knot), static_cast<void*>(sf.v_knot)})
        PK_MEMORY_free(array);
    return 1;
}

// On success, deletes the old surface, stores the repaired one in *surface and answers 1. On
// failure, *surface is left untouched and the answer is 0. When the net has distinct points, the
// kernel's degeneracy fix is tried first and its first piece is used.
int kglpsExport::RepairDegenSurf(int* surface, double tolerance)
{
    if (!surface)
        return 0;
    int distinct = 0, made = 0;
    BSurfHasDistinctPoints(surface, &distinct);
    if (distinct) {
        PK_geom_find_o_t find{1};
        PK_geom_degens_t degens{};
        if (PK_SURF_find_degens(*surface, &find, &degens) == PK_ERROR_no_errors && degens.n_degens > 0) {
            PK_geom_fix_o_t fix{1, tolerance, 0.0};
            PK_geom_pieces_t fixed{};
            if (PK_SURF_fix_degens(*surface, &fix, &fixed) == PK_ERROR_no_errors && fixed.n_pieces > 0)
                made = fixed.pieces[0];
            PK_geom_pieces_f(&fixed);
        }
        PK_geom_degens_f(&degens);
    }
    if (!made) {
        // All points at one place, nothing found or the fix failed: a fit over the whole box.
        PK_UVBOX_t box{};
        if (PK_SURF_ask_uvbox(*surface, &box) != PK_ERROR_no_errors)
            return 0;
        PK_TOKEN_t result = 0;
        PK_ERROR_code_t error = PK_BSURF_create_fitted(*surface, box, tolerance, &made, &result);
        // A fit that reports anything other than ok is discarded, and any surface it made is
        // deleted.
        if (error != PK_ERROR_no_errors || result != PK_fitted_ok_c) {
            Delete(made);
            return 0;
        }
    }
    if (!made)
        return 0;
    // The old surface is deleted only once a replacement exists.
    Delete(*surface);
    *surface = made;
    return 1;
}

// Rebuilds a closed B-surface as an open one and returns a sheet body for it in *body, deleting
// the input surface on success. If the open copy crosses itself, its pieces become sheets and are
// sewn into one body. Otherwise, or when that fails, a sheet of the whole open copy is used.
int kglpsExport::RepairInvalidClosedSurf(int surface, double tolerance, int* body)
{
    if (!surface || !body)
        return 0;
    PK_BSURF_sf_t sf{};
    int opened = 0;
    std::vector<int> pieces;
    if (PK_BSURF_ask(surface, &sf) == PK_ERROR_no_errors) {
        if (sf.is_u_closed || sf.is_v_closed) {
            // Keeps the same control points and knots and clears only the closure and periodicity
            // flags.
            sf.is_u_closed = sf.is_v_closed = sf.is_u_periodic = sf.is_v_periodic = PK_LOGICAL_false;
            if (PK_BSURF_create(&sf, &opened) == PK_ERROR_no_errors && FirstFault(opened) == PK_check_state_self_int_c)
                pieces = SelfIntersectionPieces(opened, tolerance);
        }
        for (void* array : {static_cast<void*>(sf.vertex), static_cast<void*>(sf.u_knot_mult),
                            static_cast<void*>(sf.v_knot_mult), static_cast<void*>(sf.u_knot),
                            static_cast<void*>(sf.v_knot)})
            PK_MEMORY_free(array);
    }
    if (!pieces.empty()) {
        std::vector<int> sheets;
        for (int piece : pieces) {
            int sheet = SheetOf(piece);
            if (sheet)
                sheets.push_back(sheet);
            else
                Delete(piece);
        }
        int answer = 0;
        // Goes on only if every piece became a sheet. One sheet is taken as it is. Several sheets
        // must sew into exactly one body, or all of them are deleted.
        if (sheets.size() == pieces.size()) {
            if (sheets.size() == 1) {
                answer = sheets[0];
            } else {
                std::vector<int> sewnList = sheets;
                // The list form of SewBodies rewrites sewnList in place, so after the call it
                // holds the resulting bodies rather than the input sheets.
                SewBodies(sewnList);
                if (sewnList.size() == 1)
                    answer = sewnList[0];
                else
                    PK_ENTITY_delete(int(sewnList.size()), sewnList.data());
            }
        }
        if (answer) {
            Delete(opened);
            Delete(surface);
            *body = answer;
            return 1;
        }
    }
    // Fallback, also taken when no pieces were made: the whole open copy as one sheet.
    if (opened) {
        if (int sheet = SheetOf(opened)) {
            *body = sheet;
            Delete(surface);
            return 1;
        }
        // No sheet could be made, so the open copy is dropped. The input surface is kept and the
        // answer is 0.
        Delete(opened);
    }
    return 0;
}
