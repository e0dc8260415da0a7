// The disc surface tool: a disc, ring or ring sector in the plane z = 0 of a disc frame inside
// its leaf, a radial segment from the inner to the outer radius turned about the frame's z axis
// from a start to an end angle, with exact rational arcs or a chosen number of segments.
#pragma once

#include "core/kglMatrix44.h"
#include "tools/surfaces/kglSurfaceTool.h"

class MT_SurfDisc final : public kglSurfaceTool {
public:
    static constexpr uint32_t kToolId = 30;
    enum Param { OUTER, INNER, START, END, OUTER_HANDLE, INNER_HANDLE, START_HANDLE, END_HANDLE, REPRESENTATION,
                 SEGMENTS, PARAM_COUNT };

    MT_SurfDisc();

    kglMTParameter params[PARAM_COUNT];
    double outer = 1.0;
    double inner = 0.0;
    double start = 0.0;  // degrees
    double end = 360.0;
    // The handles of the start angle, end angle, inner and outer radius, in leaf coordinates.
    kglVector4 handles[4] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
    // Where the disc lies in the leaf; the tool never changes it, a model file brings it.
    kglMatrix44 frame;
    int32_t representation[2] = {0, 1};
    int32_t segments = 8;

private:
    kglRebuild Rebuild(int index) override;
    kglCurveTool* Clone() const override { return new MT_SurfDisc; }
    bool HandlePosition(int param, int, kglVector4& position) const override;
    void DrawHandles(kglLorix& d, kglWorld& world) override;
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;

    // The member behind a handle parameter.
    static int HandleSlot(int param);
    kglVector4& Handle(int param) { return handles[HandleSlot(param)]; }
    // Reads the radius or angle of a dragged handle, or puts the handle back on its value.
    void FollowHandles(int index);
    kglRebuild Spin();
};
