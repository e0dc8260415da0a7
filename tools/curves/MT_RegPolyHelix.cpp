// The regular polygon and the helix: parameters, how handles and typed values follow each
// other, the polygon's vertices and the helix's samples and interpolating curve.
#include "tools/curves/MT_RegPolyHelix.h"

#include <algorithm>
#include <cmath>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglMatrix44.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglNURBS.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kFewestTurns = 0.1;
constexpr double kSmallestPitch = 0.1;
constexpr int32_t kMostPolygonSides = 1000;
constexpr int32_t kMostTurnPoints = 1000;
// More samples than this make no curve: a helix of 1000 points per turn and 1000 turns.
constexpr double kMostHelixSamples = 1e6;

const kglCurveToolClass regPolyClass{65, 15813, 9004, "icoRegPoly", 0, 65, 1, true, false, true, 0};
const kglCurveToolClass helixClass{67, 16101, 0, "icoHelix", 0, 67, 1, true, false, true, 0};

// Drops z, leaving the projection onto the xy plane that the polygon and helix handles turn in.
kglVector4 Flat(kglVector4 a)
{
    a.z = 0;
    return a;
}

void SetLength(kglMTParameter& p, uint32_t labelText, double* value, double lower, double upper)
{
    kglSetDoubleParam(p, labelText, 0, value, 0.1, 1.0);
    kglSetBounds(p, true, lower, false, upper);
}

}  // namespace

MT_RegPoly::MT_RegPoly() : kglCurveTool(regPolyClass, params, PARAM_COUNT)
{
    SetLength(params[RADIUS], 15810, &radius, 0, 20.0);
    kglSetIntParam(params[SIDES], 15811, &sides, 3, 10);
    params[SIDES].flags = MTP_FLAG_INPUT;
    kglSetPointParam(params[VERTEX], 15812, MTP_FLAG_HIDDEN | MTP_FLAG_INPUT, &vertex, RADIUS);
}

kglRebuild MT_RegPoly::Rebuild(int index)
{
    // Without a fresh descriptor the rebuild does nothing, yet it still reports Rebuilt.
    if (!FreshDesc())
        return kglRebuild::Rebuilt;
    if (index == SIDES)
        CapCount(sides);
    else if (index == RADIUS) {
        // A handle on the centre names no direction: the first vertex goes up the y axis.
        if (vertex.Normalize() <= 1e-7)
            vertex = {0, 1, 0, 1};
        vertex = vertex * radius;
        RefreshPage();
    } else if (index == VERTEX) {
        // A dragged vertex sets the radius to its distance from the centre, and the angle of its
        // first vertex follows the drag.
        radius = kglLength3(vertex);
        RefreshPage();
    }
    const int32_t n = std::clamp(sides, 3, kMostPolygonSides);
    // A vertex on the centre gives an angle of pi/2. Example: vertex (0,5,0) with 3 sides puts
    // corners at 90, 210 and 330 degrees.
    const double first = std::hypot(vertex.x, vertex.y) > 1e-7 ? std::atan2(vertex.y, vertex.x) : kTwoPi / 4;
    kglFastMesh<kglVector4> corners;
    kglFastMesh<double> knots;
    if (!corners.SetCount(uint32_t(n), 0) || !knots.SetCount(uint32_t(n) + 2, 0)) {
        // Clearing the descriptor leaves the leaf without a curve rather than an old one.
        desc->Clear();
        return kglRebuild::Rebuilt;
    }
    for (int32_t j = 0; j < n; j++) {
        double angle = first + j * kTwoPi / n;
        corners[j] = {radius * std::cos(angle), radius * std::sin(angle), 0, 1};
    }
    // n points of order 2 need n + 2 knots: 0, then j/(n-1) for each j, then 1. Example: n = 4
    // gives 0, 0, 1/3, 2/3, 1, 1.
    knots[0] = 0;
    for (int32_t j = 0; j < n; j++)
        knots[j + 1] = j / double(n - 1);
    knots[n + 1] = 1;
    WriteCurve(corners.GetItems(), n, knots.GetItems(), n + 2, 2, NURBS_DESC_PERIODIC);
    return kglRebuild::Rebuilt;
}

// A line from the vertex handle to the centre.
void MT_RegPoly::DrawFeedback(kglLorix& d, kglWorld& world)
{
    world.BeginHighlight(5);
    d.BeginPrimitive(kglLX_Lines, 2);
    d.AddVertex(vertex);
    // The centre is the origin of the tool's frame.
    d.AddVertex(kglVector4{0, 0, 0, 1});
    d.EndPrimitive();
    world.EndHighlight();
}

// The circle through the vertices drags the vertex handle.
void MT_RegPoly::DrawHandles(kglLorix& d, kglWorld& world)
{
    world.BeginHighlight(3);
    // The circle is drawn under the name of VERTEX, so dragging it moves that handle.
    kglHandleName name(d, VERTEX);
    d.DrawCircle(radius, {0, 0, 0, 1});
    world.EndHighlight();
}

MT_Helix::MT_Helix() : kglCurveTool(helixClass, params, PARAM_COUNT)
{
    SetLength(params[START_RADIUS], 16088, &startRadius, 0, 20.0);
    kglSetPointParam(params[START_HANDLE], 16092, MTP_FLAG_HIDDEN | MTP_FLAG_INPUT, &startHandle, START_RADIUS);
    SetLength(params[END_RADIUS], 16089, &endRadius, 0, 20.0);
    kglSetPointParam(params[END_HANDLE], 16093, MTP_FLAG_HIDDEN | MTP_FLAG_INPUT, &endHandle, END_RADIUS);
    kglSetDoubleParam(params[HEIGHT], 16094, 0, &height, 0.1, 1.0);
    kglSetBounds(params[HEIGHT], false, -20.0, false, 20.0);
    kglSetPointParam(params[HEIGHT_HANDLE], 16095, MTP_FLAG_HIDDEN | MTP_FLAG_INPUT, &heightHandle, HEIGHT);
    SetLength(params[TURNS], 16090, &turns, kFewestTurns, 10.0);
    params[TURNS].flags = MTP_FLAG_INPUT;
    SetLength(params[PITCH], 16091, &pitch, kSmallestPitch, 20.0);
    static const char16_t* mirrorTexts[2];
    mirrorTexts[0] = kglLoadString(16087);
    mirrorTexts[1] = kglLoadString(16086);
    kglSetChoiceParam(params[MIRROR], 16096, mirror, mirrorTexts);
    kglSetDoubleParam(params[UNUSED], 16097, MTP_FLAG_HIDDEN | MTP_FLAG_DISABLED, &unused, 0.1, 1.0);
    kglSetBounds(params[UNUSED], true, -1.0, true, 1.0);
    kglSetIntParam(params[POINTS_PER_TURN], 16100, &pointsPerTurn, 4, 20);
    kglSetPointParam(params[START_DIRECTION], 16098, MTP_FLAG_HIDDEN, &startDirection);
    kglSetPointParam(params[END_DIRECTION], 16099, MTP_FLAG_HIDDEN, &endDirection);
}

double MT_Helix::Rise() const
{
    // A flat helix (height 0) rises by the radius difference instead. Example: start 5, end 2 and
    // height 0 give a rise of 3.
    return height != 0 ? height : startRadius - endRadius;
}

void MT_Helix::FollowChange(int index)
{
    switch (index) {
        // The start handle keeps its direction and takes the new length.
        case START_RADIUS: startHandle = kglUnitOrSame(startHandle) * startRadius; break;
        case START_HANDLE:
            // The start handle stays in the base plane. The end handle is turned to its direction
            // at the end radius and lifted to the height.
            startHandle.z = 0;
            startRadius = kglLength3(startHandle);
            endHandle = kglUnitOrSame(startHandle) * endRadius;
            endHandle.z = height;
            break;
        case END_RADIUS:
            endHandle = kglUnitOrSame(Flat(endHandle)) * endRadius;
            endHandle.z = height;
            break;
        case END_HANDLE:
            endRadius = std::hypot(endHandle.x, endHandle.y);
            endHandle.z = height;
            startHandle = kglUnitOrSame(Flat(endHandle)) * startRadius;
            break;
        case HEIGHT:
            heightHandle.z = endHandle.z = height;
            // pitch = |rise| / turns. The turns are kept and the pitch follows.
            pitch = std::fabs(Rise()) / turns;
            break;
        case HEIGHT_HANDLE:
            heightHandle.x = heightHandle.y = 0;
            height = endHandle.z = heightHandle.z;
            pitch = std::fabs(Rise()) / turns;
            break;
        case TURNS:
            pitch = std::fabs(Rise()) / turns;
            // Example: a rise of 0.5 over 10 turns gives a pitch of 0.05. The pitch is raised to
            // 0.1 and the turns become 5.
            if (pitch < kSmallestPitch) {
                pitch = kSmallestPitch;
                turns = std::max(std::fabs(Rise()) / kSmallestPitch, kFewestTurns);
            }
            break;
        case PITCH:
            turns = std::fabs(Rise()) / pitch;
            // Example: a rise of 0.05 with a pitch of 1 gives 0.05 turns. The turns are raised to
            // 0.1 and the pitch becomes 0.5.
            if (turns < kFewestTurns) {
                turns = kFewestTurns;
                pitch = std::fabs(Rise()) / kFewestTurns;
            }
            break;
        // Other parameters change nothing here and do not refresh the page.
        default: return;
    }
    RefreshPage();
}

kglRebuild MT_Helix::Rebuild(int index)
{
    if (!FreshDesc())
        return kglRebuild::Rebuilt;
    if (index == POINTS_PER_TURN)
        CapCount(pointsPerTurn);
    FollowChange(index);
    if (index == END_DIRECTION) {
        // The end turned: the start turns with it, the turns kept.
        endDirection = kglUnitOrSame(Flat(endDirection));
        // Example: with the end direction at angle 0 and 1.25 turns, the start goes to -2.5 pi,
        // i.e. a quarter turn back from the end.
        double end = std::atan2(endDirection.y, endDirection.x), start = end - kTwoPi * turns;
        startDirection = {std::cos(start), std::sin(start), 0, 1};
        endDirection.z = height;
    } else {
        startDirection = kglUnitOrSame(Flat(startDirection));
        double start = std::atan2(startDirection.y, startDirection.x), end = start + kTwoPi * turns;
        // endDirection carries the height in z.
        endDirection = {std::cos(end), std::sin(end), height, 1};
    }
    RefreshPage();
    kglFastMesh<kglVector4> points = Samples();
    kglNURBS curve;
    // With no samples or a failed interpolation, the descriptor is cleared and the leaf holds no
    // curve.
    if (points.GetCount() == 0 || !curve.InterpolatePoints(points.GetItems(), points.GetCount(), 0)) {
        desc->Clear();
        return kglRebuild::Rebuilt;
    }
    // A helix too short for a cubic keeps the lower order its interpolation has.
    WriteCurve(curve.GetPoints()->GetItems(), curve.GetPoints()->GetCount(), curve.GetUKnots()->GetItems(),
               curve.GetUKnots()->GetCount(), int32_t(curve.GetUOrder()), 0);
    return kglRebuild::Rebuilt;
}

kglFastMesh<kglVector4> MT_Helix::Samples() const
{
    kglFastMesh<kglVector4> points;
    const int32_t k = std::clamp(pointsPerTurn, 1, kMostTurnPoints);
    const double whole = std::trunc(turns), part = turns - whole;
    // Example: 2.5 turns at 8 points per turn give ceil(4) + 16 + 1 = 21 samples. 2.3 turns give
    // ceil(2.4) + 16 + 1 = 20.
    const double count = std::ceil(std::fabs(part) * k) + std::trunc(std::fabs(whole * k)) + 1;
    const double values[] = {startRadius, endRadius, height, turns, startDirection.x, startDirection.y};
    // The negated comparison also rejects a NaN count. A failure gives no points, which makes
    // Rebuild clear the curve.
    if (!std::all_of(std::begin(values), std::end(values), [](double v) { return std::isfinite(v); }) ||
        !(count <= kMostHelixSamples) || !points.SetCount(uint32_t(count), 0))
        return {};
    const uint32_t n = points.GetCount();
    const double start = std::atan2(startDirection.y, startDirection.x), end = start + kTwoPi * turns;
    // Each step advances one k-th of a turn, with rise and shrink spread evenly over turns * k
    // steps. Example: height 10 over 2.5 turns at 8 per turn rises 0.5 per sample.
    const double angleStep = kTwoPi / k, rise = height / (turns * k), shrink = (startRadius - endRadius) / (turns * k);
    for (uint32_t i = 0; i + 1 < n; i++) {
        double rho = startRadius - i * shrink, angle = start + i * angleStep;
        points[i] = {rho * std::cos(angle), rho * std::sin(angle), i * rise, 1};
    }
    // The last sample lies exactly on the end angle, radius and height, so a fractional turn makes
    // its step shorter. Example: 2.3 turns end at 4.6 pi after a sample at 4.5 pi.
    points[n - 1] = {endRadius * std::cos(end), endRadius * std::sin(end), height, 1};
    // The second mirror item negates y, which reverses the helix's handedness.
    if (mirror[1]) {
        kglMatrix44 flip;
        flip.Scale({1, -1, 1, 1});
        flip.TransformPointsInPlace(points.GetItems(), n);
    }
    return points;
}

// The height point, the end and start circles, and the lines to the start and end directions.
void MT_Helix::DrawHandles(kglLorix& d, kglWorld& world)
{
    const kglVector4 top{0, 0, height, 1};
    world.BeginHighlight(1);
    kglDrawHandlePoint(d, HEIGHT_HANDLE, top);
    world.EndHighlight();
    world.BeginHighlight(3);
    {
        kglHandleName name(d, END_HANDLE);
        d.DrawCircle(endRadius, top);
    }
    {
        kglHandleName name(d, START_HANDLE);
        d.DrawCircle(startRadius, {0, 0, 0, 1});
    }
    // Each direction handle runs from the centre of its circle out to the point on that circle.
    kglDrawHandleLine(d, START_DIRECTION, startDirection * startRadius, {0, 0, 0, 1});
    kglDrawHandleLine(d, END_DIRECTION, {endRadius * endDirection.x, endRadius * endDirection.y, height, 1}, top);
    world.EndHighlight();
}

intptr_t MT_RegPoly::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    if (message != MT_MSG_COPY_MATRIX)
        return DefaultProc(message, a, b);
    CopyMatrixToWorld();
    return 0;
}

intptr_t MT_Helix::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    // The list of parameters that hold lengths ends with -1.
    static const int32_t lengthParams[] = {START_RADIUS, END_RADIUS, PITCH, HEIGHT, -1};
    switch (message) {
        case MT_MSG_LENGTH_PARAMS: return kglMsgArg(lengthParams);
        case MT_MSG_COPY_MATRIX: CopyMatrixToWorld(); return 0;
        default: return DefaultProc(message, a, b);
    }
}
