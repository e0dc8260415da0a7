// The model units as the exporter knows them: metres per unit (the scale the kernel receives)
// and the name the unit attribute of a part file carries. Index 0 is the model's custom unit,
// whose factor the model gives.
#pragma once

#include <cstdint>

struct kglpsUnit {
    const char* name;
    double metres;
};

inline constexpr kglpsUnit kglpsUnits[] = {
    {"custom", 0.0},   {"m", 1.0},        {"in", 0.0254},     {"mm", 0.001}, {"ft", 0.3048},
    {"mi", 1609.344},  {"km", 1000.0},    {"mil", 0.0000254}, {"um", 0.000001}, {"cm", 0.01},
    {"uin", 2.54e-8},
};
inline constexpr int32_t kglpsUnitCount = int32_t(sizeof kglpsUnits / sizeof kglpsUnits[0]);

inline bool kglpsIsUnit(int32_t unit) { return unit >= 0 && unit < kglpsUnitCount; }
