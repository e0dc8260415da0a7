// The repeatable pseudo-random generator for shapes and patterns designed around a generator
// of values 0 to 32767: the same seed gives the same values on every platform and run (the C
// library's rand() reaches 2^31 - 1 here and differs between libraries).
#pragma once

#include <cstdint>

inline constexpr int kglRand15Max = 32767;

class kglRand15 {
public:
    explicit kglRand15(uint32_t seed = 1) : state(seed) {}
    // 0 to kglRand15Max.
    int Next()
    {
        state = state * 214013u + 2531011u;
        return int((state >> 16) & 0x7FFF);
    }

private:
    uint32_t state;
};
