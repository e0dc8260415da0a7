// Trimmed kglNURBS surfaces shaded and tessellated through the trimmed-domain triangulator: the
// grid and trim points it is handed, the gap closing of open loops, and the triangles that come
// back through Draw, DrawTrimmed and TessellateTrimmed.
#include <gtest/gtest.h>

#include <cmath>

#include "nurbs/kglTriRegion.h"
#include "nurbs/tess/kglTrimTriangulate.h"
#include "nurbs/tests/kglNURBSRecordingCallback.h"
#include "nurbs/tests/kglTrimmedTestData.h"

namespace {

// Stands in for the triangulator for one test and keeps what it was handed.
struct HandedJob {
    static inline HandedJob* current = nullptr;
    kglTrimTriangulateFunction saved;
    uint32_t grid = 0, trim = 0, loops = 0;
    int32_t row = 0, drawFlag = -1;
    std::vector<kglVector2> trimPoints;

    HandedJob() : saved(kglTrimTriangulator()) {
        current = this;
        kglTrimTriangulator() = [](kglTriRegion* r, kglNURBS_IDrawCallback*) {
            HandedJob& h = *current;
            h.grid = r->nGridPoints;
            h.trim = r->nTrimPoints;
            h.loops = r->nLoops;
            h.row = r->nRowLength;
            h.drawFlag = r->nDrawFlag;
            h.trimPoints.assign(r->pPoints + r->nGridPoints, r->pPoints + r->nGridPoints + r->nTrimPoints);
            return 1;
        };
    }
    ~HandedJob() { kglTrimTriangulator() = saved; }
};

int DrawTrimmed(Trimmed& t, kglNURBS_IDrawCallback* rec) {
    t.Install();
    t.surface.SetDrawCallback(rec);
    t.surface.SetUSegments(4);
    t.surface.SetVSegments(4);
    t.surface.Prepare();
    const int answer = t.surface.DrawTrimmed();
    t.surface.Unprepare();
    return answer;
}

TEST(DrawTrimmed, ZeroLoopsHandTheTriangulatorThePlainGrid) {
    HandedJob job;
    Trimmed t;
    kglNURBSRecordingCallback rec;
    ASSERT_EQ(DrawTrimmed(t, &rec), 1);
    EXPECT_EQ(job.grid, 25u);
    EXPECT_EQ(job.row, 5);
    EXPECT_EQ(job.trim, 0u);
    EXPECT_EQ(job.loops, 0u);
    EXPECT_EQ(job.drawFlag, 1);
}

TEST(DrawTrimmed, OpenLoopEndsAreJoinedByStraightGapPoints) {
    struct Case {
        const char* name;
        uint8_t loopFlag;
        uint32_t gapPoints;
    } cases[] = {{"ends 0.1 apart in u", 0, 3}, {"loop marked as needing no closing", 1, 0}};
    for (const Case& c : cases) {
        HandedJob job;
        Trimmed t;
        t.Loop({Polyline({{0.55, 0.2}, {0.8, 0.5}, {0.5, 0.8}, {0.2, 0.5}, {0.45, 0.2}})});
        uint8_t flag = c.loopFlag;
        t.trims.pLoopFlags = &flag;
        kglNURBSRecordingCallback rec;
        ASSERT_EQ(DrawTrimmed(t, &rec), 1) << c.name;
        ASSERT_EQ(job.trim, 5 + c.gapPoints) << c.name;
        const double spacing = std::sqrt(0.0005);
        for (uint32_t k = 1; k <= c.gapPoints; k++) {
            EXPECT_NEAR(job.trimPoints[4 + k].x, 0.45 + k * spacing, 1e-12) << c.name;
            EXPECT_NEAR(job.trimPoints[4 + k].y, 0.2, 1e-12) << c.name;
        }
    }
}

TEST(DrawTrimmed, PointsNearAnEarlierPointOfTheLoopArePassedOver) {
    HandedJob job;
    Trimmed t;
    t.Loop({Polyline({{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.21, 0.2}, {0.2, 0.8}, {0.2, 0.2}})});
    uint8_t closed = 1;
    t.trims.pLoopFlags = &closed;
    kglNURBSRecordingCallback rec;
    ASSERT_EQ(DrawTrimmed(t, &rec), 1);
    // (0.21, 0.2) lies within the tolerance of the first point, and so does the end.
    EXPECT_EQ(job.trim, 4u);
}

// Triangles of a unit plane with a square hole, by TessellateTrimmed.
TEST(TessellateTrimmed, SquareHoleLeavesItsAreaOutOfTheMesh) {
    Trimmed t;
    t.Loop({Square(0, 1, true)});
    t.Loop({Square(0.3, 0.7, false)});
    // Steps every 0.1: preparing a polyline takes its steps to the next multiple of its spans.
    t.curves[0].SetCurveSteps(36);
    t.curves[1].SetCurveSteps(12);
    t.Install();
    t.surface.SetUSegments(10);
    t.surface.SetVSegments(10);
    t.surface.Prepare();
    kglFastMesh<kglVector4> points, normals;
    kglFastMesh<uint32_t> indices;
    kglFastMesh<kglVector2> tex;
    ASSERT_EQ(t.surface.TessellateTrimmed(&points, &indices, &normals, &tex), 1);
    double area = 0;
    for (uint32_t k = 0; k + 2 < indices.GetCount(); k += 3) {
        const kglVector4 a = points[indices[k]], b = points[indices[k + 1]], c = points[indices[k + 2]];
        area += 0.5 * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
    }
    EXPECT_NEAR(area, 0.84, 1e-9);
    EXPECT_EQ(normals.GetCount(), indices.GetCount());
    EXPECT_EQ(tex.GetCount(), 0u);
}

TEST(Draw, ShadedTrimmedSurfaceGoesThroughTheTriangulator) {
    Trimmed t;
    t.Loop({Square(0, 1, true)});
    t.Loop({Square(0.3, 0.7, true)});
    t.Install();
    kglNURBSRecordingCallback rec;
    t.surface.SetDrawCallback(&rec);
    t.surface.SetDrawFlags(0x18);
    t.surface.Prepare();
    ASSERT_EQ(t.surface.Draw(), 1);
    t.surface.Unprepare();
    ASSERT_FALSE(rec.primitives.empty());
    for (const kglNURBSRecordingCallback::Primitive& p : rec.primitives)
        EXPECT_TRUE(p.kind == KGL_NURBS_TRIANGLES || p.kind == KGL_NURBS_TRIANGLE_FAN) << p.kind;
}

}  // namespace
