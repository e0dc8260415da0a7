// The second triangle-mesh kind's messages.
#include "mesh/kinds/LK_TriMesh2.h"

#include <new>

#include "mesh/kinds/kglMeshKernel.h"
#include "scene/kglLeaf.h"

intptr_t LK_TriMesh2::Proc(uint32_t message, intptr_t a, intptr_t b)
{
    switch (message) {
    case LK_MSG_RELEASE:
        Send(LK_MSG_RESET);
        delete this;
        return 0;
    case LK_MSG_CLONE: return Clone();
    case LK_MSG_RESET: data.Clear(); return 1;
    case LK_MSG_SAVE:
        return kglMeshSaveLdat(reinterpret_cast<kglStream*>(a), [&](kglStream* s) { return data.Write(s); });
    case LK_MSG_LOAD:
        return kglMeshLoadLdat(reinterpret_cast<kglStream*>(a),
                               [&](kglStream* s, uint32_t size) { return data.Read(s, size); });
    case LK_MSG_GET_SELECTED:
    case 46: return 1;  // no points to hand out
    case LK_MSG_GET_DATA: return kglMsgArg(&data);
    case LK_MSG_GET_KIND: return kglTriMesh2Kind;
    case LK_MSG_DEFAULT_NAME: return kglMsgArg(kglMeshDefaultName(pLeaf, kglTriMesh2Kind, "TriMesh2 #%d"));
    case 17:
    case 48: Send(LK_MSG_INVALIDATE, 0, 0); return 0;
    case LK_MSG_SET_LEAF: pLeaf = reinterpret_cast<kglLeaf*>(a); return 0;
    case LK_MSG_INVALIDATE: data.nDirty = (b & 1) ? 2 : 0xFFFFFFFF; return 0;
    case LK_MSG_BOUNDING_BOX:
        if (a)
            *reinterpret_cast<kglBBox*>(a) = data.GetBox(reinterpret_cast<const kglMatrix44*>(b));
        return 0;
    case LK_MSG_COPY_FROM: {
        auto* other = dynamic_cast<LK_TriMesh2*>(reinterpret_cast<kglLeafKernel*>(a));
        Send(LK_MSG_RESET);
        if (other)
            data.Copy(other->data);
        Send(LK_MSG_AFTER_INSERT);
        return 1;
    }
    default: return DefaultProc(message, a, b);
    }
}

intptr_t LK_TriMesh2::Clone()
{
    auto* clone = new (std::nothrow) LK_TriMesh2;
    if (!clone)
        return 0;
    if (!clone->data.Copy(data)) {
        clone->Send(LK_MSG_RELEASE);
        return 0;
    }
    return kglMsgArg(static_cast<kglLeafKernel*>(clone));
}
