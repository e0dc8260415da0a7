// The export sequence: the sections of the chosen version in order, with a checkpoint after
// each so that a failed write fails the export, and the walk that hands each leaf to its writer.
#include "PlugIns/Dxf/DxfPlugin.h"
#include "PlugIns/Dxf/DxfWriter.h"
#include "scene/kglLeaf.h"
#include "scene/kglNode.h"
#include "scene/kglWorld.h"

namespace {

// The leaf kind values this writer handles. Kinds 11 to 14 are all written as dimensions.
enum : int { kCurve = 0, kSurface = 1, kTriMesh = 7, kPolyMesh = 8, kFirstDimension = 11, kLastDimension = 14 };

// Each kind is written only when its option is on. Curves pass !curvesAsSpline to WriteCurves, and
// surfaces choose accurate or fast tessellation with the same tolerance.
int WriteLeaf(kglLeaf* leaf)
{
    const DxfExportOptions& o = dxfExportOptions;
    const int kind = *reinterpret_cast<int32_t*>(leaf->Send(NODE_MSG_KIND_PTR));
    switch (kind) {
        case kCurve:
            return o.nurbsCurves && dxfWriter.WriteCurves(leaf, !o.curvesAsSpline, o.curveTolerance, o.curvesAsLines);
        case kSurface:
            if (!o.nurbsSurfaces)
                return 0;
            return o.accurateTessellation ? dxfWriter.WriteSurfaceAccurate(leaf, o.tessellationTolerance)
                                          : dxfWriter.WriteSurfaceFast(leaf, o.tessellationTolerance);
        case kTriMesh: return o.polyMesh && dxfWriter.WriteTriMesh(leaf);
        case kPolyMesh: return o.polyMesh && dxfWriter.WritePolyMesh(leaf);
        default:
            return kind >= kFirstDimension && kind <= kLastDimension && o.dimensions && dxfWriter.WriteDimension(leaf);
    }
}

// The sections before ENTITIES, each followed by its checkpoint.
int WriteOpening(DxfWriter& w, int version)
{
    w.WriteHeader();
    if (!w.Checkpoint())
        return 0;
    // R12 has only the header here. The other versions write classes, tables and blocks in their
    // 2000, R14 or else R13 form, with any failed checkpoint ending the export.
    if (version == DXF_R12)
        return 1;
    version == DXF_2000 ? w.WriteClasses2000() : version == DXF_R14 ? w.WriteClassesR14() : w.WriteClassesR13();
    if (!w.Checkpoint())
        return 0;
    version == DXF_2000 ? w.WriteTables2000() : version == DXF_R14 ? w.WriteTablesR14() : w.WriteTablesR13();
    if (!w.Checkpoint())
        return 0;
    w.WriteBlocks();
    return w.Checkpoint();
}

int WriteClosing(DxfWriter& w, int version)
{
    // The handle seed is patched only after all entities are written, just before the ENTITIES
    // section closes.
    w.PatchHandleSeed();
    w.EndSection();
    // A write lost among the entities fails the export too, not only one in a later section.
    if (!w.Checkpoint())
        return 0;
    // The OBJECTS section is written for every version but R12.
    if (version != DXF_R12) {
        version == DXF_2000 ? w.WriteObjects2000() : version == DXF_R14 ? w.WriteObjectsR14() : w.WriteObjectsR13();
        if (!w.Checkpoint())
            return 0;
    }
    w.WriteEof();
    return w.Checkpoint();
}

}  // namespace

// IsGroup 1 recurses into the children, skipping null ones, and stops at the first that fails. Any
// other non-zero value is passed over, and 0 is a leaf. Leaves that are hidden, or unselected when
// selectionOnly is set, are skipped. WriteLeaf's result is not checked here, so write failures
// surface at the checkpoint in WriteClosing.
int E_DXF::WriteNode(kglNode* node)
{
    const intptr_t group = node->IsGroup();
    if (group == 1) {
        const intptr_t count = node->GetChildCount();
        for (intptr_t i = 0; i < count; i++)
            if (kglNode* child = node->GetChild(uint32_t(i)); child && !WriteNode(child))
                return 0;
        return 1;
    }
    if (group != 0)
        return 1;
    auto* leaf = static_cast<kglLeaf*>(node);
    if (!leaf->IsVisible(0) || (selectionOnly && !(*leaf->GetFlagsPtr() & NODE_FLAG_SELECTED)))
        return 1;
    WriteLeaf(leaf);
    return 1;
}

// ENTITIES is opened here and closed by WriteClosing. The second NotifyEvent runs whether or not
// the export succeeded, pairing it with the first.
int DxfExport(kglWorld* world, kglStream* stream)
{
    DxfWriter& w = dxfWriter;
    w.Begin(stream);
    w.SetWorld(world);
    const int version = w.Version();
    world->NotifyEvent(0, reinterpret_cast<intptr_t>(u"Saving DXF File..."), 0);
    int done = WriteOpening(w, version);
    if (done) {
        w.BeginSection("ENTITIES");
        done = dxfExportFilter.WriteNode(world->GetRootGroup()) && WriteClosing(w, version);
    }
    world->NotifyEvent(2, 0, 0);
    return done;
}
