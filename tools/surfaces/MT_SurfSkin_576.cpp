// The current skin tool: in the menus, naming the leaf it makes, and fitting its interpolating
// kinds at averaged chord parameters.
#include "tools/surfaces/MT_SurfSkin_495.h"

namespace {

// Interpolation at the chord parameters averaged over the columns.
constexpr int kSkinAveragedChords = 4;

}  // namespace

int MT_SurfSkin_576::LoftFlags() const
{
    return kSkinAveragedChords;
}
