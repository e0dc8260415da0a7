// What the four mesh kinds' kernels share: the owning leaf, the "ldat" chunk around their data
// on saving and loading, the default names counted per kind, and cloning and copying for the
// kinds whose data copies in one step.
#pragma once

#include <cstdint>
#include <functional>
#include <new>

#include "scene/kglLeafKernel.h"

class kglLeaf;
struct kglStream;

// The data's own writer inside one "ldat" chunk; 0 on any failure.
int kglMeshSaveLdat(kglStream* stream, const std::function<int(kglStream*)>& write);
// Reads one chunk; an "ldat" one goes to the reader, which is handed the chunk's size; any
// other is skipped. 0 when the header or the reader fails.
int kglMeshLoadLdat(kglStream* stream, const std::function<int(kglStream*, uint32_t)>& read);

// "<kind name> #<n>" with the world's counter of the kind in a buffer of the caller's kind, as
// the scene's default names are.
const char16_t* kglMeshDefaultName(kglLeaf* leaf, int32_t kind, const char* format);

// A new kernel holding a copy of kernel's data; 0 when memory runs out, with nothing left behind.
template <class Kernel>
intptr_t kglMeshClone(const Kernel& kernel)
{
    auto* clone = new (std::nothrow) Kernel;
    if (!clone)
        return 0;
    if (!clone->data.Copy(kernel.data)) {
        clone->Send(LK_MSG_RELEASE);
        return 0;
    }
    return kglMsgArg(static_cast<kglLeafKernel*>(clone));
}

// LK_MSG_COPY_FROM: kernel ends up with a copy of source's data when source is of the same
// kind, empty otherwise, and is told it was inserted either way.
template <class Kernel>
intptr_t kglMeshCopyFrom(Kernel& kernel, kglLeafKernel* source)
{
    auto* other = dynamic_cast<Kernel*>(source);
    kernel.Send(LK_MSG_RESET);
    if (other)
        kernel.data.Copy(other->data);
    kernel.Send(LK_MSG_AFTER_INSERT);
    return 1;
}
