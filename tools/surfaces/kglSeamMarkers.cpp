// Drawing the seam markers of the skinning tools in the frame of their result leaf.
#include "tools/surfaces/kglSeamMarkers.h"

#include "KGL_Lorix/kglLorix.h"
#include "core/kglMatrix44.h"
#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"

void kglDrawSeamMarkers(kglLorix& d, kglWorld& world, kglLeaf& leaf, const std::vector<kglVector4>& points)
{
    kglMatrix44 global;
    leaf.GetGlobalMatrix(&global, 1);
    d.PushMatrix();
    d.MultMatrix(global);
    for (auto [style, primitive] : {std::pair{1, kglLX_Points}, std::pair{2, kglLX_LineStrip}}) {
        world.BeginHighlight(style);
        d.VertexColor({1, 1, 0, 1});
        d.BeginPrimitive(primitive, uint32_t(points.size()));
        for (const kglVector4& p : points)
            d.AddVertex(p);
        d.EndPrimitive();
        world.EndHighlight();
    }
    d.PopMatrix();
}
