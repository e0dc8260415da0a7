// The rectangle tools: how picked, typed and dragged values move the corners, and the closed
// polyline written from them.
#include "tools/curves/MT_Rect.h"

#include "KGL_Lorix/kglLorix.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglMain.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"

namespace {

constexpr uint32_t kRectangleNameText = 19054;
constexpr uint32_t kFirstCornerText = 15940;
// Tolerance with which MT_RectDiag::Rebuild looks for joins between the segments of its curve.
constexpr double kRectJoinTolerance = 1e-6;

// Both tools count their leaves with the counter of MT_Rect3p.
const kglCurveToolClass rect3pClass{22, 15943, 9004, "icoRect3p", kRectangleNameText, 22, -1, false, true, false, 0};
const kglCurveToolClass rectDiagClass{171, 17106, 9004, "icoRectDiag", kRectangleNameText, 22, 1, true, true, true, 0};

// A zero direction with w = 1. Its length of 0 is what SettleDirections treats as having no
// direction yet.
const kglVector4 kNoDirection{0, 0, 0, 1};

// The part of t across the unit direction u.
kglVector4 Across(const kglVector4& u, const kglVector4& t)
{
    // For a unit u, u x (t x u) = t - u(u.t). Example: u = (1,0,0) and t = (2,3,0) give (0,3,0).
    return kglVec3Cross(u, kglVec3Cross(t, u));
}

}  // namespace

MT_Rect3p::MT_Rect3p() : kglCurveTool(rect3pClass, params, PARAM_COUNT)
{
    for (int i = A; i <= C; i++)
        kglSetPointParam(params[i], 15940 + i, MTP_FLAG_INPUT, &corners[i]);
    for (int i = SIDE1; i <= SIDE2; i++) {
        kglSetDoubleParam(params[i], 17098 + (i - SIDE1), 0, i == SIDE1 ? &side1 : &side2, 0.1, 1.0);
        kglSetBounds(params[i], true, 0, false, 10.0);
    }
}

// While the page's input loop runs, TakeInput handles the picked points. Otherwise the changed
// parameter moves the corners.
kglRebuild MT_Rect3p::Rebuild(int index)
{
    CopyMatrixToWorld();
    kglVector4 &a = corners[A], &b = corners[B], &c = corners[C];
    if (!(server->IsInputLoopRunning() && TakeInput(index))) {
        switch (index) {
            case A:
            case B: FromFirstSide(); break;
            case C: FromThirdPoint(); break;
            case SIDE1:
                // A typed first side moves B along u, and C follows at the same second side.
                b = a + u * side1;
                c = b + v * side2;
                break;
            case SIDE2: c = b + v * side2; break;
            case -1: SettleDirections(); break;
            default: break;
        }
    }
    RefreshPage();
    static const double knots[7] = {0, 0, 0.25, 0.5, 0.75, 1, 1};
    // The fourth corner is a + c - b. A is repeated at the end to close the curve, and the 7 knots
    // give each of the 4 order-2 segments a quarter of the parameter range.
    const kglVector4 points[5] = {a, b, c, a + c - b, a};
    WriteCurve(points, 5, knots, 7, 2, 0);
    return kglRebuild::Rebuilt;
}

// While the input loop runs the rectangle grows point by point: after A a point, after B a
// segment, with C the whole rectangle on C's side of AB.
bool MT_Rect3p::TakeInput(int index)
{
    kglVector4 &a = corners[A], &b = corners[B], &c = corners[C];
    switch (index) {
        case A:
            b = c = a;
            // Clearing the directions makes FromFirstSide fall back to the x axis for u, since
            // side1 is 0.
            u = v = kNoDirection;
            FromFirstSide();
            return true;
        case B:
            side1 = kglLength3(b - a);
            c = b;
            u = kglUnitOrSame(b - a);
            FromFirstSide();
            return true;
        case C: {
            kglVector4 t = c - a;
            v = Across(u, t);
            if (kglLength3(v) < 1e-7) {
                // When u is exactly along x, v is the y axis. Otherwise u x z = (u.y, -u.x, 0)
                // lies in the xy plane, which is zero for a u along z.
                bool alongX = u.y == 0 && u.z == 0 && (u.x == 1 || u.x == -1);
                v = alongX ? kglVector4{0, 1, 0, 1} : kglVec3Cross(u, {0, 0, 1, 1});
                // A first side along z has no perpendicular in the view plane from z itself.
                if (kglLength3(v) < 1e-7)
                    v = {0, 1, 0, 1};
            }
            v = kglUnitOrSame(v);
            // side2 is signed and v follows the picked point. Example: a = 0, b = (4,0,0), u = x
            // and C at (1,-3,0) give v = (0,-1,0), side2 = 3 and c = (4,-3,0).
            side2 = kglVec3Dot(t, v);
            c = b + v * side2;
            FromThirdPoint();
            return true;
        }
        default: return false;
    }
}

void MT_Rect3p::FromFirstSide()
{
    kglVector4 &a = corners[A], &b = corners[B], &c = corners[C];
    side1 = kglLength3(b - a);
    // A first side shorter than the tolerance has no direction of its own, so u becomes the x
    // axis.
    u = side1 >= kglGetMain()->GetTolerance() ? kglUnitOrSame(b - a) : kglVector4{1, 0, 0, 1};
    v = Across(u, kglUnitOrSame(c - a));
    if (kglLength3(v) < 1e-7)
        v = {0, 1, 0, 1};
    v = kglUnitOrSame(v);
    // C keeps the second side's length but is turned onto the new perpendicular.
    c = b + v * side2;
}

// C is put at its distance from B along v, with v flipped to face C. Example: b = (4,0,0), v = y
// and C at (5,2,0) give c at (4, 2.236, 0).
void MT_Rect3p::FromThirdPoint()
{
    kglVector4 d = corners[C] - corners[B];
    side2 = kglLength3(d);
    if (kglVec3Dot(v, d) < 0)
        v = -v;
    corners[C] = corners[B] + v * side2;
}

// A tool read from a file or started afresh takes its directions from the corners when it has
// none; the corners stay where they are.
void MT_Rect3p::SettleDirections()
{
    kglVector4 &a = corners[A], &b = corners[B], &c = corners[C];
    if (kglLength3(u) == 0) {
        u = kglUnitOrSame(b - a);
        if (kglLength3(u) == 0)
            u = {1, 0, 0, 1};
    }
    if (kglLength3(v) == 0) {
        v = kglUnitOrSame(c - b);
        if (kglLength3(v) == 0)
            v = {0, 1, 0, 1};
    }
    // The side lengths always come from the corners. Only a missing direction is filled, by the
    // corners or else the x and y axes.
    side1 = kglLength3(b - a);
    side2 = kglLength3(c - b);
}

bool MT_Rect3p::HandlePosition(int param, int, kglVector4& position) const
{
    if (param < A || param > C)
        return false;
    position = corners[param];
    return true;
}

void MT_Rect3p::AddSnapPoints(kglFastMesh<kglVector4>& list) const
{
    // A and C are diagonal corners, so their midpoint is the rectangle's centre.
    list.Append((corners[A] + corners[C]) * 0.5);
}

void MT_Rect3p::DrawHandles(kglLorix& d, kglWorld& world)
{
    world.BeginHighlight(1);
    for (int i = A; i <= C; i++)
        kglDrawHandlePoint(d, i, corners[i]);
    world.EndHighlight();
}

intptr_t MT_Rect3p::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    auto* stream = reinterpret_cast<kglStream*>(a);
    switch (message) {
        case MT_MSG_SAVE_DATA: {
            // Only the x, y and z of the two directions are stored, and w is set back to 1 on
            // load. A failed read returns before u and v are changed.
            const double sides[6] = {u.x, u.y, u.z, v.x, v.y, v.z};
            return kglWriteToolDoubles(stream, sides, 6);
        }
        case MT_MSG_LOAD_DATA: {
            double sides[6];
            if (!kglReadToolDoubles(stream, sides, 6))
                return 0;
            u = {sides[0], sides[1], sides[2], 1};
            v = {sides[3], sides[4], sides[5], 1};
            return 1;
        }
        default: return DefaultProc(message, a, b);
    }
}

MT_RectDiag::MT_RectDiag() : kglCurveTool(rectDiagClass, params, PARAM_COUNT)
{
    kglSetPointParam(params[P], 15940, 0, &corners[0]);
    kglSetPointParam(params[Q], 15941, MTP_FLAG_INPUT, &corners[1]);
    kglSetDoubleParam(params[WIDTH], 17100, 0, &width, 0.1, 1.0);
    kglSetDoubleParam(params[HEIGHT], 17101, 0, &height, 0.1, 1.0);
    for (int i = WIDTH; i <= HEIGHT; i++)
        kglSetBounds(params[i], false, -10.0, false, 10.0);
    // The edges at p.y and q.y, which move in y, share HEIGHT's label. The edges at p.x and q.x,
    // which move in x, share WIDTH's label.
    static const uint32_t edgeTexts[4] = {17101, 17101, 17100, 17100};
    for (int i = 0; i < 4; i++)
        kglSetPointParam(params[EDGE_P_Y + i], edgeTexts[i], MTP_FLAG_HIDDEN, &edges[i]);
}

kglRebuild MT_RectDiag::Rebuild(int index)
{
    kglVector4 &p = corners[0], &q = corners[1];
    // Both corners are kept at z = 0, so the rectangle lies in the leaf's plane.
    p.z = q.z = 0;
    // A typed size moves only the opposite corner; the edge handles wait for the next change.
    bool sized = index == WIDTH || index == HEIGHT;
    switch (index) {
        case WIDTH: q.x = p.x + width; break;
        case HEIGHT: q.y = p.y + height; break;
        // Dragging an edge handle moves one coordinate of one corner, so the opposite edge stays
        // put.
        case EDGE_P_Y: p.y = edges[0].y; break;
        case EDGE_Q_Y: q.y = edges[1].y; break;
        case EDGE_P_X: p.x = edges[2].x; break;
        case EDGE_Q_X: q.x = edges[3].x; break;
        default: break;
    }
    if (!sized) {
        // width and height are signed. For example, q left of p gives a negative width.
        width = q.x - p.x;
        height = q.y - p.y;
        // Example: p = (0,0) and q = (4,2) put the edge handles at (2,0), (2,2), (0,1) and (4,1).
        double cx = p.x + width / 2, cy = p.y + height / 2;
        edges[0] = {cx, p.y, 0, 1};
        edges[1] = {cx, q.y, 0, 1};
        edges[2] = {p.x, cy, 0, 1};
        edges[3] = {q.x, cy, 0, 1};
    }
    RefreshPage();
    static const double knots[7] = {0, 0, 1, 2, 3, 4, 4};
    // The corners go round p, (q.x, p.y), q, (p.x, q.y) and back to p, and the knots give each
    // side one unit of parameter.
    const kglVector4 points[5] = {p, {q.x, p.y, 0, 1}, q, {p.x, q.y, 0, 1}, p};
    WriteCurve(points, 5, knots, 7, 2, 0);
    if (auto* curves = reinterpret_cast<kglLKLD_NurbsCurve*>(resultLeaf->SendKernel(LK_MSG_GET_DATA)))
        curves->FindJoinsDefault(kRectJoinTolerance);
    return kglRebuild::Rebuilt;
}

bool MT_RectDiag::HandlePosition(int param, int, kglVector4& position) const
{
    if (param != P && param != Q)
        return false;
    // P and Q are 0 and 1, so param indexes corners directly.
    position = corners[param];
    return true;
}

void MT_RectDiag::AddSnapPoints(kglFastMesh<kglVector4>& list) const
{
    list.Append((corners[0] + corners[1]) * 0.5);
}

// The corners, and the middle three fifths of each edge as the handle of that edge.
void MT_RectDiag::DrawHandles(kglLorix& d, kglWorld& world)
{
    const kglVector4 &p = corners[0], &q = corners[1];
    world.BeginHighlight(1);
    d.SetLineWidth(2);
    d.SetRasterOffsetPlane(-1);
    kglDrawHandlePoint(d, P, p);
    kglDrawHandlePoint(d, Q, q);
    // Example: with a width of 10, the handle of a horizontal edge runs from p.x + 2 to p.x + 8.
    auto alongX = [&](double y, double share) { return kglVector4{p.x + share * width, y, 0, 1}; };
    auto alongY = [&](double x, double share) { return kglVector4{x, p.y + share * height, 0, 1}; };
    kglDrawHandleLine(d, EDGE_P_Y, alongX(p.y, 0.2), alongX(p.y, 0.8));
    kglDrawHandleLine(d, EDGE_Q_Y, alongX(q.y, 0.2), alongX(q.y, 0.8));
    kglDrawHandleLine(d, EDGE_P_X, alongY(p.x, 0.2), alongY(p.x, 0.8));
    kglDrawHandleLine(d, EDGE_Q_X, alongY(q.x, 0.2), alongY(q.x, 0.8));
    d.SetLineWidth(1);
    d.SetRasterOffsetPlane(0);
    world.EndHighlight();
}

intptr_t MT_RectDiag::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    // Only the prompt is answered here. Every other message goes to the default handler.
    return message == MT_MSG_PROMPT ? kglMsgArg(kglLoadString(kFirstCornerText)) : DefaultProc(message, a, b);
}
