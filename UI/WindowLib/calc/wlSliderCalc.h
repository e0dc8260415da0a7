// The slider's range record and its arithmetic: normalising a range, snapping the value handed
// out, placing the knob on the track and turning a relative drag into a value.
#pragma once

struct wlSliderRange {
    double min = 0;
    double max = 1;
    double value = 0;   // may leave [min, max] unless clamped
    double step = 0;    // snapping step of the value handed out; up to 1e-7 for none
    int clampMin = 1;
    int clampMax = 1;
};

// The knob is a fixed 17-pixel square picture; the track runs its width less the knob's.
const int wlSliderKnobSize = 17;

// Orders min and max, clamps the value where asked and makes the step positive. Answers 1 and
// sets stepInverse when the step is large enough to snap to.
int wlNormalizeSliderRange(wlSliderRange* range, double* stepInverse);
// The value as handed out: floored to the step (a hair of tolerance keeps 0.29 at step 0.01 from
// flooring to 0.28).
double wlSnapSliderValue(double value, int snapping, double stepInverse);
// The knob's left edge on a track from left to right; at the left end when the range has no
// extent or holds a value that is not a number.
int wlSliderKnobX(const wlSliderRange& range, int left, int right);
// Applies a horizontal movement of dx pixels on a track of the given width to the value, clamped
// as the range asks. Answers 0 (value unchanged) when the track leaves the knob no room.
int wlSliderDrag(wlSliderRange* range, int dx, int trackWidth);
