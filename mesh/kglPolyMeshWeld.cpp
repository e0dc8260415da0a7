// Welding the polygon mesh's border vertices that lie within a tolerance of each other, by a
// rebuild from its polygons, and collapsing faces to their centres with a weld after each.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mesh/kglLKLD_PolyMesh.h"
#include "mesh/kglPolyMeshEdit.h"

namespace {

constexpr uint32_t kGrowStep = 8192;

// Welds as WeldVerts does. The faces of carried, whose uTag holds their place in it counted
// from 1 (every other face 0), are replaced by their rebuilt faces, or by null when the weld
// made them vanish.
int Weld(kglLKLD_PolyMesh& mesh, double tolerance, kglFastMesh<kglLKLD_PM_WVert*>* list,
         std::vector<kglLKLD_PM_WFace*>* carried)
{
    kglFastMesh<kglLKLD_PM_WVert*> candidates;
    if (!std::isfinite(tolerance))
        return 0;
    if (list) {
        for (kglLKLD_PM_WVert* v : *list)
            if ((v->nFlags & PM_VERT_BORDER) && !candidates.Append(v))
                return 0;
    } else if (!mesh.GetBorderVerts(&candidates)) {
        return 0;
    }
    if (!candidates.GetCount())
        return 1;
    mesh.NumberVerts(kglPMNoTag, 0);
    kglPMWeldTolerance = tolerance;
    // Sorted along the axis of their largest extent, a strict order: the vertices within the
    // tolerance of one lie in a window after it, and each joins the first vertex before it that
    // joined no other. (The comparison that treats near values as equal is no order: a sort by
    // it can part two vertices at one place, leaving a crack.) A merge sort stays inside the
    // array whatever a position that is no number answers.
    kglVector4 lo, hi;
    candidates[0]->GetPos(&lo);
    hi = lo;
    for (kglLKLD_PM_WVert* v : candidates)
        for (int k = 0; k < 3; ++k) {
            (&lo.x)[k] = std::min((&lo.x)[k], v->vPos[k]);
            (&hi.x)[k] = std::max((&hi.x)[k], v->vPos[k]);
        }
    int axis = 0;
    for (int k = 1; k < 3; ++k)
        if ((&hi.x)[k] - (&lo.x)[k] > (&hi.x)[axis] - (&lo.x)[axis])
            axis = k;
    std::stable_sort(candidates.begin(), candidates.end(),
                     [axis](const kglLKLD_PM_WVert* a, const kglLKLD_PM_WVert* b) { return a->vPos[axis] < b->vPos[axis]; });
    const double limit = tolerance * tolerance;
    std::vector<kglLKLD_PM_WVert*> welded;
    std::vector<bool> joined(candidates.GetCount());
    for (uint32_t c = 0; c < candidates.GetCount(); ++c) {
        if (joined[c])
            continue;
        kglVector4 q, p;
        candidates[c]->GetPos(&q);
        for (uint32_t i = c + 1; i < candidates.GetCount() && candidates[i]->vPos[axis] - (&q.x)[axis] < tolerance; ++i)
            if (!joined[i] && candidates[i]->GetPos(&p)->DistanceSquared(q) < limit) {
                joined[i] = true;
                candidates[i]->uTag = c;
                welded.push_back(candidates[i]);
            }
    }
    kglFastMesh<kglVector4> points;
    kglFastMesh<kglVector2> tex;
    kglFastMesh<unsigned int> indices, sizes;
    for (auto* a : {&points.nGrow, &tex.nGrow, &indices.nGrow, &sizes.nGrow})
        *a = kGrowStep;
    bool ok = true;
    uintptr_t next = 0;
    kglRingForEach(mesh.pVerts, [&](kglLKLD_PM_WVert* v) {
        if (v->uTag != kglPMNoTag)
            return;
        kglVector4 p;
        ok = ok && points.Append(*v->GetPos(&p)) && tex.Append({v->rgAttr[0], v->rgAttr[1]});
        v->uTag = next++;
    });
    // The faces are read on the links as they stand, every corner by its representative's point:
    // edges whose ends weld together would mislead the walk round the face.
    for (kglLKLD_PM_WVert* v : welded)
        v->uTag = candidates[uint32_t(v->uTag)]->uTag;
    std::vector<uintptr_t> built;  // the carried place of each polygon, 0 for none
    kglFastMesh<kglLKLD_PM_WVert*> corners;
    kglRingForEach(mesh.pFaces, [&](kglLKLD_PM_WFace* f) {
        if (!ok || f->nLinks < 3 || !f->GetVerts(&corners, 0))
            return;
        const uint32_t first = indices.GetCount();
        for (kglLKLD_PM_WVert* v : corners) {
            const auto index = static_cast<unsigned int>(v->uTag);
            if (indices.GetCount() > first && indices[indices.GetCount() - 1] == index)
                continue;
            ok = ok && indices.Append(index);
        }
        uint32_t n = indices.GetCount() - first;
        if (n > 1 && (indices[first + n - 1] == indices[first] || indices[first + n - 1] == indices[first + n - 2]))
            --n;
        indices.SetCount(first + (n > 2 ? n : 0), 0);
        if (n > 2) {
            ok = ok && sizes.Append(n);
            built.push_back(f->uTag);
        }
    });
    if (!ok)
        return 0;
    const int bTex = mesh.bTexCoords;
    if (!mesh.BuildFromPolygons(&points, &indices, &sizes, bTex ? &tex : nullptr, nullptr))
        return 0;
    mesh.OrientFaces();
    mesh.MarkBorders();
    if (carried) {
        std::fill(carried->begin(), carried->end(), nullptr);
        size_t i = 0;
        kglRingForEach(mesh.pFaces, [&](kglLKLD_PM_WFace* f) {
            if (i < built.size() && built[i] && built[i] <= carried->size())
                (*carried)[built[i] - 1] = f;
            ++i;
        });
    }
    return 1;
}

}  // namespace

int kglLKLD_PolyMesh::WeldVerts(double tolerance, int, kglFastMesh<kglLKLD_PM_WVert*>* verts)
{
    NumberFaces(0, 0);
    return Weld(*this, tolerance, verts, nullptr);
}

int kglLKLD_PolyMesh::CollapseFaces(kglFastMesh<kglLKLD_PM_WFace*>* faces)
{
    kglFastMesh<kglLKLD_PM_WFace*> selected;
    faces = kglPMListOr(*this, faces, selected, &kglLKLD_PolyMesh::GetSelectedFaces);
    if (!faces)
        return 0;
    std::vector<kglLKLD_PM_WFace*> list(faces->begin(), faces->end());
    kglFastMesh<kglLKLD_PM_WVert*> corners, moved;
    kglFastMesh<kglLKLD_PM_WFace*> one;
    for (size_t i = 0; i < list.size() && nFaces > 1; ++i) {
        kglLKLD_PM_WFace* f = list[i];
        if (!f || !f->GetVerts(&corners, 1))
            continue;
        kglVector4 c;
        f->GetCenter(&c);
        NumberVerts(0, 0);
        for (kglLKLD_PM_WVert* v : corners) {
            v->SetPos(c.x, c.y, c.z);
            v->uTag = 1;
        }
        one.SetCount(0, 0);
        if (!one.Append(f) || !DeleteFaces(&one, nullptr))
            continue;
        // The corners that the deletion left, found by their mark: the others are gone.
        if (!moved.SetCount(0, 0))
            return 0;
        kglRingForEach(pVerts, [&](kglLKLD_PM_WVert* v) {
            if (v->uTag == 1)
                moved.Append(v);
        });
        // The weld rebuilds every record: the faces still to collapse are carried across it.
        NumberFaces(0, 0);
        for (size_t k = i + 1; k < list.size(); ++k)
            if (list[k])
                list[k]->uTag = k + 1;
        if (!Weld(*this, 0.0001, &moved, &list))
            return 0;
    }
    return 1;
}
