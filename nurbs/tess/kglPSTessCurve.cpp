// Curve leaves: kernel edges polylined into display lists, the curves left stale drawn from
// their control points.
#include <algorithm>
#include <cmath>
#include <vector>

#include "KGL_Lorix/kglLorix.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNURBS.h"
#include "nurbs/kglNURBSDrawCallback.h"
#include "nurbs/tess/kglPSTess.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"

namespace {

constexpr uint32_t kMsgOffsetPoints = 62;  // kglOffsetPoints*: the effective control points

// The edges of the bodies polylined into lists tied to their descriptions.
void PolylineEdges(kglLorix* display, kglWorld* world, const int32_t* bodies, int attdef, kglLKLD_NurbsCurve& data)
{
    // Every polyline point is multiplied by this factor. The kernel's coordinates are converted to
    // world units this way.
    const double scale = world->FromUnits(1.0);
    const double tolerance = world->GetShadedTessInfo()->tolerance;
    // The first integer of the array is the body count, and the body tags follow from index 1.
    for (int b = 0; b < bodies[0]; ++b) {
        kglPKArray<PK_EDGE_t> edges;
        // A body whose edges cannot be asked is skipped. Each kglPKArray frees its kernel array at
        // the end of its loop pass, including on continue.
        if (PK_BODY_ask_edges(bodies[1 + b], &edges.n, &edges.items) != PK_ERROR_no_errors)
            continue;
        for (int e = 0; e < edges.n; ++e) {
            const int edge = edges.items[e];
            PK_BOX_t box;
            // An edge without a box is sized as a unit.
            double size = 1.0;
            // The size is the box diagonal: a box spanning 3 by 4 by 0 gives 5.
            if (PK_TOPOL_find_box(edge, &box) == PK_ERROR_no_errors)
                size = std::hypot(box.coord[3] - box.coord[0], box.coord[4] - box.coord[1], box.coord[5] - box.coord[2]);
            PK_CURVE_t curve = 0;
            PK_CLASS_t cls = 0;
            PK_INTERVAL_t interval{};
            if (PK_EDGE_ask_geometry(edge, PK_LOGICAL_true, &curve, &cls, &interval) != PK_ERROR_no_errors || !curve)
                continue;
            // An edge interval shorter than 1e-5 is replaced by the curve's own interval.
            if (interval.value[1] - interval.value[0] < 1e-5)
                PK_CURVE_ask_interval(curve, &interval);
            // The chord tolerance scales with the edge's size and is floored at 1e-5. With
            // tolerance 0.001 and size 5 it is 0.005; with size 0.001 it would be 1e-6, so it is
            // raised to 1e-5.
            PK_CURVE_output_vectors_o_t options{1, std::max(tolerance * size, 1e-5), kglPSAngle, 0};
            kglPKArray<PK_VECTOR_t> points;
            // An edge skipped here keeps its description stale, so DrawStaleCurves draws that
            // curve from its control points instead.
            if (PK_CURVE_output_vectors(curve, interval, &options, &points.n, &points.items) != PK_ERROR_no_errors ||
                points.n == 0 || !display)
                continue;
            std::vector<double> xyz;
            for (int i = 0; i < points.n; ++i)
                for (double c : points.items[i].coord)
                    xyz.push_back(c * scale);
            kglLX_DisplayList* list = display->CreateDisplayList(0);
            if (!list)
                continue;
            // The flat xyz array holds 3 doubles per point, drawn as one line strip of points.n
            // vertices.
            display->DrawVA(kglLX_LineStrip, xyz.data(), nullptr, nullptr, unsigned(points.n), 3, 3, 2);
            display->EndDisplayList();
            // The list, the edge and the description are appended together, so the three arrays
            // stay parallel by index. The description may be null and is still appended to keep
            // that alignment.
            kglLKLD_NurbsCurveDesc* desc = kglPSDescOf(edge, attdef, data.mshpCurves);
            data.mshDrawLists.Append(list);
            data.mshPKEdges.Append(edge);
            data.mshDrawDescs.Append(desc);
            // Clearing bit 1 makes DrawStaleCurves skip this curve, since the edge already covers
            // it.
            if (desc)
                desc->nDrawState &= ~1;
        }
    }
}

// Curves the bodies did not cover are drawn from their own control points.
void DrawStaleCurves(kglLorix* display, kglWorld* world, kglLeaf* leaf, kglLKLD_NurbsCurve& data)
{
    for (uint32_t i = 0; i < data.mshpCurves.GetCount(); ++i) {
        kglLKLD_NurbsCurveDesc* desc = data.mshpCurves[i];
        if (!desc || !(desc->nDrawState & 1))
            continue;
        // Bit 1 of the cache flags is set whenever at least one curve is drawn here.
        data.nCacheFlags |= 1;
        kglPSDeleteList(display, desc->pDisplayList);
        // If there is no display or the list cannot be made, the description is left without a
        // list but is still marked fresh below.
        if (display && (desc->pDisplayList = display->CreateDisplayList(0))) {
            kglOffsetPoints scratch{int32_t(i)};
            // Asks the leaf for the effective control points of curve i through the scratch
            // record. The points are used only when the description is valid.
            leaf->KernelProc(kMsgOffsetPoints, kglMsgArg(&scratch), 0);
            kglFastMesh<kglVector4>* points = desc->IsValid(0) ? scratch.pPoints : nullptr;
            kglNURBS nurbs;
            // When flag bit 1 is set, the points are copied and made periodic, and then the domain
            // is extracted. Otherwise the NURBS attaches the points and knots as they are.
            if (points && (desc->nFlags & 1)) {
                nurbs.Set(points->GetItems(), desc->mshKnots.GetItems(), uint32_t(desc->nOrder), points->GetCount(), 1,
                          nullptr, 0);
                nurbs.MakePeriodic(0);
                nurbs.ExtractDomain(0, 0, 0, 0);
            } else if (points) {
                nurbs.Attach(points, &desc->mshKnots, uint32_t(desc->nOrder), 1, nullptr, 0);
            }
            // With no points the list is still ended, so it stays empty.
            if (points && points->GetCount()) {
                nurbs.SetCurveSteps(world->GetLinesTessInfo()->StepCount(points->GetCount()));
                // Drawn with the display library straight into the open list.
                kglNURBS_DrawCallback toList;
                toList.SetDisplay(display);
                nurbs.SetDrawCallback(&toList);
                // Prepare, Draw and Unprepare must run in this order around the callback, which
                // writes into the open list.
                nurbs.Prepare();
                nurbs.Draw();
                nurbs.Unprepare();
            }
            display->EndDisplayList();
        }
        desc->nDrawState &= ~1;
    }
}

}  // namespace

bool PS_ValidateTess(kglWorld* world, kglLeaf* leaf, kglLKLD_NurbsCurve* data)
{
    if (!world || !leaf || !data)
        return true;
    bool stale = false;
    // Only bit 1 decides staleness for curves. The loop stops testing once one stale curve is
    // found.
    for (uint32_t i = 0; i < data->mshpCurves.GetCount(); ++i)
        stale = stale || (data->mshpCurves[i] && (data->mshpCurves[i]->nDrawState & 1));
    if (!stale)
        return true;
    kglLorix* display = kglGetLorix();
    for (uint32_t i = 0; i < data->mshpCurves.GetCount(); ++i) {
        kglLKLD_NurbsCurveDesc* desc = data->mshpCurves[i];
        // A description with either bit set loses its list and gets both bits set.
        if (desc && (desc->nDrawState & 3)) {
            kglPSDeleteList(display, desc->pDisplayList);
            desc->nDrawState |= 3;
        }
    }
    // All edge lists and their parallel edge and description arrays are emptied, so PolylineEdges
    // rebuilds them from scratch.
    kglPSDeleteLists(display, data->mshDrawLists);
    data->mshPKEdges.Clear();
    data->mshDrawDescs.Clear();
    {
        kglProgramPartition partition;
        if (!data->pPKBodies)
            data->pPKBodies = reinterpret_cast<int32_t*>(leaf->KernelProc(kglMsgExportPK, 0, 0));
        if (data->pPKBodies) {
            // A negative body count is clamped to 0 before realizing the bodies.
            kglRealizeBodies(data->pPKBodies + 1, unsigned(std::max(data->pPKBodies[0], 0)), leaf);
            int attdef = 0;
            // Returning here leaves the lists already deleted and the curves marked stale, so the
            // next draw tries again.
            if (!kglPSFindDescIdDef(&attdef))
                return false;
            // The pre-check's result is not used.
            PS_CreateDLs(data->pPKBodies[0], data->pPKBodies + 1, attdef);
            PolylineEdges(display, world, data->pPKBodies, attdef, *data);
        }
    }
    // This runs after the partition's scope has ended, for every curve still marked stale,
    // including all of them when there are no bodies.
    DrawStaleCurves(display, world, leaf, *data);
    return true;
}
