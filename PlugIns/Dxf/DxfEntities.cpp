// The ENTITIES and BLOCKS sections: the entity dispatch gated by the import options, the run of
// 3DFACE entities gathered into one mesh, block definitions and the references that copy them.
#include "PlugIns/Dxf/DxfBuild.h"

#include <cstdio>
#include <cstring>

#include "PlugIns/kglPluginServices.h"
#include "core/kglString.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"

// Each call gets back the kind of the next entity, which the builder has already read, and passes
// it into the following call. A result of 0 is a read failure. After ENDSEC, the last run of
// 3DFACE entities still has to be built into its mesh.
int DxfReader::ReadEntities()
{
    for (int kind = 0;;) {
        kind = ReadEntity(kind);
        if (kind == DXF_ENDSEC)
            break;
        if (!kind)
            return 0;
    }
    FlushFaceMesh();
    return 1;
}

int DxfReader::ReadEntity(int previousKind)
{
    int kind = previousKind;
    // Only with no entity pending, or after a SEQEND, is a new group pair read to find the next
    // kind.
    if (kind == DXF_NONE || kind == DXF_SEQEND) {
        if (!ReadPair(&code, value, nullptr))
            return 0;
        kind = EntityKind(code, value);
        if (kind == DXF_ENDSEC) {
            state = DXF_STATE_SECTION_END;
            return DXF_ENDSEC;
        }
    }
    // Consecutive 3DFACE entities share one mesh, so any other kind ends the run and builds it
    // first.
    if (faceMesh && kind != DXF_3DFACE)
        FlushFaceMesh();
    return Dispatch(kind, nullptr);
}

// A null target means the entity goes to the top level. When no options are set, the defaults are
// used. A disabled or unknown kind is passed over by SkipEntity, whose result stands in for a
// builder's. nonFinite is reset so an earlier entity's bad number does not affect this one.
int DxfReader::Dispatch(int kind, kglGroup* target)
{
    static const DxfImportOptions defaults;
    const DxfImportOptions& o = options ? *options : defaults;
    nonFinite = 0;
    switch (kind) {
        case DXF_POLYLINE: if (o.polyline) return BuildPolyline(target); break;
        case DXF_3DFACE: if (o.face3d) return Build3dFace(target); break;
        case DXF_CIRCLE: if (o.circle) return BuildCircle(target); break;
        case DXF_ARC: if (o.arc) return BuildArc(target); break;
        case DXF_ELLIPSE: if (o.ellipse) return BuildEllipse(target); break;
        case DXF_LINE: if (o.line) return BuildLine(target); break;
        case DXF_SOLID: if (o.solid) return BuildSolid(target); break;
        case DXF_INSERT: if (o.blocks) return BuildInsert(target); break;
        case DXF_TRACE: if (o.trace) return BuildTrace(target); break;
        case DXF_SPLINE: if (o.spline) return BuildSpline(target); break;
        case DXF_LWPOLYLINE: if (o.lwpolyline) return BuildLwPolyline(target); break;
        case DXF_DIMENSION: if (o.dimension) return BuildDimension(target); break;
        case DXF_3DSOLID:
        case DXF_BODY:
        case DXF_REGION: if (o.solids3d) return BuildAcisSolid(target); break;
        default: break;
    }
    return SkipEntity();
}

// Clears the reader's pointers before building, so no pointer to a leaf deleted below is kept. A
// mesh that fails to build or weld is removed from its parent and deleted. A built mesh gets its
// edges classified with an angle of a quarter of pi. The three buffers are emptied in every case,
// so the next run starts empty.
void DxfReader::FlushFaceMesh()
{
    if (!faceMesh)
        return;
    kglLeaf* leaf = faceLeaf;
    kglLKLD_PolyMesh* mesh = faceMesh;
    faceMesh = nullptr;
    faceLeaf = nullptr;
    // The leaf is in its group already: a mesh that cannot be built leaves it.
    if (!mesh->BuildFromPolygons(&facePoints, &faceIndices, &faceSizes, nullptr, nullptr) ||
        (weldVertices && !mesh->WeldVerts(weldTolerance, 1, nullptr))) {
        if (kglNode* parent = leaf->GetParent())
            parent->Send(NODE_MSG_REMOVE_CHILD, leaf, 0);
        leaf->Delete();
    } else {
        kglFastMesh<kglLKLD_PM_WEdge*> edges;
        if (mesh->GetAllEdges(&edges))
            mesh->ClassifyEdgesByAngle(0.7853981633973, &edges);
    }
    facePoints.Clear();
    faceIndices.Clear();
    faceSizes.Clear();
}

// ReadBlock returns 0 on failure and DXF_ENDSEC at the section's end. Any other value moves on to
// the next block.
int DxfReader::ReadBlocks()
{
    for (;;) {
        int result = ReadBlock();
        if (result == DXF_ENDSEC)
            return 1;
        if (!result)
            return 0;
    }
}

namespace {

kglString* NameOf(kglNode* node)
{
    return reinterpret_cast<kglString*>(node->Send(NODE_MSG_GET_NAME));
}

}  // namespace

kglMatrix44* DxfMatrixOf(kglNode* node)
{
    return reinterpret_cast<kglMatrix44*>(node->Send(NODE_MSG_GET_MATRIX));
}

// Counts the node itself and all its descendants, so a group with two leaves counts 3.
uint64_t DxfCountNodes(kglNode* node)
{
    uint64_t n = 1;
    if (node->IsGroup())
        for (intptr_t i = 0, count = node->GetChildCount(); i < count; i++)
            n += DxfCountNodes(node->GetChild(uint32_t(i)));
    return n;
}

// Skips pairs up to the next group 0, then reads the block's name (group 2, cut to 255 characters)
// and its base point. The group's matrix is translated by minus the base, and CopyBlock later
// reads that translation back. Returns 0 on failure, DXF_ENDSEC, DXF_ENDBLK, or 1 when no group
// could be made.
int DxfReader::ReadBlock()
{
    do {
        if (!ReadPair(&code, value, nullptr))
            return 0;
    } while (code != 0);
    if (EntityKind(code, value) == DXF_ENDSEC) {
        state = DXF_STATE_SECTION_END;
        return DXF_ENDSEC;
    }
    char name[256] = "";
    kglVector4 base(0, 0, 0, 1);
    nonFinite = 0;
    int kind = ReadGroups([&](int c, const char* v) {
        if (c == 2)
            std::snprintf(name, sizeof(name), "%s", v);
        else
            DxfReadCoordinate(*this, c, v, 10, &base);
    });
    if (!kind)
        return 0;
    // A base point that is no number places the block at its own origin.
    if (nonFinite)
        base = kglVector4(0, 0, 0, 1);
    kglGroup* block = kglHostNewGroup();
    // Without a group, the block's entities are still skipped up to its end so the reader stays in
    // step with the file.
    if (!block) {
        while (kind != DXF_ENDBLK && kind != DXF_ENDSEC)
            if (!(kind = SkipEntity()))
                return 0;
        return kind == DXF_ENDSEC ? DXF_ENDSEC : 1;
    }
    NameOf(block)->SetAnsi(name);
    DxfMatrixOf(block)->Translate(-base);
    for (;;) {
        if (faceMesh && kind != DXF_3DFACE)
            FlushFaceMesh();
        if (kind == DXF_ENDBLK || kind == DXF_ENDSEC)
            break;
        kind = Dispatch(kind, block);
        // These states end the import. The block is not yet in blocks, so it is deleted here.
        if (state == DXF_STATE_DATA_ENDED || state == DXF_STATE_READ_FAILED || state == DXF_STATE_TOO_MANY_NODES) {
            block->Delete();
            return 0;
        }
    }
    FlushFaceMesh();
    if (!blocks.Append(block)) {
        block->Delete();
        return 0;
    }
    // Inserts read earlier that named this block get their copies now.
    ResolvePending(block, name);
    if (state == DXF_STATE_TOO_MANY_NODES)
        return 0;
    return kind == DXF_ENDSEC ? DXF_ENDSEC : DXF_ENDBLK;
}

// The node budget is checked before cloning, and nodesCopied only grows once the clone succeeds.
// The default extrusion (0,0,1) skips the OCS matrix. The calls then apply the insertion point, a
// rotation about z in degrees, the scale, and last the block's own base translation from elements
// 12 to 14.
kglNode* DxfReader::CopyBlock(kglGroup* block, const DxfInsert& insert)
{
    uint64_t n = DxfCountNodes(block);
    if (nodesCopied + n > nodeBudget) {
        state = DXF_STATE_TOO_MANY_NODES;
        return nullptr;
    }
    kglNode* copy = block->Clone();
    if (!copy)
        return nullptr;
    nodesCopied += n;
    const double* own = DxfMatrixOf(block)->m;
    kglMatrix44 m = insert.extrusion == kglVector4(0, 0, 1, 1) ? kglMatrix44() : DxfOcsMatrix(insert.extrusion);
    m.Translate(insert.insertionPoint);
    m.RotateAxisDeg(kglVector4(0, 0, 1, 1), insert.rotation);
    m.Scale(insert.scale);
    m.Translate(kglVector4(own[12], own[13], own[14], 1));
    *DxfMatrixOf(copy) = m;
    return copy;
}

// Groups 41 to 43 fill the scale's x, y and z, and 210, 220 and 230 map to extrusion index 0, 1
// and 2. A failed read or a non-finite number returns without placing anything. The first block
// whose name matches is copied. Only top-level inserts get a layer. An insert naming a block not
// yet defined is kept in pendingInserts.
int DxfReader::BuildInsert(kglGroup* target)
{
    DxfInsert insert{{1, 1, 1, 1}, {0, 0, 0, 1}, {0, 0, 1, 1}, 0, "", target ? target : targetGroup};
    char layer[256] = "";
    int next = ReadGroups([&](int c, const char* v) {
        if (c == 2)
            std::snprintf(insert.blockName, sizeof(insert.blockName), "%s", v);
        else if (c == 8)
            std::snprintf(layer, sizeof(layer), "%s", v);
        else if (c >= 41 && c <= 43)
            (&insert.scale.x)[c - 41] = Real(v);
        else if (c == 50)
            insert.rotation = Real(v);
        else if (c == 210 || c == 220 || c == 230)
            (&insert.extrusion.x)[(c - 210) / 10] = Real(v);
        else
            DxfReadCoordinate(*this, c, v, 10, &insert.insertionPoint);
    });
    if (!next || nonFinite)
        return next;
    insert.rotation *= angleSign;
    kglString wanted;
    wanted.SetAnsi(insert.blockName);
    for (kglGroup* block : blocks) {
        if (!(*NameOf(block) == wanted))
            continue;
        kglNode* copy = CopyBlock(block, insert);
        if (!copy)
            return state == DXF_STATE_TOO_MANY_NODES ? 0 : next;
        if (!target) {
            kglLayer* onLayer = FindOrCreateLayer(layer, nullptr);
            if (onLayer) {
                world->SetCurrentLayer(onLayer);
                AssignLayer(copy, onLayer);
            }
        }
        insert.target->Send(NODE_MSG_ADD_CHILD, copy);
        return next;
    }
    pendingInserts.Append(insert);
    return next;
}

// For each pending insert naming this block, every other block's child whose name matches the
// insert's target name, ignoring case, gets a copy. Then the target itself gets one. The first
// failed copy stops the whole call.
void DxfReader::ResolvePending(kglGroup* block, const char* name)
{
    kglString wanted;
    wanted.SetAnsi(name);
    for (const DxfInsert& insert : pendingInserts) {
        kglString blockName;
        blockName.SetAnsi(insert.blockName);
        if (!(blockName == wanted))
            continue;
        kglString* targetName = NameOf(insert.target);
        for (kglGroup* earlier : blocks) {
            if (earlier == block)
                continue;
            for (intptr_t i = 0, n = earlier->GetChildCount(); i < n; i++) {
                kglNode* child = earlier->GetChild(uint32_t(i));
                if (NameOf(child)->CompareNoCase(*targetName))
                    continue;
                kglNode* copy = CopyBlock(block, insert);
                if (!copy)
                    return;
                child->Send(NODE_MSG_ADD_CHILD, copy);
            }
        }
        kglNode* copy = CopyBlock(block, insert);
        if (!copy)
            return;
        insert.target->Send(NODE_MSG_ADD_CHILD, copy);
    }
}
