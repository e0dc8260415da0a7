// What the primitive solids' tests measure: the surfaces of a result leaf, points over each
// surface's domain, and the areas and enclosed volume of plane quad patches.
#pragma once

#include <cmath>
#include <vector>

#include "leaves/kglNurbsKernel.h"
#include "tools/surfaces/tests/kglSurfaceToolTestWorld.h"

class PrimitiveToolTest : public SurfaceToolTest {
protected:
    // The distance from the z axis.
    static double Rho(const kglVector4& p) { return std::hypot(p.x, p.y); }

    static std::vector<kglLKLD_NurbsSurfDesc*> Surfaces(kglModelingTool* tool)
    {
        auto* data = reinterpret_cast<kglLKLD_NurbsSurf*>(tool->resultLeaf->SendKernel(LK_MSG_GET_DATA));
        EXPECT_NE(data, nullptr);
        return data ? std::vector<kglLKLD_NurbsSurfDesc*>(data->mshpSurfs.begin(), data->mshpSurfs.end())
                    : std::vector<kglLKLD_NurbsSurfDesc*>{};
    }

    // The surface's points over an (m + 1) x (m + 1) grid of its domain, closed forms included.
    static std::vector<kglVector4> Grid(kglLKLD_NurbsSurfDesc& s, int m = 12)
    {
        kglNURBS surface;
        EXPECT_TRUE(surface.SetFromSurfDesc(&s, 0));
        double u0 = 0, u1 = 1, v0 = 0, v1 = 1;
        surface.GetUDomain(&u0, &u1);
        surface.GetVDomain(&v0, &v1);
        surface.Prepare();
        std::vector<kglVector4> points;
        for (int i = 0; i <= m; i++)
            for (int j = 0; j <= m; j++) {
                kglVector4 p;
                EXPECT_TRUE(surface.EvaluateSurfacePoint(u0 + (u1 - u0) * i / m, v0 + (v1 - v0) * j / m, &p));
                points.push_back(p);
            }
        surface.Unprepare();
        return points;
    }

    // The largest |f(p)| over the grid of the surface.
    template <class F>
    static double Worst(kglLKLD_NurbsSurfDesc& s, F f)
    {
        double worst = 0;
        for (const kglVector4& p : Grid(s))
            worst = std::max(worst, std::fabs(f(p)));
        return worst;
    }

    // Corners of a two by two patch in the order u runs round it: P00, P10, P11, P01.
    static std::vector<kglVector4> Loop(const kglLKLD_NurbsSurfDesc& s)
    {
        EXPECT_EQ(s.mshPoints.GetCount(), 4u);
        return {s.mshPoints[0], s.mshPoints[1], s.mshPoints[3], s.mshPoints[2]};
    }

    // The area of a plane quad patch (a triangle when two corners meet).
    static double Area(const kglLKLD_NurbsSurfDesc& s)
    {
        const std::vector<kglVector4> q = Loop(s);
        const kglVector4 n = kglVec3Cross(q[2] - q[0], q[3] - q[1]);
        return 0.5 * std::sqrt(kglVec3Dot(n, n));
    }

    // The volume the patches enclose, positive when u x v points out of it.
    static double Volume(const std::vector<kglLKLD_NurbsSurfDesc*>& surfaces)
    {
        double six = 0;
        for (const kglLKLD_NurbsSurfDesc* s : surfaces) {
            const std::vector<kglVector4> q = Loop(*s);
            six += kglVec3Dot(q[0], kglVec3Cross(q[1], q[2])) + kglVec3Dot(q[0], kglVec3Cross(q[2], q[3]));
        }
        return six / 6;
    }
};
