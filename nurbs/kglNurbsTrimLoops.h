// A surface's trim curves walked into loops and polygons, and the loops copied onto new surfaces
// with the orientation their role asks for (outer boundaries counter-clockwise, holes clockwise).
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "core/kglVector.h"

class kglLKLD_NurbsCurve;
class kglLKLD_NurbsCurveLoops;
class kglLKLD_NurbsSurfDesc;
class kglNCurve;
class kglNSurface;

// Each loop's curves sampled within tolerance in walking order, loop after loop, into points
// (x = u, y = v), with each loop's point count; a loop's shared end points appear twice.
// 0, with both outputs empty, when a curve cannot be sampled.
int kglTrimLoopPolygons(kglLKLD_NurbsCurve* trims, kglLKLD_NurbsCurveLoops* loops, double tolerance,
                        kglFastMesh<unsigned int>* counts, kglFastMesh<kglVector2>* points);

// Copies of loop k's curves appended to the target's trims as one closed loop, ordered and
// reversed so that an outer loop (hole 0) runs counter-clockwise and a hole clockwise.
int kglAppendTrimLoop(kglLKLD_NurbsSurfDesc* target, kglLKLD_NurbsCurveLoops* loops,
                      kglLKLD_NurbsCurve* trims, uint32_t k, int hole);
