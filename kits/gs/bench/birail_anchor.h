// The engine's pipe shell with an auxiliary spine called directly, as the yardstick of the
// birail: the profile swept along rail 1 with rail 2 guiding its turn (BRepOffsetAPI_MakePipeShell).
#pragma once

namespace gs_birail_anchor {

struct Rails;
// One edge per curve of n points (x, y, z, w each) and n + order knots: the profile and the
// two rails.
struct Curve {
    const double* xyzw;
    int n;
    const double* knots;
    int order;
};
Rails* Make(const Curve& profile, const Curve& rail1, const Curve& rail2);
void Free(Rails* rails);

// reps pipe shells of the profile along rail 1 with rail 2 as the auxiliary spine; the number
// of faces made.
int Sweep(const Rails* rails, int reps);

}  // namespace gs_birail_anchor
