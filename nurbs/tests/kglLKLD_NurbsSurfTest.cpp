// The NURBS surface leaf's data: entity numbering, copies, repair and validity.
#include <gtest/gtest.h>

#include "core/tests/DebugLogCapture.h"
#include "nurbs/kglLKLD_NurbsSurf.h"

namespace {

kglLKLD_NurbsSurfDesc* NewSurface(int trims) {
    auto* s = new kglLKLD_NurbsSurfDesc;
    for (int i = 0; i < trims; i++) s->lkldTrims.mshpCurves.Append(new kglLKLD_NurbsCurveDesc);
    return s;
}

// Surfaces with 3 and 1 trim curves: entities 0 (surface), 1-3, 4 (surface), 5.
struct TwoSurfaces : ::testing::Test {
    void SetUp() override {
        data.mshpSurfs.Append(NewSurface(3));
        data.mshpSurfs.Append(NewSurface(1));
    }
    kglLKLD_NurbsSurfDesc* Surface(int i) { return data.mshpSurfs[i]; }
    kglLKLD_NurbsCurveDesc* Trim(int s, int k) { return data.mshpSurfs[s]->lkldTrims.mshpCurves[k]; }
    kglLKLD_NurbsSurf data;
};

TEST_F(TwoSurfaces, EntitiesAreNumberedSurfaceBySurfaceWithTheirTrims) {
    struct Case {
        int index;
        kglLKLD_NurbsSurfDesc* surface;
        kglLKLD_NurbsCurveDesc* trim;
    } cases[] = {
        {0, Surface(0), nullptr}, {1, Surface(0), Trim(0, 0)}, {3, Surface(0), Trim(0, 2)},
        {4, Surface(1), nullptr}, {5, Surface(1), Trim(1, 0)},
    };
    for (const Case& c : cases) {
        kglLKLD_NurbsSurfDesc* surface = nullptr;
        kglLKLD_NurbsCurveDesc* trim = nullptr;
        const void* entity = c.trim ? static_cast<const void*>(c.trim) : c.surface;
        EXPECT_EQ(data.GetEntityIndex(entity, &surface, &trim), c.index);
        EXPECT_EQ(surface, c.surface);
        EXPECT_EQ(trim, c.trim);

        // GetEntity fills only the trim output for a trim curve.
        EXPECT_EQ(static_cast<const void*>(data.GetEntity(c.index, &surface, &trim)), entity);
        EXPECT_EQ(surface, c.trim ? nullptr : c.surface);
        EXPECT_EQ(trim, c.trim);
    }
}

TEST_F(TwoSurfaces, UnknownEntitiesAndIndicesPastTheEndAreAbsent) {
    kglLKLD_NurbsSurfDesc other;
    kglLKLD_NurbsSurfDesc* surface = Surface(0);
    kglLKLD_NurbsCurveDesc* trim = Trim(0, 0);
    EXPECT_EQ(data.GetEntityIndex(&other, &surface, &trim), -1);
    EXPECT_EQ(surface, nullptr);
    EXPECT_EQ(trim, nullptr);
    EXPECT_EQ(data.GetEntityIndex(nullptr), -1);
    EXPECT_EQ(data.GetEntity(6, &surface, &trim), nullptr);
    EXPECT_EQ(data.GetEntity(-1, nullptr, nullptr), nullptr);
    EXPECT_EQ(data.IndexOf(Surface(1)), 1);
    EXPECT_EQ(data.IndexOf(&other), -1);
}

TEST(kglLKLD_NurbsSurf, NullEntriesMakeTheObjectInvalid) {
    DebugLogCapture log;
    kglLKLD_NurbsSurf data;
    data.mshpSurfs.Append(nullptr);
    EXPECT_EQ(data.IsValid(0), 0);
    EXPECT_NE(log.Read().find("[kglLKLD_NurbsSurf::IsValid()] ERROR: NULL pointer in mshpSurfs[0]"),
              std::string::npos);
}

TEST(kglLKLD_NurbsSurf, TypeIsTheChunkId) {
    kglLKLD_NurbsSurf data;
    EXPECT_EQ(data.GetType(), 0x66727573u);  // "surf" in little-endian bytes
}

}  // namespace
