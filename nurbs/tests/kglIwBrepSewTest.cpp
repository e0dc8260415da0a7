// Sewing a kit B-rep on a copy: the B-rep changes only when the sewing succeeds.
#include <gtest/gtest.h>

#include <stdexcept>

#include "kits/gs/IwSew.h"
#include "nurbs/kglIwBrepSew.h"
#include "nurbs/tests/kglIwBrepTestData.h"

namespace {

IwFace* FirstFace(const IwBrep& brep) {
    IwTA<IwFace*> faces;
    brep.GetAll(faces);
    return faces.GetSize() ? faces[0] : nullptr;
}

TEST(kglIwSewBrep, SewsTheCubeIntoTwelveEdges) {
    IwBrep brep;
    AddWholeFaces(brep, CubeDescs());
    ASSERT_EQ(EdgeCount(brep), 24u);
    EXPECT_EQ(kglIwSewBrep(&brep, 1e-6), 1);
    EXPECT_EQ(EdgeCount(brep), 12u);
}

TEST(kglIwSewBrep, RefusedInputsLeaveTheBrepUntouched) {
    IwBrep brep;
    AddWholeFaces(brep, CubeDescs());
    IwFace* face = FirstFace(brep);
    EXPECT_EQ(kglIwSewBrep(&brep, 1e-13), 0);
    EXPECT_EQ(kglIwSewBrep(&brep, std::nan("")), 0);
    EXPECT_EQ(kglIwSewBrep(nullptr, 1e-6), 0);
    EXPECT_EQ(FirstFace(brep), face);
    EXPECT_EQ(EdgeCount(brep), 24u);
}

TEST(kglIwSewBrep, ExceptionOrCancelInsideTheSewingLeavesTheBrepAsItWas) {
    struct Throwing : IwSewCallBack {
        bool Cancelled() override { throw std::runtime_error("interrupted"); }
    } throwing;
    struct Cancelling : IwSewCallBack {
        bool Cancelled() override { return true; }
    } cancelling;
    for (IwSewCallBack* callback : {static_cast<IwSewCallBack*>(&throwing),
                                    static_cast<IwSewCallBack*>(&cancelling)}) {
        IwBrep brep;
        AddWholeFaces(brep, CubeDescs());
        IwFace* face = FirstFace(brep);
        EXPECT_EQ(kglIwSewBrep(&brep, 1e-6, callback), 1);
        EXPECT_EQ(FirstFace(brep), face);
        EXPECT_EQ(EdgeCount(brep), 24u);
    }
}

}  // namespace
