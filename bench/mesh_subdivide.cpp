// Speed of the polygon mesh's Catmull-Clark subdivision beside OpenSubdiv's uniform refinement
// of the same cage: a closed 128 x 64 quad torus refined three times. Before timing, the two
// point sets are compared; the ratio of processor times (ours / OpenSubdiv's) closes the run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <opensubdiv/far/primvarRefiner.h>
#include <opensubdiv/far/topologyDescriptor.h>

#include "bench/main/kglBenchRatios.h"
#include "mesh/kglLKLD_PolyMesh.h"

namespace {

using namespace OpenSubdiv;

// A cage of 128 x 64 = 8,192 quads; each Catmull-Clark level makes four faces of one, so three
// levels give 8,192 x 64 = 524,288 faces.
constexpr int kAround = 128, kTube = 64, kLevels = 3;

// The cage's points are stored row by row, point (i, j) at index i * kTube + j.
struct Torus {
    std::vector<kglVector4> points;
    std::vector<int> corners;  // four per quad

    Torus()
    {
        for (int i = 0; i < kAround; ++i)
            for (int j = 0; j < kTube; ++j) {
                const double u = 2 * M_PI * i / kAround, v = 2 * M_PI * j / kTube;
                // The tube's centre circle has radius 3 and the tube has radius 1.
                const double r = 3 + std::cos(v);
                points.push_back({r * std::cos(u), r * std::sin(u), std::sin(v), 1});
            }
        // Both indices wrap, so the last row and column join the first ones and the torus closes
        // with no boundary.
        auto at = [](int i, int j) { return (i % kAround) * kTube + j % kTube; };
        for (int i = 0; i < kAround; ++i)
            for (int j = 0; j < kTube; ++j)
                for (int c : {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)})
                    corners.push_back(c);
    }

    // Copies the cage into the kit's arrays, giving every face four corners.
    void Build(kglLKLD_PolyMesh& mesh) const
    {
        kglFastMesh<kglVector4> p;
        kglFastMesh<unsigned int> idx, sizes;
        for (const kglVector4& q : points)
            p.Append(q);
        for (int c : corners)
            idx.Append(unsigned(c));
        for (size_t f = 0; f < corners.size() / 4; ++f)
            sizes.Append(4);
        mesh.BuildFromPolygons(&p, &idx, &sizes, nullptr, nullptr);
    }
};

// The point type OpenSubdiv's primvar interpolation works on: Clear zeroes it, and AddWithWeight
// accumulates the float weight in double precision.
struct Vertex {
    double p[3];
    void Clear() { p[0] = p[1] = p[2] = 0; }
    void AddWithWeight(const Vertex& s, float w)
    {
        for (int k = 0; k < 3; ++k)
            p[k] += double(w) * s.p[k];
    }
};

// OpenSubdiv's refinement of the cage: the topology refined uniformly, then the positions
// interpolated level by level.
std::vector<Vertex> RefineWithOpenSubdiv(const Torus& t)
{
    Far::TopologyDescriptor desc;
    std::vector<int> sizes(t.corners.size() / 4, 4);
    desc.numVertices = int(t.points.size());
    desc.numFaces = int(sizes.size());
    desc.numVertsPerFace = sizes.data();
    desc.vertIndicesPerFace = t.corners.data();
    using Factory = Far::TopologyRefinerFactory<Far::TopologyDescriptor>;
    Sdc::Options options;
    options.SetVtxBoundaryInterpolation(Sdc::Options::VTX_BOUNDARY_EDGE_AND_CORNER);
    Far::TopologyRefiner* refiner = Factory::Create(desc, Factory::Options(Sdc::SCHEME_CATMARK, options));
    refiner->RefineUniform(Far::TopologyRefiner::UniformOptions(kLevels));
    // Holds the vertices of every level one after another, with the cage's points first as level
    // 0.
    std::vector<Vertex> all(refiner->GetNumVerticesTotal());
    for (size_t i = 0; i < t.points.size(); ++i)
        all[i] = {{t.points[i].x, t.points[i].y, t.points[i].z}};
    Far::PrimvarRefiner primvar(*refiner);
    Vertex* src = all.data();
    // Each level's points are written right after the previous level's, at an offset of that
    // level's vertex count, and then become the source for the next level.
    for (int level = 1; level <= kLevels; ++level) {
        Vertex* dst = src + refiner->GetLevel(level - 1).GetNumVertices();
        primvar.Interpolate(level, src, dst);
        src = dst;
    }
    // Only the finest level's points are returned.
    std::vector<Vertex> last(src, src + refiner->GetLevel(kLevels).GetNumVertices());
    delete refiner;
    return last;
}

// The largest distance between the two point sets, matched after sorting.
double Disagreement(kglLKLD_PolyMesh& mesh, std::vector<Vertex> theirs)
{
    std::vector<std::array<double, 3>> a, b;
    kglRingForEach(mesh.GetFirstVert(), [&](kglLKLD_PM_WVert* v) { a.push_back({v->vPos[0], v->vPos[1], v->vPos[2]}); });
    for (const Vertex& v : theirs)
        b.push_back({v.p[0], v.p[1], v.p[2]});
    // Different point counts cannot be matched, so the result is infinity.
    if (a.size() != b.size())
        return INFINITY;
    // Coordinates are rounded to units of 1e-9, so points that agree within rounding sort into the
    // same order on both sides.
    auto key = [](std::array<double, 3> p) {
        for (double& c : p)
            c = std::round(c * 1e9);
        return p;
    };
    // Compares the rounded triples in order of x, then y, then z.
    auto less = [&](const auto& x, const auto& y) { return key(x) < key(y); };
    std::sort(a.begin(), a.end(), less);
    std::sort(b.begin(), b.end(), less);
    double worst = 0;
    // The worst Euclidean distance over the matched pairs.
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, std::hypot(a[i][0] - b[i][0], a[i][1] - b[i][1], a[i][2] - b[i][2]));
    return worst;
}

void BM_Subdivide(benchmark::State& state)
{
    const Torus torus;
    kglLKLD_PolyMesh mesh;
    {
        torus.Build(mesh);
        mesh.Subdivide(kLevels, 1, 0, 0);
        state.counters["max_diff"] = Disagreement(mesh, RefineWithOpenSubdiv(torus));
    }
    for (auto _ : state) {
        // Subdivide changes the mesh in place, so each iteration rebuilds the cage first, with the
        // timer paused so that only the subdivision counts.
        state.PauseTiming();
        torus.Build(mesh);
        state.ResumeTiming();
        benchmark::DoNotOptimize(mesh.Subdivide(kLevels, 1, 0, 0));
    }
    state.counters["faces"] = mesh.GetFaceCount();
}
BENCHMARK(BM_Subdivide)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_OpenSubdiv(benchmark::State& state)
{
    const Torus torus;
    // The whole refinement, topology included, is timed on each iteration.
    for (auto _ : state)
        benchmark::DoNotOptimize(RefineWithOpenSubdiv(torus));
}
BENCHMARK(BM_OpenSubdiv)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv)
{
    // Once every benchmark has run, the ratio of our median processor time to OpenSubdiv's is
    // printed.
    return kglBenchRunWithRatios(argc, argv, {{"BM_Subdivide", "BM_OpenSubdiv"}});
}
