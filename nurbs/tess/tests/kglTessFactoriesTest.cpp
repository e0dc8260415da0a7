// A plain process's object factory makes the NURBS and tessellation objects: the libraries lend
// them at start, with no test setting anything up.
#include <gtest/gtest.h>

#include "nurbs/kglNCurve.h"
#include "nurbs/kglNSurface.h"
#include "nurbs/kglNURBS.h"
#include "nurbs/tess/kglLeafTess.h"
#include "nurbs/tess/kglTessExecutive.h"
#include "scene/kglMain.h"

TEST(TessFactories, ObjectFactoryMakesNurbsAndTessellationObjects)
{
    kglMain& main = *kglGetMain();
    kglLeafTessImp* tess = main.NewLeafTess();
    ASSERT_NE(tess, nullptr);
    EXPECT_EQ(tess->GetSurfaceMethod(), LEAFTESS_METHOD_POLYMESH);
    tess->Release();
    kglTess_Executive* executive = main.NewTessExecutive();
    ASSERT_NE(executive, nullptr);
    executive->Release();
    kglNCurve* curve = main.NewNCurve();
    kglNURBS* nurbs = main.NewNURBS();
    kglNURBS_Swung* swung = main.NewNURBSSwung();
    kglNSurface* surface = main.NewNSurface();
    EXPECT_NE(curve, nullptr);
    EXPECT_NE(nurbs, nullptr);
    EXPECT_NE(swung, nullptr);
    EXPECT_NE(surface, nullptr);
    delete curve;
    delete nurbs;
    delete swung;
    delete surface;
}
