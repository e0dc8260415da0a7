// The prism or pyramid frustum: a regular polygon of n sides of bottom radius r at z = 0 and top
// radius rt at the height, one bilinear patch per side and a square plane patch trimmed by the
// polygon at each end that has a size.
#pragma once

#include "tools/surfaces/kglSurfaceTool.h"

class MT_Prism final : public kglSurfaceTool {
public:
    static constexpr uint32_t kToolId = 66;
    enum Param { SIDES, BOTTOM, BOTTOM_HANDLE, TOP, TOP_HANDLE, HEIGHT, HEIGHT_HANDLE, START_HANDLE, PARAM_COUNT };

    MT_Prism();

    kglMTParameter params[PARAM_COUNT];
    int32_t sides = 3;
    double bottom = 1.0, top = 1.0;  // radii
    double height = 1.0;
    kglVector4 bottomHandle{0, 0, 0, 1}, topHandle{0, 0, 0, 1}, heightHandle{0, 0, 0, 1}, startHandle{0, 0, 0, 1};

private:
    kglRebuild Rebuild(int index) override;
    kglCurveTool* Clone() const override { return new MT_Prism; }
    void DrawHandles(kglLorix& d, kglWorld& world) override;
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;

    void FollowHandles(int index);
    // The polygon's corner i on the unit circle, starting at the start direction.
    kglVector4 Corner(int i, int n) const;
    // The square plane patch about the end at height z, trimmed by the polygon of radius r;
    // false when a surface or trim cannot be made.
    bool AddEnd(double r, double z, int n);
};
