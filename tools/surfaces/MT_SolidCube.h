// The NURBS box: six bilinear faces on eight corners, edited by its sizes, by any corner, by the
// height point along its z edge and by the middle handles of its faces.
#pragma once

#include "tools/surfaces/kglSurfaceTool.h"

class MT_SolidCube final : public kglSurfaceTool {
public:
    static constexpr uint32_t kToolId = 31;
    enum Param { SIZE_X, SIZE_Z, SIZE_Y, CORNER_0, CORNER_7 = CORNER_0 + 7, HEIGHT_POINT, X_MIN, X_MAX, Z_MIN, Z_MAX,
                 Y_MIN, Y_MAX, PARAM_COUNT };

    MT_SolidCube();

    kglMTParameter params[PARAM_COUNT];
    double sizeX = 1.0, sizeZ = 1.0, sizeY = 1.0;
    // Corner k lies at corner 0 plus sizeX for bit 0, sizeZ for bit 1 and sizeY for bit 2 of k.
    kglVector4 corners[8];
    kglVector4 heightPoint{0, 0, 0, 1};
    kglVector4 faceHandles[6];  // the face middles of X_MIN to Y_MAX

private:
    kglRebuild Rebuild(int index) override;
    kglCurveTool* Clone() const override { return new MT_SolidCube; }
    bool HandlePosition(int param, int, kglVector4& position) const override;
    void DrawHandles(kglLorix& d, kglWorld& world) override;
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;

    void FollowHandles(int index);
    // Every corner from corner 0 and the sizes.
    void PlaceCorners();
    bool WriteFaces();
};
