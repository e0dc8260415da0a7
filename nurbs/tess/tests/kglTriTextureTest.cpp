// Texture coordinates of shaded and tessellated NURBS surfaces when the surface carries a texture
// mapping: a projecting mapping gives them from the 3D points, surface parameters from (u, v).
#include <gtest/gtest.h>

#include "nurbs/tests/kglNURBSRecordingCallback.h"
#include "nurbs/tests/kglTrimmedTestData.h"
#include "render/kglRend_TexMapInfo.h"
#include "render/kglTexInverseMap.h"

namespace {

// The plane x = 1 + 2u, y = 3v, with a square hole in the middle of its domain.
struct MappedPlane : Trimmed {
    kglTexInverseMap map;

    explicit MappedPlane(int kind) {
        const kglVector4 p[4] = {{1, 0, 0, 1}, {3, 0, 0, 1}, {1, 3, 0, 1}, {3, 3, 0, 1}};
        const double k[4] = {0, 0, 1, 1};
        EXPECT_EQ(surface.Set(p, k, 2, 2, 2, k, 2), 1);
        Loop({Square(0, 1, true)});
        Loop({Square(0.3, 0.7, false)});
        curves[0].SetCurveSteps(36);
        curves[1].SetCurveSteps(12);
        Install();
        // The default frame projects along -z with u along x and v along y.
        kglRend_TexMapInfo info;
        info.mappingKind = kind;
        info.scale = 2;
        map.Setup(info);
        surface.pTexMapping = &map;
        surface.SetUSegments(10);
        surface.SetVSegments(10);
        surface.SetDrawFlags(0x38);
    }
};

TEST(TriTexture, TrimmedSurfaceTakesItsCoordinatesFromItsMapping) {
    const struct {
        const char* name;
        int kind;
        // The expected coordinates of a surface point.
        kglVector2 (*expected)(const kglVector4& p);
    } cases[] = {
        {"planar mapping", TEXMAP_PLANAR, [](const kglVector4& p) { return kglVector2{p.x / 2, p.y / 2}; }},
        {"surface parameters", TEXMAP_SURFACE, [](const kglVector4& p) { return kglVector2{(p.x - 1) / 2, p.y / 3}; }},
        // A mapping that writes nothing leaves no stray values behind.
        {"reflection without a view", TEXMAP_SPHERICAL_REFLECTION, [](const kglVector4&) { return kglVector2{0, 0}; }},
    };
    for (const auto& c : cases) {
        MappedPlane plane(c.kind);
        plane.surface.Prepare();
        kglFastMesh<kglVector4> points, normals;
        kglFastMesh<uint32_t> indices;
        kglFastMesh<kglVector2> tex;
        ASSERT_EQ(plane.surface.TessellateTrimmed(&points, &indices, &normals, &tex), 1) << c.name;
        ASSERT_GT(indices.GetCount(), 0u) << c.name;
        ASSERT_EQ(tex.GetCount(), indices.GetCount()) << c.name;
        for (uint32_t k = 0; k < indices.GetCount(); k++) {
            const kglVector2 want = c.expected(points[indices[k]]);
            EXPECT_NEAR(tex[k].x, want.x, 1e-9) << c.name << " " << k;
            EXPECT_NEAR(tex[k].y, want.y, 1e-9) << c.name << " " << k;
        }
    }
}

// Only a projecting mapping sends an untrimmed surface through the triangulator; surface
// parameters stay with the grid's strips.
TEST(TriTexture, ShadedDrawingOfAnUntrimmedSurfaceFollowsTheMappingKind) {
    const struct {
        int kind;
        int flags;
        bool triangulated;
    } cases[] = {
        {TEXMAP_PLANAR, 0x38, true},
        {TEXMAP_BOX, 0x38, true},
        {TEXMAP_SURFACE, 0x38, false},
        {TEXMAP_PLANAR, 0x18, false},
    };
    for (const auto& c : cases) {
        MappedPlane plane(c.kind);
        plane.surface.SetTrimData(nullptr);
        plane.surface.SetDrawFlags(uint32_t(c.flags));
        kglNURBSRecordingCallback rec;
        plane.surface.SetDrawCallback(&rec);
        plane.surface.Prepare();
        ASSERT_EQ(plane.surface.Draw(), 1) << c.kind;
        plane.surface.Unprepare();
        ASSERT_FALSE(rec.primitives.empty()) << c.kind;
        for (const kglNURBSRecordingCallback::Primitive& p : rec.primitives) {
            EXPECT_EQ(p.kind != KGL_NURBS_TRIANGLE_STRIP, c.triangulated) << c.kind << " " << p.kind;
            if (!c.triangulated || c.kind != TEXMAP_PLANAR)
                continue;
            for (size_t k = 0; k < p.vertices.size(); k++) {
                EXPECT_NEAR(p.texCoords[k].x, p.vertices[k].x / 2, 1e-6) << k;
                EXPECT_NEAR(p.texCoords[k].y, p.vertices[k].y / 2, 1e-6) << k;
            }
        }
    }
}

}  // namespace
