// Alignment to a point of a NURBS surface: the selected objects are moved onto the surface
// point at parameters (u, v), each in 0 to 1 over the surface's domain, and turned so that
// their x axis follows the u direction and their xy plane is the tangent plane; a flip turns
// them over to the other side. Picking the surface at a point chooses its nearest surface and
// the parameters of that point.
#pragma once

#include <memory>

#include "scene/history/kglMTParameter.h"
#include "tools/transform/kglFrameAlignTool.h"

class kglLeaf;
class kglNSurface;

class MT_AA_Surface final : public kglFrameAlignTool {
public:
    static constexpr uint32_t kToolId = 117;
    enum Param { SURFACE, U, V, APPLY, REFERENCE, PARAM_COUNT };

    MT_AA_Surface();
    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override;
    void Release() override { delete this; }

    kglNode* Picked() const { return static_cast<kglNode*>(params[SURFACE].value); }

    kglMTParameter params[PARAM_COUNT];
    double u = 0, v = 0;
    int32_t apply[3] = {1, 1, 0};   // move, turn, flip
    int32_t reference[2] = {0, 1};  // object origin, centre of the tight box

private:
    ~MT_AA_Surface();
    intptr_t Attach(kglModelingServer* attachServer);
    intptr_t Changed(uint32_t message, int index, const kglVector4* pickedPoint);
    // The surface leaf and its surface nearest the picked point (the first one, or the one
    // chosen before on the same leaf, without a point); u and v from that point.
    void Choose(const kglVector4* pickedPoint);
    bool ChooseNearest(kglLeaf& leaf, const kglVector4& picked);
    bool LoadSurface(kglLeaf& leaf, uint32_t index);
    // The frame at (u, v) in world coordinates; false without a surface.
    bool SurfaceFrame(kglAlignFrame& frame);
    bool AcceptTyped();

    // This instance's surface evaluator: the chosen surface of the remembered leaf.
    std::unique_ptr<kglNSurface> evaluator;
    kglLeaf* surfaceLeaf = nullptr;
    int32_t chosen = -1;  // the surface's index in the leaf's data, -1 none
    double goodU = 0, goodV = 0;
    const char16_t* applyTexts[3];
    const char16_t* referenceTexts[2];
    int32_t applyStates[3] = {1, 1, 1};
};
