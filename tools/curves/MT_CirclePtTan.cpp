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

MT_CirclePtTan::MT_CirclePtTan() : kglTangentCircleTool(circlePtTanClass, params, PARAM_COUNT, 1)
{
    SetCurveParam(params[CURVE], 16167);
    kglSetPointParam(params[CENTRE], 16165, MTP_FLAG_INPUT, &centre);
    kglSetDoubleParam(params[RADIUS], 16166, MTP_FLAG_NO_SLIDER, &radius, 0.1, 1.0);
    for (int i = 0; i < 2; i++) {
        kglSetDoubleParam(params[START + i], 16168 + i, 0, i ? &end : &start, 1.0, 5.0);
        kglSetBounds(params[START + i], true, 0, true, 360);
    }
    kglSetPointParam(params[START_HANDLE], 16170, MTP_FLAG_HIDDEN, &startHandle, START);
    kglSetPointParam(params[END_HANDLE], 16171, MTP_FLAG_HIDDEN, &endHandle, END);
    kglSetRepresentationParam(params[REPRESENTATION], 16172, representation);
    kglSetIntParam(params[COUNT], 16173, &pointCount, 3, 16);
}

// Coinciding control points, or a centre on the line, leave no radius: the curve stays empty.
kglRebuild MT_CirclePtTan::Rebuild(int index)
{
    if (index == COUNT)
        CapCount(pointCount);
    if (index == CURVE || index == -1)
        LinkInput(0, params[CURVE]);
    desc->Clear();
    kglLeaf* curve = Input(0);
    if (!curve)
        return kglRebuild::Rebuilt;
    kglVector4 l0, l1;
    if (Line line = TangentLine(curve, l0, l1); line != Line::Found)
        return line == Line::NoCurve ? kglRebuild::Kept : kglRebuild::Rebuilt;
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

void MT_CirclePtTan::AddSnapPoints(kglFastMesh<kglVector4>& list) const
{
    list.Append(OnCircle(0, 0));
}

void MT_CirclePtTan::DrawHandles(kglLorix& d, kglWorld& world)
{
    world.BeginHighlight(1);
    kglDrawHandlePoint(d, CENTRE, centre);
    world.EndHighlight();
    world.BeginHighlight(4);
    DrawPlaneHandles(d, START_HANDLE, END_HANDLE);
    world.EndHighlight();
}

intptr_t MT_CirclePtTan::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    switch (message) {
        case MT_MSG_INPUT_DELETED: {
            static const int curve[] = {CURVE};
            InputDeleted(reinterpret_cast<kglNode*>(a), params, curve, 1);
            return 0;
        }
        case MT_MSG_COPY_MATRIX: CopyMatrix(int(a), START_HANDLE, END_HANDLE); return 1;
        default: return kglTangentCircleTool::Answer(message, a, b);
    }
}
