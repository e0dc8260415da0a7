// Block references: INSERT and MINSERT place a copy of their block's group, whose definition is
// read the first time a reference needs it, with guards against blocks that insert themselves
// and copies without end.
#include "PlugIns/Dwg/DwgBuild.h"

#include <algorithm>
#include <cmath>

#include "PlugIns/Dxf/DxfBuild.h"
#include "PlugIns/kglPluginServices.h"
#include "core/kglString.h"
#include "scene/kglGroup.h"
#include "scene/kglWorld.h"

namespace {

// Definitions nest no deeper than this; an INSERT past it fails.
constexpr size_t kMaxBlockNesting = 32;

}  // namespace

int DwgReader::BuildInsert(kglGroup* group)
{
    // Object type 8 marks a MINSERT. Its column, row and spacing fields are read only to move past
    // them, so this builder places one copy.
    const bool minsert = objectType == 8;
    uint64_t handle;
    int16_t colour;
    kglVector4 at, scale(1, 1, 1, 1), n;
    if (!BeginEntity(group, &handle, &colour) || !ReadPoint(&at))
        return 0;
    if (release < 2000) {
        if (!ReadPoint(&scale))
            return 0;
    } else {
        int code;
        // Scale codes: 3 keeps (1, 1, 1); 1 reads one raw double for all three axes; 0 reads raw
        // x, then y and z as defaulted doubles based on x; 2 keeps x at 1, with y and z defaulted
        // from 1.
        if (!ReadBitPair(&code))
            return 0;
        // Codes as ReadBitPair gives them: 3 is 11, 1 is 10, 2 is 01, 0 is 00.
        if (code == 1) {
            if (!ReadRawDouble(&scale.x))
                return 0;
            scale.y = scale.z = scale.x;
        } else if (code != 3) {
            if ((code == 0 && !ReadRawDouble(&scale.x)) || !ReadDefaultDouble(&scale.y, scale.x) ||
                !ReadDefaultDouble(&scale.z, scale.x))
                return 0;
        }
    }
    double rotation;
    int hasAttributes;
    if (!ReadBitDouble(&rotation) || !ReadPoint(&n) || !ReadBit(&hasAttributes))
        return 0;
    if (minsert) {
        int16_t columns, rows;
        double spacing;
        if (!ReadBitShort(&columns) || !ReadBitShort(&rows) || !ReadBitDouble(&spacing) || !ReadBitDouble(&spacing))
            return 0;
    }
    uint64_t block;
    // The block handle follows the entity handles, and three more handles are skipped when
    // attributes follow.
    if (!ReadEntityHandles() || !ReadHandle(&block) || (hasAttributes && !SkipHandles(3)))
        return 0;
    if (!DwgFinite(at) || !DwgFinite(scale) || !DwgFinite(n) || !std::isfinite(rotation))
        return 0;
    kglLayer* host = nullptr;
    // A top-level insert makes its entity's layer current before its copy is added.
    if (!group && (host = FindOrCreateLayer(layer, nullptr)))
        world->SetCurrentLayer(host);

    // blockHandles and blockGroups are parallel lists. A successful ReadBlockDefinition appends to
    // both, so the new definition is the last entry.
    auto listed = std::find(blockHandles.begin(), blockHandles.end(), block);
    if (listed == blockHandles.end()) {
        if (!ReadBlockDefinition(block))
            return 0;
        listed = blockHandles.end() - 1;
    }
    kglGroup* definition = blockGroups[size_t(listed - blockHandles.begin())];
    const uint64_t count = DxfCountNodes(definition);
    // nodesCopied counts every cloned node so far. Example: with a budget of 1000, 990 copied and
    // a 20-node definition, the insert fails.
    if (nodesCopied + count > nodeBudget)
        return 0;
    kglNode* copy = definition->Clone();
    // A failed clone returns 1, so only this insert is lost and reading goes on.
    if (!copy)
        return 1;
    nodesCopied += count;
    // The placement is built from the normal's OCS matrix, then the insertion point, the rotation
    // about z converted to degrees and the scale, and then combined with the definition's own
    // base-point shift.
    kglMatrix44 m = DwgEntityMatrix(n);
    m.Translate(at);
    m.RotateAxisDeg(kglVector4(0, 0, 1, 1), rotation * kDwgRadToDeg);
    m.Scale(scale);
    m.PreMultiply(*DxfMatrixOf(definition));
    *DxfMatrixOf(copy) = m;
    (group ? group : targetGroup)->Send(NODE_MSG_ADD_CHILD, copy);
    return 1;
}

int DwgReader::ReadBlockDefinition(uint64_t handle)
{
    // A block that inserts itself, directly or through others, and nesting past the limit end
    // here instead of reading without end.
    if (blocksBeingRead.size() >= kMaxBlockNesting ||
        std::find(blocksBeingRead.begin(), blocksBeingRead.end(), handle) != blocksBeingRead.end())
        return 0;
    // bitIndex is put back on every exit, so the caller goes on reading from where it was before
    // the definition was read.
    const uint64_t saved = bitIndex;
    auto found = objectMap.find(handle);
    int32_t size;
    int16_t type;
    kglVector4 base;
    char name[kDwgNameSize];
    uint64_t first, last;
    // The block header must exist in objectMap, have type BLOCK_HEADER, name first and last
    // entities that are both nonzero, and have a finite base point.
    if (found == objectMap.end() || !SeekObjectByte(found->second) || !ReadModularShort(&size, nullptr) ||
        !ReadBitShort(&type) || type != DWG_TYPE_BLOCK_HEADER || !ReadBlockHeader(&base, name, &first, &last) ||
        !first || !last || !DwgFinite(base)) {
        bitIndex = saved;
        return 0;
    }
    auto entities = objectMap.find(first);
    kglGroup* group = entities == objectMap.end() ? nullptr : kglHostNewGroup();
    if (!group || !SeekObjectByte(entities->second)) {
        if (group)
            group->Delete();
        bitIndex = saved;
        return 0;
    }
    reinterpret_cast<kglString*>(group->Send(NODE_MSG_GET_NAME))->SetAnsi(name);
    // Shifting by minus the base point puts the block's base at the group's origin.
    DxfMatrixOf(group)->Translate(kglVector4(-base.x, -base.y, -base.z, 1));
    // The handle stays on blocksBeingRead while its objects are read, so a nested INSERT of the
    // same block fails in the check above.
    blocksBeingRead.push_back(handle);
    const int ok = ReadBlockObjects(group);
    blocksBeingRead.pop_back();
    // Called here, as BuildEntity calls it before any non-face entity, so face state from the
    // block's last entity does not carry into the caller's reading.
    FinishFaceMesh();
    bitIndex = saved;
    if (!ok) {
        group->Delete();
        return 0;
    }
    // Only definitions that read fully are stored; a failed one is read again by the next INSERT
    // that names it.
    blockHandles.push_back(handle);
    blockGroups.push_back(group);
    return 1;
}

int DwgReader::ReadBlockObjects(kglGroup* group)
{
    int64_t p = 0;
    // Objects are read in sequence until an ENDBLK object, and any failing object ends the block.
    for (int type = 0; type != DWG_TYPE_ENDBLK;)
        if (!ReadObject(group, &p, &type))
            return 0;
    return 1;
}
