// The point-mesh kind for tests.
#include "scene/testing/kglTestPointMesh.h"

#include "core/kglFastMesh.h"
#include "core/kglVector.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/testing/kglTestLeafKinds.h"

namespace {

class PointMeshKernel final : public kglLeafKernel {
public:
    // Answers kind 9 and the geometry class, and hands out a pointer to its own point mesh.
    intptr_t Proc(uint32_t message, intptr_t a, intptr_t b) override {
        switch (message) {
            case LK_MSG_RELEASE:
                delete this;
                return 0;
            case LK_MSG_CLONE:
                // A clone starts with no points; the prototype's points are not copied.
                return kglMsgArg(new PointMeshKernel);
            case LK_MSG_GET_POINT_LIST:
                return kglMsgArg(&points);
            case LK_MSG_GET_KIND:
                return 9;
            case LK_MSG_GET_CLASS:
                return LEAF_CLASS_GEOMETRY;
            case LK_MSG_DEFAULT_NAME:
                return kglMsgArg(u"PointMesh");
            default:
                return DefaultProc(message, a, b);
        }
    }
    kglFastMesh<kglVector4> points;
};

}  // namespace

kglLeafKernel* kglTestPointMeshPrototype() {
    // One static instance serves as the prototype for the whole run.
    static PointMeshKernel pointMesh;
    return &pointMesh;
}

void kglInitTestLeafKindsWithPointMesh() {
    kglInitTestLeafKinds();
    kglLeafKernel* builtIns[kglBuiltInLeafKinds];
    for (int i = 0; i < kglBuiltInLeafKinds; i++) builtIns[i] = kglTestPrototype(i);
    builtIns[kglTestPointMeshPlace] = kglTestPointMeshPrototype();
    kglInitLeafKernels(builtIns);
}
