// The NURBS sphere: a meridian arc between two latitudes turned about the z axis of its tool
// frame from a start to an end angle, exact or with chosen segment counts both ways.
#pragma once

#include "tools/surfaces/kglSolidPrimitive.h"

class MT_SolidSphere final : public kglSolidPrimitive {
public:
    static constexpr uint32_t kToolId = 13;
    enum Param { TOP = 2, BOTTOM, RADIUS, TOP_HANDLE = 7, BOTTOM_HANDLE, RADIUS_HANDLE, V_SEGMENTS = 12, PARAM_COUNT };

    MT_SolidSphere();

    kglMTParameter params[PARAM_COUNT];
    double top = 90, bottom = -90;  // latitudes in degrees
    double radius = 1.0;
    int32_t vSegments = 8;

    // The points of parameters 5 to 9, shared by every sphere.
    static kglVector4 classHandles[kHandleCount];

private:
    kglRebuild Rebuild(int index) override;
    kglCurveTool* Clone() const override { return new MT_SolidSphere; }
    void DrawShapeHandles(kglLorix& d) override;

    void FollowHandles(int index);
};
