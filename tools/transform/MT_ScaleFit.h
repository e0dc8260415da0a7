// The scale-to-fit tool: resizes the current object's geometry so that its box takes typed
// dimensions, corners or factors, or the corners dragged in the views, each axis keeping a
// reference side in place. Every recompute starts again from an untouched copy of the object.
#pragma once

#include <cstdint>

#include "core/kglBBox.h"
#include "core/kglVector.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingTool.h"

class kglModelingServer;
struct kglMatrix44;

class MT_ScaleFit final : public kglModelingTool {
public:
    static constexpr uint32_t kToolId = 180;
    enum {
        MIN_HANDLE, MIN_CORNER, MAX_HANDLE, MAX_CORNER, DIM_X, DIM_Y, DIM_Z, OPTIONS, FACTORS, FIXED_POINT,
        REFERENCE_X, REFERENCE_Y, REFERENCE_Z, PARAM_COUNT
    };
    // Entries of the options parameter.
    enum { KEEP_PROPORTIONS, LOCAL_BOX, ABOUT_FIXED_POINT };

    // The values the parameters show; a refused input puts back the last accepted ones.
    struct Values {
        kglVector4 minHandle, minCorner, maxHandle, maxCorner;
        double dims[3] = {0, 0, 0};
        kglVector4 factors{1, 1, 1, 1};
        kglVector4 fixedPoint;
    };

    MT_ScaleFit();
    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override;
    void Release() override { delete this; }

    kglMTParameter params[PARAM_COUNT];
    Values values, accepted;
    int32_t options[3] = {1, 0, 0};
    int32_t reference[3][3] = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}};

    kglLeaf* target = nullptr;
    kglLeaf* source = nullptr;
    kglBBox startBox;
    // The corners the proportional rules compare with.
    kglVector4 startMin, startMax;
    // Where the fixed point lies inside the box, per axis.
    kglVector4 fraction{0.5, 0.5, 0.5, 1};
    int32_t boxLocal = 0;

private:
    // The private source copy goes with the tool.
    ~MT_ScaleFit();
    intptr_t Attach(kglModelingServer* attachServer);
    bool TakeTarget(kglLeaf* current);
    void MeasureBox();
    intptr_t Recompute(uint32_t message, int index);
    bool Refused(int index);
    void FollowOptions();
    void FixedPointFromReferences();
    void FitDimensions(int index);
    void FitFactors();
    void PlaceAroundFixedPoint();
    void FitDraggedCorner(int index);
    void FitTypedCorner(int index);
    void PlaceMovedCorner(int index);
    intptr_t ApplyTransform(uint32_t message, int index);
    intptr_t CopyMatrix();
    intptr_t HandlePoint(const void* hit, kglVector4* out) const;
    void Draw();
    void ReleaseSource();
    int Reference(int axis) const;
    kglMatrix44 TargetGlobal() const;
    kglVector4 StartSize() const;

    kglModelingServer* server = nullptr;
    bool ownsSource = false;
    const char16_t* optionTexts[3] = {};
    int32_t optionStates[3] = {1, 1, 1};
    const char16_t* referenceTexts[3] = {};
    int32_t referenceStates[3] = {1, 1, 1};
};
