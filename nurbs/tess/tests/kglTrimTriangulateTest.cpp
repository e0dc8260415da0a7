// The trimmed-domain triangulator: untrimmed grids, invalid input, holes either way round,
// a polygonal hole, texture coordinates, pole cells and calls nested in the draw callback.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include "nurbs/tess/tests/kglTriTestData.h"
#include "nurbs/tests/kglNURBSRecordingCallback.h"

namespace {

using Recorder = kglNURBSRecordingCallback;

// The job's region over the surface, drawn through the receiver, its triangles' corners
// gathered in indices.
kglTriRegion DrawnRegion(const TriJob& job, kglNURBS* surface, kglFastMesh<uint32_t>& indices) {
    kglTriRegion r = job.Region(surface);
    r.pIndices = &indices;
    r.nDrawFlag = 1;
    return r;
}

TEST(TrimTriangulate, UntrimmedGridGoesOutAsOneFanPerCell) {
    kglNURBS plane;
    SetPlane(plane);
    TriJob job(3);
    kglFastMesh<uint32_t> indices;
    kglTriRegion r = DrawnRegion(job, &plane, indices);
    Recorder rec;
    ASSERT_EQ(kglTrimTriangulate(&r, &rec), 1);
    ASSERT_EQ(rec.primitives.size(), 4u);
    for (const Recorder::Primitive& p : rec.primitives) {
        EXPECT_EQ(p.kind, KGL_NURBS_TRIANGLE_FAN);
        EXPECT_EQ(p.calls, "NVNVNVNV");
    }
    EXPECT_EQ(indices.GetCount(), 8u * 3);
}

TEST(TrimTriangulate, InvalidLoopsAreRefusedBeforeAnythingIsSent) {
    kglNURBS plane;
    SetPlane(plane);
    struct Case {
        const char* name;
        std::function<void(TriJob&)> spoil;
    } cases[] = {
        {"loop of length 0", [](TriJob& j) { j.sizes[0] = 0; }},
        {"index G + T", [](TriJob& j) { j.indices[1] = uint32_t(j.points.size()); }},
        {"lengths past the trim points", [](TriJob& j) { j.sizes[0] = 1000; }},
        {"trim point not a number", [](TriJob& j) { j.points[j.indices[2]].y = std::nan(""); }},
        {"trim point far off", [](TriJob& j) { j.points[j.indices[2]].x = 1e300; }},
        {"grid row falling back", [](TriJob& j) { std::swap(j.points[6].x, j.points[7].x); }},
        {"grid row off its column", [](TriJob& j) { j.points[12].y += 0.01; }},
    };
    for (const Case& c : cases) {
        TriJob job(5);
        job.AddLoop(SquareLoop(0.3, 0.7, 0.1));
        c.spoil(job);
        kglFastMesh<uint32_t> indices;
        kglTriRegion r = DrawnRegion(job, &plane, indices);
        Recorder rec;
        EXPECT_EQ(kglTrimTriangulate(&r, &rec), 0) << c.name;
        EXPECT_TRUE(rec.primitives.empty()) << c.name;
        EXPECT_EQ(indices.GetCount(), 0u) << c.name;
    }
    TriJob rows(3);
    kglTriRegion r = rows.Region(&plane);
    r.nRowLength = 0;  // a free point set is not triangulated
    EXPECT_EQ(kglTrimTriangulate(&r, nullptr), 0);
}

// Triangles of a unit-square region measured in parameter space: the surfaces these tests give
// are the unit plane, whose points are their own parameters, so the corners may also be points
// the triangulator made where trims cross grid lines.
struct Coverage {
    kglFastMesh<uint32_t> indices;
    kglFastMesh<kglVector4> normals, points;
    kglFastMesh<kglVector2> tex;

    int Run(const TriJob& job, kglNURBS& s) {
        kglTriRegion r = job.Region(&s);
        r.pIndices = &indices;
        r.pNormals = &normals;
        r.pPoints3D = &points;
        r.pTexCoords = &tex;
        return kglTrimTriangulate(&r, nullptr);
    }
    size_t Triangles() const { return indices.GetCount() / 3; }
    kglVector2 Corner(size_t t, int k) const {
        const kglVector4& p = points[indices[uint32_t(3 * t + k)]];
        return {p.x, p.y};
    }
    double Area(size_t t) const { return SignedArea(Corner(t, 0), Corner(t, 1), Corner(t, 2)); }
    double Total() const {
        double a = 0;
        for (size_t t = 0; t < Triangles(); t++) a += Area(t);
        return a;
    }
    // Triangles holding the point strictly inside.
    int Covering(kglVector2 p) const {
        int n = 0;
        for (size_t t = 0; t < Triangles(); t++) {
            const double a = SignedArea(Corner(t, 0), Corner(t, 1), p), b = SignedArea(Corner(t, 1), Corner(t, 2), p),
                         c = SignedArea(Corner(t, 2), Corner(t, 0), p);
            n += (a > 0 && b > 0 && c > 0) || (a < 0 && b < 0 && c < 0);
        }
        return n;
    }
};

// Every sample point of the unit square is covered once where inside(p), else never.
void ExpectSingleCover(const Coverage& c, const std::function<bool(kglVector2)>& inside,
                       const std::string& name = "") {
    int wrong = 0;
    for (int j = 0; j < 97; j++)
        for (int i = 0; i < 97; i++) {
            const kglVector2 p{(i + 0.37) / 97, (j + 0.61) / 97};
            wrong += c.Covering(p) != (inside(p) ? 1 : 0);
        }
    EXPECT_EQ(wrong, 0) << name;
}

// Whether p lies on a side of one of the loops.
bool OnLoops(const std::vector<std::vector<kglVector2>>& loops, kglVector2 p) {
    for (const std::vector<kglVector2>& loop : loops)
        for (size_t k = 0, j = loop.size() - 1; k < loop.size(); j = k++) {
            const kglVector2 a = loop[j], b = loop[k];
            const double len2 = a.DistanceSquared(b), t = ((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) / len2;
            if (std::fabs(SignedArea(a, b, p)) * 2 / std::sqrt(len2) < 1e-9 && t > -1e-9 && t < 1 + 1e-9) return true;
        }
    return false;
}

TEST(TrimTriangulate, GridLineHoleEitherWayRoundIsCutOutOnce) {
    kglNURBS plane;
    SetPlane(plane);
    for (bool clockwise : {false, true}) {
        TriJob job(11);
        job.AddLoop(SquareLoop(0, 1, 0.1));
        job.AddLoop(SquareLoop(0.3, 0.7, 0.1, clockwise));
        Coverage c;
        ASSERT_EQ(c.Run(job, plane), 1);
        EXPECT_NEAR(c.Total(), 0.84, 1e-12) << clockwise;
        for (size_t t = 0; t < c.Triangles(); t++) EXPECT_GT(c.Area(t), 0) << t;
        auto inHole = [](kglVector2 p) { return p.x > 0.3 && p.x < 0.7 && p.y > 0.3 && p.y < 0.7; };
        for (size_t t = 0; t < c.Triangles(); t++) {
            const kglVector2 a = c.Corner(t, 0), b = c.Corner(t, 1), d = c.Corner(t, 2);
            EXPECT_FALSE(inHole({(a.x + b.x + d.x) / 3, (a.y + b.y + d.y) / 3})) << t;
        }
        ExpectSingleCover(c, [&](kglVector2 p) { return !inHole(p); });
        ASSERT_EQ(c.normals.GetCount(), c.indices.GetCount());
        for (const kglVector4& n : c.normals) {
            EXPECT_NEAR(n.x, 0, 1e-9);
            EXPECT_NEAR(n.y, 0, 1e-9);
            EXPECT_NEAR(n.z, c.normals[0].z, 1e-9);
            EXPECT_NEAR(std::fabs(n.z), 1, 1e-9);
        }
    }
}

TEST(TrimTriangulate, PolygonHoleLeavesTheSquareLessThePolygon) {
    kglNURBS plane;
    SetPlane(plane);
    TriJob job(11);
    job.AddLoop(SquareLoop(0, 1, 0.1));
    job.AddLoop(PolygonLoop(64, 0.25));
    Coverage c;
    ASSERT_EQ(c.Run(job, plane), 1);
    EXPECT_NEAR(c.Total(), 0.803965719341, 1e-12);
    const std::vector<kglVector2> hole = PolygonLoop(64, 0.25);
    ExpectSingleCover(c, [&](kglVector2 p) { return !(kglPointInPolygon2D(p, hole.data(), 64) & 1); });
}

// Outlines that are not squares, with holes, on grids of several sizes: every sample inside the
// region lies in exactly one triangle, none outside it, and the triangles add up to its area.
TEST(TrimTriangulate, OutlinesWithHolesAreCoveredOnceOnEveryGrid) {
    kglNURBS plane;
    SetPlane(plane);
    struct Layout {
        const char* name;
        std::vector<std::vector<kglVector2>> loops;  // the outline, then its holes, either way round
    } layouts[] = {
        {"star, 8-gon hole", {StarLoop(10, 0.45, 0.2, 0), PolygonLoop(8, 0.1, true)}},
        {"star from 0.003", {StarLoop(10, 0.45, 0.2, 0.003), PolygonLoop(8, 0.1, true)}},
        {"star from 0.05", {StarLoop(10, 0.45, 0.2, 0.05), PolygonLoop(8, 0.15, true)}},
        {"star from 0.1, 32-gon hole", {StarLoop(10, 0.45, 0.2, 0.1), PolygonLoop(32, 0.12, true)}},
        {"gear, square hole", {GearLoop(12, 0.3, 0.42), SquareLoop(0.4, 0.6, 0.05, true)}},
        {"random outline, random hole", {RandomLoop(1, 40, 0.25, 0.48, false), RandomLoop(2, 12, 0.05, 0.2, true)}},
        {"random outline, two holes",
         {RandomLoop(3, 60, 0.3, 0.49, false), RandomLoop(4, 9, 0.02, 0.06, true),
          SquareLoop(0.62, 0.7, 0.04, true)}},
        {"square, star-shaped hole", {SquareLoop(0, 1, 0.1), StarLoop(14, 0.3, 0.1, 0.2)}},
        {"corners touching grid lines", {TouchingLoop(), TouchingHole()}},
        {"sides along grid lines", {AlongLoop(), AlongHole()}},
    };
    for (const Layout& l : layouts)
        for (uint32_t n : {5u, 11u, 21u, 32u}) {
            TriJob job(n);
            double area = 0;
            for (const std::vector<kglVector2>& loop : l.loops) {
                job.AddLoop(loop);
                area += (&loop == &l.loops[0] ? 1 : -1) * std::fabs(LoopArea(loop));
            }
            Coverage c;
            ASSERT_EQ(c.Run(job, plane), 1) << l.name << ", grid " << n;
            EXPECT_NEAR(c.Total(), area, 1e-12) << l.name << ", grid " << n;
            int backwards = 0;
            for (size_t t = 0; t < c.Triangles(); t++) backwards += c.Area(t) <= 0;
            EXPECT_EQ(backwards, 0) << l.name << ", grid " << n;
            ExpectSingleCover(c, [&](kglVector2 p) {
                int crossings = 0;
                for (const std::vector<kglVector2>& loop : l.loops)
                    crossings += kglPointInPolygon2D(p, loop.data(), uint32_t(loop.size()));
                return crossings % 2 == 1;
            }, std::string(l.name) + ", grid " + std::to_string(n));
        }
}

// Loops that cross themselves and each other, as a damaged file may hold: the kept region is
// where the point lies inside an odd number of times, and it is still covered exactly once.
TEST(TrimTriangulate, CrossingLoopsKeepTheOddPart) {
    kglNURBS plane;
    SetPlane(plane);
    for (uint32_t seed = 1; seed <= 24; seed++) {
        uint64_t x = seed * 0x9E3779B97F4A7C15ull;
        auto next = [&x] {
            x ^= x << 13, x ^= x >> 7, x ^= x << 17;
            return double(x >> 11) / double(1ull << 53);
        };
        std::vector<std::vector<kglVector2>> loops(1 + seed % 3);
        for (std::vector<kglVector2>& loop : loops)
            for (int k = 0, n = 3 + int(next() * 12); k < n; k++) loop.push_back({next(), next()});
        TriJob job(3 + seed % 17);
        for (const std::vector<kglVector2>& loop : loops) job.AddLoop(loop);
        Coverage c;
        ASSERT_EQ(c.Run(job, plane), 1) << seed;
        ExpectSingleCover(c, [&](kglVector2 p) {
            int crossings = 0;
            for (const std::vector<kglVector2>& loop : loops)
                crossings += kglPointInPolygon2D(p, loop.data(), uint32_t(loop.size()));
            return crossings % 2 == 1;
        }, "seed " + std::to_string(seed));
    }
}

// Where a loop crosses a side shared by two cut cells, both take the same made point, and a loop
// point on a grid point is that grid point; where a loop touches a grid line or runs along one,
// the cells on both sides have the same points on it: every side of a triangle that does not
// run along the loops has a triangle on its other side, so the surface shows no cracks.
TEST(TrimTriangulate, CutCellsShareThePointsOnTheirSides) {
    kglNURBS plane;
    SetPlane(plane);
    const std::vector<std::vector<kglVector2>> layouts[] = {
        {StarLoop(10, 0.45, 0.2, 0), PolygonLoop(8, 0.1, true)},
        {RandomLoop(1, 40, 0.25, 0.48, false), RandomLoop(2, 12, 0.05, 0.2, true)},
        {TouchingLoop(), TouchingHole()},
        {AlongLoop(), AlongHole()},
    };
    for (const std::vector<std::vector<kglVector2>>& loops : layouts)
        for (uint32_t n : {5u, 11u, 21u, 32u}) {
            TriJob job(n);
            for (const std::vector<kglVector2>& loop : loops) job.AddLoop(loop);
            Coverage c;
            ASSERT_EQ(c.Run(job, plane), 1);
            std::map<std::pair<uint32_t, uint32_t>, int> sides;  // by their ends, either way round
            for (uint32_t k = 0; k < c.indices.GetCount(); k++) {
                const uint32_t a = c.indices[k], b = c.indices[k % 3 == 2 ? k - 2 : k + 1];
                sides[{std::min(a, b), std::max(a, b)}]++;
            }
            int open = 0;
            for (const auto& [ends, count] : sides) {
                const kglVector4 a = c.points[ends.first], b = c.points[ends.second];
                const bool on = OnLoops(loops, {a.x, a.y}) && OnLoops(loops, {b.x, b.y}) &&
                                OnLoops(loops, {(a.x + b.x) / 2, (a.y + b.y) / 2});
                open += count == 1 && !on;
            }
            EXPECT_EQ(open, 0) << loops[0].size() << " corners, grid " << n;
        }
}

TEST(TrimTriangulate, TextureCoordinatesOnlyWhenTheSurfaceAsksForThem) {
    for (uint32_t flags : {0x18u, 0x38u}) {
        kglNURBS plane;
        SetPlane(plane);
        plane.nDrawFlags = flags;
        TriJob job(4);
        job.AddLoop(PolygonLoop(16, 0.2));
        Coverage c;
        ASSERT_EQ(c.Run(job, plane), 1);
        EXPECT_EQ(c.tex.GetCount(), flags & 0x20 ? c.indices.GetCount() : 0u) << flags;

        kglTriRegion r = job.Region(&plane);
        r.nDrawFlag = 1;
        Recorder rec;
        ASSERT_EQ(kglTrimTriangulate(&r, &rec), 1);
        for (const Recorder::Primitive& p : rec.primitives)
            EXPECT_EQ(p.calls.find('T') != std::string::npos, bool(flags & 0x20)) << flags;
    }
}

TEST(TrimTriangulate, TextureCoordinatesFollowScaleOffsetAndTurn) {
    kglNURBS plane;
    SetPlane(plane);
    plane.nDrawFlags = 0x38;
    TriJob job(2);
    Coverage c;
    kglTriRegion r = job.Region(&plane);
    r.au = 2;  // scale 0.5
    r.bu = -0.2;
    r.sinA = 1;  // turned a quarter
    r.cosA = 0;
    r.pIndices = &c.indices;
    r.pTexCoords = &c.tex;
    ASSERT_EQ(kglTrimTriangulate(&r, nullptr), 1);
    ASSERT_EQ(c.indices.GetCount(), 6u);
    for (uint32_t k = 0; k < 6; k++) {
        const kglVector2 p = job.points[c.indices[k]];
        const double s = 2 * p.x - 0.2, t = p.y;
        EXPECT_NEAR(c.tex[k].x, t, 1e-12);
        EXPECT_NEAR(c.tex[k].y, -s, 1e-12);
    }
}

TEST(TrimTriangulate, PoleCellKeepsItsSoundTriangleWithUnitNormals) {
    // S(x, y) = (x y, y, 0): the row y = 0 collapses to one point.
    kglNURBS pole;
    const kglVector4 p[4] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}};
    const double k[4] = {0, 0, 1, 1};
    ASSERT_EQ(pole.Set(p, k, 2, 2, 2, k, 2), 1);
    pole.Prepare();
    TriJob job(2);
    kglFastMesh<uint32_t> indices;
    kglTriRegion r = DrawnRegion(job, &pole, indices);
    Recorder rec;
    ASSERT_EQ(kglTrimTriangulate(&r, &rec), 1);
    ASSERT_EQ(rec.primitives.size(), 1u);
    EXPECT_EQ(rec.primitives[0].kind, KGL_NURBS_TRIANGLES);
    EXPECT_EQ((std::vector<uint32_t>(indices.begin(), indices.end())), (std::vector<uint32_t>{2, 0, 3}));
    for (const kglVector4& n : rec.primitives[0].normals) {
        EXPECT_NEAR(kglLength3(n), 1, 1e-12);
        EXPECT_NEAR(std::fabs(n.z), 1, 1e-12);
    }
}

// Runs a second triangulation from inside the first one's draw callback.
class NestingRecorder final : public kglNURBS_IDrawCallback {
public:
    std::function<void()> nested;
    Recorder outer;

    int BeginPrimitive(int kind) override {
        if (nested) std::exchange(nested, nullptr)();
        return outer.BeginPrimitive(kind);
    }
    int Vertex(const double* xyz) override { return outer.Vertex(xyz); }
    int TexCoords(const kglVector2& uv) override { return outer.TexCoords(uv); }
    int TexCoords2(float s, float t) override { return outer.TexCoords2(s, t); }
    int Normal(const kglVector4& n) override { return outer.Normal(n); }
    int EndPrimitive() override { return outer.EndPrimitive(); }
};

TEST(TrimTriangulate, CallNestedInTheDrawCallbackLeavesTheOuterCallAlone) {
    kglNURBS plane;
    SetPlane(plane);
    TriJob job(11);
    job.AddLoop(SquareLoop(0, 1, 0.1));
    job.AddLoop(PolygonLoop(64, 0.25));
    kglTriRegion r = job.Region(&plane);
    r.nDrawFlag = 1;
    Recorder alone;
    ASSERT_EQ(kglTrimTriangulate(&r, &alone), 1);

    NestingRecorder nesting;
    int nestedResult = -1;
    Coverage inner;
    TriJob other(5);
    other.AddLoop(SquareLoop(0.3, 0.7, 0.1));
    nesting.nested = [&] { nestedResult = inner.Run(other, plane); };
    ASSERT_EQ(kglTrimTriangulate(&r, &nesting), 1);
    EXPECT_EQ(nestedResult, 1);
    EXPECT_GT(inner.Triangles(), 0u);
    ASSERT_EQ(nesting.outer.primitives.size(), alone.primitives.size());
    for (size_t k = 0; k < alone.primitives.size(); k++) {
        EXPECT_EQ(nesting.outer.primitives[k].kind, alone.primitives[k].kind);
        EXPECT_EQ(nesting.outer.primitives[k].vertices.size(), alone.primitives[k].vertices.size());
    }
}

}  // namespace
