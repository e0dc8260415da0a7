// Test-only: bodies the engine itself makes (cut cylinders, cones, tori and spheres, a block with
// a round hole), received as kernel bodies, for the tests of face conversion and faceting on the
// surfaces real parts are made of.
#pragma once

#include "kits/pk/pk.h"

class TopoDS_Shape;

namespace pk_testing {

enum class EngineShape {
    CylinderWedge,  // 66 degrees of a cylinder of radius 10 cut by a tilted plane
    Cone,           // a cone cut by a tilted plane
    CutTorus,       // a torus 20 / 5 cut by a tilted plane
    CutSphere,      // a sphere of radius 10 cut by a tilted plane
    Sphere,         // a whole sphere: one face
    Torus,          // a whole torus: one face
    BlockWithHole,  // a 40 x 30 x 10 block with a hole of radius 6 through it
    Bracket,        // a plate with rounded corners, a bored boss and two holes: 15 faces
};

// The shape as a new body of the session, carrying the engine's mesh of it at the deflection
// when one is given (as parts received from other programs do); 0 when a step fails.
PK_BODY_t EngineBody(EngineShape shape, double meshedAt = 0);

// A flat regular polygon of that many sides, radius 10, as one face received as a sheet body;
// 0 when the kernel refuses it.
PK_BODY_t PolygonSheet(int sides);

// Unit blocks three units apart along x, received as one body of n solids; 0 when refused.
PK_BODY_t DisjointBlocks(int n);

// The shape in the engine's own binary form at path, for the benchmarks' engine side.
bool WriteEngineShape(EngineShape shape, const char* path);

// The engine's shape as a new body of the session, through a part stream of the first version;
// 0 when the kernel refuses it.
PK_BODY_t ReceiveShape(const TopoDS_Shape& shape);

}  // namespace pk_testing
