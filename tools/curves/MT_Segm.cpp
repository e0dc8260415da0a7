// The two-point segment and the segments from a point to a picked segment: the end points from
// the parameters and the picked line, written by the segment writer.
#include "tools/curves/MT_Segm.h"

#include "core/kglLinePlane.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "tools/curves/kglSegmentWriter.h"

namespace {

// The flags of the parallel tool's two computed end points: no slider and, unlike the picked
// point, no MTP_FLAG_INPUT.
constexpr uint32_t kOutput = MTP_FLAG_NO_SLIDER;

// Each record starts with the tool's id, the same as its kToolId. All three use kglSegmentNameText
// and kglSegmentCounterTool, so their leaves are named from one counter.
const kglCurveToolClass segmClass{
    23, 16032, 9008, "icoSegm", kglSegmentNameText, kglSegmentCounterTool, -1, false, true, true, 0};
const kglCurveToolClass normSegmClass{
    24, 16035, 9008, "icoSegmPtNormSegm", kglSegmentNameText, kglSegmentCounterTool, 0, false, true, false, 0};
const kglCurveToolClass parallSegmClass{
    25, 16040, 9008, "icoSegmPtParallSegm", kglSegmentNameText, kglSegmentCounterTool, 0, false, true, false, 0};

}  // namespace

// The snap point is the midpoint of whatever pair the concrete tool's Ends reports.
void kglSegmentTool::AddSnapPoints(kglFastMesh<kglVector4>& list) const
{
    kglVector4 a, b;
    Ends(a, b);
    list.Append((a + b) * 0.5);
}

// Only snap-point drawing is handled here; every other message goes to DefaultProc.
intptr_t kglSegmentTool::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    if (message != MT_MSG_DRAW_SNAP_POINTS)
        return DefaultProc(message, a, b);
    DrawSnapPoints();
    return 0;
}

// Every segment tool writes through this one call into its own curve description, so all results
// are written the same way.
bool kglSegmentTool::Write(const kglVector4& a, const kglVector4& b)
{
    return kglWriteSegment(*desc, a, b);
}

MT_Segm::MT_Segm() : kglSegmentTool(segmClass, params, PARAM_COUNT)
{
    kglSetPointParam(params[P1], 16030, MTP_FLAG_INPUT, &p1);
    kglSetPointParam(params[P2], 16031, MTP_FLAG_INPUT, &p2);
}

// Until P2 is given, P2 copies P1, so the first click writes a segment of zero length at P1. When
// the writer fails, the tool returns Kept and the matrix is not copied to the world.
kglRebuild MT_Segm::Rebuild(int index)
{
    // Nothing here clears the flag, and LeafGiven also sets it, so a tool made from an existing
    // leaf keeps its own P2.
    if (index == P2)
        secondGiven = 1;
    if (!secondGiven)
        p2 = p1;
    if (!Write(p1, p2))
        return kglRebuild::Kept;
    CopyMatrixToWorld();
    return kglRebuild::Rebuilt;
}

bool MT_Segm::HandlePosition(int param, int, kglVector4& position) const
{
    return kglHandlePoint({{P1, &p1}, {P2, &p2}}, param, position);
}

void MT_Segm::DrawHandles(kglLorix& d, kglWorld& world)
{
    kglDrawHandlePoints(d, world, {{P2, &p2}, {P1, &p1}});
}

intptr_t MT_Segm::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    if (message != MT_MSG_COPY_MATRIX)
        return kglSegmentTool::Answer(message, a, b);
    CopyMatrixToWorld();
    return 0;
}

// inputs follows only the SEGMENT parameter. The point is a plain parameter.
kglPickedSegmentTool::kglPickedSegmentTool(const kglCurveToolClass& toolClass, kglMTParameter* params,
                                           int32_t paramCount)
    : kglSegmentTool(toolClass, params, paramCount), inputs(*this, params, {SEGMENT})
{
}

// The constructors of the derived tools call this, because their params arrays exist only there.
void kglPickedSegmentTool::SetPickParams(kglMTParameter* params, uint32_t segmentText, uint32_t pointText)
{
    kglSetCurveParam(params[SEGMENT], segmentText);
    kglSetPointParam(params[POINT], pointText, MTP_FLAG_INPUT, &p);
}

// The leaf takes the picked segment's placement at the first rebuild that finds one.
void kglPickedSegmentTool::LeafMade()
{
    // Identity until Rebuild finds a segment and copies its matrix.
    resultLeaf->matrix.SetIdentity();
}

kglRebuild kglPickedSegmentTool::Rebuild(int index)
{
    RefreshPage();
    // The link is renewed only when the segment parameter changed or on a full rebuild (-1).
    if (index == SEGMENT || index == -1)
        inputs.Link(*server, SEGMENT);
    kglLeaf* segment = inputs.Curve(0);
    kglVector4 q1, q2;
    // With no segment, or one that is not a line, the foot falls back to P and the curve is
    // emptied. This still counts as Rebuilt.
    if (!segment || kglLeafCurveLine(segment, q1, q2) != kglCurveLine::Found) {
        foot = p;
        desc->Clear();
        return kglRebuild::Rebuilt;
    }
    resultLeaf->matrix = segment->matrix;
    const kglVector4 along = q2 - q1;
    // Projects P onto the line through q1 along q2 - q1. For example, q1 = (0,0,0), q2 = (2,0,0)
    // and P = (1,3,0) give a foot of (1,0,0).
    kglProjectPointOnLine(&q1, &along, &p, &foot, nullptr);
    // The projection's w is not relied on, so it is reset to 1 to keep foot a point.
    foot.w = 1;
    Place(q1, q2);
    return kglRebuild::Rebuilt;
}

// Every handle is answered; only the point's has a position.
bool kglPickedSegmentTool::HandlePosition(int param, int, kglVector4& position) const
{
    // The result is ignored, so handles other than the point are still claimed.
    kglHandlePoint({{POINT, &p}}, param, position);
    return true;
}

void kglPickedSegmentTool::DrawHandles(kglLorix& d, kglWorld& world)
{
    kglDrawHandlePoints(d, world, {{POINT, &p}});
}

intptr_t kglPickedSegmentTool::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    switch (message) {
        case MT_MSG_COPY_MATRIX: return CopyMatrixToWorld();
        // a carries the deleted node, which inputs stops following.
        case MT_MSG_INPUT_DELETED: inputs.Deleted(reinterpret_cast<kglNode*>(a)); return 0;
        default: return kglSegmentTool::Answer(message, a, b);
    }
}

MT_SegmPtNormSegm::MT_SegmPtNormSegm() : kglPickedSegmentTool(normSegmClass, params, PARAM_COUNT)
{
    SetPickParams(params, 16034, 16033);
}

void MT_SegmPtNormSegm::Place(const kglVector4&, const kglVector4&)
{
    // Writes from P to its foot, the same pair Ends reports, so the snap midpoint lies on the
    // written segment.
    Write(p, foot);
}

MT_SegmPtParallSegm::MT_SegmPtParallSegm()
    : kglPickedSegmentTool(parallSegmClass, params, PARAM_COUNT)
{
    SetPickParams(params, 16037, 16036);
    kglSetPointParam(params[A], 16038, kOutput, &a);
    kglSetPointParam(params[B], 16039, kOutput, &b);
}

// The picked segment moved by P - F keeps its length and direction.
void MT_SegmPtParallSegm::Place(const kglVector4& q1, const kglVector4& q2)
{
    // With the numbers above, a = (1,3,0) + (-1,0,0) = (0,3,0) and b = (2,3,0). This is the picked
    // segment moved up by 3.
    a = p + (q1 - foot);
    b = p + (q2 - foot);
    Write(a, b);
}
