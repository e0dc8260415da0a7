// The current skin tool: in the menus, naming the leaf it makes, and fitting its interpolating
// kinds at averaged chord parameters.
#include "tools/surfaces/MT_SurfSkin_495.h"

namespace {

// Interpolation at the chord parameters averaged over the columns.
constexpr int kSkinAveragedChords = 4;

const kglSurfaceListToolClass currentSkinClass = {MT_SurfSkin_576::kToolId, 15513, "icoSurfSkin", false, true, 2};

}  // namespace

MT_SurfSkin_576::MT_SurfSkin_576() : MT_SurfSkin_495(currentSkinClass) {}

int MT_SurfSkin_576::LoftFlags() const
{
    return kSkinAveragedChords;
}
