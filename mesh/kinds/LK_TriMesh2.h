// The second triangle-mesh kind: a leaf kernel around one second triangle mesh, saved in its
// "ldat" chunk, its box cached per matrix.
#pragma once

#include "mesh/kglLKLD_TriMesh2.h"
#include "scene/kglLeafKernel.h"

class kglLorix;
class kglWorld;

inline constexpr int32_t kglTriMesh2Kind = 15;

class LK_TriMesh2 final : public kglLeafKernel {
public:
    intptr_t Proc(uint32_t message, intptr_t a, intptr_t b) override;

    kglLKLD_TriMesh2 data;
    kglLeaf* pLeaf = nullptr;

private:
    int Draw();
    void UpdateTexture(const kglWorld& world, kglLorix& display);
    void DrawTriangles(kglLorix& display, bool withNormals);
};
