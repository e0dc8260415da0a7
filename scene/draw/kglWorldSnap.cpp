// The world's side of snapping: the screen positions of the candidates for one view.
#include "scene/kglWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>

namespace {

// Truncated to int32; points far off the window (or behind the eye) stay far off instead of
// wrapping round into it.
int32_t ToPixel(double v)
{
    constexpr double lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    if (std::isnan(v)) return std::numeric_limits<int32_t>::min();
    return int32_t(std::clamp(std::trunc(v), lo, hi));
}

// Projects the world points through the view, all at once when a scratch array can be had,
// else one by one; each result goes to store(index, window point).
template <class Store>
void ProjectCandidates(const kglLX_ViewXform& xform, const kglFastMesh<kglVector4>& points, Store store)
{
    uint32_t n = points.GetCount();
    std::unique_ptr<kglVector4[]> scratch(new (std::nothrow) kglVector4[n ? n : 1]);
    if (scratch) {
        xform.ProjectPoints(points.GetItems(), scratch.get(), n);
        for (uint32_t i = 0; i < n; i++) store(i, scratch[i]);
        return;
    }
    for (uint32_t i = 0; i < n; i++) {
        kglVector4 p;
        xform.ProjectPoints(points.ItemPtr(i), &p, 1);
        store(i, p);
    }
}

}  // namespace

int32_t kglWorld::ProjectSnapCandidates(const kglLX_ViewXform& xform)
{
    int32_t result = 1;
    if (snap.screenPoints.SetCount(snap.points.GetCount(), 0)) {
        ProjectCandidates(xform, snap.points, [&](uint32_t i, const kglVector4& p) {
            snap.screenPoints[i] = {ToPixel(p.x), ToPixel(p.y)};
        });
    } else {
        snap.screenPoints.Clear();
        result = 0;
    }
    if (snap.screenSegments.SetCount(snap.segments.GetCount(), 0)) {
        ProjectCandidates(xform, snap.segments, [&](uint32_t i, const kglVector4& p) {
            snap.screenSegments[i] = {p.x, p.y};
        });
    } else {
        snap.screenSegments.Clear();
        result = 0;
    }
    return result;
}
