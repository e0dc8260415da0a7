// The check for collapsed control nets that the path cast and the surface trim tool make before
// they hand a surface to the kit.
#pragma once

#include <cstdint>

struct kglVector4;

// The longest run of consecutive control points within 1e-7 of each other in a net stored row
// by row (count points): along the rows of rowLength points (columnwise 0), or down the columns
// of a net of rowLength rows (columnwise 1). otherOrderLess is the order across less one: of 1,
// every row (column) counts, else the first and last are left out, being the net's edges. A run
// that takes a whole row (column), such as a pole, is not counted. At least 1; 1 also for no
// points or a net too narrow to hold an inner row.
uint32_t kglLongestCoincidentRun(const kglVector4* points, uint32_t count, uint32_t rowLength, int columnwise,
                                 int otherOrderLess);
