// The edge use a fillet starts from: none on a sheet's border or between nearly tangent faces,
// the inner side of a solid's edge.
#include <gtest/gtest.h>

#include <cmath>

#include "nurbs/kglIwBrepSew.h"
#include "nurbs/kglIwRadialEdgeuse.h"
#include "nurbs/tests/kglIwBrepTestData.h"

namespace {

// The edges used by two faces.
std::vector<IwEdge*> SharedEdges(const IwBrep& brep) {
    IwTA<IwEdge*> edges;
    brep.GetAll(edges);
    std::vector<IwEdge*> shared;
    for (ULONG i = 0; i < edges.GetSize(); i++)
        if (!edges[i]->IsLamina()) shared.push_back(edges[i]);
    return shared;
}

// The unit square at z = 0 for x in [-1, 0] and its neighbour across x = 0 turned up by the angle.
void AddFold(IwBrep& brep, double degrees) {
    double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
    std::vector<std::unique_ptr<kglLKLD_NurbsSurfDesc>> descs;
    descs.push_back(BilinearDesc({-1, 0, 0, 1}, {0, 0, 0, 1}, {-1, 1, 0, 1}, {0, 1, 0, 1}));
    descs.push_back(BilinearDesc({0, 0, 0, 1}, {c, 0, s, 1}, {0, 1, 0, 1}, {c, 1, s, 1}));
    AddWholeFaces(brep, descs);
    ASSERT_EQ(kglIwSewBrep(&brep, 1e-6), 1);
}

TEST(kglIwFindRadialEdgeuse, SheetBorderTakesNoFillet) {
    IwBrep brep;
    std::vector<std::unique_ptr<kglLKLD_NurbsSurfDesc>> descs;
    descs.push_back(BilinearDesc({0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}));
    AddWholeFaces(brep, descs);
    IwTA<IwEdge*> edges;
    brep.GetAll(edges);
    ASSERT_EQ(edges.GetSize(), 4u);
    for (ULONG i = 0; i < edges.GetSize(); i++) EXPECT_EQ(kglIwFindRadialEdgeuse(edges[i]), nullptr);
}

TEST(kglIwFindRadialEdgeuse, FacesWithinTwoDegreesOfTangencyTakeNoFillet) {
    const struct {
        double degrees;
        bool fillet;
    } cases[] = {{1, false}, {10, true}, {90, true}};
    for (const auto& c : cases) {
        IwBrep brep;
        AddFold(brep, c.degrees);
        std::vector<IwEdge*> shared = SharedEdges(brep);
        ASSERT_EQ(shared.size(), 1u);
        IwEdgeuse* use = kglIwFindRadialEdgeuse(shared[0]);
        EXPECT_EQ(use != nullptr, c.fillet) << c.degrees << " degrees";
        if (use) {
            EXPECT_EQ(use->GetEdge(), shared[0]);
        }
    }
}

TEST(kglIwFindRadialEdgeuse, SolidEdgeAnswersTheInnerUseRunningWithTheEdge) {
    IwBrep brep;
    AddWholeFaces(brep, CubeDescs());
    ASSERT_EQ(kglIwSewBrep(&brep, 1e-6), 1);
    std::vector<IwEdge*> shared = SharedEdges(brep);
    ASSERT_EQ(shared.size(), 12u);
    for (IwEdge* edge : shared) {
        IwEdgeuse* use = kglIwFindRadialEdgeuse(edge);
        ASSERT_NE(use, nullptr);
        EXPECT_NE(use->GetShell()->GetRegion(), brep.GetInfiniteRegion());
        EXPECT_NE(use->GetOrientation(), IW_OT_OPPOSITE);
    }
}

}  // namespace
