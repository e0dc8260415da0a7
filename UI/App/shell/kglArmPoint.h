// The digitizer arm's tip as the model takes it: the arm reports inches, the model keeps its own
// unit, and a scan transform set up from digitized reference points may map the arm's space onto
// the object's.
#pragma once

#include <cstdint>

#include "core/kglMatrix44.h"
#include "core/kglVector.h"

// The arm's length unit in metres.
inline constexpr double kglArmInch = 0.0254;

// The scan transform and whether arm positions go through it; identity and off at start.
struct kglScanState {
    kglMatrix44 transform;
    int32_t apply = 0;
};

// The tip (inches) in model units: each coordinate times kglArmInch, then through fromMetres
// (a length in metres in the model's unit), then, while the scan state applies, through its
// transform (row vectors).
template <class FromMetres>
kglVector4 kglArmModelPoint(const double tip[3], FromMetres fromMetres, const kglScanState& scan)
{
    kglVector4 p(fromMetres(tip[0] * kglArmInch), fromMetres(tip[1] * kglArmInch), fromMetres(tip[2] * kglArmInch));
    if (scan.apply)
        scan.transform.TransformPointsInPlace(&p, 1);
    return p;
}
