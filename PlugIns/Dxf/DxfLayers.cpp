// What every DXF builder shares: world layers made from the file's LAYER table, leaf colours
// from AutoCAD colour indices, and the object coordinate system of an extrusion direction.
#include "PlugIns/Dxf/DxfReader.h"

#include <cmath>
#include <cstring>

#include "PlugIns/kglPluginServices.h"
#include "core/kglString.h"
#include "scene/kglGroup.h"
#include "scene/kglLayer.h"
#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"

namespace {

// 0-255 component of the hue circle entry at the brightness (a fraction of 255) and saturation.
kglVector4 HueColour(double hueDegrees, int brightness, bool half)
{
    // h counts sixths of the circle, and f is its fraction within the sector. With half set, the
    // low component rises from 0 to floor(brightness*127/255). Components are floored, divided by
    // 255 and rounded to three decimals. For example, hue 15 at 255 without half gives h 0.25 and
    // rising 63.75, floored to 63, so the colour is (1, 0.247, 0).
    double h = hueDegrees / 60.0;
    int sector = int(h) % 6;
    double f = h - std::floor(h);
    double top = brightness;
    double bottom = half ? std::floor(brightness * 127.0 / 255.0) : 0.0;
    double rising = bottom + (top - bottom) * f;
    double falling = top - (top - bottom) * f;
    double rgb[6][3] = {{top, rising, bottom}, {falling, top, bottom}, {bottom, top, rising},
                        {bottom, falling, top}, {rising, bottom, top}, {top, bottom, falling}};
    auto fraction = [](double c) { return std::round(std::floor(c) / 255.0 * 1000.0) / 1000.0; };
    return {fraction(rgb[sector][0]), fraction(rgb[sector][1]), fraction(rgb[sector][2]), 1.0};
}

}  // namespace

// Returns 0, leaving colour untouched, outside 1 to 255. Indices 10 to 249 take hue
// (index-10)/10*15 with integer division, so 20 gives 15 and 249 gives 345. The last digit of
// index-10 picks the brightness pair, and odd digits give half saturation. For example, index 11
// gives (255,127,127), which is (1, 0.498, 0.498).
int DxfAciToRgb(int index, kglVector4* colour)
{
    if (index < 1 || index > 255)
        return 0;
    static const kglVector4 first[9] = {{1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}, {0, 1, 1, 1}, {0, 0, 1, 1},
                                        {1, 0, 1, 1}, {0, 0, 0, 1}, {0.502, 0.502, 0.502, 1},
                                        {0.753, 0.753, 0.753, 1}};
    static const double greys[6] = {0.2, 0.357, 0.518, 0.678, 0.839, 1.0};
    if (index <= 9) {
        *colour = first[index - 1];
    } else if (index >= 250) {
        double g = greys[index - 250];
        *colour = {g, g, g, 1.0};
    } else {
        int position = (index - 10) % 10;
        static const int brightness[5] = {255, 204, 153, 127, 76};
        int level = brightness[position / 2];
        // The third brightness level is 152 instead of 153 from index 50 upward.
        if (position / 2 == 2 && index >= 50)
            level = 152;
        *colour = HueColour((index - 10) / 10 * 15.0, level, position % 2 == 1);
    }
    return 1;
}

// When the normal lies within 1/64 of the z axis in x and y, the x axis is Y cross N, and
// otherwise Z cross N. The axes form the rows of the upper 3x3. Normal (0,0,1) gives x (1,0,0), y
// (0,1,0) and z (0,0,1).
kglMatrix44 DxfOcsMatrix(kglVector4 normal)
{
    constexpr double limit = 1.0 / 64.0;
    kglVector4 ax = std::fabs(normal.x) < limit && std::fabs(normal.y) < limit
                        ? kglVec3Cross(kglVector4(0, 1, 0), normal)
                        : kglVec3Cross(kglVector4(0, 0, 1), normal);
    ax.Normalize();
    kglVector4 ay = kglVec3Cross(normal, ax);
    ay.Normalize();
    kglVector4 az = kglVec3Cross(ax, ay);
    kglMatrix44 m;
    const kglVector4* rows[3] = {&ax, &ay, &az};
    for (int r = 0; r < 3; r++) {
        m.m[r * 4 + 0] = rows[r]->x;
        m.m[r * 4 + 1] = rows[r]->y;
        m.m[r * 4 + 2] = rows[r]->z;
    }
    return m;
}

// An existing world layer with the same name is returned with *created 0. A new layer takes its
// colour and visibility from the LAYER table entry whose name matches byte for byte. Without one,
// it takes the world's colour and stays shown. Off or frozen hides it (1), and locked gives 2. A
// layer the world refuses is deleted and null is returned.
kglLayer* DxfReader::FindOrCreateLayer(const char* name, int* created)
{
    kglString wanted;
    wanted.SetAnsi(name);
    for (int i = 0, n = world->GetLayerCount(); i < n; i++) {
        kglLayer* layer = world->GetLayer(uint32_t(i));
        if (layer && layer->name == wanted) {
            if (created)
                *created = 0;
            return layer;
        }
    }
    if (created)
        *created = 1;
    kglLayer* layer = kglHostNewLayer();
    if (!layer)
        return nullptr;
    layer->name = wanted;
    DxfLayer record{"DxfImport", 0, 0, 0, *world->GetColor5()};
    for (const DxfLayer& entry : layerTable)
        if (!std::strcmp(entry.name, name)) {
            record = entry;
            break;
        }
    layer->color = record.colour;
    if (record.off || record.frozen)
        layer->hidden = 1;
    else if (record.locked)
        layer->hidden = 2;
    if (world->AddLayer(layer) < 0) {
        delete layer;
        return nullptr;
    }
    return layer;
}

// A valid colour index gives the leaf its own colour and clears the by-layer flag. Any other
// index, such as 0 or 256, sets the flag and leaves the leaf's colour as it was.
int DxfReader::SetLeafColour(kglLeaf* leaf, int colourIndex)
{
    if (!leaf)
        return 0;
    kglVector4 colour = world ? *world->GetColor5() : kglVector4(0, 0, 0, 1);
    int32_t* byLayer = reinterpret_cast<int32_t*>(leaf->Send(NODE_MSG_LAYER_COLOR_FLAG_PTR));
    if (DxfAciToRgb(colourIndex, &colour)) {
        *byLayer = 0;
        *reinterpret_cast<kglVector4*>(leaf->Send(NODE_MSG_COLOR_PTR)) = colour;
    } else {
        *byLayer = 1;
    }
    return 1;
}

// Walks groups down to their leaves, giving every leaf the layer and setting its by-layer colour
// flag. This replaces any colour set by SetLeafColour.
int DxfReader::AssignLayer(kglNode* node, kglLayer* layer)
{
    if (node->IsGroup()) {
        for (intptr_t i = 0, n = node->GetChildCount(); i < n; i++)
            if (!AssignLayer(node->GetChild(uint32_t(i)), layer))
                return 0;
        return 1;
    }
    kglLeaf* leaf = static_cast<kglLeaf*>(node);
    *leaf->GetLayerPtr() = layer;
    *reinterpret_cast<int32_t*>(leaf->Send(NODE_MSG_LAYER_COLOR_FLAG_PTR)) = 1;
    return 1;
}
