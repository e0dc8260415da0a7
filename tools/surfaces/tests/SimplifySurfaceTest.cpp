// The knot removal shared by the sweeping tools: what it takes out, and the surfaces it leaves.
#include <gtest/gtest.h>

#include <cstdint>

#include "nurbs/kglLKLD_NurbsSurf.h"
#include "tools/surfaces/kglSimplifySurface.h"

namespace {

// The flat square 0..2 on a 3 x 3 bilinear net: its middle knots go within any tolerance.
void FlatNet(kglLKLD_NurbsSurfDesc& s, int32_t flags)
{
    for (int j = 0; j < 3; j++)
        for (int i = 0; i < 3; i++)
            s.mshPoints.Append({double(i), double(j), 0, 1});
    for (double k : {0.0, 0.0, 1.0, 2.0, 2.0}) {
        s.mshKnotsU.Append(k);
        s.mshKnotsV.Append(k);
    }
    s.nOrderU = s.nOrderV = 2;
    s.nPointsU = s.nPointsV = 3;
    s.nFlags = flags;
    for (int k = 0; k < 9; k++)
        s.mshPointFlags.Append(1);
}

TEST(SimplifySurfaceTest, OnlyOpenSurfacesLoseKnotsAndEveryOneLosesItsPointMarks)
{
    struct Case {
        int32_t flags;
        double tolerance;
        bool simplified;
        uint32_t points;  // along each direction afterwards
    };
    for (Case c : {Case{0, 1e-3, true, 2}, Case{NURBS_DESC_SHRINK, 1e-3, true, 2},
                   Case{NURBS_DESC_PERIODIC_U, 1e-3, false, 3}, Case{NURBS_DESC_PERIODIC_V, 1e-3, false, 3},
                   Case{0, -1, false, 3}}) {
        SCOPED_TRACE(c.flags);
        kglLKLD_NurbsSurfDesc s;
        FlatNet(s, c.flags);
        EXPECT_EQ(kglSimplifySurface(s, c.tolerance), c.simplified);
        EXPECT_EQ(s.nPointsU, c.points);
        EXPECT_EQ(s.nPointsV, c.points);
        EXPECT_EQ(s.nFlags, c.flags);
        EXPECT_TRUE(s.IsValid(0));
        ASSERT_EQ(s.mshPointFlags.GetCount(), s.mshPoints.GetCount());
        for (unsigned char mark : s.mshPointFlags)
            EXPECT_EQ(mark, 0);
    }
}

}  // namespace
