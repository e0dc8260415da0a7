// The light kernel: drawing by type and view, box, renderer update and record.
#include "leaves/LK_Light.h"

#include <cmath>
#include <new>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglBBox.h"
#include "core/kglStream.h"
#include "scene/draw/kglDisplayState.h"
#include "scene/draw/kglDrawBatches.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/draw/kglMarkers.h"
#include "scene/kglFFError.h"
#include "scene/kglLeaf.h"
#include "scene/kglRendLightInfo.h"
#include "scene/kglRenderer.h"
#include "scene/kglShaderList.h"
#include "scene/kglWorld.h"
#include "scene/kglDefaultName.h"

namespace {

char16_t lightName[64];  // the default name last handed out
constexpr int32_t kLightKind = 2;
// Bit of Draw's flags argument that makes Draw return 1 without drawing anything.
constexpr uint32_t kDrawNothing = 0x4;

// The world's colours of lights and of selected lights.
const kglVector4& LightColour(kglWorld& world, bool selected)
{
    // color10 is used for selected lights, color11 for all others.
    return selected ? world.colors.color10 : world.colors.color11;
}

// Each call moves one item of n bytes and gives true on success.
bool Put(kglStream* s, const void* v, uint32_t n) { return kglStreamWrite(s, v, n, 1); }
bool Get(kglStream* s, void* v, uint32_t n) { return kglStreamRead(s, v, n, 1); }

// The record after the type: position, target, cone, colour, intensity and glyph size.
template <class Io, class Light>
bool Fields(Io io, kglStream* s, Light& l)
{
    // The record is fifteen fields of 8 bytes in a fixed order, after a 4-byte type: 124 bytes in
    // all. Save and Load share this one list, so the order always matches. Reading or writing
    // stops at the first failure, and later fields keep their values.
    for (auto* v : {&l.position.x, &l.position.y, &l.position.z, &l.position.w, &l.target.x, &l.target.y,
                    &l.target.z, &l.target.w, &l.coneAngle, &l.colour.x, &l.colour.y, &l.colour.z, &l.colour.w,
                    &l.intensity, &l.glyphSize})
        if (!io(s, v, 8))
            return false;
    return true;
}

}  // namespace

intptr_t LK_Light::Proc(uint32_t message, intptr_t a, intptr_t b)
{
    switch (message) {
        case LK_MSG_RELEASE:
            // Reset is passed through Proc. It is not handled in this switch, so it reaches
            // DefaultProc before the kernel is deleted.
            Proc(LK_MSG_RESET, 0, 0);
            delete this;
            return 0;
        case LK_MSG_CLONE: return Clone();
        case LK_MSG_DRAW: return Draw(uint32_t(a));
        case LK_MSG_SAVE: return Save(reinterpret_cast<kglStream*>(a));
        case LK_MSG_LOAD: return Load(reinterpret_cast<kglStream*>(a));
        case LK_MSG_GET_DATA: return reinterpret_cast<intptr_t>(&data);
        case LK_MSG_GET_CLASS: return LEAF_CLASS_LIGHT;
        case LK_MSG_GET_KIND: return kLightKind;
        case LK_MSG_DEFAULT_NAME: return DefaultName();
        case LK_MSG_SET_LEAF: leaf = reinterpret_cast<kglLeaf*>(a); return 0;
        case LK_MSG_BOUNDING_BOX:
        // Both box messages give the same glyph box around the light's position.
        case LK_MSG_LIGHT_BOX: return Box(reinterpret_cast<kglBBox*>(a));
        case LK_MSG_COPY_FROM:
            // A null source leaves freshly initialised data. The after-insert message is sent
            // either way, and the result is always 1.
            Proc(LK_MSG_RESET, 0, 0);
            data.Init();
            if (a)
                data.Copy(reinterpret_cast<const LK_Light*>(a)->data);
            Proc(LK_MSG_AFTER_INSERT, 0, 0);
            return 1;
        case LK_MSG_DRAW_RECORD: return DrawBatched(reinterpret_cast<const kglAsyncDraw*>(a));
        case LK_MSG_RELEASE_RECORD: return ReleaseBatched(reinterpret_cast<const kglAsyncDraw*>(a));
        case LK_MSG_UPDATE_LIGHT: return UpdateFromRenderer(int32_t(a));
        default: return DefaultProc(message, a, b);
    }
}

intptr_t LK_Light::Clone() const
{
    auto* clone = new (std::nothrow) LK_Light;
    if (!clone)
        return 0;
    clone->data.glyphSize = 0;
    clone->data.Copy(data);
    return reinterpret_cast<intptr_t>(clone);
}

double LK_Light::GlyphSize(kglLorix* display, bool picking, bool store)
{
    // A size that is not near zero is fixed in model units and used as is, whether positive or
    // negative.
    if (std::fabs(data.glyphSize) >= 1e-6)
        return data.glyphSize;
    if (!display)
        return 0;
    uintptr_t view = display->GetCurrentViewID();
    // Picking never computes a size; it takes the size stored for this view the last time the
    // light was drawn there, or 0 if it never was. The glyph is therefore picked at the size it
    // was shown.
    if (picking) {
        auto cached = sizeCache.find(view);
        return cached == sizeCache.end() ? 0 : cached->second;
    }
    // For example, if 100 pixels cover 6 model units at the light's position, the glyph is 2
    // units.
    double size = kglPixelsToWorld(*display, data.position, 100) / 3;
    if (store)
        sizeCache[view] = size;
    return size;
}

intptr_t LK_Light::Draw(uint32_t flags)
{
    kglWorld* world = leaf ? leaf->GetWorld() : nullptr;
    kglLorix* display = kglGetLorix();
    if (!world || !display)
        return 0;
    // Skipping returns 1, while a completed draw returns 0.
    if (flags & kDrawNothing)
        return 1;
    display->PushAndEnableService(kglLX_Lighting, 0);
    display->PushNamePtr(nullptr);
    const bool picking = world->displayFlags & DRAW_PICKING;
    // store is true so that later picking and box queries in the same view find this size.
    double size = GlyphSize(display, picking, true);
    // Picking draws the glyph at once in the light colour. Otherwise a batch record is queued and
    // drawn later through LK_MSG_DRAW_RECORD.
    if (picking) {
        display->VertexColor(LightColour(*world, leaf->flags & NODE_FLAG_SELECTED));
        kglDrawLightGlyph(*display, size, data);
    } else {
        Batch(*display, size);
    }
    display->PopName();
    display->PopService(kglLX_Lighting);
    return 0;
}

void LK_Light::Batch(kglLorix& display, double size)
{
    kglWorld& world = *leaf->GetWorld();
    kglAsyncDraw* record = world.batches.Add(BATCH_LINES);
    // When no record can be added nothing is queued and the size is not kept.
    if (!record)
        return;
    record->leaf = leaf;
    leaf->GetGlobalMatrix(&record->transform, 1);
    if (leaf->flags & NODE_FLAG_HIGHLIGHTED) {
        kglVector4 object, second, third, unused;
        leaf->GetDrawColors(object, second, third);
        leaf->GetShadedColors(0, object, record->color, unused, unused);
    } else {
        record->color = LightColour(world, false);
    }
    record->selected = leaf->GetMsg28() != 0;
    // For example, the third record this kernel batches in a frame leaves batchedSizes with 3
    // entries and gets kindData 3, so DrawBatched reads batchedSizes[2]. batchedOpen counts the
    // records not yet released.
    batchedSizes.push_back(size);
    batchedOpen++;
    record->kindData = int32_t(batchedSizes.size());
}

intptr_t LK_Light::DrawBatched(const kglAsyncDraw* record)
{
    kglLorix* display = kglGetLorix();
    // A kindData outside 1 to the number of stored sizes is rejected, which also covers records
    // after the sizes were cleared.
    if (!record || !display || record->kindData < 1 || uint32_t(record->kindData) > batchedSizes.size())
        return 0;
    kglDrawLightGlyph(*display, batchedSizes[size_t(record->kindData - 1)], data);
    return 0;
}

intptr_t LK_Light::ReleaseBatched(const kglAsyncDraw* record)
{
    // The world releases every record of a frame; the sizes go with the last one.
    if (record && record->kindData > 0 && batchedOpen > 0 && --batchedOpen == 0)
        batchedSizes.clear();
    return 0;
}

intptr_t LK_Light::Box(kglBBox* box)
{
    if (!box || !leaf)
        return 0;
    kglLorix* display = kglGetLorix();
    // The box never stores a size. In selection mode it uses the size cached for the view.
    double s = GlyphSize(display, display && display->IsSelectionMode(), false);
    kglMatrix44 global;
    leaf->GetGlobalMatrix(&global, 0);
    // For example, s = 1 under an identity matrix gives ends at the position and at the position
    // plus (1,1,1). Then r = √3 ≈ 1.73, and the box is a cube of half-side 1.73 around the
    // position. A scaling matrix scales r with it.
    kglVector4 ends[2] = {data.position, data.position + kglVector4(s, s, s)};
    ends[0].w = ends[1].w = 1;
    global.TransformPointsInPlace(ends, 2);
    double r = ends[0].Distance(ends[1]);
    kglBBox own;
    own.Set(ends[0] - kglVector4(r, r, r), ends[0] + kglVector4(r, r, r));
    box->Union(own);
    return 1;
}

intptr_t LK_Light::Save(kglStream* stream) const
{
    // A failed write is reported through kglFFErrorReport and gives 0.
    if (Put(stream, &data.type, 4) && Fields(Put, stream, data))
        return 1;
    kglFFErrorReport();
    return 0;
}

intptr_t LK_Light::Load(kglStream* stream)
{
    // The size is cleared first, so a record that breaks before its last field leaves the size at
    // 0, which is screen-relative.
    data.glyphSize = 0;
    if (Get(stream, &data.type, 4) && Fields(Get, stream, data))
        return 1;
    kglFFErrorReport();
    return 0;
}

intptr_t LK_Light::DefaultName() const
{
    kglFormatDefaultName(leaf, kLightKind, "Light #%d", lightName, std::size(lightName));
    return reinterpret_cast<intptr_t>(lightName);
}

intptr_t LK_Light::UpdateFromRenderer(int32_t rendererId)
{
    // Without a leaf, or when no renderer has this id, 0 is returned and nothing changes.
    kglRenderer* renderer = leaf ? kglFindRenderer(rendererId) : nullptr;
    if (!renderer)
        return 0;
    // The renderer data stays locked from the lookup to the end. No return lies between, so every
    // path reaches the unlock.
    leaf->LockRendererData();
    intptr_t index = leaf->FindRendererData(rendererId);
    kglLeaf_RendererData* entry = index >= 0 ? leaf->GetRendererData(uint32_t(index)) : nullptr;
    kglShaderInfo* shader =
        entry ? entry->FindShader(int32_t(renderer->MessageProc(RENDERER_MSG_SHADER_KEY, -2, 0))) : nullptr;
    if (shader) {
        kglRend_LightInfo info;
        // If the renderer gives no light info, the type becomes none and all other values are
        // kept. Otherwise each value is overwritten only when its named parameter is found.
        if (!renderer->MessageProc(RENDERER_MSG_LIGHT_INFO, shader->id, reinterpret_cast<intptr_t>(&info))) {
            data.type = LIGHT_TYPE_NONE;
        } else {
            data.type = info.kind;
            kglShaderParam p;
            if (kglLightFindParam(*renderer, *shader, info.positionName, p))
                data.position = p.point;
            if (kglLightFindParam(*renderer, *shader, info.targetName, p))
                data.target = p.point;
            if (kglLightFindParam(*renderer, *shader, info.scalarName, p))
                data.coneAngle = p.floatValue;
            if (kglLightFindParam(*renderer, *shader, info.colorName, p))
                data.colour = p.color;
            if (kglLightFindParam(*renderer, *shader, info.scalar2Name, p))
                data.intensity = p.floatValue;
        }
    }
    leaf->UnlockRendererData();
    return 0;
}
