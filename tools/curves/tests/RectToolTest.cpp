// The rectangle tools: growing during input, typed sides, dragged edges, the saved directions
// and the closed polylines they write.
#include <gtest/gtest.h>

#include <filesystem>

#include "tools/curves/MT_Rect.h"
#include "tools/curves/tests/kglCurveToolTestWorld.h"

namespace {

using RectTest = CurveToolTest;

// A point given while the input loop asks for it.
void Input(kglCurveTestServer& server, MT_Rect3p* rect, int param, kglVector4 point)
{
    // Setting server.inputParam makes the change look like part of the input loop. It is put back
    // to -1 afterwards, so any later Send counts as a change outside the loop.
    server.inputParam = param;
    rect->corners[param] = point;
    rect->Send(MT_MSG_CHANGED, param);
    server.inputParam = -1;
}

void ExpectPoints(const std::vector<kglVector4>& points, const std::vector<kglVector4>& expected)
{
    // x, y and z are compared to 1e-9 but w must be exactly 1. The index is streamed into the
    // message so a failure names the point.
    ASSERT_EQ(points.size(), expected.size());
    for (size_t i = 0; i < points.size(); i++) {
        EXPECT_NEAR(points[i].x, expected[i].x, 1e-9) << i;
        EXPECT_NEAR(points[i].y, expected[i].y, 1e-9) << i;
        EXPECT_NEAR(points[i].z, expected[i].z, 1e-9) << i;
        EXPECT_EQ(points[i].w, 1.0) << i;
    }
}

}  // namespace

TEST_F(RectTest, ThreePointsInInputMakeTheRectangleOnTheSideOfC)
{
    auto* rect = Start<MT_Rect3p>();
    // AB is 2 long along x, and C lies 3 from the line AB on its +y side. That gives the corners
    // (0,0), (2,0), (2,3) and (0,3), with the first corner repeated to close the curve, five
    // points in all.
    Input(server, rect, MT_Rect3p::A, {0, 0, 0, 1});
    Input(server, rect, MT_Rect3p::B, {2, 0, 0, 1});
    Input(server, rect, MT_Rect3p::C, {1, 3, 0, 1});
    ExpectPoints(Points(rect), {{0, 0, 0}, {2, 0, 0}, {2, 3, 0}, {0, 3, 0}, {0, 0, 0}});
    // Five points of order 2 need 5 + 2 = 7 knots. They are spaced in quarters over 0 to 1,
    // whereas the diagonal rectangle uses the whole numbers 0 to 4.
    EXPECT_EQ(Knots(Desc(rect)), (std::vector<double>{0, 0, 0.25, 0.5, 0.75, 1, 1}));
    EXPECT_EQ(Desc(rect).nOrder, 2);
    EXPECT_EQ(Desc(rect).mshPointFlags.GetCount(), 5u);
    // C below the line AB turns the rectangle over.
    Input(server, rect, MT_Rect3p::C, {1, -1, 0, 1});
    ExpectPoints(Points(rect), {{0, 0, 0}, {2, 0, 0}, {2, -1, 0}, {0, -1, 0}, {0, 0, 0}});
}

TEST_F(RectTest, TypedSidesMoveTheCornersAlongTheKeptDirections)
{
    auto* rect = Start<MT_Rect3p>();
    Input(server, rect, MT_Rect3p::A, {0, 0, 0, 1});
    Input(server, rect, MT_Rect3p::B, {2, 0, 0, 1});
    Input(server, rect, MT_Rect3p::C, {1, 3, 0, 1});
    // Typing side1 = 5 moves corners 1 and 2 to x = 5 and keeps their heights. Typing side2 = 1
    // then moves only corner 2, down to y = 1.
    rect->side1 = 5;
    rect->Send(MT_MSG_CHANGED, MT_Rect3p::SIDE1);
    ExpectPoints({rect->corners[1], rect->corners[2]}, {{5, 0, 0}, {5, 3, 0}});
    rect->side2 = 1;
    rect->Send(MT_MSG_CHANGED, MT_Rect3p::SIDE2);
    ExpectPoints({rect->corners[1], rect->corners[2]}, {{5, 0, 0}, {5, 1, 0}});
}

TEST_F(RectTest, ACornerOnTheFirstSideGivesAFlatRectangleAcrossIt)
{
    auto* rect = Start<MT_Rect3p>();
    Input(server, rect, MT_Rect3p::A, {0, 0, 0, 1});
    // AB runs along +z, and C at (0,0,1) lies on AB, so its distance across AB is 0 and corner 2
    // falls on B.
    Input(server, rect, MT_Rect3p::B, {0, 0, 2, 1});
    Input(server, rect, MT_Rect3p::C, {0, 0, 1, 1});
    // u is +z, so u x z gives no direction and the second side falls back to y.
    EXPECT_NEAR(rect->side2, 0, 1e-12);
    ExpectPoints({rect->corners[2]}, {{0, 0, 2}});
    // With side2 = 2, corner 2 moves 2 along y from B, to (0,2,2).
    rect->side2 = 2;
    rect->Send(MT_MSG_CHANGED, MT_Rect3p::SIDE2);
    ExpectPoints({rect->corners[2]}, {{0, 2, 2}});
    // Outside the input loop, A on B: the first side runs along x.
    rect->corners[0] = rect->corners[1];
    rect->Send(MT_MSG_CHANGED, MT_Rect3p::A);
    // The whole vector, w included, must compare equal to {1, 0, 0, 1}.
    EXPECT_EQ(rect->u, (kglVector4{1, 0, 0, 1}));
}

TEST_F(RectTest, TheSideDirectionsComeBackFromTheFile)
{
    auto* rect = Start<MT_Rect3p>();
    Input(server, rect, MT_Rect3p::A, {1, 1, 1, 1});
    Input(server, rect, MT_Rect3p::B, {1, 4, 1, 1});
    Input(server, rect, MT_Rect3p::C, {0, 2, 3, 1});
    // The private data is six doubles.
    const std::u16string path = kglWide(folder / "ldat");
    kglStream* out = kglStreamOpen(path.c_str(), KGL_GENERIC_WRITE, KGL_CREATE_ALWAYS, 0, 0);
    EXPECT_EQ(rect->Send(MT_MSG_SAVE_DATA, out), 1);
    kglStreamClose(out);
    // Six doubles of 8 bytes each make the 48 bytes.
    EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(kglUtf16ToUtf8(path))), 48u);
    ASSERT_EQ(SaveAndLoad(), 1);
    ASSERT_EQ(back.history.GetCount(), 1u);
    // dynamic_cast makes the check fail cleanly, instead of reading a wrong type, if the history
    // holds some other tool.
    auto* read = dynamic_cast<MT_Rect3p*>(back.history[0]);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->u, rect->u);
    EXPECT_EQ(read->v, rect->v);
    // EXPECT_EQ is used with no tolerance, so the reloaded rectangle must give exactly the same
    // points.
    EXPECT_EQ(Points(read), Points(rect));
}

TEST_F(RectTest, ANewDiagonalRectangleIsTheUnitSquare)
{
    auto* rect = Start<MT_RectDiag>();
    ExpectPoints(Points(rect), {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}});
    // Five points of order 2 give seven knots, with whole-number parameters 1, 2 and 3 at the
    // inner corners.
    EXPECT_EQ(Knots(Desc(rect)), (std::vector<double>{0, 0, 1, 2, 3, 4, 4}));
    EXPECT_EQ(Desc(rect).nOrder, 2);
    EXPECT_EQ(rect->width, 1);
    EXPECT_EQ(rect->height, 1);
}

TEST_F(RectTest, DraggingAnEdgeMovesItsCornerAndEveryHandle)
{
    auto* rect = Start<MT_RectDiag>();
    // In the unit square, edges[2] lies on the side x = corners[0].x. Dragging it to x = 3 moves
    // corner 0 to x = 3 while corner 1 stays at x = 1, so the width becomes 1 - 3 = -2.
    rect->edges[2].x = 3;
    rect->Send(MT_MSG_CHANGED, MT_RectDiag::EDGE_P_X);
    EXPECT_EQ(rect->corners[0].x, 3);
    EXPECT_EQ(rect->width, -2);
    // Every handle is rebuilt from the new corners. The bottom and top handles sit at the middle,
    // x = (3 + 1) / 2 = 2, and the side handles sit at x = 3 and x = 1 with y = 0.5.
    ExpectPoints({rect->edges, rect->edges + 4}, {{2, 0, 0}, {2, 1, 0}, {3, 0.5, 0}, {1, 0.5, 0}});
    // The rectangle runs the other way round now.
    ExpectPoints(Points(rect), {{3, 0, 0}, {1, 0, 0}, {1, 1, 0}, {3, 1, 0}, {3, 0, 0}});
}

TEST_F(RectTest, ATypedWidthMovesOnlyTheOppositeCorner)
{
    auto* rect = Start<MT_RectDiag>();
    // A width of 4 puts corner 1 at corner 0's x plus 4, which is 0 + 4 = 4.
    rect->width = 4;
    rect->Send(MT_MSG_CHANGED, MT_RectDiag::WIDTH);
    EXPECT_EQ(rect->corners[1].x, 4);
    EXPECT_EQ(rect->edges[3].x, 1);  // until the next change of a corner
    rect->Send(MT_MSG_CHANGED, MT_RectDiag::Q);
    EXPECT_EQ(rect->edges[3].x, 4);
}
