// The passes of the draw batches and the records' release.
#include "scene/draw/kglDrawBatches.h"

#include "KGL_Lorix/kglLorix.h"
#include "core/kglFolders.h"
#include "kits/img/kglImage.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/kglLeaf.h"

namespace {

// Polygon and line stipples of consumed leaves not shown as such, and the line stipple of the
// modified outline.
constexpr unsigned char kConsumedStipple[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
constexpr unsigned char kConsumedLineStipple = 51;
constexpr unsigned char kModifiedLineStipple = 15;

// Alpha that replaces the colour alpha of the default material and of every shaded record while
// see-through drawing is on.
constexpr double kTransparentAlpha = 0.3;

// Records drawn twice, front faces culled and then back faces, so a see-through surface
// shows its far side first.
void DrawBothSides(kglLorix& display, kglAsyncDraw& record)
{
    // Culling is always left off afterwards, whatever state it had before the call.
    display.SetPolygonCull(kglLX_CullFront);
    kglDrawAsyncRecord(display, record, false);
    display.SetPolygonCull(kglLX_CullBack);
    kglDrawAsyncRecord(display, record, false);
    display.SetPolygonCull(kglLX_CullNone);
}

// The consumed test comes second, so a consumed leaf that is not shown as consumed gets the
// consumed pattern even when it is also ghosted. Null means no stipple.
const unsigned char* PolygonStipple(uint32_t leafFlags)
{
    const unsigned char* pattern = nullptr;
    if (leafFlags & LEAF_FLAG_GHOSTED)
        pattern = kglGhostStipple;
    if ((leafFlags & LEAF_FLAG_CONSUMED) && !(leafFlags & LEAF_FLAG_SHOWN_CONSUMED))
        pattern = kConsumedStipple;
    return pattern;
}

// Lines take the consumed pattern whether or not the leaf is shown as consumed, overriding the
// ghost pattern. Non-surface kinds under DRAW_SURFACES_ONLY are drawn ghost-stippled. A result of
// 0 means no stipple.
unsigned char LineStipple(const kglLeaf& leaf, uint32_t displayFlags)
{
    unsigned char pattern = 0;
    if ((leaf.leafFlags & LEAF_FLAG_GHOSTED) ||
        ((displayFlags & DRAW_SURFACES_ONLY) && !kglIsSurfaceKind(leaf.kindId)))
        pattern = kglGhostLineStipple;
    if (leaf.leafFlags & LEAF_FLAG_CONSUMED)
        pattern = kConsumedLineStipple;
    return pattern;
}

// The surface lines are wide in wire mode, and in the other modes when the camera's line
// answer holds both of its bits.
bool WideSurfaceLines(const kglBatchStyle& style)
{
    // Example: cameraLines 3 gives wide lines in any mode; 1 or 2 gives wide lines only in wire
    // mode.
    return style.renderMode == RENDER_WIRE || (style.cameraLines & 0x3) == 0x3;
}

}  // namespace

// The matrix push and pop enclose the whole draw. Blending is pushed only for a used colour with
// alpha below 1, and popped only if the push reported success. Without useColor, the display's
// current colour is left as the caller set it.
void kglDrawAsyncRecord(kglLorix& display, kglAsyncDraw& record, bool useColor)
{
    display.PushMatrix();
    display.MultMatrix(record.transform);
    bool blended = false;
    if (useColor) {
        display.VertexColor(record.color);
        if (record.color.w < 1)
            blended = display.PushAndEnableService(kglLX_Blend, 1) != 0;
    }
    // A record with no block, no list and no leaf draws nothing between the matrix push and pop.
    if (record.block)
        display.ExecuteDisplayBlock(record.block);
    else if (record.list)
        display.ExecuteDisplayList(record.list);
    else if (record.leaf)
        record.leaf->SendKernel(LK_MSG_DRAW_RECORD, &record);
    if (blended)
        display.PopService(kglLX_Blend);
    display.PopMatrix();
}

kglAsyncDraw* kglDrawBatches::Add(kglBatchList list)
{
    // An out-of-range list gives null instead of indexing past the array. The reset gives each new
    // record its defaults, whatever the reused slot held before.
    kglAsyncDraw* record = list < kglBatchListCount ? lists[list].Grow(1, 0) : nullptr;
    if (record)
        *record = kglAsyncDraw();
    return record;
}

// The lists keep their blocks: the next frame collects about as many records again.
void kglDrawBatches::Clear()
{
    // Only the counts drop. Records holding kind data are not handed back, so Release is the call
    // to use when kinds may keep data.
    for (auto& list : lists) list.nCount = 0;
    transparent.nCount = 0;
}

void kglDrawBatches::Release()
{
    // The transparent list is not walked because it only points into the shaded list.
    for (auto& list : lists)
        for (kglAsyncDraw& record : list)
            if (!record.block && !record.list && record.kindData && record.leaf)
                record.leaf->SendKernel(LK_MSG_RELEASE_RECORD, &record);
    Clear();
}

kglLX_Texture kglDrawBatches::ReflectionTexture(kglLorix& display, const kglBatchStyle& style)
{
    const kglString& name = style.reflectionImage;
    // A failed read is cached too: reflectionRead is set with a null texture. An unreadable image
    // is then not retried each frame, only when the name changes.
    if (reflectionRead && reflectionName == name)
        return reflection;
    // The previous texture is deleted before any new read, so a failed read leaves no texture.
    if (reflection)
        display.DeleteTexture(reflection);
    reflection = nullptr;
    reflectionName = name;
    reflectionRead = true;
    kglString path(kglGetFolder(KGL_FOLDER_ENVMAPS));
    path += name;
    kglImage image;
    // An empty name returns null without trying to read a file.
    if (name.GetLength() == 0 || !kglImageRead(image, path.ToUtf8().c_str(), 0))
        return nullptr;
    // Bit 0x1 of the texture options, the same bit that picks linear filtering in the materials
    // pass, is passed to texture creation.
    reflection = display.CreateTexture(image, style.textureSize, style.textureOptions & 0x1);
    return reflection;
}

void kglDrawBatches::DrawShaded(kglLorix& display, const kglBatchStyle& style)
{
    kglFastMesh<kglAsyncDraw>& shaded = lists[BATCH_SHADED];
    if (!shaded.GetCount())
        return;
    const bool seeThrough = style.displayFlags & DRAW_TRANSPARENCY;
    const int32_t mode = style.renderMode;
    // The second material field is the specular value used by the per-record materials: 0 for
    // see-through drawing, otherwise 1.
    const kglLX_Material defaultMaterial{{1, 1, 1, seeThrough ? kTransparentAlpha : 1}, seeThrough ? 0.0 : 1.0};

    // 1. The pass's material and textures.
    if (mode == RENDER_SHADED) {
        kglVector4 c = style.shadedColor;
        c.w = defaultMaterial.emission.w;
        display.SetMaterial({c, defaultMaterial.specular});
    } else if (mode == RENDER_ZEBRA) {
        // A non-zero camera zebra answer stripes by columns; otherwise stripes run in rows.
        display.SetCameraZebraMode(style.cameraZebra ? kglLX_ZebraColumns : kglLX_ZebraRows);
        if (seeThrough)
            display.SetMaterial(defaultMaterial);
    } else if (mode == RENDER_MATERIALS) {
        // Texture option bit 0x1 picks linear for both filters and nearest otherwise; bit 0x4
        // turns on perspective correction.
        display.SetTextureFiltering(style.textureOptions & 0x1 ? kglLX_TexLinear : kglLX_TexNearest,
                                    style.textureOptions & 0x1 ? kglLX_TexLinear : kglLX_TexNearest);
        display.SetTexturePerspective((style.textureOptions & 0x4) != 0);
        display.EnableService(kglLX_Texture2D, 1);
    }
    display.EnableService(kglLX_Lighting, 1);
    if (mode == RENDER_TEXTURED) {
        display.SetTexture(style.texture);
        display.SetMaterial(defaultMaterial);
    }

    // 2. See-through: no depth writes, blended, fog fading to nothing.
    kglVector4 fog{0, 0, 0, 0};
    // The fog colour is saved in fog and given alpha 0 for the see-through pass. Step 4 puts it
    // back.
    if (seeThrough) {
        display.EnableService(kglLX_DepthWrite, 0);
        display.PushAndEnableService(kglLX_Blend, 1);
        display.GetFogColor(fog);
        display.SetFogColor({fog.x, fog.y, fog.z, 0});
    }

    // 3. The records; transparent ones wait for the end of the frame, reflective ones for the
    // reflection pass.
    kglFastMesh<kglAsyncDraw*> reflective;
    for (kglAsyncDraw& record : shaded) {
        if (!record.leaf)  // a record the kind never filled
            continue;
        const kglLeaf& leaf = *record.leaf;
        // Deferral only happens in the opaque one-material pass and never for ghosted leaves.
        // Transparent leaves skip this pass entirely. Reflective leaves are drawn here and again,
        // textured, in the reflection pass.
        if (mode == RENDER_SHADED && !seeThrough && !(leaf.leafFlags & LEAF_FLAG_GHOSTED)) {
            if (leaf.transparency > 0) {
                transparent.Append(&record);
                continue;
            }
            if (leaf.reflection > 0)
                reflective.Append(&record);
        }
        // Each record sets its own material from its colour and the leaf's material value.
        // See-through drawing forces alpha 0.3 and specular 0.
        if (mode != RENDER_ZEBRA && mode != RENDER_TEXTURED) {  // those keep the pass's material
            kglVector4 c = record.color;
            if (seeThrough)
                c.w = kTransparentAlpha;
            display.SetMaterial({c, seeThrough ? 0.0 : leaf.materialValue});
        }
        if (mode == RENDER_MATERIALS)
            display.SetTexture(record.texture);
        // The stipple is turned off right after this record so the next, unstippled record is not
        // patterned.
        const unsigned char* stipple = PolygonStipple(leaf.leafFlags);
        if (stipple) {
            display.SetPolygonStipple(stipple);
            display.EnableService(kglLX_PolygonStipple, 1);
        }
        if (seeThrough)
            DrawBothSides(display, record);
        else
            kglDrawAsyncRecord(display, record, false);
        if (stipple)
            display.EnableService(kglLX_PolygonStipple, 0);
    }

    // 4. Restore.
    if (seeThrough) {
        display.SetFogColor(fog);
        display.PopService(kglLX_Blend);
        display.EnableService(kglLX_DepthWrite, 1);
    }
    if (mode == RENDER_TEXTURED || mode == RENDER_MATERIALS)
        display.SetTexture(nullptr);
    // Lighting and 2D texturing are switched off in every mode, not only in the modes that turned
    // them on.
    display.EnableService(kglLX_Lighting | kglLX_Texture2D, 0);
    display.SetCameraZebraMode(kglLX_ZebraOff);

    // The reflective list can only be non-empty in opaque mode 1, because only that branch fills
    // it.
    if (!seeThrough && reflective.GetCount())
        DrawReflections(display, style, reflective);

    // 6. The key held down shows the shaded surfaces once more as yellow outlines.
    if (kglIsKeyDown(kglVK_OEM_3)) {
        // Every shaded record is outlined, including transparent ones that were deferred.
        display.SetPolygonMode(kglLX_Line);
        display.VertexColor({1, 1, 0, 1});
        for (kglAsyncDraw& record : shaded) kglDrawAsyncRecord(display, record, false);
        display.SetPolygonMode(kglLX_Fill);
    }
}

// A reflection image that cannot be read leaves the surfaces without reflections and draws
// everything else.
void kglDrawBatches::DrawReflections(kglLorix& display, const kglBatchStyle& style,
                                     const kglFastMesh<kglAsyncDraw*>& records)
{
    kglLX_Texture texture = ReflectionTexture(display, style);
    if (!texture)
        return;
    // The overlay goes over surfaces already drawn without writing depth. The leaf's reflection
    // value is its alpha: 0.25 blends the texture at a quarter strength.
    display.EnableService(kglLX_DepthWrite, 0);
    display.EnableService(kglLX_Lighting, 1);
    display.SetTexture(texture);
    display.PushAndEnableService(kglLX_Blend, 1);
    for (kglAsyncDraw* record : records) {
        display.SetMaterial({{1, 1, 1, record->leaf->reflection}, record->leaf->materialValue});
        kglDrawAsyncRecord(display, *record, false);
    }
    display.PopService(kglLX_Blend);
    display.SetTexture(nullptr);
    display.EnableService(kglLX_DepthWrite, 1);
    display.EnableService(kglLX_Lighting, 0);
}

void kglDrawBatches::DrawLinePass(kglLorix& display, const kglBatchStyle& style, kglBatchList list, uint32_t options)
{
    const kglGlowSettings& glow = style.glow;
    const bool wide = options & LINE_PASS_WIDE;
    const bool glowPass = options & LINE_PASS_GLOW;
    bool blended = false;
    if (glowPass) {
        // With the default settings, the glow widths are 2 + 3 = 5 for wide passes and 2 + 1 = 3
        // for thin ones. Glow points are 3 + 4 = 7, against widths of 2 or 1 and a point size of 3
        // without glow.
        display.SetLineWidth(wide ? glow.wideLinesWidth + glow.glowWidth : glow.glowWidthThin + 1);
        display.SetPointSize(glow.pointSize + glow.glowPointGrowth);
        kglVector4 c = style.selectionColor;
        c.w = glow.glowAlpha;
        display.VertexColor(c);
        if (glow.glowAlpha < 1)
            blended = display.PushAndEnableService(kglLX_Blend, 1) != 0;
        // The glow halo does not write depth, so the normal pass drawn afterwards still lands on
        // top of it.
        display.EnableService(kglLX_DepthWrite, 0);
    } else {
        display.SetLineWidth(wide ? glow.wideLinesWidth : 1);
        display.SetPointSize(glow.pointSize);
    }

    for (kglAsyncDraw& record : lists[list]) {
        if (!record.leaf || ((options & LINE_PASS_SELECTED_ONLY) && !record.selected) ||
            ((options & LINE_PASS_UNSELECTED_ONLY) && record.selected))
            continue;
        bool selectedStyle;
        // Without a selected-wireframe colour, the glow pass draws only selected records in the
        // glow colour, and the normal pass draws every record in its own colour. With such a
        // colour, selected records take it in either pass and the rest keep their own.
        if (!glow.hasSelectedWireColor) {
            if (glowPass && !record.selected)
                continue;
            selectedStyle = glowPass;
        } else {
            selectedStyle = record.selected;
            if (selectedStyle)
                display.VertexColor(glow.selectedWireColor);
        }
        const kglLeaf& leaf = *record.leaf;
        unsigned char stipple = LineStipple(leaf, style.displayFlags);
        if (stipple) {
            display.SetLineStipple(stipple);
            display.EnableService(kglLX_LineStipple, 1);
        }
        // Only records not in the selected style use their own colour. Selected ones keep the glow
        // or selected-wireframe colour already set.
        kglDrawAsyncRecord(display, record, !selectedStyle);
        if (stipple)
            display.EnableService(kglLX_LineStipple, 0);
        if (!selectedStyle && (leaf.leafFlags & LEAF_FLAG_MODIFIED)) {
            // The current colour is saved and restored so the glow colour, set once for the whole
            // pass, still applies to later records.
            kglVector4 previous = display.GetCurrentColor();
            display.EnableService(kglLX_LineStipple, 1);
            display.SetLineStipple(kModifiedLineStipple);
            display.VertexColor(style.modifiedColor);
            kglDrawAsyncRecord(display, record, false);
            display.EnableService(kglLX_LineStipple, 0);
            display.VertexColor(previous);
        }
    }

    // The restore follows the pass's glow bit alone, so a pass in the selected-wireframe
    // colour leaves depth writes as it found them whatever its last record was.
    if (glowPass) {
        if (blended)
            display.PopService(kglLX_Blend);
        // Line width goes back to 1 after glow or wide passes, and point size after every pass.
        display.SetLineWidth(1);
        display.EnableService(kglLX_DepthWrite, 1);
    } else if (wide) {
        display.SetLineWidth(1);
    }
    display.SetPointSize(1);
}

void kglDrawBatches::DrawLineLists(kglLorix& display, const kglBatchStyle& style)
{
    const bool noExtension = display.QueryExtensionsDisabled(kglLX_NoLineWidth);
    const uint32_t wideLines = WideSurfaceLines(style) ? uint32_t(LINE_PASS_WIDE) : 0u;
    const bool wire = style.renderMode == RENDER_WIRE;

    // Glow path: each list is drawn as a glow pass and then a normal pass. Surface wires and
    // surface lines glow only in wire mode; lines and points are always wide and always glow.
    if (!noExtension && !style.glow.hasSelectedWireColor) {
        display.SetPolygonMode(kglLX_Line);
        if (wire)
            DrawLinePass(display, style, BATCH_SURFACE_WIRES, LINE_PASS_GLOW);
        DrawLinePass(display, style, BATCH_SURFACE_WIRES, 0);
        display.SetPolygonMode(kglLX_Fill);
        if (lists[BATCH_SURFACE_LINES].GetCount()) {
            if (wire)
                DrawLinePass(display, style, BATCH_SURFACE_LINES, LINE_PASS_GLOW | wideLines);
            DrawLinePass(display, style, BATCH_SURFACE_LINES, wideLines);
        }
        for (kglBatchList list : {BATCH_LINES, BATCH_POINTS}) {
            DrawLinePass(display, style, list, LINE_PASS_GLOW | LINE_PASS_WIDE);
            DrawLinePass(display, style, list, LINE_PASS_WIDE);
        }
        return;
    }

    // Without glow: unselected records first, and without the extension the selected ones in
    // a second round on top.
    auto round = [&](uint32_t e) {
        display.SetPolygonMode(kglLX_Line);
        DrawLinePass(display, style, BATCH_SURFACE_WIRES, e);
        display.SetPolygonMode(kglLX_Fill);
        DrawLinePass(display, style, BATCH_SURFACE_LINES, e | wideLines);
        DrawLinePass(display, style, BATCH_LINES, e | LINE_PASS_WIDE);
        DrawLinePass(display, style, BATCH_POINTS, e | LINE_PASS_WIDE);
    };
    // Without the extension, Draw has already set a selected-wireframe colour, so the code always
    // arrives here. Unselected records go first and selected ones in a second round on top, where
    // later unselected lines cannot cover them.
    round(noExtension ? uint32_t(LINE_PASS_UNSELECTED_ONLY) : 0u);
    if (noExtension)
        round(LINE_PASS_SELECTED_ONLY);
}

void kglDrawBatches::DrawTransparent(kglLorix& display)
{
    if (!transparent.GetCount())
        return;
    display.EnableService(kglLX_Lighting, 1);
    display.EnableService(kglLX_DepthWrite, 0);
    display.PushAndEnableService(kglLX_Blend, 1);
    for (kglAsyncDraw* record : transparent) {
        kglVector4 c = record->color;
        // Example: transparency 0.6 gives alpha 0.4.
        c.w = 1 - record->leaf->transparency;
        display.SetMaterial({c, record->leaf->materialValue});
        DrawBothSides(display, *record);
    }
    display.PopService(kglLX_Blend);
    display.EnableService(kglLX_DepthWrite, 1);
    display.EnableService(kglLX_Lighting, 0);
    // The pointers are only valid until the shaded list is cleared, so they are dropped once
    // drawn.
    transparent.Clear();
}

void kglDrawBatches::Draw(kglLorix& display, const kglBatchStyle& frameStyle)
{
    // A copy, so that forcing the selection colour into the glow settings leaves the caller's
    // style unchanged.
    kglBatchStyle style = frameStyle;
    if (display.QueryExtensionsDisabled(kglLX_NoLineWidth)) {
        style.glow.selectedWireColor = style.selectionColor;
        style.glow.hasSelectedWireColor = true;
    }
    // Emptied before the shaded pass fills it again. The transparent pass is last, so blended
    // surfaces go over everything opaque.
    transparent.Clear();
    DrawShaded(display, style);
    DrawLineLists(display, style);
    DrawTransparent(display);
}

void kglDrawBatches::DrawPlain(kglLorix& display, const kglVector4& lineColor, const kglGlowSettings& glow)
{
    // lineColor is set once and records are drawn without their own colours. Wide width applies
    // only to surface lines and lines, and width and point size end at 1.
    display.SetLineWidth(1);
    display.VertexColor(lineColor);
    display.SetPolygonMode(kglLX_Line);
    for (kglAsyncDraw& record : lists[BATCH_SURFACE_WIRES]) kglDrawAsyncRecord(display, record, false);
    display.SetPolygonMode(kglLX_Fill);
    display.SetLineWidth(glow.wideLinesWidth);
    for (kglAsyncDraw& record : lists[BATCH_SURFACE_LINES]) kglDrawAsyncRecord(display, record, false);
    for (kglAsyncDraw& record : lists[BATCH_LINES]) kglDrawAsyncRecord(display, record, false);
    display.SetLineWidth(1);
    display.SetPointSize(glow.pointSize);
    for (kglAsyncDraw& record : lists[BATCH_POINTS]) kglDrawAsyncRecord(display, record, false);
    display.SetPointSize(1);
}
