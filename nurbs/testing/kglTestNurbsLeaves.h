// NURBS curve and surface kinds for tests of the operations that add descriptions to leaves: the
// surface kind hands out descriptions that belong to nobody yet (LK_MSG_CREATE_DESC), both kinds
// insert new empty descriptions into their data and announce them (LK_MSG_NEW_DESC). A test
// leaf stands in a world of its own whose event log keeps the notices (NODE_MSG_NOTIFY) that the
// leaf passes on.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"
#include "scene/testing/kglTestWorldLog.h"

// Kind ids of the NURBS curve and surface kinds.
inline constexpr int32_t kglTestNurbsCurveKind = 0;
inline constexpr int32_t kglTestNurbsSurfKind = 1;

class kglTestNurbsKernel final : public kglLeafKernel {
public:
    explicit kglTestNurbsKernel(int32_t kind);
    intptr_t Proc(uint32_t message, intptr_t a, intptr_t b) override;

    int32_t kind;
    kglLeaf* leaf = nullptr;
    kglLKLD_NurbsCurve curves;     // the curve kind's data
    kglLKLD_NurbsSurf surfaces;    // the surface kind's data
    // Told to fail, LK_MSG_NEW_DESC and LK_MSG_CREATE_DESC answer null as when memory runs out.
    bool failNewDesc = false;
    // The solid-kernel bodies LK_MSG_SET_PK_BODIES handed over.
    std::vector<int> bodies;

private:
    intptr_t NewCurveDesc(kglLKLD_NurbsCurveDesc* before);
    intptr_t NewSurfDesc(kglLKLD_NurbsSurfDesc* before);
    intptr_t CreateDesc(intptr_t what) const;
    intptr_t RemoveDesc(intptr_t desc);
};

// Registers the test leaf kinds with these two in the curve's and the surface's built-in places
// and the test point-mesh kind in its own.
void kglInitTestNurbsLeafKinds();

// One notice of a leaf: its code, the description and the description's running entity index.
struct kglTestNotice {
    int32_t code;
    const void* desc;
    int32_t index;
    bool operator==(const kglTestNotice&) const = default;
};

// A leaf of the NURBS curve or surface kind in a world of its own that logs what the leaf
// reports. The test leaf kinds are registered first, these two in the curve's and the surface's
// built-in places.
class kglTestNurbsLeaf {
public:
    explicit kglTestNurbsLeaf(int32_t kind);
    kglTestNurbsLeaf(const kglTestNurbsLeaf&) = delete;
    kglTestNurbsLeaf& operator=(const kglTestNurbsLeaf&) = delete;

    kglTestNurbsKernel* Kernel() const { return static_cast<kglTestNurbsKernel*>(leaf->kernel); }
    // This leaf's notices in the order they came, and how many came with a code.
    std::vector<kglTestNotice> Notices() const;
    int CountNotices(int32_t code) const;

    kglWorld world;
    kglLeaf* leaf;  // the world's
    std::unique_ptr<kglTestWorldLog> log;
};
