// Face and edge blocks of the polygon mesh.
#include "mesh/kinds/kglPolyMeshDraw.h"

#include "KGL_Lorix/kglLorix.h"
#include "KGL_Lorix/kglLorixTess.h"

namespace {

// Ends one primitive's run in a face's stream, which holds each primitive's kind, then its vertex
// pointers, then this marker.
constexpr uintptr_t kRunEnd = 0xFFFFFFFF;

// The one tessellation callback: draws what the tessellator makes and, while a face is being
// tessellated, records it in that face's stream. Drawing runs on the main thread only, one
// face at a time.
class PolyTessCallback final : public kglLX_TessCallback {
public:
    // The kind goes first so that Replay can reopen the same primitive before its corners.
    void Begin(kglLX_Primitives kind) override
    {
        display->BeginPrimitive(kind, 0);
        if (target)
            target->Append(kind);
    }
    // data is the address of a corners entry passed by Tessellate; only the vertex pointer is
    // recorded, so a replay sends the vertex's position and normal as they are at that later time.
    void Vertex(void* data) override
    {
        const auto* corner = static_cast<const kglLKLD_PM_FaceVert*>(data);
        display->VertexNormal(corner->vNormal);
        display->AddVertex(corner->vPos);
        if (target)
            target->Append(reinterpret_cast<uintptr_t>(corner->pVert));
    }
    void End() override
    {
        display->EndPrimitive();
        if (target)
            target->Append(kRunEnd);
    }

    kglLorix* display = nullptr;
    // Non-null only while Tessellate runs one face's polygon; otherwise the callbacks draw without
    // recording.
    kglFastMesh<uintptr_t>* target = nullptr;
};

PolyTessCallback tessCallback;
// Its entries' addresses are the tessellator's vertex data, so it is resized only before a polygon
// begins.
kglFastMesh<kglLKLD_PM_FaceVert> corners;  // grown to the largest face so far, never shrunk

// The tessellator of one block build, made by its display when a face first needs it: a
// tessellator kept longer could outlive the display that made it.
class BlockTesselator {
public:
    explicit BlockTesselator(kglLorix& d) : display(d) {}
    ~BlockTesselator()
    {
        if (tess)
            display.DeleteTesselator(tess);
    }
    // Creates the tessellator on the first face that needs one; when creation fails it answers
    // null and Tessellate leaves that face undrawn and still dirty.
    kglLX_Tesselator* Get()
    {
        if (!tess)
            tess = display.CreateTesselator(tessCallback);
        tessCallback.display = &display;
        return tess;
    }

private:
    kglLorix& display;
    kglLX_Tesselator* tess = nullptr;
};

// A flat mesh gives every corner its face's normal; otherwise each corner takes the vertex's
// normal on face f.
kglVector4 CornerNormal(kglLKLD_PolyMesh& mesh, kglLKLD_PM_WVert* v, kglLKLD_PM_WFace* f)
{
    kglVector4 n;
    return (mesh.nFlags & PM_MESH_FLAT) ? *f->GetNormal(&n) : *v->GetCornerNormal(&n, f);
}

void SendCorner(kglLorix& display, kglLKLD_PolyMesh& mesh, kglLKLD_PM_WVert* v, kglLKLD_PM_WFace* f)
{
    kglVector4 p;
    display.VertexNormal(CornerNormal(mesh, v, f));
    display.AddVertex(*v->GetPos(&p));
}

// Fills the face's stream with its three vertices; false when the walk fails.
bool CacheTriangle(kglLKLD_PM_WFace* f)
{
    // A triangle's stream is just its three vertex pointers, with no kind or marker, since the
    // triangle branch of kglPolyMeshDrawFaces reads it directly. On failure the dirty flag stays
    // set, the face is skipped, and the next build retries.
    kglFastMesh<kglLKLD_PM_WVert*> verts;
    if (!f->GetVerts(&verts, 0) || verts.GetCount() != 3 || !f->mshVerts.SetCount(3, 0))
        return false;
    for (uint32_t i = 0; i < 3; ++i)
        f->mshVerts[i] = reinterpret_cast<uintptr_t>(verts[i]);
    f->nDirty &= ~PM_DIRTY_FACE_VERTS;
    return true;
}

void Tessellate(kglLorix& display, BlockTesselator& tesselator, kglLKLD_PolyMesh& mesh, kglLKLD_PM_WFace* f)
{
    kglFastMesh<kglLKLD_PM_WVert*> verts;
    kglLX_Tesselator* tess = tesselator.Get();
    if (!tess || !f->GetVerts(&verts, 0))
        return;
    if (corners.GetCount() < verts.GetCount() && !corners.SetCount(verts.GetCount(), 0))
        return;
    for (uint32_t i = 0; i < verts.GetCount(); ++i) {
        kglVector4 p;
        corners[i] = {CornerNormal(mesh, verts[i], f), *verts[i]->GetPos(&p), verts[i]};
    }
    f->mshVerts.SetCount(0, 0);
    tessCallback.target = &f->mshVerts;
    display.TessBeginPolygon(tess);
    for (uint32_t i = 0; i < verts.GetCount(); ++i)
        display.TessVertex(tess, corners[i].vPos, &corners[i]);
    display.TessEndPolygon(tess);
    tessCallback.target = nullptr;
    f->nDirty &= ~PM_DIRTY_FACE_VERTS;
}

// Example: {Triangles, a, b, c, kRunEnd} opens a triangle primitive, sends a, b and c, closes it,
// and the final ++i steps over the marker to the end.
void Replay(kglLorix& display, kglLKLD_PolyMesh& mesh, kglLKLD_PM_WFace* f)
{
    const kglFastMesh<uintptr_t>& stream = f->mshVerts;
    for (uint32_t i = 0; i < stream.GetCount();) {
        display.BeginPrimitive(kglLX_Primitives(stream[i++]), 0);
        for (; i < stream.GetCount() && stream[i] != kRunEnd; ++i)
            SendCorner(display, mesh, reinterpret_cast<kglLKLD_PM_WVert*>(stream[i]), f);
        display.EndPrimitive();
        ++i;
    }
}

}  // namespace

// Consecutive triangle faces share one open triangle primitive; a larger face closes it first,
// because tessellation and replay open their own. The hook, given each face, skips it by answering
// nonzero.
void kglPolyMeshDrawFaces(kglLorix& display, kglLKLD_PolyMesh& mesh, int drawMode)
{
    BlockTesselator tesselator(display);
    bool open = false;
    auto close = [&] {
        if (open)
            display.EndPrimitive();
        open = false;
    };
    kglRingForEach(mesh.pFaces, [&](kglLKLD_PM_WFace* f) {
        if (mesh.pfnDrawEdge && mesh.pfnDrawEdge(mesh.pHookData, drawMode, f))
            return;
        if (f->nLinks == 3) {
            if ((f->nDirty & PM_DIRTY_FACE_VERTS) && !CacheTriangle(f))
                return;
            if (!open)
                display.BeginPrimitive(kglLX_Triangles, 0);
            open = true;
            for (uintptr_t v : f->mshVerts)
                SendCorner(display, mesh, reinterpret_cast<kglLKLD_PM_WVert*>(v), f);
            return;
        }
        close();
        if (f->nDirty & PM_DIRTY_FACE_VERTS)
            Tessellate(display, tesselator, mesh, f);
        else
            Replay(display, mesh, f);
    });
    // Closes the primitive left open by trailing triangle faces.
    close();
}

// Each edge the hook does not skip adds its head and tail as one line of the single line
// primitive.
void kglPolyMeshDrawEdges(kglLorix& display, kglLKLD_PolyMesh& mesh, int drawMode)
{
    display.BeginPrimitive(kglLX_Lines, 0);
    kglRingForEach(mesh.pEdges, [&](kglLKLD_PM_WEdge* e) {
        if (mesh.pfnDrawEdge && mesh.pfnDrawEdge(mesh.pHookData, drawMode, e))
            return;
        kglVector4 p;
        display.AddVertex(*e->pHeadVert->GetPos(&p));
        display.AddVertex(*e->pTailVert->GetPos(&p));
    });
    display.EndPrimitive();
}
