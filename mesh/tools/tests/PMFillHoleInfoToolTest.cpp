// The fill-hole tool and the mesh information tool on the current polygon mesh.
#include <gtest/gtest.h>

#include "KGL_Lorix/kglRecordingLorix.h"
#include "mesh/tools/MT_PMFillHole.h"
#include "mesh/tools/MT_PMInfo.h"
#include "mesh/tools/tests/kglMeshToolTestWorld.h"
#include "scene/draw/kglDrawHooks.h"

namespace {

const std::vector<kglVector4> kCubePoints = {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1},
                                             {0, 0, 1, 1}, {1, 0, 1, 1}, {1, 1, 1, 1}, {0, 1, 1, 1}};

class PMFillHoleToolTest : public MeshToolPickTest {
protected:
    // The cube's four sides, open at the top and the bottom, current.
    kglLeaf* AddTube() { return AddMesh(kCubePoints, {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}}); }
};

// The tube has two open squares, top and bottom, so attaching finds four border edges around each:
// 4 + 4 = 8.
TEST_F(PMFillHoleToolTest, EachPickClosesTheHoleOfItsEdge)
{
    kglLeaf* tube = AddTube();
    kglLKLD_PolyMesh& mesh = *kglPolyMeshOf(tube);
    auto* tool = New<MT_PMFillHole>();
    ASSERT_EQ(tool->Send(MT_MSG_ATTACH, &server), 1);
    EXPECT_EQ(tool->borders.GetCount(), 8u);

    // The feedback names each border edge by its place in the list, not by its address.
    kglRecordingLorix recording;
    // The recorder is installed only around the one draw and cleared before it leaves scope, so
    // the primitives it holds are exactly the tool's border feedback.
    kglSetLorix(&recording);
    tool->Send(MT_MSG_DRAW);
    kglSetLorix(nullptr);
    std::vector<kglRecordingLorix::Primitive> lines = recording.Primitives();
    ASSERT_EQ(lines.size(), 8u);
    for (uint32_t i = 0; i < 8; i++)
        EXPECT_EQ(lines[i].names.back(), i);

    // A hit with an extra name fills nothing, and name 8 lies past the last place (0 to 7), so
    // neither adds a face; the plain pick of place 2 fills that edge's four-edge hole as one
    // selected face, leaving the other hole's four edges.
    Pick(tool, Hit(tool, tube, 2, 2));
    EXPECT_EQ(mesh.nFaces, 4u);
    Pick(tool, Hit(tool, tube, 8));
    EXPECT_EQ(mesh.nFaces, 4u);
    Pick(tool, Hit(tool, tube, 2));
    EXPECT_EQ(mesh.nFaces, 5u);
    EXPECT_EQ(tool->borders.GetCount(), 4u);
    EXPECT_EQ(mesh.nSelFace, 1u);
    // After the fill, CheckConsistency(0) must return 1 for the mesh.
    EXPECT_EQ(mesh.CheckConsistency(0), 1);
    // A second fill before a new pick adds no face.
    tool->Send(MT_MSG_CHANGED, -1);
    EXPECT_EQ(mesh.nFaces, 5u);
    tool->Send(MT_MSG_END);
    tool->Release();
}

// A cube is closed, so attaching returns 0 and raises the "No hole" box.
TEST_F(PMFillHoleToolTest, DoesNotStartWithoutAHole)
{
    kglLeaf* cube = AddCube();
    // The child count is taken now so the later attach can be shown to leave no copy behind.
    const uint32_t children = Children();
    auto* tool = New<MT_PMFillHole>();
    EXPECT_EQ(tool->Send(MT_MSG_ATTACH, &server), 0);
    EXPECT_EQ(server.boxes, std::vector<std::u16string>{u"No hole"});

    // A closed mesh made by a tool: its copy goes again, the original shows as before.
    auto* maker = New<MT_PMFillHole>();
    // With the cube marked as another tool's result, the refused attach still leaves the child
    // count and the cube's flags as they were.
    cube->producer = maker;
    const uint32_t flags = cube->leafFlags;
    EXPECT_EQ(tool->Send(MT_MSG_ATTACH, &server), 0);
    EXPECT_EQ(Children(), children);
    EXPECT_EQ(cube->leafFlags, flags);
    cube->producer = nullptr;
    maker->Release();

    // With the root group current rather than a mesh, attach also returns 0.
    server.SetCurrentNode(world.GetRootGroup());
    EXPECT_EQ(tool->Send(MT_MSG_ATTACH, &server), 0);
    tool->Release();
}

// ---- information --------------------------------------------------------------------------

int32_t Value(const kglMTParameter& p) { return *static_cast<const int32_t*>(p.value); }

// Each case pairs a builder with the expected vertex, edge, face and border counts and the box
// extents, e.g. the unit quad: 4 vertices, 4 edges, 1 face, all 4 edges on the border, box 1 by 1
// by 0.
TEST_F(MeshToolTest, InformationShowsTheCurrentMesh)
{
    struct Case {
        const char* name;
        void (*build)(kglLKLD_PolyMesh&);
        int32_t v, e, f, borders;
        kglVector4 box;
    };
    const Case cases[] = {
        {"quad", kglTestUnitQuad, 4, 4, 1, 4, {1, 1, 0, 0}},
        {"cube", kglTestUnitCube, 8, 12, 6, 0, {1, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kglLeaf* leaf = AddCurrent(c.build);
        auto* tool = New<MT_PMInfo>();
        ASSERT_EQ(tool->Send(MT_MSG_ATTACH, &server), 1);
        const kglMTParameter* p = tool->params;
        EXPECT_EQ(Value(p[MT_PMInfo::VERTICES]), c.v);
        EXPECT_EQ(Value(p[MT_PMInfo::EDGES]), c.e);
        EXPECT_EQ(Value(p[MT_PMInfo::FACES]), c.f);
        EXPECT_EQ(Value(p[MT_PMInfo::BORDERS]), c.borders);
        const auto* box = static_cast<const kglVector4*>(p[MT_PMInfo::BOX].value);
        EXPECT_NEAR(box->x, c.box.x, 1e-9);
        EXPECT_NEAR(box->y, c.box.y, 1e-9);
        EXPECT_NEAR(box->z, c.box.z, 1e-9);
        // The counts are the mesh's own, live.
        kglPolyMeshOf(leaf)->SelectFace(kglPolyMeshOf(leaf)->pFaces);
        EXPECT_EQ(Value(p[MT_PMInfo::SEL_FACES]), 1);
        // A successful attach sets the leaf's editTool to 105.
        EXPECT_EQ(leaf->editTool, 105);

        // The switch draws the border edges, two vertices each.
        kglRecordingLorix recording;
        kglSetLorix(&recording);
        tool->showBorders = 1;
        tool->Send(MT_MSG_DRAW);
        kglSetLorix(nullptr);
        std::vector<kglRecordingLorix::Primitive> lines = recording.Primitives();
        ASSERT_EQ(lines.size(), 1u);
        // With showBorders on, the draw gives a single line primitive holding two vertices per
        // border edge: 8 for the quad, 0 for the cube.
        EXPECT_EQ(lines[0].vertices.size(), 2u * uint32_t(c.borders));
        tool->Send(MT_MSG_END);
        tool->Release();
    }
}

// Two selected meshes give the "Select one mesh" box; a current point mesh also refuses, adding no
// second box, and the cube's editTool stays -1.
TEST_F(MeshToolTest, InformationWantsOneSelectedMesh)
{
    kglLeaf* cube = AddCube();
    server.GetSelection()->Append(AddLeaf(MT_KIND_POLYMESH));
    auto* tool = New<MT_PMInfo>();
    EXPECT_EQ(tool->Send(MT_MSG_ATTACH, &server), 0);
    EXPECT_EQ(server.boxes, std::vector<std::u16string>{u"Select one mesh"});
    server.SetCurrentNode(AddLeaf(MT_KIND_POINTMESH));
    EXPECT_EQ(tool->Send(MT_MSG_ATTACH, &server), 0);
    EXPECT_EQ(server.boxes.size(), 1u);
    EXPECT_EQ(cube->editTool, -1);
    tool->Release();
}

}  // namespace
