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
    // Two surfaces, so that entity numbering is checked across a surface boundary; the fixture's
    // object owns both heap descriptions and their trims.
    void SetUp() override {
        data.mshpSurfs.Append(NewSurface(3));
        data.mshpSurfs.Append(NewSurface(1));
    }
    kglLKLD_NurbsSurfDesc* Surface(int i) { return data.mshpSurfs[i]; }
    kglLKLD_NurbsCurveDesc* Trim(int s, int k) { return data.mshpSurfs[s]->lkldTrims.mshpCurves[k]; }
    kglLKLD_NurbsSurf data;
};

// A trim's index is its surface's index plus one plus its position in the trim list. Trim(0, 2) is
// 0 + 1 + 2 = 3, and the second surface follows the first surface's 1 + 3 entries, at 4.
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
        // The lookup key is the trim when the case has one, otherwise the surface itself.
        const void* entity = c.trim ? static_cast<const void*>(c.trim) : c.surface;
        EXPECT_EQ(data.GetEntityIndex(entity, &surface, &trim), c.index);
        EXPECT_EQ(surface, c.surface);
        EXPECT_EQ(trim, c.trim);

        // GetEntity fills only the trim output for a trim curve.
        EXPECT_EQ(static_cast<const void*>(data.GetEntity(c.index, &surface, &trim)), entity);
        // GetEntityIndex sets the surface output even for a trim, but GetEntity is expected to
        // leave it null then.
        EXPECT_EQ(surface, c.trim ? nullptr : c.surface);
        EXPECT_EQ(trim, c.trim);
    }
}

TEST_F(TwoSurfaces, UnknownEntitiesAndIndicesPastTheEndAreAbsent) {
    kglLKLD_NurbsSurfDesc other;
    kglLKLD_NurbsSurfDesc* surface = Surface(0);
    kglLKLD_NurbsCurveDesc* trim = Trim(0, 0);
    // Both outputs are preset to real entries, so a miss must actively clear them to null.
    EXPECT_EQ(data.GetEntityIndex(&other, &surface, &trim), -1);
    EXPECT_EQ(surface, nullptr);
    EXPECT_EQ(trim, nullptr);
    EXPECT_EQ(data.GetEntityIndex(nullptr), -1);
    // Index 6 is one past the last entity, since indices run from 0 to 5.
    EXPECT_EQ(data.GetEntity(6, &surface, &trim), nullptr);
    EXPECT_EQ(data.GetEntity(-1, nullptr, nullptr), nullptr);
    // IndexOf counts surfaces only, so the second surface is 1 here but 4 in the entity numbering.
    EXPECT_EQ(data.IndexOf(Surface(1)), 1);
    EXPECT_EQ(data.IndexOf(&other), -1);
}

TEST(kglLKLD_NurbsSurf, NullEntriesMakeTheObjectInvalid) {
    DebugLogCapture log;
    kglLKLD_NurbsSurf data;
    // A null entry is appended on purpose; IsValid must reject it and log the slot it found.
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

namespace {

// Order-two patch over the unit square. Point i sits at (i % 2, i / 2), giving corners (0,0),
// (1,0), (0,1) and (1,1), each with weight 1, and both knot vectors are {0, 0, 1, 1}.
kglLKLD_NurbsSurfDesc* NewBilinear() {
    auto* d = new kglLKLD_NurbsSurfDesc;
    for (int i = 0; i < 4; i++) d->mshPoints.Append({double(i % 2), double(i / 2), 0, 1});
    for (double k : {0, 0, 1, 1}) {
        d->mshKnotsU.Append(k);
        d->mshKnotsV.Append(k);
    }
    d->nOrderU = d->nOrderV = 2;
    d->nPointsU = d->nPointsV = 2;
    return d;
}

TEST(kglLKLD_NurbsSurf, CopyBakesTheSourceOffsetsIntoThePoints) {
    kglLKLD_NurbsSurf source;
    source.mshpSurfs.Append(NewBilinear());
    source.mshpSurfs[0]->lkldTrims.Append(new kglLKLD_NurbsCurveDesc);
    source.smshOffsets.SetCount(1, 1);
    // One offset with x = 1 and w = 7. The copy adds it to the point positions but not to the
    // weight of 1, leaves the source points as they were and drops the offsets.
    source.smshOffsets[0].Append({1, 0, 0, 7});
    kglLKLD_NurbsSurf copy;
    ASSERT_EQ(copy.Copy(source), 1);
    ASSERT_EQ(copy.mshpSurfs.GetCount(), 1u);
    const kglVector4& p = copy.mshpSurfs[0]->mshPoints[0];
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.w, 1);  // weights stay
    EXPECT_EQ(copy.mshpSurfs[0]->mshPoints[1].x, 1);
    EXPECT_EQ(source.mshpSurfs[0]->mshPoints[0].x, 0);
    EXPECT_EQ(copy.smshOffsets.GetCount(), 0u);
    EXPECT_EQ(copy.mshpSurfs[0]->lkldTrims.mshpCurves.GetCount(), 1u);
    EXPECT_EQ(copy.mshpSurfs[0]->nDrawState, -1);
}

TEST(kglLKLD_NurbsSurf, RepairEmptiesInvalidSurfacesAndMendsWeightsAndMarks) {
    DebugLogCapture log;
    kglLKLD_NurbsSurfDesc* good = NewBilinear();
    // Weights of 0.001 and 25 lie outside the range Repair keeps, so they are expected to clamp to
    // 0.01 and 10.
    good->mshPoints[0].w = 0.001;
    good->mshPoints[3].w = 25;
    kglLKLD_NurbsSurfDesc* bad = NewBilinear();
    bad->strName.Set(u"Bad");
    // Claiming three U points when only four points exist makes this surface invalid. Repair
    // empties its arrays but keeps the surface and its name.
    bad->nPointsU = 3;
    kglLKLD_NurbsSurf data;
    data.mshpSurfs.Append(good);
    data.mshpSurfs.Append(nullptr);
    data.mshpSurfs.Append(bad);
    data.Repair();
    // The null entry is removed, so the bad surface moves from slot 2 to slot 1.
    ASSERT_EQ(data.mshpSurfs.GetCount(), 2u);
    EXPECT_EQ(good->mshPoints[0].w, 0.01);
    EXPECT_EQ(good->mshPoints[3].w, 10);
    // Repair also gives every control point a flag entry.
    EXPECT_EQ(good->mshPointFlags.GetCount(), 4u);
    EXPECT_EQ(data.mshpSurfs[1], bad);
    EXPECT_EQ(bad->mshPoints.GetCount() + bad->mshKnotsU.GetCount(), 0u);
    EXPECT_EQ(bad->strName, kglString(u"Bad"));
}

TEST(kglLKLD_NurbsSurf, EntityArraysOfNothingAreNull) {
    const int32_t tags[2] = {12345, 67890};  // no session: nothing can be copied
    // A count of zero gives null, and with no session the tags name nothing, so two tags give null
    // as well; freeing null must not fail.
    EXPECT_EQ(kglCopyPKEntities(0, tags), nullptr);
    EXPECT_EQ(kglCopyPKEntities(2, tags), nullptr);
    kglFreePKEntities(nullptr);
}

}  // namespace
