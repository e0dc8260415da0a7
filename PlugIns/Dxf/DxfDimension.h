// A DIMENSION entity's definition points and how they fill a dimension leaf, shared by the DXF
// and DWG readers (the DWG reader maps its object types onto the DXF dimension type codes).
#pragma once

#include "core/kglVector.h"

// The dimension type of group 70, its flag bits removed.
enum DxfDimensionType {
    DXF_DIMENSION_LINEAR = 0,
    DXF_DIMENSION_ALIGNED = 1,
    DXF_DIMENSION_ANGULAR = 2,
    DXF_DIMENSION_DIAMETER = 3,
    DXF_DIMENSION_RADIUS = 4,
    DXF_DIMENSION_ANGULAR_3POINT = 5,
    DXF_DIMENSION_ORDINATE = 6,
};

struct DxfDimension {
    kglVector4 p[7] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1},
                       {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};  // definition points 10 to 16
    char text[256] = "";
    double rotation = 0;
    int type = 0;

    // Keeps the text only when it is "<>" (the measured value) and brings the rotation into [0, 360).
    void Normalize();
    // The leaf kind it makes: 11 linear (and any type below 0), 12 angular, 13 radial; 0 for none
    // (ordinate, unknown).
    int LeafKind() const;
    // Fills the data of a leaf of LeafKind(): its points, offsets, text and modes.
    void Fill(void* data) const;
};
