// Leaf kinds for tests: stand-ins for the fourteen built-in kinds (with their kind ids and
// classes; the perspective camera and the light carry the data layouts the scene reads) and a
// geometry kind of its own whose kernel holds a box and an integer, both saved in "krnl".
// Every kernel logs the messages it receives.
#pragma once

#include <cstdint>
#include <vector>

#include "core/kglBBox.h"
#include "scene/kglCameraData.h"
#include "scene/kglLeafKernel.h"

struct kglStream;

// The kind id of the test geometry kind (a plug-in id: not used by a built-in kind).
inline constexpr int32_t kglTestKind = 100;

// Laid out as the light kind's data: type (0-2 point-like, 3 ambient), position, target, cone
// angle, colour, intensity.
struct kglTestLightData {
    int32_t type = 0;
    kglVector4 position{0, 0, 0, 1};
    kglVector4 target{0, 0, -1, 1};
    double coneAngle = 45;
    kglVector4 colour{1, 1, 1, 1};
    double intensity = 1;
};

class kglTestKernel final : public kglLeafKernel {
public:
    kglTestKernel(int32_t kind, int32_t leafClass, const char16_t* defaultName);
    intptr_t Proc(uint32_t message, intptr_t a, intptr_t b) override;

    // How many times each code came; the codes in order.
    int Count(uint32_t message) const;
    std::vector<uint32_t> messages;

    int32_t kind;
    int32_t leafClass;
    const char16_t* defaultName;
    kglLeaf* leaf = nullptr;  // from LK_MSG_SET_LEAF
    // Geometry: the box the kernel reports and draws, and a payload.
    kglBBox box;
    int32_t payload = 0;
    kglCameraData camera;
    kglTestLightData light;
    // A prototype told to fail answers LK_MSG_CLONE with null, a kernel told to fail its load
    // answers LK_MSG_LOAD with 0.
    bool failClone = false;
    bool failLoad = false;

private:
    intptr_t Save(kglStream* stream) const;
    intptr_t Load(kglStream* stream);
    intptr_t ExtendBox(kglBBox* out, const kglMatrix44* m) const;
    void* Data();
};

// Fills the registry: the stand-ins of the built-in kinds in their places, then the test kind.
void kglInitTestLeafKinds();
// The registered prototypes (index as in the registry), for tests that set their switches.
kglTestKernel* kglTestPrototype(int index);
// The registry index of the test kind.
inline constexpr int kglTestKindIndex = kglBuiltInLeafKinds;
