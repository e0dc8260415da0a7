// Placing the objects along the path: the caches of their start placements and box centres,
// the parameter of each object on the path, and its new local matrix from the path's frame.
#include <algorithm>

#include "core/kglBBox.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglMain.h"
#include "scene/kglTextTable.h"
#include "tools/transform/MT_AlignCurve.h"
#include "tools/transform/kglLeafTightBox.h"
#include "tools/transform/kglPathCurve.h"
#include "tools/transform/kglRandomPlacement.h"

namespace {


// The centre of the leaf's box in its own coordinates: of its tessellated geometry, or the
// kind's own box.
kglVector4 BoxCentre(kglLeaf& leaf, const kglMatrix44& global, bool tight)
{
    // Only `box` is read afterwards; with `tight` set it is filled by the tight-box query using
    // the leaf's global matrix, otherwise the leaf's kernel answers its own bounding box.
    kglBBox box, placed;
    if (tight)
        kglGetLeafTightBox(&box, &placed, &leaf, &global);
    else
        leaf.SendKernel(LK_MSG_BOUNDING_BOX, &box, nullptr);
    // A leaf with an empty box gives its own origin, so that object is placed as under the ORIGIN
    // reference.
    return box.IsEmpty() ? kglVector4{0, 0, 0, 1} : box.GetCenter();
}

}  // namespace

int MT_AlignCurve::ApproximateCurve(kglNCurve& curve, double tolerance, int option)
{
    kglNCurve work, fit;
    // The input is copied before the curve is cleared, so every failure path below returns with
    // the curve emptied.
    const bool copied = work.Copy(curve) && work.IsValid();
    curve.Clear();
    // Degree 3 is requested here; a non-zero answer from the fit counts as failure.
    if (!copied || N_appgca(&work, tolerance, 3, option, 0, &fit, &fit.ctx) != 0)
        return 0;
    return curve.Copy(fit) && curve.IsValid() ? 1 : 0;
}

void MT_AlignCurve::ClearCaches()
{
    centres.Clear();
    placements.Clear();
}

bool MT_AlignCurve::FillCaches()
{
    // Centres are only needed, and only filled, under the BOX_CENTRE reference.
    const bool withCentres = Chosen(reference, 2) == BOX_CENTRE;
    // Filled caches are reused, so later applies search from the start placements rather than from
    // where the last apply put the objects. Switching to BOX_CENTRE with only placements filled
    // refills both.
    if (placements.GetCount() != 0 && (!withCentres || centres.GetCount() != 0))
        return true;
    // Both lists are rebuilt together so entry i of each stays the entry for objects[i].
    ClearCaches();
    for (kglNode* node : objects) {
        kglMatrix44 global;
        node->GetGlobalMatrix(&global, 0);
        if (!placements.Append(global))
            return false;
        auto* leaf = dynamic_cast<kglLeaf*>(node);
        // Under BOX_CENTRE a non-leaf object fails the whole fill, and Apply then moves nothing.
        if (withCentres && (!leaf || !centres.Append(BoxCentre(*leaf, global, box[1] != 0))))
            return false;
    }
    return true;
}

kglMatrix44 MT_AlignCurve::Placed(kglPath& path, double u, uint32_t index)
{
    const kglPathFrame f = path.FrameAt(u);
    kglMatrix44 m = objects[index]->matrix;
    switch (Chosen(orientation, 4)) {
        // KEEP keeps the object's own rotation and scale and only sets its translation to the path
        // point.
        case KEEP:
            m.m[12] = f.point.x;
            m.m[13] = f.point.y;
            m.m[14] = f.point.z;
            break;
        case TANGENT_X:
            // Each tangent case drops the old rotation and scale and builds the matrix from the
            // path point and two frame vectors. The default covers TANGENT_Y and any out-of-range
            // choice.
            m.SetIdentity();
            m.PlaceFrame(f.point, f.t, f.b);
            break;
        case TANGENT_Z:
            m.SetIdentity();
            m.PlaceFrame(f.point, -f.n, -f.b);
            break;
        default:
            m.SetIdentity();
            m.PlaceFrame(f.point, f.n, f.t);
            break;
    }
    if (Chosen(reference, 2) == BOX_CENTRE)
        m.Translate(-centres[index]);
    // The random shift, turn and scatter are added after the path placement.
    kglAddRandomPlacement(m, shift, turn, scatter, random);
    return m;
}

intptr_t MT_AlignCurve::Apply()
{
    kglLeaf* pathLeaf = PathLeaf();
    if (!pathLeaf) {
        if (server)
            server->MessageBox(int(kToolId), kglLoadString(kNoPathText), kMessageKind);
        return 0;
    }
    const double tolerance = kglGetMain()->GetTolerance();
    kglPath path;
    // The caches are filled before the path is built; either failure answers 0 with no object
    // moved.
    if (!FillCaches() || !path.Build(*pathLeaf, tolerance))
        return 0;
    const int mode = Chosen(placement, 3);
    const uint32_t n = objects.GetCount();
    // EVENLY puts the first object at the start and spreads the rest to the end, e.g. length 10
    // with 5 objects gives spacing 2.5. NEAREST, and EVENLY with fewer than 2 objects, get spacing
    // 0.
    if (mode == EVENLY && n >= 2)
        spacing = path.length / (n - 1);
    else if (mode != BY_SPACING)
        spacing = 0;
    if (server)
        server->RefreshParam(this, SPACING, 0);
    // A path without length has every object at its start.
    const double step = path.length > 0 ? spacing / path.length : 0;
    // Starting one step before 0 makes the first increment land exactly at 0, e.g. step 0.25 gives
    // 0, 0.25, 0.5, …
    double u = -step;
    for (uint32_t i = 0; i < n; i++) {
        // The path leaf is never moved, and it does not advance u.
        if (objects[i] == pathLeaf)
            continue;
        // Under BY_SPACING, objects past the path's end are clamped to u = 1 and pile up there.
        // NEAREST searches from the cached start position.
        u = mode == NEAREST ? path.Nearest(placements[i].GetTranslation(), tolerance) : std::clamp(u + step, 0.0, 1.0);
        objects[i]->matrix = Placed(path, u, i);
    }
    // With random ranges in use, the next apply rereads its start placements from the objects as
    // they now stand.
    if (kglRandomRangesUsed(shift, turn, scatter))
        ClearCaches();
    return 1;
}
