// The draw colours of leaves.
#include "scene/draw/kglDrawColors.h"

#include "scene/kglLayer.h"
#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"

namespace {

// A leaf outside a world draws in the colours a new world starts with.
const kglWorldColors& ColorsOf(kglWorld* world)
{
    static const kglWorldColors defaults;
    return world ? world->colors : defaults;
}

}  // namespace

void kglShadeColor(kglVector4& out, const kglVector4& colour, double amount)
{
    const double luminance = 0.30 * colour.x + 0.59 * colour.y + 0.11 * colour.z;
    auto shade = [&](double c) { return luminance < 0.5 ? c + (1 - c) * amount : (1 - amount) * c; };
    out = {shade(colour.x), shade(colour.y), shade(colour.z), colour.w};
}

int kglLeaf::GetDrawColors(kglVector4& object, kglVector4& second, kglVector4& third)
{
    const kglWorldColors& colors = ColorsOf(world);
    object = colorByLayer && layer ? layer->color : color;
    // Surfaces and polygon meshes show their selection by shading, not by another colour.
    second = kindId == 1 || kindId == 8 ? object : colors.color10;
    third = colors.color9;
    return 1;
}

int kglLeaf::GetShadedColors(int flag, const kglVector4& colour, kglVector4& a, kglVector4& b, kglVector4& c)
{
    const kglWorldColors& colors = ColorsOf(world);
    if (flag) {
        kglShadeColor(a, colour, 0.2);
        kglShadeColor(b, colors.color10, 0.2);
        kglShadeColor(c, colors.color9, 0.2);
    } else {
        a = {colour.x * 0.5, colour.y * 0.5, colour.z * 0.5, colour.w};
        b = colors.color10;
        c = colors.color9;
    }
    return 1;
}
