// The world's side of the draw batches: the style of a frame's passes and one leaf drawn
// through the batches at once.
#include "scene/kglWorld.h"

#include "scene/draw/kglDrawHooks.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"

namespace {

kglBatchStyle StyleOf(const kglWorld& world)
{
    kglBatchStyle style;
    style.renderMode = world.drawState.renderMode;
    style.cameraLines = world.drawState.cameraLines;
    style.cameraZebra = world.drawState.cameraZebra;
    style.displayFlags = world.displayFlags;
    style.shadedColor = world.colors.lightGrey1;
    style.texture = world.drawState.texture;
    style.textureOptions = world.textureOptions;
    style.textureSize = uint32_t(world.textureSize);
    style.selectionColor = world.colors.color10;
    style.modifiedColor = world.colors.red;
    style.glow = kglCurrentGlowSettings();
    style.reflectionImage = world.reflectionImage;
    return style;
}

}  // namespace

void kglWorld::DrawBatches(kglLorix& display)
{
    batches.Draw(display, StyleOf(*this));
}

// Without a display object nothing can be drawn: 0.
int32_t kglWorld::DrawBatched(kglLeaf* leaf)
{
    kglLorix* display = kglGetLorix();
    if (!leaf || !display)
        return 0;
    batches.Clear();
    const int32_t renderMode = drawState.renderMode;
    drawState.renderMode = RENDER_WIRE;
    leaf->SendKernel(LK_MSG_DRAW, displayFlags | DRAW_BATCHED, leaf);
    drawState.renderMode = renderMode;
    batches.DrawPlain(*display, colors.red, kglCurrentGlowSettings());
    batches.Release();
    return 1;
}
