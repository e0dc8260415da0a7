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

// Six faces of four edges each give 24 unsewn edges; each cube edge lies on two faces, so sewing
// should join them pairwise into 12.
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
    // A tolerance of 1e-13, a NaN tolerance and a null B-rep each return 0, and the same first
    // face pointer afterwards shows the faces were not replaced.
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
    // The casts give the initializer list one element type so both callbacks run through the same
    // loop body.
    for (IwSewCallBack* callback : {static_cast<IwSewCallBack*>(&throwing),
                                    static_cast<IwSewCallBack*>(&cancelling)}) {
        IwBrep brep;
        AddWholeFaces(brep, CubeDescs());
        IwFace* face = FirstFace(brep);
        // Both the throwing and the cancelling callback still get 1, yet the face pointer and the
        // 24 edges show the B-rep was left as it was.
        EXPECT_EQ(kglIwSewBrep(&brep, 1e-6, callback), 1);
        EXPECT_EQ(FirstFace(brep), face);
        EXPECT_EQ(EdgeCount(brep), 24u);
    }
}

}  // namespace

namespace {

struct Progressive {
    // Each output starts at a value the call would not leave behind, so the tests can tell it was
    // written.
    int several = -1;
    ULONG sewn = 99;
    double gap = -1, vertexGap = -1;
    IwStatus Run(IwBrep& brep, double tol) {
        return kglSewBrepProgressive(&brep, &several, &sewn, &gap, &vertexGap, tol);
    }
};

TEST(kglSewBrepProgressive, SewsInPassesUntilNoFreeEdgeIsLeft) {
    IwBrep brep;
    AddWholeFaces(brep, CubeDescs());
    Progressive p;
    ASSERT_EQ(p.Run(brep, 1e-3), IW_SUCCESS);
    EXPECT_EQ(p.sewn, 12u);
    // One pass at 1e-3 is enough to close the cube, so the pass count is 1.
    EXPECT_EQ(p.several, 1);
    EXPECT_EQ(EdgeCount(brep), 12u);

    // Already closed: the first pass finds nothing left to sew.
    Progressive again;
    ASSERT_EQ(again.Run(brep, 1e-3), IW_SUCCESS);
    EXPECT_EQ(again.sewn, 0u);
    EXPECT_EQ(again.several, 1);
}

TEST(kglSewBrepProgressive, BrepToleranceOfZeroOrBelowStillEndsSewn) {
    // Zero and a negative value are both tried as the B-rep's own tolerance; sewing at 1e-3 still
    // reaches 12 edges.
    for (double brepTol : {0.0, -1e-6}) {
        IwBrep brep;
        AddWholeFaces(brep, CubeDescs());
        brep.SetTolerance(brepTol);
        Progressive p;
        ASSERT_EQ(p.Run(brep, 1e-3), IW_SUCCESS);
        EXPECT_EQ(p.sewn, 12u);
        EXPECT_EQ(EdgeCount(brep), 12u);
    }
}

TEST(kglSewBrepProgressive, ToleranceBelowTheStartDoesNoPass) {
    IwBrep brep;  // tolerance 1e-6: the first pass would sew at 1e-7
    AddWholeFaces(brep, CubeDescs());
    Progressive p;
    // A limit of 1e-8 lies below that first pass, so no pass runs and the 24 edges stay.
    ASSERT_EQ(p.Run(brep, 1e-8), IW_SUCCESS);
    EXPECT_EQ(p.sewn, 0u);
    EXPECT_EQ(p.several, 0);
    EXPECT_EQ(EdgeCount(brep), 24u);
}

TEST(kglSewBrepProgressive, BrepWithoutFacesAnswersTheBoxFailure) {
    IwBrep brep;
    Progressive p;
    // With no faces the call fails with bad data, and the sentinels set in Progressive are still
    // overwritten with zeros.
    EXPECT_EQ(p.Run(brep, 1e-3), IW_ERR_BAD_DATA);
    EXPECT_EQ(p.sewn, 0u);
    EXPECT_EQ(p.several, 0);
    EXPECT_EQ(p.gap, 0);
}

}  // namespace
