// The arithmetic of the scale-to-fit tool, free of leaves and parameters so that each rule can
// be checked on its own.
#include "tools/transform/kglScaleFitRules.h"

#include <cmath>

#include "core/kglMatrix44.h"

namespace {

double Ratio(double p, double q)
{
    return q != 0 ? p / q : 0;
}

}  // namespace

double kglAxis(const kglVector4& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

double& kglAxis(kglVector4& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

void kglProportionalDims(const kglVector4& start, int driving, double floor, double dims[3])
{
    // Example: start (2,4,8), driving 0, dims[0] 3: xy 0.5 and xz 0.25 give dims 6 and 12. Only
    // quotients by a ratio face the floor test; the products used when y or z drives do not.
    const double xy = Ratio(start.x, start.y), xz = Ratio(start.x, start.z), yz = Ratio(start.y, start.z);
    const double d = dims[driving];
    switch (driving) {
        case 0:
            dims[1] = xy > floor ? d / xy : 0;
            dims[2] = xz > floor ? d / xz : 0;
            break;
        case 1:
            dims[0] = d * xy;
            dims[2] = yz > floor ? d / yz : 0;
            break;
        default:
            dims[0] = d * xz;
            dims[1] = d * yz;
            break;
    }
}

kglVector4 kglProportionalFactors(const kglVector4& typed, const kglVector4& current)
{
    kglVector4 change{1, 1, 1, 1};
    for (int axis = 0; axis < 3; axis++) {
        const double c = kglAxis(current, axis);
        // An axis whose current factor is 0 counts as unchanged (1). Example: typed (3,1,1),
        // current (2,1,1): change x is 1.5, x drives, and the result is (3,1.5,1.5).
        kglAxis(change, axis) = c != 0 ? kglAxis(typed, axis) / c : 1;
    }
    int driving = 2;
    for (int axis = 0; axis < 2 && driving == 2; axis++)
        if (std::fabs(kglAxis(change, axis) - 1) > kglFitEpsilon)
            driving = axis;
    const double u = kglAxis(change, driving);
    kglVector4 out{current.x * u, current.y * u, current.z * u, 1};
    kglAxis(out, driving) = kglAxis(typed, driving);
    return out;
}

double kglFitFactor(double dimension, double startSize)
{
    return startSize != 0 ? dimension / startSize : 1;
}

double kglFitMinimum(double f, double minimum, double extent, double d, bool aboutFixedPoint, double fraction,
                     int reference)
{
    if (std::fabs(extent) >= kglFitEpsilon)
        return f + (minimum - f) * d / extent;
    // A flat box has no span to scale, so the fixed point's fraction or the reference side places
    // it.
    if (aboutFixedPoint)
        return f - d * fraction;
    switch (reference) {
        case FIT_AT_MINIMUM: return f;
        case FIT_AT_MAXIMUM: return f - d;
        default: return f - 0.5 * d;
    }
}

int kglDragDrivingAxis(const kglVector4& moved, const kglVector4& outside)
{
    // The least moved axis is set aside; among equals z goes before y, and y before x.
    int aside = 2;
    // Example: moved (5,1,3) sets y aside, leaving x and z; z wins only where it lies strictly
    // farther outside than x.
    for (int axis = 1; axis >= 0; axis--)
        if (std::fabs(kglAxis(moved, axis)) < std::fabs(kglAxis(moved, aside)))
            aside = axis;
    const int a = aside == 0 ? 1 : 0;
    const int b = aside == 2 ? 1 : 2;
    return kglAxis(outside, b) > kglAxis(outside, a) ? b : a;
}

kglMatrix44 kglFitMatrix(const kglVector4& c, const kglVector4& s, const kglVector4& t)
{
    kglMatrix44 m;
    m.m[0] = s.x;
    m.m[5] = s.y;
    m.m[10] = s.z;
    // The translation keeps c landing on t: c 1, s 2, t 5 give 3, and 1*2+3 = 5.
    m.m[12] = t.x - c.x * s.x;
    m.m[13] = t.y - c.y * s.y;
    m.m[14] = t.z - c.z * s.z;
    return m;
}
