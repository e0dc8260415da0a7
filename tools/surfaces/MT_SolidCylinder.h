// The NURBS cylinder or cone: a straight side from the bottom radius at z = 0 to the top radius
// at the height, in rows of a chosen order, turned about the z axis of its tool frame, with
// flat caps at either end.
#pragma once

#include "tools/surfaces/kglSolidPrimitive.h"

class MT_SolidCylinder final : public kglSolidPrimitive {
public:
    static constexpr uint32_t kToolId = 15;
    enum Param { TOP = 2, BOTTOM, HEIGHT, TOP_HANDLE = 7, BOTTOM_HANDLE, HEIGHT_HANDLE, CAPS = 12, ROWS, ORDER,
                 PARAM_COUNT };

    MT_SolidCylinder();

    kglMTParameter params[PARAM_COUNT];
    double top = 1.0, bottom = 1.0;  // radii
    double height = 1.0;
    int32_t caps[2] = {1, 1};  // top, bottom
    int32_t capStates[2] = {1, 1};
    const char16_t* capTexts[2];
    int32_t rows = 2, order = 2;

    // The points of parameters 5 to 9, shared by every cylinder.
    static kglVector4 classHandles[kHandleCount];

private:
    kglRebuild Rebuild(int index) override;
    kglCurveTool* Clone() const override { return new MT_SolidCylinder; }
    void DrawShapeHandles(kglLorix& d) override;

    void FollowHandles(int index);
    // The side from the bottom to the top circle, rows points of the order asked for.
    bool SetSide(kglNURBS& side) const;
    // One more surface turned from the profile; false when none could be made.
    bool AddTurned(const kglNURBS& profile);
};
