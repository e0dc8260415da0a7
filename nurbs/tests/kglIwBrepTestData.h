// Surface descriptions and kit B-reps that the B-rep conversion, sewing and fillet tests share.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kits/gs/IwBrep.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNSurface.h"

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
