// The leaf-kind registry: one prototype kernel per kind, the built-in kinds first, and the
// creation of kernels and leaves by table index or kind id; and the point list of the kinds that
// keep one.
#include "scene/kglLeafKernel.h"

#include "scene/kglLeaf.h"
#include "scene/kglLeafPointList.h"

namespace {

kglLeafKernel* prototypes[kglMaxLeafKinds];
int prototypeCount;

// Filled before main by the libraries that hold the built-in kinds.
kglLeafKernel* (&BuiltInPlaces())[kglBuiltInLeafKinds]
{
    static kglLeafKernel* builtIns[kglBuiltInLeafKinds];
    return builtIns;
}

// Binds a fresh kernel to a new leaf and names the leaf after its kind; null without kernel.
kglLeaf* NewLeafWithKernel(kglLeafKernel* kernel)
{
    if (!kernel)
        return nullptr;
    kglLeaf* leaf = new kglLeaf;
    leaf->kernel = kernel;
    leaf->SendKernel(LK_MSG_SET_LEAF, leaf);
    leaf->name = reinterpret_cast<const char16_t*>(leaf->SendKernel(LK_MSG_DEFAULT_NAME));
    leaf->leafClass = int32_t(leaf->SendKernel(LK_MSG_GET_CLASS));
    leaf->kindId = int32_t(leaf->SendKernel(LK_MSG_GET_KIND));
    return leaf;
}

}  // namespace

intptr_t kglLeafKernel::DefaultProc(uint32_t message, intptr_t a, intptr_t b)
{
    return 0;
}

uint32_t kglLeafKernel::MarkAllPointsMoved(kglLeafKernel* const* kernels, uint32_t count)
{
    return 0;
}

void kglInitLeafKernels(kglLeafKernel* const (&builtIns)[kglBuiltInLeafKinds])
{
    for (int i = 0; i < kglMaxLeafKinds; i++)
        prototypes[i] = i < kglBuiltInLeafKinds ? builtIns[i] : nullptr;
    prototypeCount = kglBuiltInLeafKinds;
}

void kglSetBuiltInLeafKernel(int place, kglLeafKernel* prototype)
{
    if (place >= 0 && place < kglBuiltInLeafKinds)
        BuiltInPlaces()[place] = prototype;
}

kglLeafKernel* const (&kglBuiltInLeafKernels())[kglBuiltInLeafKinds]
{
    return BuiltInPlaces();
}

void kglInitBuiltInLeafKernels()
{
    kglInitLeafKernels(kglBuiltInLeafKernels());
}

int kglRegisterLeafKernel(kglLeafKernel* prototype)
{
    if (prototypeCount >= kglMaxLeafKinds)
        return 0;
    prototypes[prototypeCount++] = prototype;
    return 1;
}

int kglLeafKernelCount()
{
    return prototypeCount;
}

kglLeafKernel* kglCreateKernelByIndex(int index)
{
    if (index < 0 || index >= prototypeCount || !prototypes[index])
        return nullptr;
    auto* kernel = reinterpret_cast<kglLeafKernel*>(prototypes[index]->Send(LK_MSG_CLONE));
    if (kernel)
        kernel->Send(LK_MSG_RESET);
    return kernel;
}

kglLeafKernel* kglCreateKernelByKind(int kind)
{
    for (int i = 0; i < prototypeCount; i++) {
        if (prototypes[i] && prototypes[i]->Send(LK_MSG_GET_KIND) == kind)
            return kglCreateKernelByIndex(i);
    }
    return nullptr;
}

kglLeaf* kglNewLeafByKind(int kind)
{
    return NewLeafWithKernel(kglCreateKernelByKind(kind));
}

kglLeaf* kglNewLeafByIndex(int index)
{
    return NewLeafWithKernel(kglCreateKernelByIndex(index));
}

kglFastMesh<kglVector4>* kglLeafPointList(kglLeaf* leaf)
{
    return leaf ? reinterpret_cast<kglFastMesh<kglVector4>*>(leaf->SendKernel(LK_MSG_GET_POINT_LIST)) : nullptr;
}
