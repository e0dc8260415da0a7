// The views kept up to date with their cameras: the views of a changed camera redrawn, linked
// parallel views following the top view's zoom and target, and perspective cameras taking their
// zoom from their lens again.
#include "UI/testing/wine_gtest.h"

#include "UI/Views/ViewHost.h"
#include "UI/Views/WndView3D.h"
#include "UI/Views/tests/View3DTestFixture.h"
#include "scene/kglCameraData.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"

namespace view3dtest {

class ViewRefreshTest : public View3DTest {
protected:
    void SetUp() override
    {
        View3DTest::SetUp();
        top = AddCamera(kParallelCamera, {3, 4, 100}, {0, 1, 0}, 12);
        Data(top).target = {3, 4, 0, 1};
        front = AddCamera(kParallelCamera, {0, -100, 0}, {0, 0, 1}, 30);
        side = AddCamera(kParallelCamera, {100, 0, 0}, {0, 0, 1}, 30);
        persp = AddCamera(kPerspectiveCamera, {50, -50, 50}, {0, 0, 1}, 2);
        view->camera = top;
        for (kglLeaf* camera : {front, side, persp})
            AddView(64, 48)->camera = camera;
        for (auto& v : views)
            v->redrawLevel = 4;
    }
    int Levels(std::initializer_list<int> want)
    {
        int i = 0, same = 0;
        for (int level : want)
            same += views[i++]->redrawLevel == level;
        return same;
    }

    kglLeaf *top = nullptr, *front = nullptr, *side = nullptr, *persp = nullptr;
};

TEST_F(ViewRefreshTest, LinkedTheFrontAndSideViewsTakeTheTopViewsZoomAndTarget)
{
    app.linked = true;
    const int invalidated = Kernel(front).Count(LK_MSG_INVALIDATE);
    app.InvalidateViewsOf(top, nullptr);
    EXPECT_EQ(Data(front).zoom, 12);
    EXPECT_EQ(Data(side).zoom, 12);
    ExpectNear({3, 4, 0}, Data(front).target);
    ExpectNear({3, -96, 0}, Data(front).eye);
    ExpectNear({3, 4, 0}, Data(side).target);
    ExpectNear({103, 4, 0}, Data(side).eye);
    EXPECT_EQ(Kernel(front).Count(LK_MSG_INVALIDATE), invalidated + 1);
    EXPECT_EQ(Data(persp).zoom, 2);
    ExpectNear({3, 4, 100}, Data(top).eye);

    // A perspective camera's change stays with its views.
    Data(front).zoom = 7;
    app.InvalidateViewsOf(persp, nullptr);
    EXPECT_EQ(Data(front).zoom, 7);
}

TEST_F(ViewRefreshTest, UnlinkedOnlyTheOtherViewsOfTheCameraRedrawInFull)
{
    views[2]->camera = top;
    app.InvalidateViewsOf(top, view->window);
    EXPECT_EQ(Levels({4, 4, 0, 4}), 4);
    EXPECT_EQ(Data(front).zoom, 30);
    ExpectNear({0, 0, 0}, Data(front).target);
}

TEST_F(ViewRefreshTest, PerspectiveCamerasTakeTheirZoomFromTheirLens)
{
    Data(persp).lens = 72;
    Data(front).lens = 72;
    const int invalidated = Kernel(persp).Count(LK_MSG_INVALIDATE);
    app.UpdateCameraViews();
    // 640 by 480: a lens of 36 mm shows the shorter side at zoom 1 / (4 / 3).
    EXPECT_DOUBLE_EQ(Data(persp).zoom, 72 * (640.0 / 480.0) / 36);
    EXPECT_EQ(Kernel(persp).Count(LK_MSG_INVALIDATE), invalidated + 1);
    EXPECT_EQ(Data(front).zoom, 30);
}

}  // namespace view3dtest
