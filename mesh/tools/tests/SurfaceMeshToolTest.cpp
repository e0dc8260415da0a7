// The tools that turn NURBS surface leaves into a polygon mesh: control nets, step counts and
// tolerances, the result's frame, the rebuilds each change asks for, and the executive's tool
// without a kit body.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "mesh/tools/MT_Nurbs2Poly.h"
#include "nurbs/tess/kglTessExecutive.h"
#include "scene/kglMain.h"
#include "mesh/tools/tests/kglMeshToolTestWorld.h"

namespace {

// A net of nu x nv points at unit spacing in z = 0, bilinear (order 2) with uniform clamped knots.
kglLKLD_NurbsSurfDesc* Net(uint32_t nu, uint32_t nv, double x0 = 0)
{
    auto* desc = new kglLKLD_NurbsSurfDesc;
    desc->nPointsU = nu;
    desc->nPointsV = nv;
    desc->nOrderU = desc->nOrderV = 2;
    for (uint32_t j = 0; j < nv; j++)
        for (uint32_t i = 0; i < nu; i++)
            desc->mshPoints.Append({x0 + i, double(j), 0, 1});
    auto knots = [](kglFastMesh<double>& out, uint32_t n) {
        out.Append(0);
        for (uint32_t k = 0; k < n; k++)
            out.Append(k);
        out.Append(n - 1);
    };
    knots(desc->mshKnotsU, nu);
    knots(desc->mshKnotsV, nv);
    return desc;
}

// Half of the exact cylinder of radius 1 round the z axis from z = 0 to 1, on the side y >= 0: a
// rational quadratic half circle swept linearly.
kglLKLD_NurbsSurfDesc* Cylinder()
{
    auto* desc = new kglLKLD_NurbsSurfDesc;
    desc->nPointsU = 5;
    desc->nPointsV = 2;
    desc->nOrderU = 3;
    desc->nOrderV = 2;
    const double c = std::sqrt(0.5);
    const double circle[5][3] = {{1, 0, 1}, {1, 1, c}, {0, 1, 1}, {-1, 1, c}, {-1, 0, 1}};
    for (double z : {0.0, 1.0})
        for (const auto& p : circle)
            desc->mshPoints.Append({p[0], p[1], z, p[2]});
    for (double k : {0.0, 0.0, 0.0, 0.5, 0.5, 1.0, 1.0, 1.0})
        desc->mshKnotsU.Append(k);
    for (double k : {0, 0, 1, 1})
        desc->mshKnotsV.Append(k);
    return desc;
}

// A NURBS surface kind that also makes the sewn kit body of its surfaces, as the surface leaves
// do for the tessellation executive.
class KitSurfaceKernel final : public kglLeafKernel {
public:
    intptr_t Proc(uint32_t message, intptr_t a, intptr_t b) override
    {
        switch (message) {
            case LK_MSG_RELEASE: delete this; return 0;
            case LK_MSG_CLONE: return kglMsgArg(static_cast<kglLeafKernel*>(new KitSurfaceKernel));
            case LK_MSG_GET_DATA: return kglMsgArg(&surfaces);
            case LK_MSG_GET_CLASS: return LEAF_CLASS_GEOMETRY;
            case LK_MSG_GET_KIND: return MT_KIND_SURFACE;
            case kMakeSewnBody: return kglMsgArg(SewnBody(b ? *reinterpret_cast<const double*>(b) : 1e-6));
            default: return DefaultProc(message, a, b);
        }
    }

    kglLKLD_NurbsSurf surfaces;

private:
    static constexpr uint32_t kMakeSewnBody = 74;

    // The body a scratch executive builds from the surfaces, taken over from it.
    IwBrep* SewnBody(double sewing)
    {
        kglTess_Executive scratch;
        scratch.Reset();
        if (!scratch.AddSurfaces(&surfaces, kglGetMain()->GetTolerance(), sewing))
            return nullptr;
        IwBrep* body = scratch.GetData()->body;
        scratch.GetData()->body = nullptr;
        return body;
    }
};

class SurfaceMeshToolTest : public MeshToolDisplayTest {
protected:
    kglLeaf* AddSurface(std::initializer_list<kglLKLD_NurbsSurfDesc*> descs)
    {
        kglLeaf* leaf = AddLeaf(MT_KIND_SURFACE);
        for (kglLKLD_NurbsSurfDesc* desc : descs)
            static_cast<kglTestNurbsKernel*>(leaf->kernel)->surfaces.mshpSurfs.Append(desc);
        return leaf;
    }
    // The tool attached as the page attaches it, in the history, given the picked list.
    template <class Tool>
    Tool* StartOn(std::initializer_list<kglLeaf*> picks)
    {
        auto* tool = Start<Tool>();
        for (kglLeaf* leaf : picks)
            tool->picked.Append(leaf);
        EXPECT_EQ(tool->Send(MT_MSG_CHANGED, 0), 1);
        return tool;
    }
    // MT_Nurbs2Poly by counts.
    MT_Nurbs2Poly* ByCounts(std::initializer_list<kglLeaf*> picks, int32_t a, int32_t b)
    {
        auto* tool = StartOn<MT_Nurbs2Poly>({});
        tool->method[0] = tool->method[2] = 0;
        tool->method[1] = 1;
        tool->Send(MT_MSG_CHANGED, MT_Nurbs2Poly::METHOD);
        tool->countA = a;
        tool->countB = b;
        for (kglLeaf* leaf : picks)
            tool->picked.Append(leaf);
        EXPECT_EQ(tool->Send(MT_MSG_CHANGED, 0), 1);
        return tool;
    }
};

TEST_F(SurfaceMeshToolTest, TheControlNetBecomesItsQuads)
{
    kglLeaf* surface = AddSurface({Net(4, 3)});
    auto* tool = StartOn<MT_CPNurbs2Poly>({surface});
    EXPECT_EQ(Result(tool).GetVertexCount(), 12u);
    EXPECT_EQ(Result(tool).GetFaceCount(), 6u);
    EXPECT_EQ(Result(tool).CheckConsistency(0), 1);
    EXPECT_EQ(surface->leafFlags & LEAF_FLAG_CONSUMED, LEAF_FLAG_CONSUMED);
    EXPECT_NEAR(Result(tool).dSmoothAngle, 90 * 0.01745329251994, 1e-15);
}

// Each row: the counts typed and the faces of the unit patch they give.
TEST_F(SurfaceMeshToolTest, CountsCutEachSpanOfAnUntrimmedSurfaceIntoQuads)
{
    struct Case {
        int32_t a, b;
        uint32_t faces;
    } cases[] = {{4, 4, 16}, {1, 8, 1}, {500, 3, 100}, {-1, 3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        kglLeaf* patch = AddSurface({Net(2, 2)});
        MT_Nurbs2Poly* tool = ByCounts({patch}, c.a, c.b);
        EXPECT_EQ(Result(tool).GetFaceCount(), c.faces);
        EXPECT_NEAR(Result(tool).GetArea(), 1.0, 1e-6);
        EXPECT_EQ(Result(tool).CheckConsistency(0), 1);
        EXPECT_EQ(tool->Send(MT_MSG_USES_TESSELLATION), 1);
    }
}

TEST_F(SurfaceMeshToolTest, SurfacesMeetInTheFrameOfTheFirst)
{
    kglLeaf* first = AddSurface({Net(2, 2)});
    kglLeaf* second = AddSurface({Net(2, 2)});
    first->matrix.Translate({0, 0, 5, 1});
    second->matrix.Translate({2, 0, 5, 1});
    MT_Nurbs2Poly* tool = ByCounts({first, second}, 1, 3);
    EXPECT_EQ(tool->resultLeaf->matrix, first->matrix);
    EXPECT_EQ(Result(tool).GetFaceCount(), 2u);
    EXPECT_NEAR(Nearest(Result(tool), 3, 1, 0), 0.0, 1e-12);
    EXPECT_NEAR(Nearest(Result(tool), 0, 0, 0), 0.0, 1e-12);
}

TEST_F(SurfaceMeshToolTest, ByToleranceTheFacesKeepCloseToTheSurface)
{
    kglLeaf* cylinder = AddSurface({Cylinder()});
    auto* tool = StartOn<MT_Nurbs2Poly>({});
    tool->tolerance = 0.001;
    tool->method[2] = 0;
    tool->method[0] = 1;
    tool->Send(MT_MSG_CHANGED, MT_Nurbs2Poly::METHOD);
    EXPECT_EQ(server.states[MT_Nurbs2Poly::TOLERANCE], 1);
    EXPECT_EQ(server.states[MT_Nurbs2Poly::COUNT_A], 0);
    tool->picked.Append(cylinder);
    tool->Send(MT_MSG_CHANGED, 0);
    ASSERT_GT(Result(tool).GetFaceCount(), 8u);
    for (kglLKLD_PM_WVert* v : kglTestVerts(Result(tool)))
        EXPECT_NEAR(std::hypot(v->vPos[0], v->vPos[1]), 1.0, 1e-9);
    // The middle of every edge lies within the tolerance of the surface.
    for (kglLKLD_PM_WEdge* e : kglTestEdges(Result(tool))) {
        const double x = (e->pHeadVert->vPos[0] + e->pTailVert->vPos[0]) / 2;
        const double y = (e->pHeadVert->vPos[1] + e->pTailVert->vPos[1]) / 2;
        EXPECT_LT(1.0 - std::hypot(x, y), 0.001 + 1e-9);
    }
}

TEST_F(SurfaceMeshToolTest, EachChangeRedoesWhatItTouches)
{
    kglLeaf* patch = AddSurface({Net(3, 2)});
    MT_Nurbs2Poly* tool = ByCounts({patch}, 1, 3);
    EXPECT_EQ(Result(tool).GetFaceCount(), 2u);
    // The same list picked again, or a new smoothing angle, leaves the faces as they are.
    static_cast<kglTestNurbsKernel*>(patch->kernel)->surfaces.mshpSurfs.Append(Net(2, 2, 5));
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_Nurbs2Poly::SURFACES), 1);
    EXPECT_EQ(Result(tool).GetFaceCount(), 2u);
    tool->smoothing = 10;
    tool->Send(MT_MSG_CHANGED, MT_Nurbs2Poly::SMOOTHING);
    EXPECT_EQ(Result(tool).GetFaceCount(), 2u);
    EXPECT_NEAR(Result(tool).dSmoothAngle, 10 * 0.01745329251994, 1e-15);
    // Keeping the faces off merges the coplanar ones.
    tool->options[0] = 0;
    tool->options[1] = 0;
    tool->Send(MT_MSG_CHANGED, MT_Nurbs2Poly::OPTIONS);
    EXPECT_EQ(Result(tool).GetFaceCount(), 2u);
    EXPECT_NEAR(Result(tool).GetArea(), 3.0, 1e-9);
    // The weld switched on alone redoes only the smoothing: the merged faces stay.
    tool->options[1] = 1;
    tool->Send(MT_MSG_CHANGED, MT_Nurbs2Poly::OPTIONS);
    EXPECT_EQ(Result(tool).GetFaceCount(), 2u);
    // Keeping the faces again converts anew.
    tool->options[0] = 1;
    tool->Send(MT_MSG_CHANGED, MT_Nurbs2Poly::OPTIONS);
    EXPECT_EQ(Result(tool).GetFaceCount(), 3u);
}

TEST_F(SurfaceMeshToolTest, ADeletedInputLeavesTheListAndTheRestIsConverted)
{
    kglLeaf* first = AddSurface({Net(2, 2)});
    kglLeaf* second = AddSurface({Net(2, 2, 3)});
    auto* tool = StartOn<MT_CPNurbs2Poly>({first, second, first});
    EXPECT_EQ(Result(tool).GetFaceCount(), 2u);
    tool->Send(MT_MSG_INPUT_DELETED, first);
    EXPECT_EQ(tool->picked.GetCount(), 1u);
    EXPECT_EQ(Result(tool).GetFaceCount(), 1u);
    EXPECT_NEAR(Nearest(Result(tool), 3, 0, 0), 0.0, 1e-12);
    // The result itself is refused as an input.
    tool->picked.Append(tool->resultLeaf);
    tool->Send(MT_MSG_CHANGED, 0);
    EXPECT_EQ(tool->inputs.GetCount(), 1u);
    // Entries are inserted and removed at the list's current position.
    tool->records[MT_CPNurbs2Poly::SURFACES].currentIndex = 0;
    EXPECT_EQ(tool->Send(MT_MSG_INSERT_ITEM), 1);
    EXPECT_EQ(tool->picked[0], nullptr);
    tool->Send(MT_MSG_DELETE_ITEM);
    EXPECT_EQ(tool->picked[0], second);
}

TEST_F(SurfaceMeshToolTest, TheExecutiveToolAnswersNothingWithoutAnInputOrAKitBody)
{
    kglLeaf* patch = AddSurface({Net(2, 2)});
    auto* tool = Start<MT_Nurbs2PolyAdv>();
    EXPECT_EQ(tool->modelTolerance, 0.001);
    EXPECT_EQ(tool->brepTolerance, 0.005);
    for (int k = 0; k < MT_Nurbs2PolyAdv::kCriteria; k++)
        EXPECT_EQ(server.states[MT_Nurbs2PolyAdv::CRITERION_0 + k], k == 0);
    // The test surface kind makes no kit body.
    tool->records[MT_Nurbs2PolyAdv::SURFACE].value = patch;
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_Nurbs2PolyAdv::SURFACE), 0);
    EXPECT_EQ(tool->preparations, 1u);
    EXPECT_EQ(patch->leafFlags & LEAF_FLAG_CONSUMED, LEAF_FLAG_CONSUMED);
    // Without an input the result keeps the mesh it has.
    kglTestUnitCube(Result(tool));
    tool->Send(MT_MSG_INPUT_DELETED, patch);
    EXPECT_EQ(tool->inputNodes[0], nullptr);
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_Nurbs2PolyAdv::CRITERIA_USED), 0);
    EXPECT_EQ(Result(tool).GetFaceCount(), 6u);
}

// The surface kind in the surface's place makes kit bodies.
class KitSurfaceMeshToolTest : public SurfaceMeshToolTest {
protected:
    void SetUp() override
    {
        SurfaceMeshToolTest::SetUp();
        static KitSurfaceKernel kit;
        kglLeafKernel* builtIns[kglBuiltInLeafKinds];
        for (int i = 0; i < kglBuiltInLeafKinds; i++)
            builtIns[i] = kglBuiltInLeafKernels()[i];
        builtIns[3] = &kit;
        kglInitLeafKernels(builtIns);
    }
};

TEST_F(KitSurfaceMeshToolTest, TheExecutiveKeepsItsBodyWhileOnlyTheCriteriaChange)
{
    kglLeaf* patch = AddLeaf(MT_KIND_SURFACE);
    static_cast<KitSurfaceKernel*>(patch->kernel)->surfaces.mshpSurfs.Append(Net(2, 2));
    patch->matrix.Translate({0, 0, 3, 1});
    auto* tool = Start<MT_Nurbs2PolyAdv>();
    tool->records[MT_Nurbs2PolyAdv::SURFACE].value = patch;
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, MT_Nurbs2PolyAdv::SURFACE), 1);
    EXPECT_EQ(tool->resultLeaf->matrix, patch->matrix);
    const uint32_t faces = Result(tool).GetFaceCount();
    EXPECT_GT(faces, 0u);
    EXPECT_NEAR(Result(tool).GetArea(), 1.0, 1e-9);
    EXPECT_EQ(Result(tool).CheckConsistency(0), 1);
    EXPECT_EQ(tool->preparations, 1u);

    // A longest edge of a tenth cuts the patch finer on the same body.
    tool->criteriaUsed[3] = 1;
    tool->Send(MT_MSG_CHANGED, MT_Nurbs2PolyAdv::CRITERIA_USED);
    tool->criteria[3] = 0.1;
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, MT_Nurbs2PolyAdv::CRITERION_0 + 3), 1);
    EXPECT_GT(Result(tool).GetFaceCount(), faces);
    EXPECT_NEAR(Result(tool).GetArea(), 1.0, 1e-9);
    EXPECT_EQ(tool->preparations, 1u);
    tool->modelTolerance = 0.01;
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, MT_Nurbs2PolyAdv::MODEL_TOLERANCE), 1);
    EXPECT_EQ(tool->preparations, 2u);
}

}  // namespace
