// Transformed copies of curve, surface and polygon-mesh geometry into a history result.
#include "tools/transform/kglMirrorCopies.h"

#include <type_traits>

#include "leaves/kglNurbsKernel.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "mesh/kinds/LK_PolyMesh.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"

namespace {


template <class Data>
bool AppendMirroredEntities(kglLeaf* result, kglLeaf* input, const kglMatrix44& transform)
{
    auto* source = reinterpret_cast<Data*>(input->SendKernel(LK_MSG_GET_DATA));
    if (!source)
        return true;
    auto& entities = *source->GetList();
    for (uint32_t i = 0; i < entities.GetCount(); i++) {
        // The copy brings the net, the knots and the trims along.
        auto* copy = reinterpret_cast<std::remove_reference_t<decltype(entities[i])>>(result->SendKernel(LK_MSG_NEW_DESC, entities[i]));
        if (!copy)
            return false;
        kglFastMesh<kglVector4>& points = *copy->GetPoints();
        transform.TransformPointsInPlace(points.GetItems(), points.GetCount());
    }
    return true;
}

}  // namespace

int kglMirrorOutputKind(kglLeaf* const* inputs, unsigned count)
{
    for (unsigned i = 0; i < count; i++)
        if (inputs[i]) {
            const int kind = inputs[i]->kindId;
            if (kind == kglNurbsCurveKind || kind == kglNurbsSurfaceKind || kind == kglPolyMeshKind)
                return kind;
        }
    return -1;
}

bool kglSetResultKind(kglLeaf* result, int kind)
{
    if (result->kindId == kind)
        return true;
    kglLeaf* made = kglNewLeafByKind(kind);
    if (!made)
        return false;
    result->Send(NODE_MSG_COPY_FROM, made, -3);
    made->Delete();
    return result->kindId == kind;
}

bool kglAppendTransformedCopy(kglLeaf* result, kglLeaf* input, const kglMatrix44& transform)
{
    switch (input->kindId) {
        case kglNurbsCurveKind: return AppendMirroredEntities<kglLKLD_NurbsCurve>(result, input, transform);
        case kglNurbsSurfaceKind: return AppendMirroredEntities<kglLKLD_NurbsSurf>(result, input, transform);
        case kglPolyMeshKind: {
            auto* target = reinterpret_cast<kglLKLD_PolyMesh*>(result->SendKernel(LK_MSG_GET_DATA));
            auto* source = reinterpret_cast<kglLKLD_PolyMesh*>(input->SendKernel(LK_MSG_GET_DATA));
            return target && source && target->Merge(source, 0, 0, &transform);
        }
    }
    return true;
}
