// Polygon meshes from a kit tessellation run: the gathering receiver and the build through the
// executive.
#include <gtest/gtest.h>

#include "mesh/kglLKLD_PolyMesh.h"
#include "mesh/kglPolyTess_Callback.h"
#include "mesh/testing/kglTestPolyMeshes.h"
#include "nurbs/tests/kglIwBrepTestData.h"

TEST(kglPolyTessCallback, GathersEveryPolygonOnPointsOfItsOwn)
{
    // Each polygon is appended on points of its own. The two triangles share two positions, yet
    // they give 6 points indexed 0 to 5, with one size entry per polygon.
    kglPolyTess_Callback callback(0);
    const double a[9] = {0, 0, 0, 1, 0, 0, 1, 1, 0}, b[9] = {0, 0, 0, 1, 1, 0, 0, 1, 0};
    const double uv[6] = {0, 0, 1, 0, 1, 1};
    EXPECT_EQ(callback.Proc(TESS_CB_POLYGON, 0u, 3u, a, nullptr, uv), 0);
    EXPECT_EQ(callback.Proc(TESS_CB_POLYGON, 0u, 3u, b, nullptr, uv), 0);
    EXPECT_EQ(callback.nPoints, 6u);
    ASSERT_EQ(callback.mshIndices.GetCount(), 6u);
    for (unsigned i = 0; i < 6; ++i)
        EXPECT_EQ(callback.mshIndices[i], i);
    ASSERT_EQ(callback.mshSizes.GetCount(), 2u);
    EXPECT_EQ(callback.mshSizes[0], 3u);
    EXPECT_EQ(callback.mshSizes[1], 3u);
    EXPECT_EQ(callback.mshPoints[4].x, 1.0);
    // Points are handed over as three doubles each, and the stored point's w is expected to be 1.
    EXPECT_EQ(callback.mshPoints[4].w, 1.0);
    // Entry 5 is the second triangle's third parameter pair, (1,1).
    EXPECT_EQ(callback.mshParams[5].y, 1.0);
    EXPECT_FALSE(callback.bFailed);
}

TEST(kglPolyTessCallback, AnswersTheOutputTypeByItsMode)
{
    kglPolyTess_Callback zero(0), two(2);
    // Mode 0 answers 0 and mode 2 answers 1. Every other code, including the unknown 9, is
    // expected to return 0.
    EXPECT_EQ(zero.Proc(TESS_CB_OUTPUT_TYPE), 0);
    EXPECT_EQ(two.Proc(TESS_CB_OUTPUT_TYPE), 1);
    const uint32_t others[] = {TESS_CB_MIN_FAN_TRIANGLES, TESS_CB_NORMALS, TESS_CB_BEGIN, TESS_CB_END, 9};
    for (uint32_t code : others)
        EXPECT_EQ(two.Proc(code), 0) << code;
}

TEST(kglPolyMeshFromTess, UnitSquareBecomesItsTrianglesWithParameterCoordinates)
{
    auto desc = UnitPlaneDesc();
    kglTess_Executive e;
    e.Reset();
    ASSERT_EQ(e.AddSurface(desc.get(), 1e-6, 5e-6), 1);
    e.SetParameter(TESS_PARAM_CHORD_HEIGHT, 0.01);
    kglLKLD_PolyMesh mesh;
    kglTestUnitQuad(mesh);  // replaced
    ASSERT_EQ(mesh.BuildFromTessellation(&e, 0, nullptr), 1);
    ASSERT_GT(mesh.GetFaceCount(), 0u);
    // Three vertices per face means no two triangles share a corner. The parameter coordinates
    // stored as texture coordinates stay within [0,1], within rounding.
    EXPECT_EQ(mesh.GetVertexCount(), 3 * mesh.GetFaceCount());
    EXPECT_NEAR(mesh.GetArea(), 1.0, 1e-9);
    EXPECT_EQ(mesh.bTexCoords, 1);
    for (kglLKLD_PM_WVert* v : kglTestVerts(mesh))
        for (double t : {v->rgAttr[0], v->rgAttr[1]}) {
            EXPECT_GE(t, -1e-12);
            EXPECT_LE(t, 1 + 1e-12);
        }
    EXPECT_EQ(mesh.CheckConsistency(0), 1);
    // The executive is handed back without the receiver that lived in the call.
    EXPECT_EQ(e.GetData()->output, nullptr);
}

// The executive has no surface, so the run fails. The quad built before is expected to be cleared
// anyway, and a null executive also returns 0.
TEST(kglPolyMeshFromTess, AFailedRunLeavesTheMeshEmpty)
{
    kglTess_Executive e;
    kglLKLD_PolyMesh mesh;
    kglTestUnitQuad(mesh);
    EXPECT_EQ(mesh.BuildFromTessellation(&e, 0, nullptr), 0);
    EXPECT_EQ(mesh.GetFaceCount(), 0u);
    EXPECT_EQ(mesh.GetVertexCount(), 0u);
    EXPECT_EQ(mesh.BuildFromTessellation(nullptr, 0, nullptr), 0);
}
