// The centre, angle and bisector segments: each tool's step between its points and numbers,
// and the common recompute that writes the segment.
#include "tools/curves/MT_SegmC.h"

#include <algorithm>
#include <cmath>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglLinePlane.h"
#include "core/kglMatrix44.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"
#include "tools/curves/kglSegmentWriter.h"

namespace {

// These records use the same name text and counter tool as the segment tools, so the three angled
// tools also take their names from that counter.
const kglCurveToolClass segmCClass{
    169, 17068, 9008, "icoSegmC", kglSegmentNameText, kglSegmentCounterTool, 1, true, true, true, 0};
const kglCurveToolClass segmAClass{
    170, 17074, 9008, "icoSegmA", kglSegmentNameText, kglSegmentCounterTool, 1, true, true, true, 0};
const kglCurveToolClass bisectorClass{
    175, 17161, 9008, "icoSegmBisector", kglSegmentNameText, kglSegmentCounterTool, 1, true, true, true, 0};
// The length below which a direction is too short to give a polar angle.
constexpr double kShortest = 1e-6;

// The angle between two unit vectors whose dot product is c, in degrees; rounding never takes c
// out of acos's domain.
double AngleOfCosine(double c)
{
    // The clamp keeps a rounded dot product such as 1.0000000000000002 from making acos return
    // NaN.
    return std::acos(std::clamp(c, -1.0, 1.0)) * kglRadToDeg;
}

// The azimuth and polar angle of d, whose length is `size`; a length below the shortest gives
// a polar angle of 0.
void AnglesOf(const kglVector4& d, double size, double& theta, double& phi)
{
    // The size passed in is the tool's length, which for the centre tool is twice |d|. For
    // example, d = (1,1,0) gives theta 45 and phi 90, and d = (0,0,1) gives theta 0 and phi 0.
    phi = size >= kShortest ? AngleOfCosine(d.z / kglLength3(d)) : 0;
    theta = std::atan2(d.y, d.x) * kglRadToDeg;
}

void SetLengthParam(kglMTParameter& p, uint32_t labelText, double* value)
{
    // Lengths step by 0.1 and 1.0 and are given the -10 to 10 bounds.
    kglSetDoubleParam(p, labelText, 0, value, 0.1, 1.0);
    kglSetBounds(p, false, -10, false, 10);
}

// Angles step by 1 and 5. Bounded angles get -360 to 360; the others get 0 to 360.
void SetAngleParam(kglMTParameter& p, uint32_t labelText, uint32_t flags, double* value, bool bounded)
{
    kglSetDoubleParam(p, labelText, flags, value, 1.0, 5.0);
    if (bounded)
        kglSetBounds(p, true, -360, true, 360);
    else
        kglSetBounds(p, false, 0, false, 360);
}

}  // namespace

// theta is measured in the xy-plane from +x, and phi from +z. For example, theta 90 and phi 90
// give (0,1,0). The unit result is what the tools scale by a length.
kglVector4 kglSegmentDirection(double theta, double phi)
{
    const double t = theta * kglDegToRad, p = phi * kglDegToRad;
    return {std::cos(t) * std::sin(p), std::sin(t) * std::sin(p), std::cos(p), 1};
}

// Step runs first, so the points and numbers agree before the ends are read and written.
// RefreshPage then shows the updated numbers. The result is always Rebuilt, whatever the writer
// returns.
kglRebuild kglAngledSegmentTool::Rebuild(int index)
{
    Step(index);
    kglVector4 a, b;
    Ends(a, b);
    kglWriteSegment(*desc, a, b);
    RefreshPage();
    resultLeaf->SendKernel(LK_MSG_INVALIDATE);
    CopyMatrixToWorld();
    return kglRebuild::Rebuilt;
}

intptr_t kglAngledSegmentTool::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    if (message != MT_MSG_COPY_MATRIX)
        return DefaultProc(message, a, b);
    CopyMatrixToWorld();
    return 0;
}

MT_SegmC::MT_SegmC() : kglAngledSegmentTool(segmCClass, params, PARAM_COUNT)
{
    // Only the end is an input here; the centre is set without MTP_FLAG_INPUT.
    kglSetPointParam(params[CENTRE], 17063, 0, &centre);
    kglSetPointParam(params[END], 17064, MTP_FLAG_INPUT, &end);
    SetLengthParam(params[LENGTH], 17065, &length);
    SetAngleParam(params[THETA], 17066, 0, &theta, false);
    SetAngleParam(params[PHI], 17067, 0, &phi, false);
}

// Until the end is given the segment is the single point C.
void MT_SegmC::Step(int index)
{
    if (index == END)
        endGiven = 1;
    if (!endGiven)
        end = centre;
    switch (index) {
        case CENTRE:
        case END:
        case -1: {
            // The end is half the segment away from the centre. For example, centre (0,0,0) and
            // end (0,0,3) give length 6, theta 0 and phi 0, with ends (0,0,-3) and (0,0,3).
            const kglVector4 d = end - centre;
            length = 2 * kglLength3(d);
            AnglesOf(d, length, theta, phi);
            break;
        }
        // The end keeps its direction and moves to half the new length. kglUnitOrSame leaves a
        // zero direction as it is.
        case LENGTH: end = centre + kglUnitOrSame(end - centre) * (length / 2); break;
        case THETA:
        case PHI: end = centre + kglSegmentDirection(theta, phi) * (length / 2); break;
        default: break;
    }
}

void MT_SegmC::Ends(kglVector4& a, kglVector4& b) const
{
    // The first end is the end mirrored through the centre.
    a = centre * 2 - end;
    b = end;
}

bool MT_SegmC::HandlePosition(int param, int, kglVector4& position) const
{
    return kglHandlePoint({{CENTRE, &centre}, {END, &end}}, param, position);
}

void MT_SegmC::DrawHandles(kglLorix& d, kglWorld& world)
{
    kglDrawHandlePoints(d, world, {{CENTRE, &centre}, {END, &end}});
}

MT_SegmA::MT_SegmA() : kglAngledSegmentTool(segmAClass, params, PARAM_COUNT)
{
    // Here theta is the input. The bounded angles allow negative values.
    SetAngleParam(params[THETA], 17072, MTP_FLAG_INPUT, &theta, true);
    SetAngleParam(params[PHI], 17073, 0, &phi, true);
    kglSetPointParam(params[START], 17069, 0, &start);
    kglSetPointParam(params[END], 17070, MTP_FLAG_INPUT, &end, LENGTH);
    SetLengthParam(params[LENGTH], 17071, &length);
}

// Before the end is first given it slides along the current direction while dragged; afterwards
// it moves freely and the angles and length follow it.
void MT_SegmA::Step(int index)
{
    // The end counts as given only once a drag ends (MT_MSG_CHANGED) or a length is typed. While
    // it is still being dragged (changing), it stays unplaced.
    if (index == LENGTH || (index == END && changeMessage == MT_MSG_CHANGED))
        endGiven = 1;
    const kglVector4 along = kglSegmentDirection(theta, phi);
    if (!endGiven && index == END) {
        // Sliding the end onto the line from the start along the current angles keeps the
        // direction fixed.
        kglProjectPointOnLine(&start, &along, &end, &end, nullptr);
        end.w = 1;
    } else if (!endGiven || index == LENGTH || index == THETA || index == PHI || index == START) {
        // Rebuilds the end from the start, the direction and the full length. Unlike the centre
        // tool, there is no halving here.
        end = start + along * length;
    }
    // Only a moved end or a full rebuild changes the numbers. For example, start (0,0,0) and end
    // (0,2,0) give length 2, theta 90 and phi 90.
    if (index == END || index == -1) {
        const kglVector4 d = end - start;
        length = kglLength3(d);
        AnglesOf(d, length, theta, phi);
    }
}

bool MT_SegmA::HandlePosition(int param, int, kglVector4& position) const
{
    return kglHandlePoint({{START, &start}, {END, &end}}, param, position);
}

void MT_SegmA::DrawHandles(kglLorix& d, kglWorld& world)
{
    kglDrawHandlePoints(d, world, {{START, &start}, {END, &end}});
}

MT_SegmBisector::MT_SegmBisector() : kglAngledSegmentTool(bisectorClass, params, PARAM_COUNT)
{
    kglSetPointParam(params[VERTEX], 17155, 0, &vertex);
    kglSetPointParam(params[SIDE_A], 17156, MTP_FLAG_INPUT, &sideA);
    // Both sides share one label text.
    kglSetPointParam(params[SIDE_B], 17156, MTP_FLAG_INPUT, &sideB);
    kglSetPointParam(params[END], 17158, MTP_FLAG_INPUT, &end);
    SetLengthParam(params[LENGTH], 17159, &length);
    // The opening has no slider, so it is shown as a number.
    kglSetDoubleParam(params[OPENING], 17160, MTP_FLAG_NO_SLIDER, &opening, 1.0, 5.0);
    kglSetBounds(params[OPENING], false, 0, false, 360);
}

// The vertex and the end each slide along the bisector line; the sides turn it. Coincident or
// opposite sides leave a zero direction, and the end stays on the vertex.
void MT_SegmBisector::Step(int index)
{
    if (index == END)
        endGiven = 1;
    if (!endGiven)
        end = vertex;
    switch (index) {
        // The end moves along the bisector from the vertex.
        case LENGTH: end = vertex + direction * length; break;
        case VERTEX: {
            const kglVector4 back = -direction;
            // The vertex is projected onto the line through the end along the reversed bisector.
            // The line is kept and only the length changes.
            kglProjectPointOnLine(&end, &back, &vertex, &vertex, nullptr);
            vertex.w = 1;
            length = kglLength3(end - vertex);
            break;
        }
        case END:
            // The end is projected onto the line from the vertex along the bisector, so it cannot
            // leave it.
            kglProjectPointOnLine(&vertex, &direction, &end, &end, nullptr);
            end.w = 1;
            length = kglLength3(end - vertex);
            break;
        case SIDE_A:
        case SIDE_B:
        case -1: {
            // For example, sides at vertex + (2,0,0) and vertex + (0,3,0) give u = (1,0,0) and w =
            // (0,1,0). The opening is then 90, and the direction is about (0.707,0.707,0).
            const kglVector4 u = kglUnitOrSame(sideA - vertex), w = kglUnitOrSame(sideB - vertex);
            opening = AngleOfCosine(kglVec3Dot(u, w));
            direction = kglUnitOrSame(u + w);
            // A change of side moves the end to keep the length along the new bisector, even
            // before the end has been given.
            end = vertex + direction * length;
            break;
        }
        default: break;
    }
}

bool MT_SegmBisector::HandlePosition(int param, int, kglVector4& position) const
{
    return kglHandlePoint({{VERTEX, &vertex}, {SIDE_A, &sideA}, {SIDE_B, &sideB}, {END, &end}}, param, position);
}

void MT_SegmBisector::AddSnapPoints(kglFastMesh<kglVector4>& list) const
{
    // The snap points are the midpoints of the two arms, not of the written segment.
    list.Append((vertex + sideA) * 0.5);
    list.Append((vertex + sideB) * 0.5);
}

void MT_SegmBisector::DrawFeedback(kglLorix& d, kglWorld& world)
{
    world.BeginHighlight(5);
    // Draws the two arms as one strip: sideA to the vertex, then to sideB.
    d.BeginPrimitive(kglLX_LineStrip, 3);
    for (const kglVector4* p : {&sideA, &vertex, &sideB})
        d.AddVertex(*p);
    d.EndPrimitive();
    world.EndHighlight();
}

void MT_SegmBisector::DrawHandles(kglLorix& d, kglWorld& world)
{
    kglDrawHandlePoints(d, world, {{VERTEX, &vertex}, {END, &end}, {SIDE_A, &sideA}, {SIDE_B, &sideB}});
}

// A click outside the handles starts the end's input again while the handles show.
intptr_t MT_SegmBisector::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    switch (message) {
        // While the tool is interactive, the end parameter is reported; otherwise the answer is
        // -1.
        case MT_MSG_SELECTION_LIST: return server && server->IsToolInteractive(this) ? END : -1;
        case MT_MSG_DRAW_SNAP_POINTS: DrawSnapPoints(); return 0;
        default: return kglAngledSegmentTool::Answer(message, a, b);
    }
}
