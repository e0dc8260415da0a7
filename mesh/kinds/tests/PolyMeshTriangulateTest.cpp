// Triangulating polygon-mesh faces through the display's tessellator, as the measures do before
// they add up triangles.
#include <gtest/gtest.h>

#include "KGL_Lorix/kglRecordingLorix.h"
#include "mesh/testing/kglTestPolyMeshes.h"
#include "scene/draw/kglDrawHooks.h"

TEST(PolyMeshTriangulate, AConcaveFaceBecomesTheTessellatorsTriangles)
{
    kglRecordingLorix display;
    kglSetLorix(&display);
    kglLKLD_PolyMesh mesh;
    // An L of six corners: a fan from its first corner would cross the notch.
    kglTestBuildPolyMesh(mesh, {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}},
                         {{0, 1, 2, 3, 4, 5}});
    mesh.SelectFace(mesh.pFaces);
    ASSERT_EQ(mesh.SplitFaces(1, nullptr), 1);
    kglSetLorix(nullptr);
    EXPECT_EQ(mesh.nFaces, 4u);
    EXPECT_EQ(mesh.nEdges, 9u);
    double area = 0;
    for (kglLKLD_PM_WFace* f : kglTestFaces(mesh)) {
        ASSERT_EQ(f->nLinks, 3u);
        kglFastMesh<kglLKLD_PM_WVert*> v;
        ASSERT_EQ(f->GetVerts(&v, 0), 1);
        const double* a = v[0]->vPos;
        const double* b = v[1]->vPos;
        const double* c = v[2]->vPos;
        const double z = ((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])) / 2;
        EXPECT_GT(z, 0);  // every triangle keeps the face's turn
        area += z;
    }
    EXPECT_NEAR(area, 3.0, 1e-12);
    EXPECT_EQ(mesh.CheckConsistency(0), 1);
    EXPECT_EQ(mesh.CheckFaces(), 1);
}
