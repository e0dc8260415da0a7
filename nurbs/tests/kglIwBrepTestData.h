// Surface descriptions and kit B-reps that the B-rep conversion, sewing and fillet tests share.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "kits/gs/IwBrep.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNSurface.h"
#include "scene/kglMain.h"

// A bilinear description through four corners: P(u, v) with c00 at (0, 0), c10 at (1, 0).
inline std::unique_ptr<kglLKLD_NurbsSurfDesc> BilinearDesc(kglVector4 c00, kglVector4 c10,
                                                           kglVector4 c01, kglVector4 c11) {
    auto d = std::make_unique<kglLKLD_NurbsSurfDesc>();
    for (const kglVector4& p : {c00, c10, c01, c11}) d->mshPoints.Append(p);
    for (double k : {0.0, 0.0, 1.0, 1.0}) {
        d->mshKnotsU.Append(k);
        d->mshKnotsV.Append(k);
    }
    d->nOrderU = d->nOrderV = 2;
    d->nPointsU = d->nPointsV = 2;
    return d;
}

// The unit cube's six faces, each with its normal (Su x Sv) pointing out of the cube.
inline std::vector<std::unique_ptr<kglLKLD_NurbsSurfDesc>> CubeDescs() {
    const kglVector4 p[8] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1},
                             {0, 0, 1, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}, {1, 1, 1, 1}};
    const int sides[6][4] = {{0, 2, 1, 3}, {4, 5, 6, 7}, {0, 1, 4, 5},
                             {2, 6, 3, 7}, {0, 4, 2, 6}, {1, 3, 5, 7}};
    std::vector<std::unique_ptr<kglLKLD_NurbsSurfDesc>> out;
    for (const auto& s : sides) out.push_back(BilinearDesc(p[s[0]], p[s[1]], p[s[2]], p[s[3]]));
    return out;
}

// A face of each description's whole surface, unsewn.
inline void AddWholeFaces(IwBrep& brep, const std::vector<std::unique_ptr<kglLKLD_NurbsSurfDesc>>& descs) {
    for (const auto& d : descs) {
        kglNSurface s;
        ASSERT_EQ(s.SetFromSurfDesc(d.get()), 1);
        IwBSplineSurface kit(iwContext(), &s);
        IwFace* face = nullptr;
        ASSERT_EQ(brep.CreateFaceFromSurface(&kit, kit.GetNaturalUVDomain(), face), IW_SUCCESS);
    }
}

inline ULONG EdgeCount(const IwBrep& brep) {
    IwTA<IwEdge*> edges;
    brep.GetAll(edges);
    return edges.GetSize();
}

inline std::unique_ptr<kglLKLD_NurbsSurfDesc> UnitPlaneDesc() {
    return BilinearDesc({0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1});
}

// Parameter-plane curves of the kit that the test owns.
struct KitCurves {
    IwTA<IwCurve*> list;
    KitCurves() = default;
    KitCurves(const KitCurves&) = delete;
    ~KitCurves() {
        for (ULONG i = 0; i < list.GetSize(); i++) delete list[i];
    }
    // The closed polygon through the corners, in their order: parameter-plane lines
    // (dimension 2) or space lines (3).
    void Polygon(const std::vector<IwPoint3d>& c, ULONG dimension = 2) {
        for (size_t k = 0; k < c.size(); k++) {
            IwBSplineCurve* line = nullptr;
            EXPECT_EQ(IwBSplineCurve::CreateLineSegment(iwContext(), dimension, c[k],
                                                        c[(k + 1) % c.size()], nullptr, line),
                      IW_SUCCESS);
            list.Add(line);
        }
    }
};

// A face of the unit plane bounded by loops of the curves (no loops: the whole plane).
inline IwFace* PlaneFace(IwBrep& brep, KitCurves& loops, const std::vector<ULONG>& sizes) {
    auto desc = UnitPlaneDesc();
    kglNSurface s;
    EXPECT_EQ(s.SetFromSurfDesc(desc.get()), 1);
    IwBSplineSurface kit(iwContext(), &s);
    IwFace* face = nullptr;
    if (sizes.empty()) {
        EXPECT_EQ(brep.CreateFaceFromSurface(&kit, kit.GetNaturalUVDomain(), face), IW_SUCCESS);
        return face;
    }
    IwTA<ULONG> loopSizes;
    for (ULONG n : sizes) loopSizes.Add(n);
    IwRegion* region = nullptr;
    IwShell* shell = nullptr;
    IwTA<IwFace*> faces;
    EXPECT_EQ(brep.MakeFacesWithCurves(nullptr, loopSizes, IwTA<IwCurve*>(), loops.list,
                                       IwTA<IwOrTy>(), IwTA<IwVector3d>(), kit,
                                       kit.GetNaturalUVDomain(), IW_OT_SAME, region, shell, faces),
              IW_SUCCESS);
    return faces.GetSize() ? faces[0] : nullptr;
}

// A closed loop of straight trim curves through the parameter points, marked as trims and
// joined end to end.
inline void AddTrimLoop(kglLKLD_NurbsSurfDesc& desc, const std::vector<kglVector2>& corners) {
    for (size_t k = 0; k < corners.size(); k++) {
        auto trim = std::make_unique<kglLKLD_NurbsCurveDesc>();
        const kglVector2& a = corners[k];
        const kglVector2& b = corners[(k + 1) % corners.size()];
        trim->mshPoints.Append(kglVector4(a.x, a.y, 0, 1));
        trim->mshPoints.Append(kglVector4(b.x, b.y, 0, 1));
        for (double t : {0.0, 0.0, 1.0, 1.0}) trim->mshKnots.Append(t);
        trim->nOrder = 2;
        trim->nFlags = NURBS_DESC_CLOSING;
        ASSERT_TRUE(desc.lkldTrims.Append(trim.get()));
        trim.release();
    }
    ASSERT_TRUE(desc.lkldTrims.FindJoins2D(1e-6, 1e-6));
}

// The unit disc at z = 0 as a surface of degree 1 from the centre (u = 0) to the rim (u = 1)
// and a rational quadratic circle in v: its u = 0 border collapses to the centre.
inline std::unique_ptr<kglLKLD_NurbsSurfDesc> DiscDesc() {
    const double s = std::sqrt(0.5);
    const double rim[9][3] = {{1, 0, 1}, {1, 1, s}, {0, 1, 1},  {-1, 1, s}, {-1, 0, 1},
                              {-1, -1, s}, {0, -1, 1}, {1, -1, s}, {1, 0, 1}};
    auto d = std::make_unique<kglLKLD_NurbsSurfDesc>();
    for (const auto& p : rim) {
        d->mshPoints.Append(kglVector4(0, 0, 0, p[2]));
        d->mshPoints.Append(kglVector4(p[0], p[1], 0, p[2]));
    }
    for (double k : {0.0, 0.0, 1.0, 1.0}) d->mshKnotsU.Append(k);
    for (double k : {0.0, 0.0, 0.0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1.0, 1.0, 1.0}) d->mshKnotsV.Append(k);
    d->nOrderU = 2;
    d->nOrderV = 3;
    d->nPointsU = 2;
    d->nPointsV = 9;
    return d;
}

// Sets kglMain's legacy flag for the guard's lifetime.
struct LegacyUsage {
    int32_t before;
    explicit LegacyUsage(int32_t value) : before(kglGetMain()->legacy) { kglGetMain()->legacy = value; }
    ~LegacyUsage() { kglGetMain()->legacy = before; }
};
