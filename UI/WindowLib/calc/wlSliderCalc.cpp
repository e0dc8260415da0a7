// Slider range arithmetic.
#include "UI/WindowLib/calc/wlSliderCalc.h"

#include <cmath>
#include <utility>

namespace {

// Once min and max are in order the value can pass at most one bound, so only one branch is
// needed.
void Clamp(wlSliderRange* r) {
    if (r->clampMin && r->value < r->min)
        r->value = r->min;
    else if (r->clampMax && r->value > r->max)
        r->value = r->max;
}

}  // namespace

int wlNormalizeSliderRange(wlSliderRange* r, double* stepInverse) {
    // The range is ordered before clamping so that a reversed range is not clamped against the
    // wrong bound.
    if (r->max < r->min) std::swap(r->min, r->max);
    Clamp(r);
    r->step = std::fabs(r->step);
    if (r->step > 1e-7) {
        *stepInverse = 1.0 / r->step;
        return 1;
    }
    return 0;
}

double wlSnapSliderValue(double value, int snapping, double stepInverse) {
    if (!snapping) return value;
    return std::floor(value * stepInverse + 1e-9) / stepInverse;
}

int wlSliderKnobX(const wlSliderRange& r, int left, int right) {
    // For example, value 0.5 of a 0..1 range on a track from 0 to 117 puts the knob at 0.5 * 100 =
    // 50.
    double x = left + (r.value - r.min) * (right - left - wlSliderKnobSize) / (r.max - r.min);
    if (!std::isfinite(x) || x < left) return left;
    return int(std::fmin(std::trunc(x), double(right - wlSliderKnobSize)));
}

int wlSliderDrag(wlSliderRange* r, int dx, int trackWidth) {
    int room = trackWidth - wlSliderKnobSize;
    if (room <= 0) return 0;
    // A dx of 10 on a 117-pixel track moves the value by a tenth of the range.
    r->value += double(dx) / room * (r->max - r->min);
    Clamp(r);
    return 1;
}
