// Trimmed tessellation of surface records bounded by their domain rectangle: surfaces that close
// on themselves or collapse a border to a point are triangulated over the whole domain.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "kits/nl/gwNLib.h"

namespace {

using gwNLib::hpoint;

// In one context, a surface of rotation about the z axis and the boundary of its domain: the
// profile (radius, z, weight) of order 2 along u over uniform knots, turned a full circle of four
// rational quadratic arcs along v.
struct TurnedRecord {
    gwNLib::context ctx;
    gwNLib::surface s{};
    gwNLib::curve border{};

    explicit TurnedRecord(const std::vector<std::array<double, 3>>& profile) {
        kglNLibInit(&ctx);
        const double r = std::sqrt(0.5);
        const double circle[9][3] = {{1, 0, 1},   {1, 1, r},   {0, 1, 1}, {-1, 1, r}, {-1, 0, 1},
                                     {-1, -1, r}, {0, -1, 1}, {1, -1, r}, {1, 0, 1}};
        const int32_t last = int32_t(profile.size()) - 1;
        s.net = S_getnet(last, 8, &ctx);
        s.knu = S_getknt(last + 2, &ctx);
        s.knv = S_getknt(11, &ctx);
        s.p = 1;
        s.q = 2;
        for (int32_t i = 0; i <= last + 2; i++) s.knu->U[i] = std::clamp(i - 1, 0, last);
        const double v[12] = {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4};
        std::copy_n(v, 12, s.knv->U);
        for (int32_t i = 0; i <= last; i++)
            for (int j = 0; j < 9; j++) {
                const auto& [radius, z, wi] = profile[size_t(i)];
                const double w = wi * circle[j][2];
                s.net->Pw[i][j] = hpoint{w * radius * circle[j][0], w * radius * circle[j][1], w * z, w};
            }
        // The domain rectangle, counter-clockwise.
        border.pol = S_getpol(4, &ctx);
        border.knt = S_getknt(6, &ctx);
        border.p = 1;
        const double corners[5][2] = {{0, 0}, {double(last), 0}, {double(last), 4}, {0, 4}, {0, 0}};
        for (int k = 0; k < 5; k++)
            border.pol->Pw[k] = hpoint{corners[k][0], corners[k][1], gwNLib::NL_Z0, gwNLib::NL_W0};
        const double t[7] = {0, 0, 1, 2, 3, 4, 4};
        std::copy_n(t, 7, border.knt->U);
    }
    ~TurnedRecord() { kglNLibExit(&ctx); }
    TurnedRecord(const TurnedRecord&) = delete;
    TurnedRecord& operator=(const TurnedRecord&) = delete;
};

TEST(nlTessellate, ClosedAndCollapsedSurfacesCoverTheirWholeDomain) {
    struct Case {
        const char* name;
        std::vector<std::array<double, 3>> profile;
    };
    const Case cases[] = {
        {"cylinder: a seam", {{1, 0, 1}, {1, 1, 1}}},
        {"cone: a seam and an apex", {{1, 0, 1}, {0, 1, 1}}},
        {"spindle: a seam and two poles", {{0, -1, 1}, {1, 0, 1}, {0, 1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TurnedRecord record(c.profile);
        gwNLib::curve* outer[1] = {&record.border};
        double *u = nullptr, *v = nullptr;
        int32_t last = -1, **rings = nullptr, *ringLasts = nullptr;
        ASSERT_EQ(N_tessur(&record.s, outer, nullptr, 0, 0, -1, nullptr, 0.05, 0.05, 1e-9, &u, &v, &last, &rings,
                           &ringLasts, &record.ctx),
                  gwNLib::NL_OK);
        ASSERT_GT(last, 2);
        // Each triangle once, from its vertex of smallest index; the parameter areas fill the
        // domain rectangle exactly.
        double area = 0;
        for (int32_t j = 0; j <= last; j++)
            for (int32_t k = 0; rings[j][0] >= 0 && k < ringLasts[j]; k++) {
                const int32_t a = rings[j][k], b = rings[j][k + 1];
                if (a <= j || b <= j) continue;
                area += 0.5 * ((u[a] - u[j]) * (v[b] - v[j]) - (v[a] - v[j]) * (u[b] - u[j]));
            }
        EXPECT_NEAR(area, 4.0 * double(c.profile.size() - 1), 1e-9);
    }
}

}  // namespace
