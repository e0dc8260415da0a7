// The rail sampling of the birail, shared with the tools that preview it.
#pragma once

#include <cstdint>
#include <vector>

#include "core/kglVector.h"

class kglNURBS;

// Points of the two rails at matching positions, point k of rail 1 paired with point k of rail 2:
// the control points of two polylines of equal counts; else the merged kit tessellations of the
// rails when both have a kit chord tolerance; else steps + 1 uniform samples of each (lists cut
// to the shorter). closed drops the last sample of a sampled pair. 0 when the kit fails.
int kglSampleRails(kglNURBS& rail1, kglNURBS& rail2, uint32_t steps, int closed,
                   std::vector<kglVector4>& L1, std::vector<kglVector4>& L2);
