// Trimmed kglNURBS surfaces for tests: the unit plane, parameter-space polylines and squares as
// trim curves, and a surface holding its loops as trim data.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "nurbs/kglNURBS.h"
#include "nurbs/kglNURBSTrimData.h"
#include "nurbs/tests/kglNURBSTestData.h"

// The plane x = u, y = v over the unit square.
inline void SetUnitPlane(kglNURBS& n) {
    const kglVector4 p[4] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}};
    const double k[4] = {0, 0, 1, 1};
    ASSERT_EQ(n.Set(p, k, 2, 2, 2, k, 2), 1);
}

// A parameter-space polyline through the points (x, y). Preparing takes its curve steps to the
// next multiple of its segments: a single segment is sampled at its ends and its middle, longer
// polylines at their vertices.
inline kglNURBS Polyline(std::initializer_list<kglVector2> points) {
    std::vector<kglVector4> p;
    std::vector<double> k{0};
    for (kglVector2 q : points) {
        p.push_back({q.x, q.y, 0, 1});
        k.push_back(double(p.size() - 1));
    }
    k.front() = 0;
    k.push_back(k.back());
    kglNURBS n;
    SetCurve(n, p, k, 2);
    n.SetCurveSteps(1);
    return n;
}

inline kglNURBS Square(double a, double b, bool counterClockwise) {
    if (counterClockwise) return Polyline({{a, a}, {b, a}, {b, b}, {a, b}, {a, a}});
    return Polyline({{a, a}, {a, b}, {b, b}, {b, a}, {a, a}});
}

// A surface with its trim loops: loop sizes in curves and the curves, loop after loop.
struct Trimmed {
    kglNURBS surface;
    std::vector<kglNURBS> curves;
    std::vector<uint32_t> curvesPerLoop;
    std::vector<uint8_t> backwards;
    kglNURBSTrimData trims;
    kglFastMesh<uint32_t> sizes;
    kglFastMesh<kglVector2> points;

    Trimmed() { SetUnitPlane(surface); }
    void Loop(std::vector<kglNURBS> loop) {
        curvesPerLoop.push_back(uint32_t(loop.size()));
        for (kglNURBS& c : loop) curves.push_back(std::move(c));
    }
    // Installs the loops as the surface's trim data.
    void Install() {
        trims.nLoops = uint32_t(curvesPerLoop.size());
        trims.pCurvesPerLoop = curvesPerLoop.data();
        trims.nCurves = uint32_t(curves.size());
        trims.pCurves = curves.data();
        backwards.resize(curves.size());
        trims.pCurveFlags = backwards.data();
        surface.SetTrimData(&trims);
    }
    int Polygons(int flags) {
        Install();
        surface.Prepare();
        const int answer = surface.GetTrimPolygons(&sizes, &points, flags);
        surface.Unprepare();
        return answer;
    }
    std::vector<kglVector2> LoopPoints(uint32_t loop) const {
        uint32_t start = 0;
        for (uint32_t k = 0; k < loop; k++) start += sizes[k];
        return {points.begin() + start, points.begin() + start + sizes[loop]};
    }
};
