// The circle about a given centre that touches a curve's tangent line: its radius is the
// centre's distance from the line, angle 0 runs along the line and the touching point sits at
// 270 degrees. The leaf takes the curve leaf's local matrix.
#include <cmath>

#include "core/kglMatrix44.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "scene/kglLeaf.h"
#include "tools/curves/MT_CircleTan.h"

namespace {

const kglCurveToolClass circlePtTanClass{7, 16174, 9009, "icoCirclePtTan", 19051, 3, 0, false, true, false, 0};

}  // namespace

MT_CirclePtTan::MT_CirclePtTan() : kglTangentCircleTool(circlePtTanClass, params, PARAM_COUNT, {CURVE})
{
    kglSetCurveParam(params[CURVE], 16167);
    kglSetPointParam(params[CENTRE], 16165, MTP_FLAG_INPUT, &centre);
    kglSetDoubleParam(params[RADIUS], 16166, MTP_FLAG_NO_SLIDER, &radius, 0.1, 1.0);
    SetAngleParams(&params[START], 16168);
    SetHandleParams(&params[START_HANDLE], 16170, START);
}

// Coinciding control points, or a centre on the line, leave no radius: the curve stays empty.
kglRebuild MT_CirclePtTan::Rebuild(int index)
{
    StartRebuild(index, COUNT);
    kglLeaf* curve = Input(0);
    if (!curve)
        return kglRebuild::Rebuilt;
    kglVector4 l0, l1;
    if (kglCurveLine line = kglLeafCurveLine(curve, l0, l1); line != kglCurveLine::Found)
        return line == kglCurveLine::NoCurve ? kglRebuild::Kept : kglRebuild::Rebuilt;
    resultLeaf->matrix = curve->matrix;
    const kglVector4 along = l1 - l0, toCentre = centre - l0;
    const double length = kglLength3(along);
    radius = 0;
    if (length > 1e-7) {
        const double foot = kglVec3Dot(toCentre, along) / length;
        radius = std::sqrt(std::fmax(kglVec3Dot(toCentre, toCentre) - foot * foot, 0.0));
    }
    frame.SetIdentity();
    frame.MultiplyFrame(centre, along, toCentre);
    CircleIntoDesc();
    PlaneHandles(index, START_HANDLE, END_HANDLE);
    return kglRebuild::Rebuilt;
}

bool MT_CirclePtTan::HandlePosition(int param, int, kglVector4& position) const
{
    if (param == CENTRE)
        position = centre;
    return true;
}

void MT_CirclePtTan::DrawHandles(kglLorix& d, kglWorld& world)
{
    DrawPlaneHandles(d, world, CENTRE, centre, START_HANDLE);
}

intptr_t MT_CirclePtTan::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    if (message != MT_MSG_COPY_MATRIX)
        return kglTangentCircleTool::Answer(message, a, b);
    CopyMatrix(int(a), START_HANDLE, END_HANDLE);
    return 1;
}
