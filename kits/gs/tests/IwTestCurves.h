// Numerics records the kit's curve tests build on.
#pragma once

#include <algorithm>
#include <cmath>

#include "kits/gs/IwCurve.h"

// The quarter circle from (1, 0) to (0, 1) about the origin, in a record of its own context.
struct QuarterRecord {
    gwNLib::context ctx;
    gwNLib::curve c{};
    QuarterRecord() {
        kglNLibInit(&ctx);
        const double r = std::sqrt(0.5);
        c.pol = S_getpol(2, &ctx);
        c.knt = S_getknt(5, &ctx);
        c.p = 2;
        c.pol->Pw[0] = {1, 0, 0, 1};
        c.pol->Pw[1] = {r, r, 0, r};
        c.pol->Pw[2] = {0, 1, 0, 1};
        const double knots[6] = {0, 0, 0, 1, 1, 1};
        std::copy(knots, knots + 6, c.knt->U);
    }
    ~QuarterRecord() { kglNLibExit(&ctx); }
};
