// Import post-processing: the settings' transform applied to the points of the new group's
// leaves, then each leaf re-centred on its own box.
#include "PlugIns/kglPluginImportPost.h"

#include <cmath>
#include <utility>

#include "core/kglBBox.h"
#include "core/kglMatrix44.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglNode.h"
#include "scene/kglWorld.h"

kglImportTransform kglImportSettings;

namespace {

constexpr int32_t kCurveKind = 0, kSurfaceKind = 1, kPolyMeshKind = 8;
// A factor or size below this is taken as no choice at all.
constexpr float kSmallestValue = 1e-8f;

intptr_t Kernel(kglNode* leaf, uint32_t message, intptr_t a = 0, intptr_t b = 0)
{
    return leaf->Send(NODE_MSG_KERNEL, intptr_t(message), a, b);
}

// The leaf's kind when the post-processing touches it, else -1.
int32_t TouchedKind(kglNode* leaf)
{
    const auto* kind = reinterpret_cast<const int32_t*>(leaf->Send(NODE_MSG_KIND_PTR));
    if (!kind || (*kind != kCurveKind && *kind != kSurfaceKind && *kind != kPolyMeshKind))
        return -1;
    return *kind;
}

template <class Fn>
void ForEachControlPoint(kglFastMesh<kglVector4>* points, Fn& visit)
{
    for (kglVector4& p : *points)
        visit(&p.x);
}

// Calls visit with the x, y, z of every point of a touched leaf's data; 0 without data.
template <class Fn>
int ForEachPoint(kglNode* leaf, int32_t kind, Fn&& visit)
{
    void* data = reinterpret_cast<void*>(Kernel(leaf, LK_MSG_GET_DATA));
    if (!data)
        return 0;
    if (kind == kCurveKind) {
        for (kglLKLD_NurbsCurveDesc* curve : *static_cast<kglLKLD_NurbsCurve*>(data)->GetList())
            if (curve)
                ForEachControlPoint(curve->GetPoints(), visit);
    } else if (kind == kSurfaceKind) {
        for (kglLKLD_NurbsSurfDesc* surface : *static_cast<kglLKLD_NurbsSurf*>(data)->GetList())
            if (surface)
                ForEachControlPoint(surface->GetPoints(), visit);
    } else {
        auto* mesh = static_cast<kglLKLD_PolyMesh*>(data);
        kglLKLD_PM_WVert* first = mesh->GetFirstVert();
        for (kglLKLD_PM_WVert* v = first; v; v = v->GetNext()) {
            visit(v->GetPosPtr());
            if (v->GetNext() == first)
                break;
        }
    }
    return 1;
}

// Runs visit on every touched leaf under node, depth first; stops at the first 0.
template <class Fn>
int ForEachTouchedLeaf(kglNode* node, Fn& visit)
{
    if (node->Send(NODE_MSG_IS_GROUP) == 1) {
        const intptr_t count = node->Send(NODE_MSG_CHILD_COUNT);
        for (intptr_t i = 0; i < count; i++) {
            auto* child = reinterpret_cast<kglNode*>(node->Send(NODE_MSG_GET_CHILD, i));
            if (child && !ForEachTouchedLeaf(child, visit))
                return 0;
        }
        return 1;
    }
    const int32_t kind = TouchedKind(node);
    return kind < 0 ? 1 : visit(node, kind);
}

// The largest extent of the group's box in the world; 0 for an empty box or no world.
double LargestExtent(kglNode* group)
{
    kglWorld* world = group->GetWorld();
    if (!world)
        return 0;
    kglBBox box;
    world->GetNodeBoundingBox(group, NODE_BOX_KERNEL, &box);
    return std::max({box.vMax.x - box.vMin.x, box.vMax.y - box.vMin.y, box.vMax.z - box.vMin.z});
}

}  // namespace

int kglPluginTransformPoints(kglNode* node)
{
    const kglImportTransform& s = kglImportSettings;
    auto transform = [&s](kglNode* leaf, int32_t kind) {
        const int found = ForEachPoint(leaf, kind, [&s](double* p) {
            if (s.swapYZ)
                std::swap(p[1], p[2]);
            if (s.invertX)
                p[0] = -p[0];
            if (s.invertY)
                p[1] = -p[1];
            if (s.invertZ)
                p[2] = -p[2];
            if (s.value != 1.0f)
                for (int i = 0; i < 3; i++)
                    p[i] *= s.value;
        });
        Kernel(leaf, LK_MSG_INVALIDATE);
        return found;
    };
    return ForEachTouchedLeaf(node, transform);
}

int kglPluginRecenter(kglNode* node)
{
    auto recenter = [](kglNode* leaf, int32_t kind) {
        kglBBox box;
        Kernel(leaf, LK_MSG_BOUNDING_BOX, reinterpret_cast<intptr_t>(&box), 0);
        const kglVector4 c(box.vMin.x + (box.vMax.x - box.vMin.x) * 0.5, box.vMin.y + (box.vMax.y - box.vMin.y) * 0.5,
                           box.vMin.z + (box.vMax.z - box.vMin.z) * 0.5);
        if (!ForEachPoint(leaf, kind, [&c](double* p) {
                p[0] -= c.x;
                p[1] -= c.y;
                p[2] -= c.z;
            }))
            return 0;
        if (auto* matrix = reinterpret_cast<kglMatrix44*>(leaf->Send(NODE_MSG_GET_MATRIX)))
            matrix->Translate(c);
        Kernel(leaf, LK_MSG_INVALIDATE);
        return 1;
    };
    return ForEachTouchedLeaf(node, recenter);
}

int kglPluginImportPost(kglNode* group)
{
    float& value = kglImportSettings.value;
    if (kglImportSettings.sizeMode) {
        if (value < kSmallestValue)
            value = 1.0f;
        // A group without extent (nothing, or one point) cannot be brought to a size.
        const double extent = LargestExtent(group);
        const float scaled = float(value / extent);
        value = extent > 0 && std::isfinite(scaled) ? scaled : 1.0f;
    }
    // A factor that is no finite number (typed "inf" or "nan") would wreck every point.
    if (!(value >= kSmallestValue) || !std::isfinite(value))
        value = 1.0f;
    if (!kglPluginTransformPoints(group))
        return 0;
    return kglPluginRecenter(group);
}
