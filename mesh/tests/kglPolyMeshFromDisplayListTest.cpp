// Building a polygon mesh from the triangles the display object reads back from a list.
#include <gtest/gtest.h>

#include "KGL_Lorix/tests/kglLorixTestSupport.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "scene/draw/kglDrawHooks.h"

namespace {

// Installs the fixture's display object through kglSetLorix before each test and clears it
// afterwards, so no later test sees it.
class PolyMeshFromDisplayList : public LorixTest
{
protected:
    void SetUp() override
    {
        LorixTest::SetUp();
        kglSetLorix(&lorix);
    }
    void TearDown() override
    {
        kglSetLorix(nullptr);
        LorixTest::TearDown();
    }
};

}  // namespace

TEST_F(PolyMeshFromDisplayList, AStripBecomesTwoTrianglesSharingAnEdge)
{
    kglLX_DisplayList* list = lorix.CreateDisplayList(0);
    // A strip of four vertices gives two triangles sharing the diagonal between (1,0) and (0,1).
    // That means 4 vertices, 5 edges and a total area of 1.
    lorix.BeginPrimitive(kglLX_TriangleStrip, 4);
    for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}})
        lorix.AddVertex3(float(x), float(y), 0);
    lorix.EndPrimitive();
    lorix.EndDisplayList();
    kglMatrix44 up;
    // The matrix is applied to the positions read back, so z = 0 becomes 3.
    up.Translate({0, 0, 3, 1});
    kglLKLD_PolyMesh mesh;
    ASSERT_EQ(mesh.BuildFromDisplayList(list, &up), 1);
    EXPECT_EQ(mesh.GetVertexCount(), 4u);
    EXPECT_EQ(mesh.GetEdgeCount(), 5u);
    EXPECT_EQ(mesh.GetFaceCount(), 2u);
    EXPECT_EQ(mesh.pVerts->vPos[2], 3.0);
    EXPECT_EQ(mesh.CheckConsistency(0), 1);
    EXPECT_NEAR(mesh.GetArea(), 1.0, 1e-12);
    // A null list is rejected with 0.
    EXPECT_EQ(mesh.BuildFromDisplayList(nullptr, nullptr), 0);
    lorix.DeleteDisplayList(list);
}
