// Transformed copies of curve, surface and polygon-mesh geometry into a history result.
#include "tools/transform/kglMirrorCopies.h"

#include "leaves/kglNurbsKernel.h"
#include "mesh/kinds/LK_PolyMesh.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "tools/transform/kglLeafGeometryCopy.h"

int kglMirrorOutputKind(kglLeaf* const* inputs, unsigned count)
{
    // Inputs are scanned in order with null entries skipped, so the first qualifying leaf decides
    // the kind; a count of 0 gives -1.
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
    // Otherwise a blank leaf of the kind is made only to copy from and is deleted straight after;
    // success is read from the result's kind afterwards, not from the Send.
    kglLeaf* made = kglNewLeafByKind(kind);
    if (!made)
        return false;
    result->Send(NODE_MSG_COPY_FROM, made, -3);
    made->Delete();
    return result->kindId == kind;
}

bool kglAppendTransformedCopy(kglLeaf* result, kglLeaf* input, const kglMatrix44& transform)
{
    // Offsets are left out, so only the entities' own points are carried by the transform.
    return kglAppendLeafEntities(*input, *result, &transform, false);
}
