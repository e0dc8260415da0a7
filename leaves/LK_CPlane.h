// The construction-plane kind: a rectangle that carries the world's snapping grid in
// perspective views when it is the world's current plane, its box and its "ldat" record.
#pragma once

#include "scene/kglLeafKernel.h"
#include "leaves/kglLKLD_CPlane.h"

struct kglBBox;
struct kglMatrix44;
struct kglStream;

inline constexpr int32_t kglCPlaneKind = 10;

class LK_CPlane final : public kglLeafKernel {
public:
    intptr_t Proc(uint32_t message, intptr_t a, intptr_t b) override;

    kglLKLD_CPlane data;
    kglLeaf* leaf = nullptr;

private:
    intptr_t Clone() const;
    intptr_t Draw(uint32_t flags);
    void Box(kglBBox* box, const kglMatrix44* m) const;
    int Save(kglStream* stream) const;
    int Load(kglStream* stream);
    intptr_t CopyFrom(kglLeafKernel* source);
};
