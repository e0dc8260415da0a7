// The polygon-mesh kind's messages: life cycle, saving and loading, and what the generic
// point-editing code asks of the mesh's vertices.
#include "mesh/kinds/LK_PolyMesh.h"

#include <new>

#include "core/kglBBox.h"
#include "mesh/kinds/kglMeshKernel.h"
#include "scene/kglLeaf.h"

namespace {

// The point-editing code moves x, y and z through these addresses; the vertex keeps its
// position as three doubles at the same place.
kglVector4* PositionAddress(kglLKLD_PM_WVert* v) { return reinterpret_cast<kglVector4*>(v->vPos); }

}  // namespace

intptr_t LK_PolyMesh::Proc(uint32_t message, intptr_t a, intptr_t b)
{
    switch (message) {
    case LK_MSG_RELEASE:
        Send(LK_MSG_RESET);
        // After delete this the case returns straight away and uses no member.
        delete this;
        return 0;
    case LK_MSG_CLONE: return Clone();
    case LK_MSG_RESET: data.Clear(); return 1;
    case LK_MSG_DRAW: return Draw();
    case LK_MSG_SAVE:
        return kglMeshSaveLdat(reinterpret_cast<kglStream*>(a), [&](kglStream* s) { return data.Write(s); });
    case LK_MSG_LOAD:
        // The chunk size given by kglMeshLoadLdat is not passed on to data.Read.
        return kglMeshLoadLdat(reinterpret_cast<kglStream*>(a), [&](kglStream* s, uint32_t) { return data.Read(s); });
    case LK_MSG_GET_SELECTED:
        // b, when non-null, receives one normal per point in the face-vertex case; see
        // GetSelected.
        return GetSelected(reinterpret_cast<kglFastMesh<kglVector4*>*>(a), reinterpret_cast<kglFastMesh<kglVector4>*>(b));
    case 8: return data.nSelVert;
    case LK_MSG_GET_DATA: return kglMsgArg(&data);
    case LK_MSG_GET_KIND: return kglPolyMeshKind;
    case LK_MSG_DEFAULT_NAME: return kglMsgArg(kglMeshDefaultName(pLeaf, kglPolyMeshKind, "PolyMesh #%d"));
    // a is a move spread or null; see SelectedEdited.
    case 17: SelectedEdited(reinterpret_cast<const kglPMMoveSpread*>(a)); return 0;
    case LK_MSG_SET_LEAF: pLeaf = reinterpret_cast<kglLeaf*>(a); return 0;
    case LK_MSG_INVALIDATE: Invalidate(b); return 0;
    case LK_MSG_BOUNDING_BOX:
    case LK_MSG_TIGHT_BOX:
        // With a null a nothing is written. LK_MSG_BOUNDING_BOX then returns 0, while
        // LK_MSG_TIGHT_BOX still returns 1.
        if (a)
            *reinterpret_cast<kglBBox*>(a) = *data.GetBBox(reinterpret_cast<const kglMatrix44*>(b));
        return a || message == LK_MSG_TIGHT_BOX ? 1 : 0;
    case LK_MSG_COPY_FROM: {
        // The mesh is reset even when a is not a polygon-mesh kernel, and 1 is returned in every
        // case.
        auto* other = dynamic_cast<LK_PolyMesh*>(reinterpret_cast<kglLeafKernel*>(a));
        Send(LK_MSG_RESET);
        if (other)
            data.Copy(&other->data, nullptr);
        return 1;
    }
    case LK_MSG_ENUM_POINTS: return EnumPoints(reinterpret_cast<kglFastMesh<kglVector4>*>(a));
    case 46: return PointAddresses(reinterpret_cast<kglFastMesh<kglVector4*>*>(a));
    case 48:
        // Every cache is marked out of date, and edges are classified again when the mesh asks for
        // it. Invalidate(0) then sets every dirty bit and flags the leaf changed.
        data.InvalidateAll();
        if (data.nFlags & PM_MESH_RECLASSIFY)
            kglRingForEach(data.pEdges, [&](kglLKLD_PM_WEdge* e) { e->ClassifySmooth(data.dSmoothAngle); });
        Invalidate(0);
        return 0;
    case 49:
        if (kglLKLD_PM_WVert* v = VertAt(a))
            b ? data.SelectVert(v) : data.DeselectVert(v);
        return 0;
    case 50: {
        kglLKLD_PM_WVert* v = VertAt(a);
        // For a selected vertex this returns the PM_SELECTED bit itself, not 1. A missing vertex
        // gives 0.
        return v ? v->nFlags & PM_SELECTED : 0;
    }
    case 51:
        kglRingForEach(data.pVerts, [&](kglLKLD_PM_WVert* v) { a ? data.SelectVert(v) : data.DeselectVert(v); });
        return 0;
    case 52: return ReportSelection(reinterpret_cast<kglFastMesh<unsigned char>*>(a));
    case LK_MSG_DRAW_GDI: return DrawPage(reinterpret_cast<kglDrawGDIInfo*>(a));
    // Nonzero only when faces, edges and vertices all count zero.
    case 72: return data.nFaces == 0 && data.nEdges == 0 && data.nVertices == 0;
    case LK_MSG_DRAW_HIT: return DrawHit(reinterpret_cast<const kglHitRecord*>(a));
    default: return DefaultProc(message, a, b);
    }
}

intptr_t LK_PolyMesh::Clone()
{
    // nothrow new turns lack of memory into a 0 result instead of an exception.
    auto* clone = new (std::nothrow) LK_PolyMesh;
    if (!clone)
        return 0;
    clone->Send(LK_MSG_RESET);
    if (!clone->data.Copy(&data, nullptr)) {
        // Release resets and deletes the clone.
        clone->Send(LK_MSG_RELEASE);
        return 0;
    }
    return kglMsgArg(static_cast<kglLeafKernel*>(clone));
}

// Clears points, and normals when given, then fills points with position addresses chosen by
// data.nSelMode: 0 gives selected vertices, 1 the ends of selected edges, 2 the vertices of
// selected faces. Any other mode with normals gives the vertices of selected faces, each vertex's
// normal at the same index; without normals it falls back to selected vertices. Returns 0 on a
// null points or any failure, possibly with the lists part-filled.
int LK_PolyMesh::GetSelected(kglFastMesh<kglVector4*>* points, kglFastMesh<kglVector4>* normals)
{
    if (!points)
        return 0;
    points->SetCount(0, 0);
    if (normals)
        normals->SetCount(0, 0);
    // The caller is about to move the points.
    data.nDirty |= PM_MESH_DIRTY_FACE_BLOCK | PM_MESH_DIRTY_EDGE_BLOCK;
    kglFastMesh<double*> positions;
    int collected;
    switch (data.nSelMode) {
    case 0: collected = data.GetSelectedVertPosPtrs(&positions); break;
    case 1: collected = data.GetSelectedEdgeVertPosPtrs(&positions); break;
    case 2: collected = data.GetSelectedFaceVertPosPtrs(&positions); break;
    default:
        if (!normals) {
            collected = data.GetSelectedVertPosPtrs(&positions);
            break;
        }
        {
            kglFastMesh<kglLKLD_PM_WVert*> verts;
            if (!data.GetVertsOfSelectedFaces(&verts) || !points->SetCount(verts.GetCount(), 0) ||
                !normals->SetCount(verts.GetCount(), 0))
                return 0;
            for (uint32_t i = 0; i < verts.GetCount(); ++i) {
                (*points)[i] = PositionAddress(verts[i]);
                verts[i]->GetNormal(&(*normals)[i]);
            }
            return 1;
        }
    }
    if (!collected || !points->SetCount(positions.GetCount(), 0))
        return 0;
    for (uint32_t i = 0; i < positions.GetCount(); ++i)
        (*points)[i] = reinterpret_cast<kglVector4*>(positions[i]);
    return 1;
}

void LK_PolyMesh::ClassifyEdgesAt(kglLKLD_PM_WVert* v)
{
    // Every edge linked to v is classified again against data.dSmoothAngle.
    kglRingForEach(v->pLinks, [&](kglLKLD_PM_WLink* l) { l->pEdge->ClassifySmooth(data.dSmoothAngle); });
}

void LK_PolyMesh::SelectedEdited(const kglPMMoveSpread* spread)
{
    const bool reclassify = data.nFlags & PM_MESH_RECLASSIFY;
    if (spread && !reclassify) {
        data.MarkMoved(*spread);
        Invalidate(0);
        return;
    }
    auto touch = [](kglLKLD_PM_WFace* f) {
        if (f) {
            f->nDirty |= PM_DIRTY_FACE_ALL;
            f->InvalidateVerts();
        }
    };
    switch (data.nSelMode) {
    case 0:
        // A selected vertex dirties its own normal, its faces, and the normal of the vertex at the
        // far end of each linked edge.
        kglRingForEach(data.pVerts, [&](kglLKLD_PM_WVert* v) {
            if (!(v->nFlags & PM_SELECTED))
                return;
            v->nDirty |= PM_DIRTY_NORMAL;
            v->InvalidateFaces();
            kglRingForEach(v->pLinks, [&](kglLKLD_PM_WLink* l) { l->pEdge->OtherVert(v)->nDirty |= PM_DIRTY_NORMAL; });
            if (reclassify)
                ClassifyEdgesAt(v);
        });
        break;
    case 1:
        kglRingForEach(data.pEdges, [&](kglLKLD_PM_WEdge* e) {
            if (!(e->nFlags & PM_SELECTED))
                return;
            // touch skips a null side, so a border edge dirties only its one face.
            touch(e->pLeftFace);
            touch(e->pRightFace);
            if (reclassify) {
                ClassifyEdgesAt(e->pHeadVert);
                ClassifyEdgesAt(e->pTailVert);
            }
        });
        break;
    case 2:
        kglRingForEach(data.pFaces, [&](kglLKLD_PM_WFace* f) {
            if (!(f->nFlags & PM_SELECTED))
                return;
            touch(f);
            kglRingForEach(f->pLinks, [&](kglLKLD_PM_WLink* l) {
                kglLKLD_PM_WEdge* e = l->pEdge;
                touch(e->OtherFace(f));
                // An edge with a face on each side is classified once, from the side that is not
                // f. A border edge of f is not classified.
                for (kglLKLD_PM_WFace* side : {e->pLeftFace, e->pRightFace})
                    if (reclassify && side && side != f)
                        e->ClassifySmooth(data.dSmoothAngle);
            });
        });
        break;
    default: break;
    }
    // Invalidate(0) then overwrites nDirty with every bit, on top of the marks made above.
    Invalidate(0);
}

void LK_PolyMesh::Invalidate(intptr_t options)
{
    // Bit 0 keeps the display blocks: only a missing block is built again.
    data.nDirty = (options & 1) ? 0x20u : uint32_t(PM_DIRTY_ALL);
    if (pLeaf)
        pLeaf->leafFlags |= LEAF_FLAG_CHANGED;
}

int LK_PolyMesh::EnumPoints(kglFastMesh<kglVector4>* out)
{
    if (!out)
        return 0;
    // After the first failed Append no further points are appended.
    bool grown = true;
    kglRingForEach(data.pVerts, [&](kglLKLD_PM_WVert* v) {
        kglVector4 p;
        grown = grown && out->Append(*v->GetPos(&p));
    });
    // The count returned is data.nVertices, not the number appended.
    return grown ? int(data.nVertices) : 0;
}

int LK_PolyMesh::PointAddresses(kglFastMesh<kglVector4*>* out)
{
    if (!out)
        return 0;
    // Existing entries in out are kept. The vertex addresses fill the nVertices slots added after
    // them, in ring order.
    const uint32_t from = out->GetCount();
    if (!out->SetCount(from + data.nVertices, 0))
        return 0;
    uint32_t i = from;
    kglRingForEach(data.pVerts, [&](kglLKLD_PM_WVert* v) { (*out)[i++] = PositionAddress(v); });
    return 1;
}

kglLKLD_PM_WVert* LK_PolyMesh::VertAt(intptr_t index)
{
    // Indices count along the vertex ring from data.pVerts, so index 0 is pVerts and reaching
    // index n walks n links.
    if (index < 0 || uint64_t(index) >= data.nVertices)
        return nullptr;
    kglLKLD_PM_WVert* v = data.pVerts;
    for (intptr_t i = 0; i < index; ++i)
        v = v->pNext;
    return v;
}

int LK_PolyMesh::ReportSelection(kglFastMesh<unsigned char>* out)
{
    if (!out)
        return 0;
    bool ok = true;
    // Appends one byte per vertex in ring order after what out holds. A failed append stops
    // further appends and gives 0.
    kglRingForEach(data.pVerts, [&](kglLKLD_PM_WVert* v) {
        ok = ok && out->Append((v->nFlags & PM_SELECTED) ? 1 : 0);
    });
    return ok ? 1 : 0;
}
