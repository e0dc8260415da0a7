// The face builders: which builder takes which surface, and what each leaves in the B-rep.
#include <gtest/gtest.h>

#include <cmath>

#include "nurbs/kglIwFaceBuilders.h"
#include "nurbs/tests/kglIwBrepTestData.h"

namespace {

// A description with its numerics wrapper and the kit surface on the wrapper's record.
struct Surface {
    std::unique_ptr<kglLKLD_NurbsSurfDesc> desc;
    // The members are declared in this order so the kit surface, built on the wrapper's record, is
    // destroyed before the wrapper and the description it reads.
    kglNSurface wrapper;
    std::unique_ptr<IwBSplineSurface> kit;
    explicit Surface(std::unique_ptr<kglLKLD_NurbsSurfDesc> d) : desc(std::move(d)) {
        EXPECT_EQ(wrapper.SetFromSurfDesc(desc.get()), 1);
        // The kit surface is made only after SetFromSurfDesc has filled the wrapper it is built
        // on.
        kit = std::make_unique<IwBSplineSurface>(iwContext(), &wrapper);
    }
};

std::vector<IwFace*> Faces(const IwBrep& brep) {
    IwTA<IwFace*> faces;
    brep.GetAll(faces);
    // The kit array is copied into a std::vector so the tests can use size() and index into it.
    return {faces.GetData(), faces.GetData() + faces.GetSize()};
}

double Area(IwFace* face) {
    // Starting at -1 makes a failed ComputeArea show up as a wrong area as well as a failed
    // status.
    double area = -1;
    EXPECT_EQ(face->ComputeArea(area), IW_SUCCESS);
    return area;
}

TEST(kglAddUntrimmedFace, PlanarShortcutOnlyForAClosedCurvedBorder) {
    const struct {
        const char* name;
        std::unique_ptr<kglLKLD_NurbsSurfDesc> (*make)();
        // A face with no B-spline surface counts as planar, which is why GetSurface() returning
        // null is what the test compares.
        bool planar;  // a plane face bounded by the curved border, no B-spline surface
        double area;
    } cases[] = {
        {"bilinear planar patch", UnitPlaneDesc, false, 1},
        {"degree-1 disc bounded by its rim", DiscDesc, true, M_PI},
    };
    for (const auto& c : cases) {
        Surface s(c.make());
        IwBrep brep;
        // The disc's area is pi for radius 1, and the bilinear patch's area is 1 for the unit
        // square.
        ASSERT_EQ(kglAddUntrimmedFace(s.desc.get(), &brep, *s.kit, s.kit->GetNaturalUVDomain()), 1) << c.name;
        std::vector<IwFace*> faces = Faces(brep);
        ASSERT_EQ(faces.size(), 1u) << c.name;
        EXPECT_EQ(faces[0]->GetSurface() == nullptr, c.planar) << c.name;
        EXPECT_NEAR(Area(faces[0]), c.area, 1e-6) << c.name;
    }
}

TEST(kglAddPlanarFaceFromBoundary, CurvedNetIsRefused) {
    // Lifting one corner to z = 0.5 puts the four corners off a common plane, so the net cannot
    // bound a planar face.
    auto bent = BilinearDesc({0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0.5, 1});
    Surface s(std::move(bent));
    IwBrep brep;
    IwTA<IwCurve*> none;
    IwFace* face = nullptr;
    // An empty boundary list is passed; the refusal must leave the face null and add nothing to
    // the B-rep.
    EXPECT_EQ(kglAddPlanarFaceFromBoundary(&brep, *s.kit, none, &face), 0);
    EXPECT_EQ(face, nullptr);
    EXPECT_TRUE(Faces(brep).empty());
}

TEST(kglAddFaceWithCollapsedEdges, PoleGoesThroughTheWorkingCopy) {
    auto disc = DiscDesc();
    AddTrimLoop(*disc, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});  // the u = 0 side runs along the pole
    Surface s(std::move(disc));
    IwBrep brep;
    ASSERT_EQ(kglAddFaceWithCollapsedEdges(s.desc.get(), *s.kit, &brep), 1);
    std::vector<IwFace*> faces = Faces(brep);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0]->GetBrep(), &brep);
    // The looser 1e-4 bound allows for the rational circle's area being computed numerically.
    EXPECT_NEAR(Area(faces[0]), M_PI, 1e-4);
}

TEST(kglAddFaceWithCollapsedEdges, TrimmedPlaneIsLeftToTheTrimmedBuilder) {
    auto plane = UnitPlaneDesc();
    AddTrimLoop(*plane, {{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}});
    Surface s(std::move(plane));
    IwBrep brep;
    EXPECT_EQ(kglAddFaceWithCollapsedEdges(s.desc.get(), *s.kit, &brep), 0);
    EXPECT_TRUE(Faces(brep).empty());
    // After the collapsed-edge builder declines, the same inputs with type 0 go to the trimmed
    // builder, which makes the face.
    ASSERT_EQ(kglAddTrimmedFace(s.desc.get(), &s.wrapper, *s.kit, &brep, 0), 1);
    std::vector<IwFace*> faces = Faces(brep);
    ASSERT_EQ(faces.size(), 1u);
    // The unit plane maps parameters one to one onto x and y, so the 0.6 by 0.6 trim square gives
    // 0.36.
    EXPECT_NEAR(Area(faces[0]), 0.36, 1e-9);
}

TEST(kglAddTrimmedFace, HoleAndOuterLoopMakeOneFaceOfEveryType) {
    for (int type : {0, 1, 2}) {
        auto plane = UnitPlaneDesc();
        // The outer loop runs counter-clockwise; the hole loop below runs clockwise, the opposite
        // turning direction.
        AddTrimLoop(*plane, {{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}});
        AddTrimLoop(*plane, {{0.4, 0.4}, {0.4, 0.6}, {0.6, 0.6}, {0.6, 0.4}});
        Surface s(std::move(plane));
        IwBrep brep;
        ASSERT_EQ(kglAddTrimmedFace(s.desc.get(), &s.wrapper, *s.kit, &brep, type), 1) << type;
        std::vector<IwFace*> faces = Faces(brep);
        ASSERT_EQ(faces.size(), 1u) << type;
        // The outer square of side 0.8 gives 0.64, minus the hole of side 0.2 giving 0.04, so 0.60
        // for each of types 0, 1 and 2.
        EXPECT_NEAR(Area(faces[0]), 0.64 - 0.04, 1e-9) << type;
    }
}

}  // namespace
