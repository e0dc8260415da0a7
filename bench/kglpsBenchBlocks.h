// Kernel bodies the bridge's benchmarks share: a block, and a slab with a grid of bumps x bumps unit
// cubes united on it, the kernel's side of the engine's MakeBumpyBlock (6 + 5 x bumps^2 faces).
#pragma once

#include <vector>

#include "kits/pk/pk.h"

inline int kglpsBenchBlock(double x, double y, double z, double cx, double cy, double cz)
{
    PK_VECTOR_t corner{{cx, cy, cz}};
    int body = 0;
    PK_BODY_create_solid_block(x, y, z, &corner, &body);
    return body;
}

inline int kglpsBenchBumpyBlock(int bumps)
{
    int base = kglpsBenchBlock(2.0 * bumps, 2.0 * bumps, 1, 0, 0, 0);
    std::vector<int> cubes;
    for (int i = 0; i < bumps; ++i)
        for (int j = 0; j < bumps; ++j)
            cubes.push_back(kglpsBenchBlock(1, 1, 1, 2.0 * i + 0.5, 2.0 * j + 0.5, 0.5));
    PK_BODY_boolean_o_t options{1, PK_boolean_unite_c, 0};
    PK_BODY_boolean_2(base, int(cubes.size()), cubes.data(), &options, nullptr);
    return base;
}
