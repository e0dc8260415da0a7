// A document holding a leaf of every kind the program builds in, each with data of its own:
// cameras, a light, a construction plane, the four dimensions, joined curves, and a trimmed
// surface with offsets and, while a kernel session runs, the part that mirrors it.
#pragma once

#include <gtest/gtest.h>

#include "kgl_ps/kglpsKernel.h"
#include "kgl_ps/kglpsUtils.h"
#include "kits/pk/pk.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/testing/kglTestKernelSession.h"
#include "nurbs/tests/kglCurveTestData.h"
#include "nurbs/tests/kglIwBrepTestData.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"

template <class Data>
Data& kglAllKindsData(kglLeaf* leaf)
{
    return *reinterpret_cast<Data*>(leaf->SendKernel(LK_MSG_GET_DATA));
}

// The leaves under the world's root; the built-in kinds must be in their places.
inline void kglFillAllKindsModel(kglWorld& world, bool withPart)
{
    kglGroup* root = world.GetRootGroup();
    // Parallel and perspective cameras, light, construction plane, the four dimensions.
    for (int kind : {5, 6, 2, 10, 11, 12, 13, 14}) {
        kglLeaf* leaf = kglNewLeafByKind(kind);
        ASSERT_NE(leaf, nullptr) << kind;
        root->AddChild(leaf);
    }

    kglLeaf* curves = kglNewLeafByKind(0);
    ASSERT_NE(curves, nullptr);
    auto& list = kglAllKindsData<kglLKLD_NurbsCurve>(curves);
    list.Append(kglTestCurve({{0, 0, 0}, {1, 2, 0}, {2, -1, 0}, {3, 0, 0}}, 4));
    list.Append(kglTestLine({3, 0, 0}, {4, 1, 0}));
    list.FindJoinsDefault(0.001);
    root->AddChild(curves);

    kglLeaf* surfaces = kglNewLeafByKind(1);
    ASSERT_NE(surfaces, nullptr);
    auto& data = kglAllKindsData<kglLKLD_NurbsSurf>(surfaces);
    data.mshpSurfs.Append(UnitPlaneDesc().release());
    kglTestAppendPolygon(data.mshpSurfs[0]->lkldTrims, kglTestSquare(0.2, 0.8), 0);
    data.mshpSurfs.Append(UnitPlaneDesc().release());
    data.smshOffsets.SetCount(2, 1);
    data.smshOffsets[1].Append({0, 0, 0.25, 0});
    if (withPart) {
        const int sheet = kglTestKernelSession::BicubicSheet();
        for (int face : kglpsAskList(PK_BODY_ask_faces, sheet))
            kglpsUtils::SetDescIdxAttribute(face, 0, 0);
        data.pPKBodies = kglCopyPKEntities(1, &sheet);
        PK_ENTITY_delete(1, &sheet);
    }
    root->AddChild(surfaces);
}
