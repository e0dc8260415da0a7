// The chamfer: the corner of the two picked lines found in the plane they span, the side of
// each kept where it was picked, and the segment at the distance from the corner along both.
#include <cmath>

#include "core/kglLinePlane.h"
#include "core/kglMatrix44.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "tools/curves/MT_Segm.h"
#include "tools/curves/kglSegmentWriter.h"

namespace {

const kglCurveToolClass smuClass{
    26, 16048, 9008, "icoSegmSmu", kglSegmentNameText, kglSegmentCounterTool, 0, false, true, false, 0};
constexpr uint32_t kPickPoint = MTP_FLAG_INPUT | MTP_FLAG_MOVE_ON_INPUT;
// The lines' own intersection answers for parallel lines too; they are told apart by its
// determinant bound.
constexpr double kParallel = 1e-6;

// The chamfer's end on one segment (its ends in world coordinates): at distance d from the
// corner towards the segment's end on the side of the pick. An end on the corner gives no
// direction, so the other end is taken; false when both lie on it.
bool ChamferEnd(const kglVector4& corner, const kglVector4 (&ends)[2], const kglVector4& pick, double d,
                kglVector4& out)
{
    const kglVector4 along = ends[0] - corner;
    double t = 0;
    kglProjectPointOnLine(&corner, &along, &pick, nullptr, &t);
    const int chosen = t > 0 ? 0 : 1;
    kglVector4 away = ends[chosen] - corner;
    if (away.Normalize() <= kglVectorTolerance) {
        away = ends[1 - chosen] - corner;
        if (away.Normalize() <= kglVectorTolerance)
            return false;
    }
    out = corner + away * d;
    return true;
}

}  // namespace

double MT_SegmSmu::rememberedDistance = 2.0;

MT_SegmSmu::MT_SegmSmu()
    : kglSegmentTool(smuClass, params, PARAM_COUNT), distance(rememberedDistance),
      inputs(*this, params, {FIRST, SECOND})
{
    kglSetCurveParam(params[FIRST], 16041);
    kglSetPointParam(params[Q1], 16042, kPickPoint, &q1);
    kglSetCurveParam(params[SECOND], 16043);
    kglSetPointParam(params[Q2], 16044, kPickPoint, &q2);
    kglSetDoubleParam(params[DISTANCE], 16045, 0, &distance, 0.1, 1.0);
    kglSetBounds(params[DISTANCE], true, 0, true, 10.0);
    kglSetPointParam(params[A], 16046, MTP_FLAG_NO_SLIDER, &a);
    kglSetPointParam(params[B], 16047, MTP_FLAG_NO_SLIDER, &b);
}

// The ends are written in world coordinates, so the leaf stays where the world is.
void MT_SegmSmu::LeafMade()
{
    resultLeaf->matrix.SetIdentity();
}

kglRebuild MT_SegmSmu::Rebuild(int index)
{
    const unsigned linked = inputs.Link(*server, index);
    if (pickedAt && (linked & 1))
        q1 = *pickedAt;
    if (pickedAt && (linked & 2))
        q2 = *pickedAt;
    kglLeaf* leaves[2] = {inputs.Curve(0), inputs.Curve(1)};
    kglVector4 ends[2][2];
    for (int i = 0; i < 2; i++) {
        if (!leaves[i] || kglLeafCurveLine(leaves[i], ends[i][0], ends[i][1]) != kglCurveLine::Found) {
            desc->Clear();
            return kglRebuild::Rebuilt;
        }
        kglMatrix44 global;
        leaves[i]->GetGlobalMatrix(&global, 0);
        global.TransformPointsInPlace(ends[i], 2);
    }
    const bool found = Corner(ends[0], ends[1]);
    rememberedDistance = distance;
    if (!found || !Write(a, b))
        desc->Clear();
    return kglRebuild::Rebuilt;
}

bool MT_SegmSmu::Corner(const kglVector4 (&first)[2], const kglVector4 (&second)[2])
{
    kglMatrix44 frame, toPlane;
    frame.MultiplyFrame(first[0], first[1] - first[0], second[1] - second[0]);
    frame.Invert(toPlane);
    kglVector4 local[4] = {first[0], first[1], second[0], second[1]};
    toPlane.TransformPointsInPlace(local, 4);
    const kglVector2 p1{local[0].x, local[0].y}, p2{local[2].x, local[2].y};
    const kglVector2 d1{local[1].x - p1.x, local[1].y - p1.y}, d2{local[3].x - p2.x, local[3].y - p2.y};
    if (!(std::fabs(d2.x * -d1.y - d2.y * -d1.x) >= kParallel))
        return false;
    kglVector2 crossing;
    kglIntersectLines2D(&p1, &d1, &p2, &d2, nullptr, nullptr, &crossing);
    kglVector4 corner{crossing.x, crossing.y, 0, 1};
    frame.TransformPointsInPlace(&corner, 1);
    kglVector4 ends[2];
    if (!ChamferEnd(corner, first, q1, distance, ends[0]) || !ChamferEnd(corner, second, q2, distance, ends[1]) ||
        !kglFinite3(ends[0]) || !kglFinite3(ends[1]))
        return false;
    a = ends[0];
    b = ends[1];
    return true;
}

// Every handle is answered; only the picks' have a position.
bool MT_SegmSmu::HandlePosition(int param, int, kglVector4& position) const
{
    kglHandlePoint({{Q1, &q1}, {Q2, &q2}}, param, position);
    return true;
}

void MT_SegmSmu::DrawHandles(kglLorix& d, kglWorld& world)
{
    kglDrawHandlePoints(d, world, {{Q1, &q1}, {Q2, &q2}});
}

intptr_t MT_SegmSmu::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    static int32_t lengthParams[] = {DISTANCE, -1};
    switch (message) {
        case MT_MSG_COPY_MATRIX: return CopyMatrixToWorld();
        case MT_MSG_LENGTH_PARAMS: return kglMsgArg(lengthParams);
        case MT_MSG_INPUT_DELETED: inputs.Deleted(reinterpret_cast<kglNode*>(a)); return 0;
        default: return kglSegmentTool::Answer(message, a, b);
    }
}
