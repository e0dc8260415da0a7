// Random placement from the repeatable 15-bit generator, so that a scatter can be repeated.
#include "tools/transform/kglRandomPlacement.h"

namespace {

double Draw(kglRand15& random)
{
    // Maps the generator's 0 to kglRand15Max onto -1 to 1; a draw of half the maximum gives 0.
    return random.Next() * 2.0 / kglRand15Max - 1.0;
}

bool Used(const kglVector4& v)
{
    return v.x * v.x + v.y * v.y + v.z * v.z > 1e-5;
}

}  // namespace

void kglAddRandomPlacement(kglMatrix44& m, const kglVector4& shift, const kglVector4& turn, const kglVector4& scale,
                           kglRand15& random)
{
    // Exactly three draws per call in a fixed order, whether or not a range is used, so a
    // generator restarted from the same state repeats the same scatter.
    const double r1 = Draw(random), r2 = Draw(random), r3 = Draw(random);
    m.Translate({r1 * shift.x, r1 * shift.y, r1 * shift.z, shift.w});
    m.RotateXYZDeg({r2 * turn.x, r2 * turn.y, r2 * turn.z, turn.w});
    m.Scale({1 + r3 * scale.x, 1 + r3 * scale.y, 1 + r3 * scale.z, 1});
}

bool kglRandomRangesUsed(const kglVector4& shift, const kglVector4& turn, const kglVector4& scale)
{
    return Used(shift) || Used(turn) || Used(scale);
}
