// Aligning the sections of a skin or loft: the chains of one loop index made to run the same way
// and to start at matching points, by a search for the best seam or from the seams given.
#pragma once

#include <cstdint>

#include "core/kglPtrMesh.h"

class kglNCurve;
class kglNURBS;
struct kglSkinSectionChains;

// Fills every chain with the curves of loop loopIndex of its section (rational curves
// approximated) and aligns them. For loop 0 the joined curve of each section, over [0, 1] and
// before alignment, is appended to seamCurves. autoSeam searches the seams (writing them into the
// set), else the set's seams are used. 0 when the set or chains are missing, a chain cannot grow,
// an approximation or a join fails.
int kglAlignSkinSections(kglSkinSectionChains& chains, uint32_t loopIndex, kglPtrMesh<kglNCurve*>& seamCurves,
                         int autoSeam);
