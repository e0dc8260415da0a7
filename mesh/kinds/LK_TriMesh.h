// The triangle-mesh kind: a leaf kernel around one triangle mesh, saved in its "ldat" chunk and
// drawn at once.
#pragma once

#include "mesh/kglLKLD_TriMesh.h"
#include "scene/kglLeafKernel.h"

inline constexpr int32_t kglTriMeshKind = 7;

class LK_TriMesh final : public kglLeafKernel {
public:
    intptr_t Proc(uint32_t message, intptr_t a, intptr_t b) override;

    kglLKLD_TriMesh data;
    kglLeaf* pLeaf = nullptr;

private:
    int Draw();
    int GetSelected(kglFastMesh<kglVector4*>* points);
    int SelectedCount() const;
};
