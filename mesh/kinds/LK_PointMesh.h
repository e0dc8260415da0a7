// The point-mesh kind: a leaf kernel around one point set whose selection lives in the points'
// flag words, saved as one "ldat" chunk of float points.
#pragma once

#include "mesh/kglLKLD_PointMesh.h"
#include "scene/kglLeafKernel.h"

class kglLorix;

inline constexpr int32_t kglPointMeshKind = 9;

class LK_PointMesh final : public kglLeafKernel {
public:
    intptr_t Proc(uint32_t message, intptr_t a, intptr_t b) override;

    kglLKLD_PointMesh data;
    kglLeaf* pLeaf = nullptr;

private:
    int Draw();
    void DrawPoints(kglLorix& display);
    // The points whose selected bit passes the test, as addresses.
    template <class Test>
    int Addresses(kglFastMesh<kglVector4*>* out, Test test);
    bool Selected(uint32_t i) const;
    void Select(uint32_t i, bool on);
};
