// The bridge's unit table.
#include "kgl_ps/kglpsUnits.h"

namespace {

// Indices 1 to 10: metre, inch, millimetre, foot, mile, kilometre, mil, micrometre,
// centimetre, microinch.
constexpr double kMetres[] = {1.0, 0.0254, 0.001, 0.3048, 1609.344, 1000.0, 2.54e-5, 1e-6, 0.01, 2.54e-8};

}  // namespace

double kglpsMetresPerUnit(unsigned unit, double customFactor) {
    if (unit == 0) return customFactor;
    return unit <= sizeof kMetres / sizeof kMetres[0] ? kMetres[unit - 1] : 1.0;
}
