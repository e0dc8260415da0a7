// Matrices of the display object: the tracked copies against OpenGL's, projection parameter
// checks, window-to-world conversion and pixel lengths.
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "KGL_Lorix/kglGL.h"
#include "KGL_Lorix/kglLorixLibrary.h"
#include "KGL_Lorix/tests/kglLorixTestSupport.h"

namespace {

// Reads OpenGL's current matrix of the given kind into the 16 doubles, in OpenGL's column order.
kglMatrix44 GLMatrix(GLenum which)
{
    kglMatrix44 m;
    glGetDoublev(which, m.m);
    return m;
}

// Dereferences the library's current view without checking, so a view must be current.
const kglLX_View& CurrentView()
{
    return *kglLX_State.current;
}

testing::AssertionResult MatrixNear(const kglMatrix44& a, const kglMatrix44& b, double tolerance)
{
    for (int i = 0; i < 16; ++i)
        if (!(std::abs(a.m[i] - b.m[i]) <= tolerance))
            return testing::AssertionFailure()
                   << "element " << i << ": " << a.m[i] << " against " << b.m[i];
    return testing::AssertionSuccess();
}

class LorixMatrixTest : public LorixTest
{
protected:
    testing::AssertionResult TrackedMatchesGL(double tolerance)
    {
        // Projection is compared first, and the failure is tagged with the matrix that differs.
        testing::AssertionResult projection =
            MatrixNear(CurrentView().projection, GLMatrix(GL_PROJECTION_MATRIX), tolerance);
        if (!projection)
            return projection << " (projection)";
        return MatrixNear(CurrentView().modelView, GLMatrix(GL_MODELVIEW_MATRIX), tolerance) << " (model-view)";
    }
};

// Each case leaves the projection and the model-view as OpenGL holds them. Values are chosen so
// that OpenGL's single-precision arithmetic is exact where the tolerance is 1e-12.
TEST_F(LorixMatrixTest, TrackedMatricesFollowOpenGL)
{
    kglMatrix44 m;
    // (i × 7 % 5) − 2 gives small integers from −2 to 2, so products of m stay exact in single
    // precision.
    for (int i = 0; i < 16; ++i)
        m.m[i] = (i * 7 % 5) - 2;
    m.m[15] = 1;
    struct Case {
        const char* name;
        double tolerance;
        std::function<void(kglLorix&)> run;
    };
    const std::vector<Case> cases = {
        {"perspective", 1e-12, [](kglLorix& l) { l.MatrixMode(kglLX_Projection); l.SetPerspective(-2, 2, -1, 1, 1, 5); }},
        {"ortho", 1e-12, [](kglLorix& l) { l.MatrixMode(kglLX_Projection); l.SetOrtho(-2, 2, -1, 1, -1, 3); }},
        {"off-centre perspective after a translation", 1e-12,
         [](kglLorix& l) {
             l.MatrixMode(kglLX_Projection);
             l.Translate(1, 2, 3);
             l.SetPerspective(-1, 3, -2, 2, 2, 6);
         }},
        {"ortho over a scale", 1e-12,
         [](kglLorix& l) {
             l.MatrixMode(kglLX_Projection);
             l.Scale(2, 0.5f, 4);
             l.SetOrtho(0, 64, 0, 32, -1, 1);
         }},
        {"model-view translate and scale", 1e-12,
         [](kglLorix& l) {
             l.Translate(1, -2, 4);
             l.Scale(2, 4, 0.5f);
         }},
        {"model-view rotation", 1e-7, [](kglLorix& l) { l.Rotate(30, 1, 2, 3); l.Rotate(90, 0, 0, 1); }},
        {"axes", 1e-12,
         [](kglLorix& l) { l.SetAxes(kglVector4(1, 2, 3), kglVector4(0, 2, 0), kglVector4(-1, 0, 0)); }},
        {"multiply and load", 1e-12,
         [&m](kglLorix& l) {
             l.LoadMatrix(m);
             l.MultMatrix(m);
         }},
        {"push, change, pop", 1e-12,
         [&m](kglLorix& l) {
             l.Translate(1, 1, 1);
             l.PushMatrix();
             l.MultMatrix(m);
             l.PopMatrix();
         }},
        {"view transform", 1e-12,
         [&m](kglLorix& l) {
             kglLX_ViewXform x;
             x.modelView = m;
             x.projection.m[0] = 2;
             x.width = Width;
             x.height = Height;
             l.MatrixMode(kglLX_Projection);
             l.SetViewXform(x);
             l.Translate(0, 0, 5);  // the model-view, as OpenGL is left
         }},
    };
    // Each case starts from identity in both matrices and in model-view mode, so no case inherits
    // another's changes.
    for (const Case& c : cases) {
        lorix.MatrixMode(kglLX_Projection);
        lorix.LoadIdentity();
        lorix.MatrixMode(kglLX_ModelView);
        lorix.LoadIdentity();
        c.run(lorix);
        EXPECT_EQ(lorix.GetLastError(), kglLX_OK) << c.name;
        EXPECT_TRUE(TrackedMatchesGL(c.tolerance)) << c.name;
    }
}

TEST_F(LorixMatrixTest, InvalidProjectionsChangeNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        bool perspective;
        float l, r, b, t, n, f;
    };
    const Case cases[] = {
        {"perspective near 0", true, -1, 1, -1, 1, 0, 10},
        {"perspective far below 0", true, -1, 1, -1, 1, 1, -10},
        {"perspective near = far", true, -1, 1, -1, 1, 2, 2},
        {"perspective left = right", true, 1, 1, -1, 1, 1, 10},
        {"perspective bottom = top", true, -1, 1, 2, 2, 1, 10},
        {"perspective NaN", true, nan, 1, -1, 1, 1, 10},
        {"perspective infinite far", true, -1, 1, -1, 1, 1, inf},
        {"ortho near = far", false, -1, 1, -1, 1, 3, 3},
        {"ortho left = right", false, 2, 2, -1, 1, -1, 1},
        {"ortho bottom = top", false, -1, 1, 0, 0, -1, 1},
        {"ortho NaN", false, -1, 1, -1, nan, -1, 1},
    };
    lorix.MatrixMode(kglLX_Projection);
    // A non-identity projection makes a wrongly applied or reset matrix visible in the exact
    // comparisons below.
    lorix.Translate(1, 2, 3);
    const kglMatrix44 before = GLMatrix(GL_PROJECTION_MATRIX);
    for (const Case& c : cases) {
        int result = c.perspective ? lorix.SetPerspective(c.l, c.r, c.b, c.t, c.n, c.f)
                                   : lorix.SetOrtho(c.l, c.r, c.b, c.t, c.n, c.f);
        EXPECT_EQ(result, 0) << c.name;
        EXPECT_EQ(lorix.GetLastError(), kglLX_BadArgument) << c.name;
        // Both OpenGL's projection and the tracked one must stay bit for bit as before the refused
        // call.
        EXPECT_TRUE(MatrixNear(GLMatrix(GL_PROJECTION_MATRIX), before, 0)) << c.name;
        EXPECT_TRUE(MatrixNear(CurrentView().projection, before, 0)) << c.name;
    }
}

TEST_F(LorixMatrixTest, UnProjectAndProject)
{
    // With identity matrices, the window centre at depth 0.5 maps to normalized coordinates (0, 0,
    // 0), the world origin.
    kglVector4 centre(Width / 2.0, Height / 2.0, 0.5, 1), world;
    ASSERT_EQ(lorix.UnProject(nullptr, &centre, &world, 1), 1);
    EXPECT_NEAR(world.x, 0, 1e-12);
    EXPECT_NEAR(world.y, 0, 1e-12);
    EXPECT_NEAR(world.z, 0, 1e-12);
    EXPECT_EQ(world.w, 1);

    // Through a perspective and a moved model-view, Project and UnProject are inverse.
    lorix.MatrixMode(kglLX_Projection);
    lorix.SetPerspective(-1, 1, -0.75f, 0.75f, 1, 100);
    lorix.MatrixMode(kglLX_ModelView);
    lorix.Translate(0.5f, -1, -10);
    lorix.Rotate(20, 0, 1, 0);
    const kglVector4 points[] = {{0, 0, 0, 1}, {1, 2, 3, 1}, {-2, 0.5, -4, 1}};
    for (const kglVector4& p : points) {
        kglVector4 window, back;
        ASSERT_EQ(lorix.Project(nullptr, &p, &window, 1), 1);
        ASSERT_EQ(lorix.UnProject(nullptr, &window, &back, 1), 1);
        // 1e-4 allows for float rounding through the projection and its inverse.
        EXPECT_NEAR(back.x, p.x, 1e-4);
        EXPECT_NEAR(back.y, p.y, 1e-4);
        EXPECT_NEAR(back.z, p.z, 1e-4);
    }
}

// A pick region narrows what OpenGL draws, not the view the window coordinates refer to.
TEST_F(LorixMatrixTest, PickMatrixLeavesTheTrackedProjection)
{
    lorix.MatrixMode(kglLX_Projection);
    lorix.SetOrtho(-1, 1, -1, 1, -1, 1);
    kglMatrix44 tracked = CurrentView().projection;
    // The pick region narrows OpenGL's projection, so it no longer matches the tracked copy, which
    // stays unchanged.
    ASSERT_EQ(lorix.PickMatrix(10, 10, 4, 4), 1);
    EXPECT_FALSE(MatrixNear(GLMatrix(GL_PROJECTION_MATRIX), tracked, 1e-9));
    EXPECT_TRUE(MatrixNear(CurrentView().projection, tracked, 0));
    // The window corner still unprojects to (−1, −1), the corner of the whole ortho view rather
    // than of the pick region.
    kglVector4 corner(0, 0, 0.5, 1), world;
    lorix.UnProject(nullptr, &corner, &world, 1);
    EXPECT_NEAR(world.x, -1, 1e-12);
    EXPECT_NEAR(world.y, -1, 1e-12);
}

TEST_F(LorixMatrixTest, PixelLengthsInWorldUnits)
{
    // An ortho width of 2 units over 100 pixels is 0.02 units a pixel, so 10 pixels are 0.2 and 25
    // pixels are 0.5 wherever the point lies.
    target.SetClientSize(100, 100);
    ASSERT_EQ(lorix.SetCurrentView(&target), 1);
    lorix.MatrixMode(kglLX_Projection);
    lorix.SetOrtho(-1, 1, -1, 1, -1, 1);
    lorix.MatrixMode(kglLX_ModelView);
    EXPECT_NEAR(lorix.VLenToWLen(kglVector4(0, 0, 0, 1), 10), 0.2, 1e-12);
    EXPECT_NEAR(lorix.VLenToWLen(kglVector4(0.3, -0.4, 0.2, 1), 25), 0.5, 1e-12);
    EXPECT_EQ(lorix.VLenToWLen(kglVector4(0, 0, 0, 1), 0), 0);
    lorix.Scale(4, 4, 4);  // the world shrinks on screen: one pixel spans more of it
    // Scaling by 4 divides the units a pixel spans by 4: 0.2 / 4 = 0.05.
    EXPECT_NEAR(lorix.VLenToWLen(kglVector4(0, 0, 0, 1), 10), 0.05, 1e-9);
}

TEST_F(LorixMatrixTest, ModeAndStackEdges)
{
    // Mode value 2 is rejected with kglLX_BadEnum.
    EXPECT_EQ(lorix.MatrixMode(kglLX_MatrixMode(2)), 0);
    EXPECT_EQ(lorix.GetLastError(), kglLX_BadEnum);

    // An empty library stack leaves the tracked matrix as it is.
    lorix.Translate(1, 2, 3);
    kglMatrix44 tracked = CurrentView().modelView;
    // Popping an empty stack still returns 1 and leaves the tracked model-view as it was.
    EXPECT_EQ(lorix.PopMatrix(), 1);
    EXPECT_TRUE(MatrixNear(CurrentView().modelView, tracked, 0));
    // Clears OpenGL's underflow error so that later checks do not see it.
    glGetError();  // OpenGL's own stack underflowed

    // A zero axis multiplies by the identity.
    lorix.SetAxes(kglVector4(5, 5, 5), kglVector4(0, 0, 0), kglVector4(0, 1, 0));
    EXPECT_TRUE(MatrixNear(CurrentView().modelView, tracked, 0));
    // With the identity multiply, the tracked matrices and OpenGL's match with zero tolerance.
    EXPECT_TRUE(TrackedMatchesGL(0));
}

// A push past OpenGL's stack depth fails and grows neither stack; the pops then bring back
// each pushed matrix in turn.
TEST_F(LorixMatrixTest, PushPastTheStackDepthFails)
{
    for (kglLX_MatrixMode mode : {kglLX_ModelView, kglLX_Projection}) {
        ASSERT_EQ(lorix.MatrixMode(mode), 1);
        GLint most = 0;
        glGetIntegerv(mode == kglLX_Projection ? GL_MAX_PROJECTION_STACK_DEPTH : GL_MAX_MODELVIEW_STACK_DEPTH, &most);
        ASSERT_GT(most, 1);
        // Each pass loads a translation by i before pushing, so each pushed matrix can be told
        // apart by its x translation.
        int pushed = 0;
        for (int i = 0; i < most + 3; i++) {
            lorix.LoadIdentity();
            lorix.Translate(float(i), 0, 0);
            if (!lorix.PushMatrix()) {
                EXPECT_EQ(lorix.GetLastError(), kglLX_OutOfMemory) << mode;
                continue;
            }
            pushed++;
        }
        // The stack depth counts the current matrix too, so only most − 1 pushes fit. For a depth
        // of 32, that is 31 pushes for i = 0 to 30.
        EXPECT_EQ(pushed, most - 1) << mode;
        // A refused push must leave no OpenGL error behind.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << mode;
        for (int i = pushed - 1; i >= 0; i--) {
            ASSERT_EQ(lorix.PopMatrix(), 1);
            EXPECT_TRUE(TrackedMatchesGL(0)) << mode << " " << i;
            const kglMatrix44& m = mode == kglLX_Projection ? CurrentView().projection : CurrentView().modelView;
            // m[12] is the x translation in column order, so pops bring back i from most − 2 down
            // to 0.
            EXPECT_EQ(m.m[12], i) << mode;
        }
    }
}

TEST_F(LorixMatrixTest, DeviceCoordinatesLeaveTheTrackedMatrices)
{
    lorix.MatrixMode(kglLX_Projection);
    lorix.SetPerspective(-1, 1, -1, 1, 1, 3);
    ASSERT_EQ(lorix.EnterDeviceCoords(), 1);
    // Device coordinates set OpenGL's model-view to the identity.
    EXPECT_TRUE(MatrixNear(GLMatrix(GL_MODELVIEW_MATRIX), kglMatrix44(), 0));
    kglVector4 corner(Width, Height, 0, 1), window;
    lorix.Project(nullptr, &corner, &window, 1);
    // In device coordinates a point given in pixels projects to the same window position.
    EXPECT_NEAR(window.x, Width, 1e-4);
    EXPECT_NEAR(window.y, Height, 1e-4);
    ASSERT_EQ(lorix.ExitDeviceCoords(), 1);
    // Leaving device coordinates restores OpenGL's matrices to the tracked ones.
    EXPECT_TRUE(TrackedMatchesGL(1e-12));
    lorix.Translate(0, 0, -2);  // OpenGL is left in model-view mode; so is the tracking
    EXPECT_TRUE(TrackedMatchesGL(1e-12));
}

TEST(LorixViewXform, ProjectPointsDividesByTheWeight)
{
    kglLX_ViewXform x;
    x.halfWidth = 50;
    x.halfHeight = 25;
    // The combined matrix is the identity except w' = 2, so (1, −1, 0, 1) becomes (0.5, −0.5, 0)
    // after the divide. That gives x = 50 + 0.5 × 50 = 75, y = 25 − 0.5 × 25 = 12.5 and z = (0 +
    // 1) / 2 = 0.5.
    x.combined.m[15] = 2;  // w' = 2 for every point
    kglVector4 p(1, -1, 0, 1), out;
    x.ProjectPoints(&p, &out, 1);
    EXPECT_DOUBLE_EQ(out.x, 75);
    EXPECT_DOUBLE_EQ(out.y, 12.5);
    EXPECT_DOUBLE_EQ(out.z, 0.5);
    // The weight is returned in w rather than reset to 1.
    EXPECT_DOUBLE_EQ(out.w, 2);

    x.combined.m[15] = 1;
    out = p;
    // A null input projects out in place: (1, −1) with w = 1 gives x = 50 + 50 = 100 and y = 25 −
    // 25 = 0.
    x.ProjectPoints(nullptr, &out, 1);
    EXPECT_DOUBLE_EQ(out.x, 100);
    EXPECT_DOUBLE_EQ(out.y, 0);
}

}  // namespace
