// Runs of coincident control points along the rows or down the columns of a net.
#include "tools/surfaces/kglLongestCoincidentRun.h"

#include <algorithm>

#include "core/kglVector.h"

namespace {

constexpr double kCoincident = 1e-7;

// The longest run in one line of length points, the k-th at points[first + k * step], not
// counting a run over the whole line.
uint32_t LongestIn(const kglVector4* points, uint32_t first, uint32_t step, uint32_t length)
{
    uint32_t longest = 1, run = 1;
    for (uint32_t k = 1; k < length; k++) {
        if (points[first + (k - 1) * step].Distance(points[first + k * step]) < kCoincident) {
            run++;
            continue;
        }
        longest = std::max(longest, run);
        run = 1;
    }
    return run < length ? std::max(longest, run) : longest;
}

}  // namespace

uint32_t kglLongestCoincidentRun(const kglVector4* points, uint32_t count, uint32_t rowLength, int columnwise,
                                 int otherOrderLess)
{
    if (!points || count == 0 || rowLength == 0)
        return 1;
    const uint32_t margin = otherOrderLess == 1 ? 0 : 1;
    // Along rows: count / rowLength rows of rowLength points; down columns: rowLength rows of
    // count / rowLength points, one line per column.
    const uint32_t lines = count / rowLength;
    if (2 * margin >= lines)
        return 1;
    uint32_t longest = 1;
    for (uint32_t line = margin; line + margin < lines; line++)
        longest = std::max(longest, columnwise ? LongestIn(points, line, lines, rowLength)
                                               : LongestIn(points, line * rowLength, 1, rowLength));
    return longest;
}
