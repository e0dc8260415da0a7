// The polygon box: eight corners of which any one can be dragged while its opposite stays, three
// signed sizes, a height input along the box's z edge and six face handles that move one face
// each; its mesh is six subdivided faces built in opposite pairs and welded, every edge hard.
#pragma once

#include "mesh/tools/kglPolyPrimitive.h"

class MT_PolyCube final : public kglPolyPrimitive {
public:
    static constexpr uint32_t kToolId = 82;
    // The sizes run x, z, y; corner Pk lies away from P0 along the axes of its bits (MT_PolyCube::kBits).
    enum Param { SIZE_X, SIZE_Z, SIZE_Y, P0, P7 = P0 + 7, DIVISIONS_X, DIVISIONS_Y, DIVISIONS_Z, HEIGHT_INPUT,
                 X_AT_P0, X_AT_P1, Z_AT_P0, Z_AT_P3, Y_AT_P0, Y_AT_P2, PARAM_COUNT };
    enum Bit { BIT_X = 1, BIT_Y = 2, BIT_Z = 4 };
    // The axis bits of P0 .. P7: P1 x, P2 y, P3 z, P4 x y, P5 x z, P6 y z, P7 x y z.
    static constexpr int kBits[8] = {0, BIT_X, BIT_Y, BIT_Z, BIT_X | BIT_Y, BIT_X | BIT_Z, BIT_Y | BIT_Z,
                                     BIT_X | BIT_Y | BIT_Z};

    MT_PolyCube();

    kglMTParameter params[PARAM_COUNT];
    double sizeX = 1.0, sizeZ = 1.0, sizeY = 1.0;
    kglVector4 corners[8];
    int32_t divisionsX = 1, divisionsY = 1, divisionsZ = 1;
    kglVector4 heightInput{1, 1, 1, 1};
    kglVector4 faceHandles[6];  // X_AT_P0 .. Y_AT_P2

private:
    kglPolyPrimitive* Clone() const override { return new MT_PolyCube; }
    void FollowHandle(int index) override;
    bool BuildMesh() override;
    void DrawHandles(kglLorix& d, kglWorld& world) override;
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;

    // Corner k from P0 and the sizes.
    kglVector4 CornerFromP0(int k) const;
    // The corners lying away from P0 along the axis bit (every corner but P0 for all bits) placed
    // again from P0 and the sizes.
    void PlaceCorners(int bit);
    // One pair of opposite faces: a grid from P0 along du and dv, and its copy moved by offset
    // with the faces turned over, both moved into the result; false when it cannot be built.
    bool AddFacePair(const kglVector4& du, uint32_t nu, const kglVector4& dv, uint32_t nv, bool swapped,
                     const kglVector4& offset);
};
