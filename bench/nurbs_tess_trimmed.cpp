// Trimmed tessellation of kglNURBS beside the engine's mesher on the same face: a bicubic sheet of
// 8 x 8 points, z = 0.1 sin 2 pi x cos 2 pi y, with a circular hole of radius 0.25 in the middle.
// For each deflection d our grid takes the fewest segments whose triangles' centroids and the
// midpoints of their sides stay within d of the surface (a side's midpoint is where a flat
// triangle often strays farthest); the engine meshes at deflection d and 0.5 rad. The counters
// give both processor times, their ratio (ours / engine's) with the wall-clock ratio beside it,
// both triangle counts, our largest deviations at centroids and at side midpoints, and the
// engine's at centroids.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/kglBenchClock.h"
#include "kits/nl/bench/occt_surface_anchor.h"
#include "nurbs/kglNURBS.h"
#include "nurbs/kglNURBSTrimData.h"
#include "bench/kglBenchKnots.h"

namespace {

constexpr int kRuns = 5;

struct Sheet {
    std::vector<kglVector4> points;
    std::vector<double> knots = ClampedUniform(8, 4, true);
    kglNURBS surface, loops[2];  // the domain's border, then the hole
    uint32_t curvesPerLoop[2] = {1, 1};
    kglNURBSTrimData trims;
    kglNURBS& hole = loops[1];

    explicit Sheet(double d) {
        for (int j = 0; j < 8; j++)
            for (int i = 0; i < 8; i++) {
                const double x = i / 7.0, y = j / 7.0;
                points.push_back({x, y, 0.1 * std::sin(2 * M_PI * x) * std::cos(2 * M_PI * y), 1});
            }
        surface.Set(points.data(), knots.data(), 4, 8, 8, knots.data(), 4);
        const kglVector4 border[5] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}, {0, 0, 0, 1}};
        const double borderKnots[7] = {0, 0, 1, 2, 3, 4, 4};
        loops[0].Set(border, borderKnots, 2, 5, 1, nullptr, 0);
        hole.SetCircle({0.5, 0.5, 0, 1}, 0.25);
        // Enough steps that the hole's chords sag less than a tenth of d in the parameter plane.
        hole.SetCurveSteps(std::max(16u, uint32_t(std::ceil(M_PI / std::acos(1 - 0.1 * d / 0.25)))));
        trims.nLoops = 2;
        trims.pCurvesPerLoop = curvesPerLoop;
        trims.nCurves = 2;
        trims.pCurves = loops;
        surface.SetTrimData(&trims);
    }

    struct Mesh {
        kglFastMesh<kglVector4> points, normals;
        kglFastMesh<uint32_t> indices;
        kglFastMesh<kglVector2> tex;
    };

    void Tessellate(uint32_t segments, Mesh& m) {
        loops[0].SetCurveSteps(4 * segments - 1);  // prepared to a point at every grid line
        surface.SetUSegments(segments);
        surface.SetVSegments(segments);
        surface.Prepare();
        surface.TessellateTrimmed(&m.points, &m.indices, &m.normals, &m.tex);
        surface.Unprepare();
    }

    // The triangles' centroids, or the midpoints of their sides, as x, y, z.
    static std::vector<double> Samples(const Mesh& m, bool midpoints) {
        std::vector<double> xyz;
        for (uint32_t k = 0; k + 2 < m.indices.GetCount(); k += 3) {
            const kglVector4 a = m.points[m.indices[k]], b = m.points[m.indices[k + 1]], c = m.points[m.indices[k + 2]];
            for (const kglVector4& q : midpoints ? std::vector<kglVector4>{(a + b) / 2, (b + c) / 2, (c + a) / 2}
                                                 : std::vector<kglVector4>{(a + b + c) / 3})
                xyz.insert(xyz.end(), {q.x, q.y, q.z});
        }
        return xyz;
    }
};

double Deviation(const nl_anchor::Surface* engineSurface, const Sheet::Mesh& m, bool midpoints) {
    const std::vector<double> xyz = Sheet::Samples(m, midpoints);
    return nl_anchor::FarthestDistance(engineSurface, xyz.data(), int(xyz.size() / 3));
}

void BM_TessellateTrimmed(benchmark::State& state) {
    const double d = std::pow(10.0, -double(state.range(0)));
    Sheet sheet(d);
    std::vector<double> xyzw;
    for (const kglVector4& p : sheet.points) xyzw.insert(xyzw.end(), {p.x, p.y, p.z, p.w});
    std::unique_ptr<nl_anchor::Surface, void (*)(nl_anchor::Surface*)> engineSurface(
        nl_anchor::MakeSurface(xyzw.data(), 8, 8, sheet.knots.data(), 4, sheet.knots.data(), 4), nl_anchor::Free);
    // The fewest segments within d at centroids and side midpoints: doubled past it, then halved
    // back in.
    Sheet::Mesh mesh;
    auto within = [&](uint32_t n) {
        sheet.Tessellate(n, mesh);
        return Deviation(engineSurface.get(), mesh, false) <= d && Deviation(engineSurface.get(), mesh, true) <= d;
    };
    uint32_t low = 2, high = 4;
    while (!within(high) && high < 4096) low = high, high *= 2;
    while (high - low > 1) {
        const uint32_t mid = (low + high) / 2;
        (within(mid) ? high : low) = mid;
    }
    const uint32_t segments = high;
    std::vector<double> xyw;
    const kglFastMesh<kglVector4>& hp = *sheet.hole.pPoints;
    for (const kglVector4& p : hp) xyw.insert(xyw.end(), {p.x, p.y, p.w});
    std::unique_ptr<nl_anchor::Face, void (*)(nl_anchor::Face*)> face(
        nl_anchor::MakeFaceWithHole(engineSurface.get(), xyw.data(), int(hp.GetCount()), sheet.hole.pUKnots->GetItems(),
                                    int(sheet.hole.nUOrder)),
        nl_anchor::Free);
    for (auto _ : state) {
        // Runs alternate, so that a machine busy with other work weighs on both alike.
        kglBenchTime own, engine;
        int engineTriangles = 0;
        for (int i = 0; i < kRuns; i++) {
            own += Timed([&] { sheet.Tessellate(segments, mesh); });
            engine += Timed([&] { engineTriangles = nl_anchor::Mesh(face.get(), d); });
        }
        state.counters["ours_ms"] = own.cpu * 1e3 / kRuns;
        state.counters["engine_ms"] = engine.cpu * 1e3 / kRuns;
        kglBenchRatio(state, "ratio", own, engine);
        state.counters["segments"] = segments;
        state.counters["triangles"] = mesh.indices.GetCount() / 3;
        state.counters["engine_triangles"] = engineTriangles;
        state.counters["deviation"] = Deviation(engineSurface.get(), mesh, false);
        state.counters["midpoint_deviation"] = Deviation(engineSurface.get(), mesh, true);
        state.counters["engine_deviation"] = nl_anchor::CentroidDeviation(engineSurface.get(), face.get());
    }
}
BENCHMARK(BM_TessellateTrimmed)->DenseRange(2, 4)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
