// The triangle-mesh kind's messages.
#include "mesh/kinds/LK_TriMesh.h"

#include <algorithm>

#include "core/kglBBox.h"
#include "mesh/kinds/kglMeshKernel.h"
#include "scene/kglLeaf.h"

intptr_t LK_TriMesh::Proc(uint32_t message, intptr_t a, intptr_t b)
{
    switch (message) {
    case LK_MSG_RELEASE:
        Send(LK_MSG_RESET);
        delete this;
        return 0;
    case LK_MSG_CLONE: return kglMeshClone(*this);
    case LK_MSG_RESET: data.Clear(); return 1;
    case LK_MSG_DRAW: return Draw();
    case LK_MSG_SAVE:
        return kglMeshSaveLdat(reinterpret_cast<kglStream*>(a), [&](kglStream* s) { return data.Write(s); });
    case LK_MSG_LOAD:
        // The chunk size from kglMeshLoadLdat is passed on to data.Read.
        return kglMeshLoadLdat(reinterpret_cast<kglStream*>(a),
                               [&](kglStream* s, uint32_t size) { return data.Read(s, size); });
    case LK_MSG_GET_SELECTED: return GetSelected(reinterpret_cast<kglFastMesh<kglVector4*>*>(a));
    case 8: return SelectedCount();
    case LK_MSG_GET_DATA: return kglMsgArg(&data);
    case LK_MSG_GET_KIND: return kglTriMeshKind;
    case LK_MSG_DEFAULT_NAME: return kglMsgArg(kglMeshDefaultName(pLeaf, kglTriMeshKind, "TriMesh #%d"));
    case 17:
    // Both send LK_MSG_INVALIDATE with b = 0, which sets every dirty bit.
    case 48: Send(LK_MSG_INVALIDATE, 0, 0); return 0;
    case LK_MSG_SET_LEAF: pLeaf = reinterpret_cast<kglLeaf*>(a); return 0;
    // With bit 0 of b set, nDirty becomes 2; otherwise every bit is set. Any earlier value is
    // replaced.
    case LK_MSG_INVALIDATE: data.nDirty = (b & 1) ? 2 : 0xFFFFFFFF; return 0;
    case LK_MSG_BOUNDING_BOX: {
        auto* box = reinterpret_cast<kglBBox*>(a);
        if (!box)
            return 0;
        box->Reset();
        box->AddPoints(data.mshVertices, reinterpret_cast<const kglMatrix44*>(b));
        // The box is emptied first, and the vertex count is returned.
        return data.mshVertices.GetCount();
    }
    case LK_MSG_COPY_FROM: return kglMeshCopyFrom(*this, reinterpret_cast<kglLeafKernel*>(a));
    case 46: {
        auto* out = reinterpret_cast<kglFastMesh<kglVector4*>*>(a);
        // Addresses are appended after what out holds. A null out or a failed append gives 0.
        for (uint32_t i = 0; out && i < data.mshVertices.GetCount(); ++i)
            if (!out->Append(&data.mshVertices[i]))
                return 0;
        return out ? 1 : 0;
    }
    default: return DefaultProc(message, a, b);
    }
}

int LK_TriMesh::GetSelected(kglFastMesh<kglVector4*>* points)
{
    if (!points)
        return 0;
    points->SetCount(0, 0);
    // points is cleared first. Only indices present in both lists count, so vertices past the end
    // of mshVertSel are unselected, and each nonzero byte selects its vertex.
    const uint32_t n = std::min(data.mshVertices.GetCount(), data.mshVertSel.GetCount());
    for (uint32_t i = 0; i < n; ++i)
        if (data.mshVertSel[i] && !points->Append(&data.mshVertices[i]))
            return 0;
    return 1;
}

int LK_TriMesh::SelectedCount() const
{
    // Uses the same bound as GetSelected, so the count matches what it collects.
    const uint32_t n = std::min(data.mshVertices.GetCount(), data.mshVertSel.GetCount());
    int count = 0;
    for (uint32_t i = 0; i < n; ++i)
        count += data.mshVertSel[i] != 0;
    return count;
}
