// The NURBS torus: an elliptic ring section of outer radius R, width w and height h turned about
// the z axis of its tool frame from a start to an end angle, closed around the section.
#pragma once

#include "tools/surfaces/kglSolidPrimitive.h"

class MT_SolidTorus final : public kglSolidPrimitive {
public:
    static constexpr uint32_t kToolId = 14;
    enum Param { OUTER = 2, WIDTH, HEIGHT, OUTER_HANDLE = 7, INNER_HANDLE, HEIGHT_HANDLE, V_SEGMENTS = 12, PARAM_COUNT };

    MT_SolidTorus();

    kglMTParameter params[PARAM_COUNT];
    double outer = 1.0, width = 0.5, height = 0.5;
    int32_t vSegments = 8;
    // The ring section the last recompute turned, which the angle handles draw.
    kglNURBS section;

    // The points of parameters 5 to 9, shared by every torus.
    static kglVector4 classHandles[kHandleCount];

private:
    kglRebuild Rebuild(int index) override;
    kglCurveTool* Clone() const override { return new MT_SolidTorus; }
    void DrawShapeHandles(kglLorix& d) override;

    void FollowHandles(int index);
};
