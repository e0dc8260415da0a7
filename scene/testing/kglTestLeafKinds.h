// Leaf kinds for tests: stand-ins for the fourteen built-in kinds (with their kind ids and
// classes; the perspective camera and the light carry the data layouts the scene reads) and a
// geometry kind of its own whose kernel holds a box and an integer, both saved in "krnl".
// Every kernel logs the messages it receives. Until the leaf kinds exist, cameras set up an
// orthographic view of the square [-2, 2] and answer the frame's questions from their fields,
// geometry draws its box's triangle named by an entity, and lights answer their reach.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/kglBBox.h"
#include "scene/draw/kglLights.h"
#include "scene/kglCameraData.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"

struct kglStream;

// The kind id of the test geometry kind (a plug-in id: not used by a built-in kind).
inline constexpr int32_t kglTestKind = 100;

// The light kind's data layout.
using kglTestLightData = kglLightData;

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
    // Cameras: the answers to LK_MSG_GET_DISPLAY_MODE, _LINES and _ZEBRA, the flags of each
    // LK_MSG_SETUP_CAMERA and the last box LK_MSG_SET_CLIP_BOX brought.
    int32_t renderMode = 0;
    int32_t cameraLines = 0;
    int32_t cameraZebra = 0;
    std::vector<uint32_t> setups;
    kglBBox depthBox;
    // Geometry: the sub-entity that names its triangle (with the payload as the solid-kernel
    // tag), and the hit records LK_MSG_DRAW_HIT brought.
    kglEntity entity;
    std::vector<const void*> hits;
    std::vector<uint32_t> drawFlags;  // of each LK_MSG_DRAW
    // A prototype told to fail answers LK_MSG_CLONE with null, a kernel told to fail its load
    // answers LK_MSG_LOAD with 0.
    bool failClone = false;
    bool failLoad = false;
    // Geometry told to snap answers that it snaps along lines (kernel message 43) and snaps a
    // point along any line (42) onto snapPoint, keeping the lines it was given.
    bool snaps = false;
    kglVector4 snapPoint;
    std::vector<std::pair<kglVector4, kglVector4>> snapLines;

private:
    intptr_t Save(kglStream* stream) const;
    intptr_t Load(kglStream* stream);
    intptr_t ExtendBox(kglBBox* out, const kglMatrix44* m) const;
    intptr_t SetUpCamera(uint32_t flags);
    intptr_t Draw(uint32_t flags);
    void* Data();
};

// Fills the registry: the stand-ins of the built-in kinds in their places, then the test kind.
void kglInitTestLeafKinds();
// The registered prototypes (index as in the registry), for tests that set their switches.
kglTestKernel* kglTestPrototype(int index);
// The registry index of the test kind.
inline constexpr int kglTestKindIndex = kglBuiltInLeafKinds;
