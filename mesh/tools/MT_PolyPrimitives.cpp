// The disc, sphere, plane, torus and cylinder: their parameter records, handle rules, points and
// faces, and handles.
#include "mesh/tools/MT_PolyPrimitives.h"

#include <cmath>
#include <new>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglMatrix44.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"

namespace {

// Below these radii a disc gets a centre and a cylinder no cap.
constexpr double kPolyDiscCentreRadius = 0.001, kPolyCapRadius = 0.01;
// Line width for the plane's edge handles while they are drawn; DrawHandles sets the width back to
// 1 once they are done.
constexpr float kPolyEdgeHandleWidth = 2.0f;

// One class record per primitive, each passed to kglPolyPrimitive by its constructor: the tool id,
// a text id, the icon name and two flags, where only the torus sets the first flag.
const kglPolyPrimitiveClass discClass = {MT_PolyDisc::kToolId, 15864, "icoPolyDisc", false, false};
const kglPolyPrimitiveClass sphereClass = {MT_PolySphere::kToolId, 15846, "icoPolySphere", false, false};
const kglPolyPrimitiveClass planeClass = {MT_PolyPlane::kToolId, 15855, "icoPolyPlane", false, false};
const kglPolyPrimitiveClass torusClass = {MT_PolyTorus::kToolId, 15875, "icoPolyTorus", true, false};
const kglPolyPrimitiveClass cylinderClass = {MT_PolyCylinder::kToolId, 15890, "icoPolyCylinder", false, false};

// The z axis, given to the torus and cylinder height handles as their drag direction.
const kglVector4 kPolyUp{0, 0, 1, 1};

// The angle of column k of a sweep of segments, in radians.
double SweepAngle(double start, double end, int32_t segments, uint32_t k)
{
    // Columns are spaced evenly from start to end in degrees and then converted by kglPolyRadians.
    // With start 0, end 360 and 16 segments, column 4 lies at 90 degrees.
    return (start + k * (end - start) / segments) * kglPolyRadians;
}

// Sets the handle in the xy plane and answers its distance from the origin.
double FlattenHandle(kglVector4& handle)
{
    // Dropping z keeps a radius handle on the ground plane, so its length is its distance from the
    // z axis. A handle dragged to (3, 4, 7) becomes (3, 4, 0) and answers 5.
    handle.z = 0;
    return kglLength3(handle);
}

}  // namespace

// ---- MT_PolyDisc ------------------------------------------------------------------------------

MT_PolyDisc::MT_PolyDisc() : kglPolyPrimitive(discClass, params, PARAM_COUNT)
{
    // Each record points at its member, so page edits write straight into the fields BuildMesh
    // reads. Each handle record names the size it is tied to.
    kglSetPolyAngleParam(params[START], 15856, &startAngle, 0, 360);
    kglSetPolyAngleParam(params[END], 15857, &endAngle, 0, 360);
    kglSetPolySizeParam(params[OUTER], 15859, &outer, true, 0, 20);
    kglSetPolySizeParam(params[INNER], 15858, &inner, true, 0, 20);
    kglSetIntParam(params[SEGMENTS], 15860, &segments, 3, 10);
    kglSetIntParam(params[RINGS], 15861, &rings, 1, 10);
    kglSetPolyHandleParam(params[OUTER_HANDLE], 15862, &outerHandle, OUTER, true);
    kglSetPolyHandleParam(params[INNER_HANDLE], 15863, &innerHandle, INNER, true);
}

// A dragged handle sets its size from its flattened distance, and a typed size moves the handle
// through kglPolyHandleAt. The angle and count indices change neither.
void MT_PolyDisc::FollowHandle(int index)
{
    switch (index) {
        case OUTER_HANDLE: outer = FlattenHandle(outerHandle); break;
        case OUTER: outerHandle = kglPolyHandleAt(outerHandle, outer); break;
        case INNER_HANDLE: inner = FlattenHandle(innerHandle); break;
        case INNER: innerHandle = kglPolyHandleAt(innerHandle, inner); break;
        default: break;
    }
}

bool MT_PolyDisc::BuildMesh()
{
    // closes is passed on to GridQuads and Fan, together with C, the number of points per row that
    // kglPolyColumns gives for that case.
    const bool closes = kglPolySweepCloses(startAngle, endAngle);
    const uint32_t C = kglPolyColumns(segments, closes);
    // When either radius is below 0.001, the innermost row is replaced by one centre point joined
    // by a fan. Otherwise the inner radius gets a row of its own.
    const bool centre = inner < kPolyDiscCentreRadius || outer < kPolyDiscCentreRadius;
    const uint32_t rows = uint32_t(rings) + (centre ? 0 : 1);
    // When the arrays cannot be reserved, no point is added and the answer still comes from Build.
    if (!arrays.Reserve(C * rows + 1, C * rows + C))
        return arrays.Build(*mesh, nullptr);
    for (uint32_t j = 0; j < rows; j++) {
        // Rows step evenly from outer toward inner. With outer 1, inner 0.5 and 2 rings there are
        // 3 rows, at radii 1, 0.75 and 0.5. With inner 0 the centre case keeps 2 rows, at 1 and
        // 0.5, and the fan reaches the centre point.
        const double r = outer - j * (outer - inner) / rings;
        for (uint32_t k = 0; k < C; k++) {
            const double t = SweepAngle(startAngle, endAngle, segments, k);
            arrays.Point(std::cos(t) * r, std::sin(t) * r, 0);
        }
    }
    // Points lie row by row, C to a row, so row j starts at index j * C.
    arrays.GridQuads(0, C, rows, closes);
    if (centre) {
        arrays.Point(0, 0, 0);
        // The centre point is added after every ring point, at index C * rows. The fan joins it to
        // the last row, which starts at (rows - 1) * C.
        arrays.Fan((rows - 1) * C, C, C * rows, closes);
    }
    return arrays.Build(*mesh, nullptr);
}

void MT_PolyDisc::DrawHandles(kglLorix& d, kglWorld&)
{
    // Both radii are drawn as arcs over the same sweep as the mesh, each under its own handle
    // index.
    DrawArc(d, INNER_HANDLE, startAngle, endAngle, inner);
    DrawArc(d, OUTER_HANDLE, startAngle, endAngle, outer);
}

// ---- MT_PolySphere ----------------------------------------------------------------------------

MT_PolySphere::MT_PolySphere() : kglPolyPrimitive(sphereClass, params, PARAM_COUNT)
{
    kglSetPolyAngleParam(params[START], 15838, &startAngle, 0, 360);
    kglSetPolyAngleParam(params[END], 15839, &endAngle, 0, 360);
    // Latitudes run from -90 to 90 degrees. BuildMesh turns a top of exactly 90 or a bottom of
    // exactly -90 into a pole point.
    kglSetPolyAngleParam(params[TOP], 15840, &top, -90, 90);
    kglSetPolyAngleParam(params[BOTTOM], 15841, &bottom, -90, 90);
    kglSetPolySizeParam(params[RADIUS], 15842, &radius, true, 0, 20);
    kglSetIntParam(params[LONGITUDES], 15843, &longitudes, 3, 20);
    kglSetIntParam(params[LATITUDES], 15844, &latitudes, 3, 20);
    kglSetPolyHandleParam(params[RADIUS_HANDLE], 15845, &radiusHandle, RADIUS, true);
}

void MT_PolySphere::FollowHandle(int index)
{
    // Only the radius and its handle are tied to each other; every other index leaves both alone.
    if (index == RADIUS_HANDLE)
        radius = FlattenHandle(radiusHandle);
    else if (index == RADIUS)
        radiusHandle = kglPolyHandleAt(radiusHandle, radius);
}

bool MT_PolySphere::BuildMesh()
{
    const bool closes = kglPolySweepCloses(startAngle, endAngle);
    const uint32_t C = kglPolyColumns(longitudes, closes);
    // A row at exactly 90 or -90 would be C coincident points, since the cosine there is 0. So
    // each pole becomes a single point and drops a row. With the defaults, 16 latitudes step 11.25
    // degrees and keep 15 rows, from -78.75 to 78.75.
    const bool north = top == 90, south = bottom == -90;
    const double step = (top - bottom) / latitudes;
    const uint32_t rows = uint32_t(latitudes) + 1 - north - south;
    // With a south pole the first row starts one step up, because the pole point stands for the
    // bottom latitude.
    const double first = south ? bottom + step : bottom;
    if (!arrays.Reserve(C * rows + 2, C * rows + 2 * C))
        return arrays.Build(*mesh, nullptr);
    for (uint32_t j = 0; j < rows; j++) {
        const double lat = (first + j * step) * kglPolyRadians;
        for (uint32_t k = 0; k < C; k++) {
            const double lon = SweepAngle(startAngle, endAngle, longitudes, k);
            arrays.Point(std::cos(lat) * std::cos(lon) * radius, std::cos(lat) * std::sin(lon) * radius,
                         std::sin(lat) * radius);
        }
    }
    // The poles are added after all the rows, north first. So the south pole's index is C * rows,
    // plus one only when a north pole exists.
    if (north)
        arrays.Point(0, 0, radius);
    if (south)
        arrays.Point(0, 0, -radius);
    arrays.GridQuads(0, C, rows, closes);
    if (north)
        arrays.Fan((rows - 1) * C, C, C * rows, closes);
    // The south fan starts from row 0 and uses the reversing flag, mirroring the north fan, which
    // is built on the last row without it.
    if (south)
        arrays.Fan(0, C, C * rows + north, closes, true);
    return arrays.Build(*mesh, nullptr);
}

void MT_PolySphere::DrawHandles(kglLorix& d, kglWorld&)
{
    DrawArc(d, RADIUS_HANDLE, startAngle, endAngle, radius);
}

// ---- MT_PolyPlane -----------------------------------------------------------------------------

MT_PolyPlane::MT_PolyPlane() : kglPolyPrimitive(planeClass, params, PARAM_COUNT)
{
    // The plane's handle records follow no size (-1). Among the corners, only C2 passes true as
    // the last flag.
    kglSetPolySizeParam(params[WIDTH], 15847, &width, false, 0, 10);
    kglSetPolySizeParam(params[HEIGHT], 15848, &height, false, 0, 10);
    kglSetIntParam(params[DIVISIONS_X], 15849, &divisionsX, 1, 10);
    kglSetIntParam(params[DIVISIONS_Y], 15850, &divisionsY, 1, 10);
    for (int c = 0; c < 4; c++)
        kglSetPolyHandleParam(params[C0 + c], 15851, &corners[c], -1, C0 + c == C2);
    for (int e = 0; e < 4; e++)
        kglSetPolyHandleParam(params[EDGE_03 + e], 17960 + uint32_t(e), &edgeHandles[e], -1, false);
}

// A corner moved keeps the diagonally opposite one; an edge handle moves its edge alone.
void MT_PolyPlane::FollowHandle(int index)
{
    kglVector4* c = corners;
    const kglVector4* edge = index >= EDGE_03 && index <= EDGE_01 ? &edgeHandles[index - EDGE_03] : nullptr;
    switch (index) {
        // A typed width or height moves the far corners from c0, which stays put. Width 2 with c0
        // at x 0 sets c1 and c2 to x 2.
        case WIDTH: c[1].x = c[2].x = c[0].x + width; break;
        case HEIGHT: c[2].y = c[3].y = c[0].y + height; break;
        // A dragged corner is flattened to z 0 and its two neighbours follow it along one axis
        // each, so the corners stay an axis-aligned rectangle. Moving c0 to (0.2, 0.1) sets c3.x
        // to 0.2 and c1.y to 0.1, and leaves c2 untouched.
        case C0: c[0].z = 0, c[3].x = c[0].x, c[1].y = c[0].y; break;
        case C1: c[1].z = 0, c[2].x = c[1].x, c[0].y = c[1].y; break;
        case C2: c[2].z = 0, c[1].x = c[2].x, c[3].y = c[2].y; break;
        case C3: c[3].z = 0, c[0].x = c[3].x, c[2].y = c[3].y; break;
        // An edge handle moves the two corners of its edge along one axis and sets the size from
        // them. With c1.x at 1, dragging EDGE_03 to x 0.25 makes width 0.75. These cases return
        // early, so no edge handle is recomputed, the dragged one included.
        case EDGE_03: c[0].x = c[3].x = edge->x, width = c[1].x - edge->x; return;
        case EDGE_12: c[1].x = c[2].x = edge->x, width = edge->x - c[0].x; return;
        case EDGE_32: c[2].y = c[3].y = edge->y, height = c[3].y - c[0].y; return;
        case EDGE_01: c[0].y = c[1].y = edge->y, height = c[3].y - edge->y; return;
        default: break;
    }
    // After a corner or size change the sizes are read back from the corners. They come out
    // negative when a corner passes its opposite one: c0.x at 1.5 with c1.x at 1 gives width -0.5.
    if (index >= WIDTH && index <= C3) {
        width = c[1].x - c[0].x;
        height = c[3].y - c[0].y;
    }
    // Each edge handle sits at the midpoint of its edge, in EDGE_03, EDGE_12, EDGE_32, EDGE_01
    // order, the same order as the index arithmetic at the top.
    edgeHandles[0] = (c[0] + c[3]) * 0.5;
    edgeHandles[1] = (c[1] + c[2]) * 0.5;
    edgeHandles[2] = (c[2] + c[3]) * 0.5;
    edgeHandles[3] = (c[0] + c[1]) * 0.5;
}

bool MT_PolyPlane::BuildMesh()
{
    // Points run column by column, ny + 1 to a column, so point (i, j) is at i * column + j. With
    // 2 by 1 divisions there are 6 points and the first quad is 2, 3, 1, 0.
    const uint32_t nx = uint32_t(divisionsX), ny = uint32_t(divisionsY), column = ny + 1;
    if (!arrays.Reserve((nx + 1) * column, nx * ny))
        return arrays.Build(*mesh, nullptr);
    for (uint32_t i = 0; i <= nx; i++)
        for (uint32_t j = 0; j <= ny; j++)
            arrays.Point(corners[0].x + i * width / nx, corners[0].y + j * height / ny, 0);
    for (uint32_t i = 0; i < nx; i++)
        for (uint32_t j = 0; j < ny; j++)
            arrays.Quad((i + 1) * column + j, (i + 1) * column + j + 1, i * column + j + 1, i * column + j);
    return arrays.Build(*mesh, nullptr);
}

void MT_PolyPlane::DrawHandles(kglLorix& d, kglWorld& world)
{
    for (int c = 0; c < 4; c++)
        DrawPoint(d, C0 + c, corners[c]);
    // The edge handles in the wide-line overlay that replaces the frame's point overlay.
    world.EndHighlight();
    world.BeginHighlight(3);
    d.SetLineWidth(kPolyEdgeHandleWidth);
    // Each edge handle is drawn over the middle of its edge, from 10% to 90% of the way, which
    // leaves the ends by the corners clear. kEdgeEnds lists the edges in EDGE_03 .. EDGE_01 order.
    static constexpr int kEdgeEnds[4][2] = {{0, 3}, {1, 2}, {3, 2}, {0, 1}};
    for (int e = 0; e < 4; e++) {
        const kglVector4& a = corners[kEdgeEnds[e][0]];
        const kglVector4& b = corners[kEdgeEnds[e][1]];
        // The pushed name is the handle's parameter index, so a pick on the line identifies that
        // edge handle.
        d.PushName(unsigned(EDGE_03 + e));
        d.BeginPrimitive(kglLX_Lines, 2);
        d.AddVertex(a + (b - a) * 0.1);
        d.AddVertex(a + (b - a) * 0.9);
        d.EndPrimitive();
        d.PopName();
    }
    // The standard width is restored so that drawing after the handles is not wide.
    d.SetLineWidth(1.0f);
}

// ---- MT_PolyTorus -----------------------------------------------------------------------------

MT_PolyTorus::MT_PolyTorus() : kglPolyPrimitive(torusClass, params, PARAM_COUNT)
{
    kglSetPolyAngleParam(params[START], 15865, &startAngle, 0, 360);
    kglSetPolyAngleParam(params[END], 15866, &endAngle, 0, 360);
    kglSetPolySizeParam(params[OUTER], 15869, &outer, true, 0, 20);
    kglSetPolySizeParam(params[WIDTH], 15867, &width, true, 0, 20);
    kglSetPolySizeParam(params[HEIGHT], 15868, &height, true, 0, 20);
    kglSetIntParam(params[SEGMENTS], 15870, &segments, 3, 20);
    kglSetIntParam(params[TUBE_SEGMENTS], 15871, &tubeSegments, 3, 20);
    kglSetPolyHandleParam(params[OUTER_HANDLE], 15872, &outerHandle, OUTER, true);
    // The inner handle is tied to WIDTH, not to a radius of its own; FollowHandle converts between
    // the two through outer.
    kglSetPolyHandleParam(params[INNER_HANDLE], 15873, &innerHandle, WIDTH, true);
    kglSetPolyHandleParam(params[HEIGHT_HANDLE], 15874, &heightHandle, HEIGHT, true);
    kglSetPolyHandleDirection(params[HEIGHT_HANDLE], kPolyUp);
}

void MT_PolyTorus::FollowHandle(int index)
{
    switch (index) {
        case OUTER_HANDLE: outer = FlattenHandle(outerHandle); break;
        case OUTER: outerHandle = kglPolyHandleAt(outerHandle, outer); break;
        // The inner handle sets width as outer minus its distance. With outer 1 and the handle at
        // distance 0.3, width becomes 0.7.
        case INNER_HANDLE: width = outer - FlattenHandle(innerHandle); break;
        case WIDTH: innerHandle = kglPolyHandleAt(innerHandle, outer - width); break;
        case HEIGHT_HANDLE: {
            // The tube is symmetric about z 0, so the handle's z is half the height: a z of 0.4
            // makes height 0.8.
            height = 2 * heightHandle.z;
            // Over the tube's centre line, in the direction it was dragged from the axis.
            const double z = heightHandle.z;
            heightHandle = kglPolyHandleAt({heightHandle.x, heightHandle.y, 0, heightHandle.w}, outer - width / 2);
            heightHandle.z = z;
            break;
        }
        // A typed height only changes the handle's z; its place in the plane stays where the last
        // drag left it.
        case HEIGHT: heightHandle.z = height / 2; break;
        default: break;
    }
}

bool MT_PolyTorus::BuildMesh()
{
    const bool closes = kglPolySweepCloses(startAngle, endAngle);
    const uint32_t C = kglPolyColumns(segments, closes), n = uint32_t(tubeSegments);
    // Each tube row i goes once round the cross-section, an ellipse with half-widths width / 2 and
    // height / 2 about radius centre. With outer 1 and width 0.5, centre is 0.75; row 0 lies at
    // radius 1 and the row halfway round lies at 0.5.
    const double centre = outer - width / 2;
    if (!arrays.Reserve(C * n, C * n + 1))
        return arrays.Build(*mesh, nullptr);
    for (uint32_t i = 0; i < n; i++) {
        const double p = i * 360.0 / n * kglPolyRadians;
        const double r = centre + width / 2 * std::cos(p), z = height / 2 * std::sin(p);
        for (uint32_t k = 0; k < C; k++) {
            const double t = SweepAngle(startAngle, endAngle, segments, k);
            arrays.Point(r * std::cos(t), r * std::sin(t), z);
        }
    }
    // The tube always closes on itself, so after the grid the last row is joined back to row 0.
    // When the sweep closes too, one more quad fills the corner between column C - 1 and column 0.
    arrays.GridQuads(0, C, n, closes);
    const uint32_t last = (n - 1) * C;
    for (uint32_t k = 0; k + 1 < C; k++)
        arrays.Quad(k, last + k, last + k + 1, k + 1);
    if (closes)
        arrays.Quad(0, C - 1, C * n - 1, last);
    return arrays.Build(*mesh, nullptr);
}

void MT_PolyTorus::DrawHandles(kglLorix& d, kglWorld&)
{
    DrawArc(d, INNER_HANDLE, startAngle, endAngle, outer - width);
    DrawArc(d, OUTER_HANDLE, startAngle, endAngle, outer);
    // The height handle's arc lies over the tube's centre line, at the handle's own z.
    DrawArc(d, HEIGHT_HANDLE, startAngle, endAngle, outer - width / 2, heightHandle.z);
}

// ---- MT_PolyCylinder --------------------------------------------------------------------------

MT_PolyCylinder::MT_PolyCylinder() : kglPolyPrimitive(cylinderClass, params, PARAM_COUNT)
{
    kglSetPolyAngleParam(params[START], 15878, &startAngle, 0, 360);
    kglSetPolyAngleParam(params[END], 15879, &endAngle, 0, 360);
    kglSetPolySizeParam(params[BOTTOM], 15881, &bottom, true, 0, 20);
    kglSetPolySizeParam(params[TOP], 15880, &top, true, 0, 20);
    kglSetPolySizeParam(params[HEIGHT], 15882, &height, true, 0, 20);
    kglSetIntParam(params[SEGMENTS], 15883, &segments, 3, 10);
    kglSetIntParam(params[HEIGHT_SEGMENTS], 15885, &heightSegments, 1, 10);
    kglSetIntParam(params[CAP_RINGS], 15884, &capRings, 1, 20);
    kglSetPolyHandleParam(params[BOTTOM_HANDLE], 15887, &bottomHandle, BOTTOM, true);
    kglSetPolyHandleParam(params[TOP_HANDLE], 15886, &topHandle, TOP, true);
    kglSetPolyHandleParam(params[HEIGHT_HANDLE], 15888, &heightHandle, HEIGHT, true);
    kglSetPolyHandleDirection(params[HEIGHT_HANDLE], kPolyUp);
    // Both cap labels are stored in capTexts, which the flags record points at.
    capTexts[0] = kglLoadString(15876);
    capTexts[1] = kglLoadString(15877);
    kglSetFlagsParam(params[CAPS], 15889, caps, capTexts, capStates, 2);
}

void MT_PolyCylinder::FollowHandle(int index)
{
    switch (index) {
        case BOTTOM_HANDLE: bottom = FlattenHandle(bottomHandle); break;
        case BOTTOM: bottomHandle = kglPolyHandleAt(bottomHandle, bottom); break;
        case TOP_HANDLE:
            // The top radius is read from the handle's distance to the axis, while the handle is
            // held on the top rim at z height.
            top = kglPolyAxisDistance(topHandle);
            topHandle.z = height;
            break;
        case TOP:
            // A typed top radius places the handle in the ground plane first and then lifts it
            // back to the height.
            topHandle.z = 0;
            topHandle = kglPolyHandleAt(topHandle, top);
            topHandle.z = height;
            break;
        case HEIGHT_HANDLE:
            // The height handle is held on the z axis, and its z is the height.
            heightHandle.x = heightHandle.y = 0;
            height = heightHandle.z;
            break;
        case HEIGHT: heightHandle = kglPolyHandleAt(heightHandle, height); break;
        default: break;
    }
}

bool MT_PolyCylinder::BuildMesh()
{
    // With both radii 0 there is nothing to build: skipChange is set and true is answered without
    // touching the mesh.
    if (top == 0 && bottom == 0) {
        skipChange = true;
        return true;
    }
    const bool closes = kglPolySweepCloses(startAngle, endAngle);
    const uint32_t C = kglPolyColumns(segments, closes), rows = uint32_t(heightSegments) + 1;
    if (!arrays.Reserve(C * rows, C * rows))
        return arrays.Build(*mesh, nullptr);
    for (uint32_t j = 0; j < rows; j++) {
        // Rows step evenly up to the height, and the radius runs linearly from bottom to top.
        // Bottom 1, top 0.5, height 2 and 2 height segments give rows at z 0, 1 and 2 with radii
        // 1, 0.75 and 0.5.
        const double z = j * height / heightSegments;
        // A wall of no height stands on the bottom circle.
        const double r = height != 0 ? bottom + z * (top - bottom) / height : bottom;
        for (uint32_t k = 0; k < C; k++) {
            const double t = SweepAngle(startAngle, endAngle, segments, k);
            arrays.Point(r * std::cos(t), r * std::sin(t), z);
        }
    }
    arrays.GridQuads(0, C, rows, closes);
    // The wall is built into the mesh first and each cap is merged onto it afterwards. A wall that
    // fails stops before any cap is added.
    if (!arrays.Build(*mesh, nullptr))
        return false;
    // A cap is added only when its flag is on and its radius reaches 0.01, so the point of a cone
    // gets none. caps[0] is the top, at z height; caps[1] is the bottom, at z 0 and reversed.
    if (caps[0] && top >= kPolyCapRadius && !AddCap(top, height, false))
        return false;
    if (caps[1] && bottom >= kPolyCapRadius && !AddCap(bottom, 0, true))
        return false;
    return true;
}

// The caps stay pieces of their own beside the wall, their border points on the wall's.
bool MT_PolyCylinder::AddCap(double r, double z, bool reversed)
{
    // If the allocation fails, cap is null and added stays false.
    auto* cap = new (std::nothrow) kglLKLD_PolyMesh;
    const bool closes = kglPolySweepCloses(startAngle, endAngle);
    const uint32_t C = kglPolyColumns(segments, closes), q = uint32_t(capRings);
    kglPolyArrays capArrays;
    bool added = cap && capArrays.Reserve(C * q + 1, C * q + C);
    if (added) {
        for (uint32_t i = 0; i < q; i++) {
            // Cap rings step in from r to r / q, and the innermost ring meets the centre point
            // through the fan. With r 1 and 2 rings, the rings lie at 1 and 0.5.
            const double ring = r - i * r / q;
            for (uint32_t k = 0; k < C; k++) {
                const double t = SweepAngle(startAngle, endAngle, segments, k);
                capArrays.Point(ring * std::cos(t), ring * std::sin(t), 0);
            }
        }
        capArrays.Point(0, 0, 0);
        capArrays.GridQuads(0, C, q, closes, reversed);
        capArrays.Fan((q - 1) * C, C, C * q, closes, reversed);
        // The cap is built at z 0 and raised to z by the matrix given to Build.
        kglMatrix44 raised;
        raised.Translate({0, 0, z, 1});
        added = capArrays.Build(*cap, &raised) && mesh->Merge(cap, 0, 1, nullptr);
    }
    // The cap mesh is deleted here whether or not Merge succeeded.
    delete cap;
    // Any failure clears the whole result, the wall and any earlier cap included, and answers
    // false, which BuildMesh passes on.
    if (!added)
        mesh->Clear();
    return added;
}

void MT_PolyCylinder::DrawHandles(kglLorix& d, kglWorld&)
{
    // The top arc is drawn at the height and the bottom arc at z 0; the height handle is drawn as
    // a point.
    DrawArc(d, TOP_HANDLE, startAngle, endAngle, top, height);
    DrawArc(d, BOTTOM_HANDLE, startAngle, endAngle, bottom);
    DrawPoint(d, HEIGHT_HANDLE, heightHandle);
}
