// The scene extent: lights, curvature plots and marked leaves.
#include "scene/draw/kglSceneExtent.h"

#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"

namespace {

// Only leaves carrying this kindId are asked for a light box.
constexpr int32_t kLightKind = 2;

// Calls visit(node) on the node and every descendant, groups before their children.
template <class Visit>
void Walk(kglNode* node, Visit visit)
{
    if (!node) return;
    visit(node);
    if (!node->IsGroup()) return;
    // Children are visited in index order, and the recursion goes as deep as the tree.
    for (uint32_t i = 0; i < uint32_t(node->GetChildCount()); i++) Walk(node->GetChild(i), visit);
}

}  // namespace

int32_t kglUnionLightBounds(kglNode* node, kglBBox& box)
{
    int32_t any = 0;
    Walk(node, [&](kglNode* n) {
        auto* leaf = dynamic_cast<kglLeaf*>(n);
        if (!leaf || leaf->kindId != kLightKind) return;
        kglBBox light;
        // A light whose kernel answers 0 adds nothing and does not make the result 1.
        if (leaf->SendKernel(LK_MSG_LIGHT_BOX, &light)) {
            box.Union(light);
            any = 1;
        }
    });
    return any;
}

void kglUnionMarkedOrigins(kglNode* node, kglBBox& box, const kglMatrix44& m)
{
    if (!node) return;
    kglMatrix44 global = m;
    // Folds the node's own matrix into the one from above, so each level hands its children the
    // full product, and a leaf's origin lands in world coordinates.
    global.PreMultiply(node->matrix);
    if (!node->IsGroup()) {
        // Only leaves are tested: a selected group adds nothing of its own, only its selected
        // leaves do.
        if (node->flags & NODE_FLAG_SELECTED) {
            kglVector4 origin{0, 0, 0, 1};
            global.TransformPointsInPlace(&origin, 1);
            box.AddPoint(origin);
        }
        return;
    }
    for (uint32_t i = 0; i < uint32_t(node->GetChildCount()); i++) kglUnionMarkedOrigins(node->GetChild(i), box, global);
}

int32_t kglWorld::UnionListBounds(kglBBox& box)
{
    // The box is reset first, so the result holds only plot boxes. GetSceneExtent relies on this
    // when it reuses one box for lights and plots.
    box.Reset();
    int32_t any = 0;
    for (kglLeaf* leaf : curvaturePlotLeaves) {
        if (!leaf) continue;
        kglBBox plot;
        if (leaf->SendKernel(LK_MSG_PLOT_BOX, &plot)) {
            box.Union(plot);
            any = 1;
        }
    }
    return any;
}

kglBBox& kglWorld::GetSceneExtent(kglBBox& box)
{
    box.Reset();
    kglBBox part;
    if (kglUnionLightBounds(root, part)) box.Union(part);
    // UnionListBounds resets part itself, so the light boxes already in box are not added twice.
    if (UnionListBounds(part)) box.Union(part);
    // kglUnionMarkedOrigins only adds points, so without this reset the plot or light boxes still
    // in part would be united again.
    part.Reset();
    kglUnionMarkedOrigins(root, part, kglMatrix44());
    // Skipped when no leaf is selected, since part then holds no points.
    if (!part.IsEmpty()) box.Union(part);
    return box;
}
