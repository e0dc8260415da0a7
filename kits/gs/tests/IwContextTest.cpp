// Local kit contexts and kit surfaces on borrowed numerics records.
#include <gtest/gtest.h>

#include "kits/gs/IwSurface.h"

namespace {

// The bilinear patch z = u v over [0, 1]^2 in a record of the caller's context.
struct Record {
    gwNLib::context ctx;
    gwNLib::surface s{};
    Record() {
        N_inurbs(&ctx);
        s.net = S_getnet(1, 1, &ctx);
        s.knu = S_getknt(3, &ctx);
        s.knv = S_getknt(3, &ctx);
        s.p = s.q = 1;
        const double k[4] = {0, 0, 1, 1};
        std::copy_n(k, 4, s.knu->U);
        std::copy_n(k, 4, s.knv->U);
        for (int i = 0; i < 2; i++)
            for (int j = 0; j < 2; j++) s.net->Pw[i][j] = {double(i), double(j), double(i * j), gwNLib::NL_W0};
    }
    ~Record() { N_enurbs(&ctx); }
};

TEST(IwContext, LocalContextDeletesWhatIsLeftOfItsObjects) {
    Record r;
    IwBSplineSurface* kept;
    {
        IwContext local(1000, 200, 200, 200);
        EXPECT_TRUE(local.IsLocal());
        new IwBSplineSurface(local, &r.s);  // left to the context
        auto* owned = new IwBSplineSurface(local, &r.s);
        delete owned;  // deleted by its owner: the context must not delete it again
        kept = new IwBSplineSurface(iwContext(), &r.s);
        new IwBSplineCurve(local, 2);
    }
    // The sanitized build reports a leak or a double delete here.
    EXPECT_FALSE(iwContext().IsLocal());
    delete kept;
}

TEST(IwBSplineSurface, BorrowedRecordIsReadInPlace) {
    Record r;
    IwBSplineSurface s(iwContext(), &r.s);
    EXPECT_EQ(s.GetGwNurbPointer(), &r.s);
    IwPoint3d p;
    ASSERT_EQ(s.EvaluatePoint({0.5, 0.25}, p), IW_SUCCESS);
    EXPECT_NEAR(p.z, 0.125, 1e-15);
    IwExtent2d d = s.GetNaturalUVDomain();
    EXPECT_EQ(d.max.x, 1);

    r.s.knu->U[2] = -1;  // a record N_igsssk refuses: an empty surface
    IwBSplineSurface bad(iwContext(), &r.s);
    EXPECT_EQ(bad.GetGwNurbPointer(), nullptr);
    EXPECT_NE(bad.EvaluatePoint({0.5, 0.5}, p), IW_SUCCESS);
}

}  // namespace
