// Helpers the DWG entity builders share: the object coordinate system of an extrusion, and the
// temporary circle and arc shapes of the object factory.
#pragma once

#include "PlugIns/Dwg/DwgReader.h"
#include "core/kglFastMesh.h"
#include "core/kglMatrix44.h"

class kglNURBS;

// The identity for the extrusion (0, 0, 1), the arbitrary-axis frame of any other.
kglMatrix44 DwgEntityMatrix(const kglVector4& extrusion);

// Whether x, y and z are finite numbers.
bool DwgFinite(const kglVector4& p);

// A temporary shape of the object factory, deleted with the holder.
struct DwgShape {
    kglNURBS* nurbs;
    DwgShape();
    ~DwgShape();
    DwgShape(const DwgShape&) = delete;
    DwgShape& operator=(const DwgShape&) = delete;
    // Whether the shape was made: a radius or angle it cannot take leaves it without points.
    bool Made(int result) const;
    kglFastMesh<kglVector4>& Points();
    kglFastMesh<double>& Knots();
};

inline constexpr double kDwgRadToDeg = 57.29577951308;
