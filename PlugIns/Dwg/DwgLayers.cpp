// What every DWG entity builder shares: the common entity header and the handle references at
// the entity's end, the LAYER records they select, host layers and leaf colours, and the
// registries that keep an entity read both at top level and in a block only in the block.
#include "PlugIns/Dwg/DwgReader.h"

#include <cstring>

#include "PlugIns/Dxf/DxfReader.h"
#include "PlugIns/kglPluginServices.h"
#include "core/kglString.h"
#include "scene/kglGroup.h"
#include "scene/kglLayer.h"
#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"

// The default record is named DwgImport, is visible and unlocked, and takes the colour given.
void DwgLayerRecord::Reset(const kglVector4& worldColour)
{
    std::strcpy(name, "DwgImport");
    hidden = frozen = locked = 0;
    colour = worldColour;
}

int DwgColourFromIndex(int index, kglVector4* colour)
{
    return DxfAciToRgb(index, colour);
}

// Compares by division so n × bits cannot overflow: with 100 bits left and 8 bits each, up to 12
// fit. A negative n never fits. The bits left run from bitIndex to the end of the loaded block.
bool DwgReader::Fits(int64_t n, int bits) const
{
    const uint64_t left = uint64_t(blockSize) * 8 - bitIndex;
    return n >= 0 && uint64_t(n) <= left / uint64_t(bits);
}

// The Fits test stops a count from corrupt data, such as a huge reactor count, before the loop
// starts.
int DwgReader::SkipHandles(int64_t n)
{
    // A handle takes at least its code and counter.
    if (!Fits(n, 8))
        return 0;
    for (int64_t i = 0; i < n; i++)
        if (!SkipHandle())
            return 0;
    return 1;
}

// The field order depends on the release. The raw long comes first in 2000 and after the picture
// in 13 and 14, and the linetype flag is a single bit before 2000 but a bit pair after. The has*
// flags and reactorCount set here tell ReadEntityHandles what to skip, so both must be called for
// the same entity, in this order.
int DwgReader::ReadEntityHeader(uint64_t* handle, int16_t* colour)
{
    const bool r2000 = release >= 2000;
    int32_t dropped;
    int picture, mode, bit;
    if ((r2000 && !ReadRawLong(&dropped)) || !ReadHandle(handle) || !ReadExtendedData() || !ReadBit(&picture))
        return 0;
    if (picture && (!ReadRawLong(&dropped) || !SkipObjectBytes(dropped)))
        return 0;
    if ((!r2000 && !ReadRawLong(&dropped)) || !ReadBitPair(&mode) || !ReadBitLong(&reactorCount))
        return 0;
    // Mode 0 means the entity carries an owner handle.
    hasOwnerHandle = mode == 0;
    if (!r2000) {
        if (!ReadBit(&bit))
            return 0;
        hasLinetype = bit == 0;
    }
    int16_t index, invisible;
    double scale;
    if (!ReadBit(&bit) || !ReadBitShort(&index) || !ReadBitDouble(&scale))
        return 0;
    hasLinks = bit == 0;
    if (r2000) {
        int linetype, plotStyle;
        if (!ReadBitPair(&linetype) || !ReadBitPair(&plotStyle))
            return 0;
        hasLinetype = linetype == 3;
        hasPlotStyle = plotStyle == 3;
    }
    uint8_t lineWeight;
    if (!ReadBitShort(&invisible) || (r2000 && !ReadRawChar(&lineWeight)))
        return 0;
    if (colour)
        *colour = index;
    return 1;
}

// For example, an owner handle and two reactors make 1 + 2 + 1 = 4 handles skipped first. The
// layer handle comes before the links in 13 and 14 and after them in 2000. A LAYER record is read
// only when the entity's layer differs from the one selected last.
int DwgReader::ReadEntityHandles()
{
    const bool r2000 = release >= 2000;
    uint64_t layerOfEntity = 0;
    if (!SkipHandles(int64_t(hasOwnerHandle) + reactorCount + 1))
        return 0;
    if (!r2000 && (!ReadHandle(&layerOfEntity) || !SkipHandles(hasLinetype)))
        return 0;
    if (!SkipHandles(hasLinks ? 2 : 0))
        return 0;
    if (r2000 && (!ReadHandle(&layerOfEntity) || !SkipHandles(hasLinetype + hasPlotStyle)))
        return 0;
    return layerOfEntity == layerHandle || SelectLayer(layerOfEntity);
}

// The current bit position is saved and restored so the entity walk goes on where it was. The
// record is filled in a copy, so a failed read leaves layer and layerHandle as they were; a handle
// the map lacks selects the default record.
int DwgReader::SelectLayer(uint64_t handle)
{
    const uint64_t saved = bitIndex;
    auto found = objectMap.find(handle);
    if (found == objectMap.end()) {
        layer.Reset(world ? *world->GetColor5() : kglVector4(0, 0, 0, 1));
    } else {
        int32_t size;
        int16_t type;
        DwgLayerRecord record = layer;
        if (!SeekObjectByte(found->second) || !ReadModularShort(&size, nullptr) || !ReadBitShort(&type) ||
            type != DWG_TYPE_LAYER || !ReadLayer(&record)) {
            bitIndex = saved;
            return 0;
        }
        layer = record;
    }
    layerHandle = handle;
    bitIndex = saved;
    return 1;
}

int DwgReader::ReadLayer(DwgLayerRecord* record)
{
    const bool r2000 = release >= 2000;
    int32_t dropped, reactors;
    int bit;
    int16_t xrefIndex;
    if ((r2000 && !ReadRawLong(&dropped)) || !SkipHandle() || !ReadExtendedData() ||
        (!r2000 && !ReadRawLong(&dropped)) || !ReadBitLong(&reactors) || !ReadText(record->name) ||
        !ReadBit(&bit) || !ReadBitShort(&xrefIndex) || !ReadBit(&bit))
        return 0;
    if (r2000) {
        int16_t flags;
        if (!ReadBitShort(&flags))
            return 0;
        record->frozen = (flags & 1) != 0;
        record->hidden = (flags & 2) != 0;
        record->locked = (flags & 8) != 0;
    } else if (!ReadBit(&record->frozen) || !ReadBit(&record->hidden) || !ReadBit(&bit) ||
               !ReadBit(&record->locked)) {
        return 0;
    }
    int16_t index;
    if (!ReadBitShort(&index))
        return 0;
    // A negative colour index marks the layer hidden and keeps its magnitude: −5 gives a hidden
    // layer in colour 5.
    if (index < 0)
        record->hidden = 1;
    DwgColourFromIndex(index < 0 ? -index : index, &record->colour);
    // The layer ends with its reactors and then five handles in 2000, or four before 2000.
    return SkipHandles(int64_t(reactors) + (r2000 ? 5 : 4));
}

// An index with a colour (1 to 255) sets the leaf's own colour and clears its by-layer flag; any
// other index, such as 256, sets the flag instead.
int DwgReader::SetLeafColour(kglLeaf* leaf, int index)
{
    kglVector4 colour;
    int32_t* byLayer = reinterpret_cast<int32_t*>(leaf->Send(NODE_MSG_LAYER_COLOR_FLAG_PTR));
    if (DwgColourFromIndex(index, &colour)) {
        *byLayer = 0;
        *reinterpret_cast<kglVector4*>(leaf->Send(NODE_MSG_COLOR_PTR)) = colour;
    } else {
        *byLayer = 1;
    }
    return 1;
}

// Matches host layers by exact name. A new layer takes the record's colour, with hidden set to 1
// when the record is hidden or frozen and to 2 when it is only locked. A layer the world will not
// add is deleted and null is returned; created is 1 only for a new layer.
kglLayer* DwgReader::FindOrCreateLayer(const DwgLayerRecord& record, int* created)
{
    kglString wanted;
    wanted.SetAnsi(record.name);
    if (created)
        *created = 0;
    for (int i = 0, n = world->GetLayerCount(); i < n; i++) {
        kglLayer* existing = world->GetLayer(uint32_t(i));
        if (existing && existing->name == wanted)
            return existing;
    }
    kglLayer* made = kglHostNewLayer();
    if (!made)
        return nullptr;
    made->name = wanted;
    made->color = record.colour;
    if (record.hidden || record.frozen)
        made->hidden = 1;
    else if (record.locked)
        made->hidden = 2;
    if (world->AddLayer(made) < 0) {
        delete made;
        return nullptr;
    }
    if (created)
        *created = 1;
    return made;
}

// Removes and deletes the top-level node of a handle, then forgets the handle; answers 0 when the
// handle was not registered. An entry holding null is only erased.
int DwgReader::RemoveTopLevelCopy(uint64_t handle)
{
    auto found = createdObjects.find(handle);
    if (found == createdObjects.end())
        return 0;
    if (kglNode* node = found->second) {
        targetGroup->Send(NODE_MSG_REMOVE_CHILD, node);
        node->Delete();
    }
    createdObjects.erase(found);
    return 1;
}
