// The surface of rotation: following the picked curve leaf, the angle handles and axis choices,
// turning each curve with the NURBS spin, and the handles drawn about the axis.
#include "tools/surfaces/MT_SurfRev.h"

#include <algorithm>
#include <cmath>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglLinePlane.h"
#include "core/kglMatrix44.h"
#include "leaves/kglNurbsKernel.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNURBS.h"
#include "nurbs/kglNURBSDrawCallback.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafFilter.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglMain.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"

namespace {

constexpr uint32_t kRevNameText = 15512, kRevSubgroupText = 9031;
constexpr double kRevDegToRad = 0.01745329251994, kRevRadToDeg = 57.29577951308;
// Handles closer than this to the axis in the x-y plane have no usable direction, so they keep the
// angle they had.
constexpr double kRevOnAxis = 1e-7;

const kglCurveToolClass revClass{MT_SurfRev::kToolId, kRevNameText, kRevSubgroupText, "icoSurfRev", 0,
                                 MT_SurfRev::kToolId, 0, false, false, false, 0, kglCurveToolSurfaceKind,
                                 MT_KIND_SURFACE, kglSurfacesGroupText};

// Filter for the CURVE parameter: only leaves of the curve tool's kind can be picked.
kglLeafFilter revCurveKinds[1] = {{0, kglCurveToolCurveKind, 0}};

kglVector4 OnUnitCircle(double degrees)
{
    // The point at that angle on the unit circle in z = 0 with w = 1. For example, 90 degrees
    // gives about (0, 1, 0, 1).
    return {std::cos(degrees * kRevDegToRad), std::sin(degrees * kRevDegToRad), 0, 1};
}

// The handle's angle in degrees, [0, 360) for the start handle and (0, 360] for the end one, or
// the angle as it was when the handle lies on the axis.
double HandleAngle(const kglVector4& handle, bool isEnd, double was)
{
    // Distance of the handle from the z axis. Only x and y count, so a handle raised off the plane
    // keeps its angle.
    const double r = std::sqrt(handle.x * handle.x + handle.y * handle.y);
    // Written as a negated comparison so a NaN radius also falls back to the previous angle.
    if (!(r > kRevOnAxis))
        return was;
    // acos gives only 0 to 180 degrees, so the sign of y chooses the half-turn. For example, (0,
    // -1) gives 90 from acos, then 270.
    const double angle = std::acos(handle.x / r) * kRevRadToDeg;
    // On the positive x axis y is 0: the start handle reads 0, but the end handle reads 360.
    // Dragging the end handle there therefore asks for a full turn, not an empty one.
    return (isEnd ? handle.y <= 0 : handle.y < 0) ? 360 - angle : angle;
}

}  // namespace

// The handles are static, so every instance of the tool shares them. FollowHandles recomputes them
// from the angles on each rebuild except the one caused by dragging that handle.
kglVector4 MT_SurfRev::startHandle{1, 0, 0, 1}, MT_SurfRev::endHandle{1, 0, 0, 1};
// A new tool starts with a full turn until some recompute stores other angles.
double MT_SurfRev::rememberedStart = 0, MT_SurfRev::rememberedEnd = 360;

MT_SurfRev::MT_SurfRev()
    : kglSurfaceTool(revClass, params, PARAM_COUNT), start(rememberedStart), end(rememberedEnd)
{
    kglSetDoubleParam(params[START], 15500, 0, &start, 1.0, 5.0);
    kglSetDoubleParam(params[END], 15501, 0, &end, 1.0, 5.0);
    // Both angles are bounded to 0 to 360 inclusive, matching the ranges HandleAngle returns.
    kglSetBounds(params[START], true, 0.0, true, 360.0);
    kglSetBounds(params[END], true, 0.0, true, 360.0);
    kglSetObjectParam(params[CURVE], 15502, MTP_FLAG_INPUT, revCurveKinds);
    params[CURVE].prompt = kglLoadString(15503);
    // The angle handles are hidden point parameters whose values are the shared static handles.
    kglSetPointParam(params[START_HANDLE], 15504, MTP_FLAG_HIDDEN, &startHandle, START);
    kglSetPointParam(params[END_HANDLE], 15505, MTP_FLAG_HIDDEN, &endHandle, END);
    kglSetPointParam(params[AXIS_START], 15506, MTP_FLAG_INPUT, &axisStart);
    kglSetPointParam(params[AXIS_END], 15507, 0, &axisEnd);
    for (int k = 0; k < kAxisChoices; k++)
        axisTexts[k] = kglLoadString(15495 + uint32_t(k));
    kglSetChoiceParam(params[AXIS_CHOICE], 15508, axisChoice, axisTexts, axisStates, kAxisChoices);
    // This assignment replaces, rather than adds to, whatever flags kglSetChoiceParam set.
    params[AXIS_CHOICE].flags = MTP_FLAG_INPUT;
    params[AXIS_CHOICE].prompt = kglLoadString(15509);
    kglSetRepresentationParam(params[REPRESENTATION], 15510, representation);
    kglSetIntParam(params[SEGMENTS], 15511, &segments, 3, 16);
    // The base class sees the single input member as a list of one node.
    inputNodes = &input;
    inputCount = 1;
}

MT_SurfRev::~MT_SurfRev()
{
    // Takes the tool off the followed leaf's list of consumers, so that list keeps no pointer to
    // this destroyed tool.
    if (auto* leaf = dynamic_cast<kglLeaf*>(input))
        leaf->consumers.RemoveEvery(this, 0);
}

kglLeaf* MT_SurfRev::Curve() const
{
    auto* leaf = dynamic_cast<kglLeaf*>(input);
    // A node of any other kind counts as no curve, even while input is set.
    return leaf && leaf->kindId == kglCurveToolCurveKind ? leaf : nullptr;
}

kglRebuild MT_SurfRev::Rebuild(int index)
{
    if (index == SEGMENTS)
        CapCount(segments);
    // The curve input is taken again on a full rebuild (-1) or when the curve parameter changed.
    // Only the latter moves the axis.
    if (index == CURVE || index == -1)
        FollowCurve(index);
    kglLeaf* curve = Curve();
    // Without a curve the result is emptied but still reported as rebuilt.
    if (!curve) {
        EmptyLeaf();
        return kglRebuild::Rebuilt;
    }
    kglMatrix44 placement;
    curve->GetGlobalMatrix(&placement, 0);
    // The result leaf takes the curve leaf's placement, so the axis, handles and spun nets all
    // share the curve's coordinates.
    kglPlaceAtGlobal(resultLeaf, placement);
    // The axis is adjusted only when the end handle was not the one dragged.
    if (FollowHandles(index)) {
        if (index == AXIS_START)
            axisEnd = axisStart + direction;
        if (index == AXIS_CHOICE)
            ApplyAxisChoice();
    }
    RefreshPage();
    // Emptied before spinning, because SpinCurves adds a new surface description for every curve.
    EmptyLeaf();
    SpinCurves(*curve);
    return kglRebuild::Rebuilt;
}

void MT_SurfRev::FollowCurve(int index)
{
    kglNode* old = input;
    // Stops when the input could not be taken, or when this is a full rebuild rather than a new
    // pick.
    if (!kglTakeToolInput(*server, *this, params[CURVE], input) || index != CURVE)
        return;
    if (old && input) {
        kglMatrix44 carry;
        // When one curve replaces another, the axis is carried through the transform between them,
        // so it stays put in the world.
        server->GetRelativeTransform(old, input, &carry);
        carry.TransformPointsInPlace(&axisStart, 1);
        carry.TransformPointsInPlace(&axisEnd, 1);
        return;
    }
    // The curve was taken away: the axis is left as it was.
    if (old)
        return;
    // First pick: the axis keeps its offset and moves its start onto the first finite first point
    // of the first valid curve. If there is none, the start goes to the origin. With the default
    // axis, along is (0, 0, 1, 0).
    const kglVector4 along = axisEnd - axisStart;
    axisStart = {0, 0, 0, 1};
    if (kglLeaf* curve = Curve()) {
        auto* data = reinterpret_cast<kglLKLD_NurbsCurve*>(curve->SendKernel(LK_MSG_GET_DATA));
        for (uint32_t i = 0; data && i < data->mshpCurves.GetCount(); i++) {
            const kglFastMesh<kglVector4>* points = nullptr;
            kglOffsetPoints work{int32_t(i)};
            if (data->GetDesc(int(i))->IsValid(0))
                points = reinterpret_cast<const kglFastMesh<kglVector4>*>(curve->SendKernel(LK_MSG_GET_OFFSET_POINTS, &work));
            // Curves with no points or a non-finite first point are passed over for the next one.
            if (points && points->GetCount() > 0 && kglFinite3((*points)[0])) {
                axisStart = {(*points)[0].x, (*points)[0].y, (*points)[0].z, 1};
                break;
            }
        }
    }
    axisEnd = axisStart + along;
    // Announces AXIS_CHOICE as changed, only while the server's input loop runs.
    if (server->IsInputLoopRunning())
        Send(MT_MSG_CHANGED, AXIS_CHOICE);
}

bool MT_SurfRev::FollowHandles(int index)
{
    // Dragging the start handle sets start from it. The end handle is still rebuilt from the end
    // angle below.
    if (index == START_HANDLE) {
        start = HandleAngle(startHandle, false, start);
    } else {
        startHandle = OnUnitCircle(start);
        if (index == END_HANDLE) {
            // Dragging the end handle to (0, 1) gives end = 90, while the start handle is
            // recomputed from start.
            end = HandleAngle(endHandle, true, end);
            return false;
        }
    }
    endHandle = OnUnitCircle(end);
    return true;
}

void MT_SurfRev::ApplyAxisChoice()
{
    kglVector4 frame[3];
    static const kglVector4 axes[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    int chosen = -1;
    // The last flagged choice wins. With no flag set, the direction stays as the manipulator last
    // left it.
    for (int k = 0; k < kAxisChoices; k++)
        if (axisChoice[k])
            chosen = k;
    // Only choices 3 and 4 need the view frame: 3 takes its second vector and 4 its first.
    if (chosen >= 3)
        server->GetViewFrame(frame, 0);
    if (chosen >= 0)
        direction = chosen < 3 ? axes[chosen] : frame[chosen == 3 ? 1 : 0];
    kglMatrix44 toLeaf;
    resultLeaf->GetGlobalMatrix(&toLeaf, 0);
    toLeaf.InvertInPlace();
    // The direction is given in world terms and turned into the result leaf's frame as a vector,
    // without translation.
    toLeaf.TransformVectorsInPlace(&direction, 1);
    axisEnd = axisStart + direction;
}

void MT_SurfRev::SpinCurves(kglLeaf& curve)
{
    auto* data = reinterpret_cast<kglLKLD_NurbsCurve*>(curve.SendKernel(LK_MSG_GET_DATA));
    if (!data)
        return;
    // Any non-finite angle or axis point skips every curve. The angles are still remembered and
    // the leaf invalidated.
    const bool usable = std::isfinite(start) && std::isfinite(end) && kglFinite3(axisStart) && kglFinite3(axisEnd);
    // Angles equal modulo 360, such as 0 and 360, or 0 and 0, ask for a closed full turn.
    const bool fullTurn = std::fmod(start, 360) == std::fmod(end, 360);
    for (uint32_t i = 0; usable && i < data->mshpCurves.GetCount(); i++) {
        kglNURBS profile;
        const kglLKLD_NurbsCurveDesc& desc = *data->GetDesc(int(i));
        if (!kglLeafCurveRecord(curve, desc, i, profile))
            continue;
        // A surface description that cannot be created ends the loop, leaving the surfaces already
        // made.
        auto* surface = reinterpret_cast<kglLKLD_NurbsSurfDesc*>(resultLeaf->SendKernel(LK_MSG_NEW_DESC, nullptr));
        if (!surface)
            break;
        // A failed spin removes its description, so each stored surface matches a profile.
        if (!SpinOne(*surface, profile, fullTurn, desc.nFlags & NURBS_DESC_PERIODIC))
            resultLeaf->SendKernel(LK_MSG_REMOVE_DESC, surface);
    }
    rememberedStart = start;
    rememberedEnd = end;
    resultLeaf->SendKernel(LK_MSG_INVALIDATE);
}

bool MT_SurfRev::SpinOne(kglLKLD_NurbsSurfDesc& s, const kglNURBS& profile, bool fullTurn, bool periodic)
{
    const double tolerance = kglGetMain()->GetTolerance();
    // An axis shorter than the tolerance is replaced by one step along z from its start. For
    // example, with a tolerance of 0.001, the two ends must be closer than 1e-6 in squared
    // distance.
    if (axisStart.DistanceSquared(axisEnd) < tolerance * tolerance)
        axisEnd = axisStart + kglVector4{0, 0, 1, 1};
    kglNURBS turned;
    kglAttachNet(turned, s);
    // A count of 0 is passed when the first representation flag is set. Otherwise segments is
    // clamped to between 3 and kglMostNetPoints.
    const uint32_t count = representation[0] ? 0 : uint32_t(std::clamp(segments, 3, int32_t(kglMostNetPoints)));
    turned.Spin(&axisStart, &axisEnd, &profile, start, end, count, fullTurn);
    // The turn runs along U, so a full turn closes U. A periodic profile closes V.
    s.nFlags = (periodic ? NURBS_DESC_PERIODIC_V : 0) | (fullTurn ? NURBS_DESC_PERIODIC_U : 0);
    // Success requires the net shape to transfer and leave at least one control point.
    return kglTakeNetShape(s, turned) && s.mshPoints.GetCount() > 0;
}

bool MT_SurfRev::HandlePosition(int param, int, kglVector4& position) const
{
    // Only the axis ends have point positions. The angle handles are picked as drawn profiles.
    if (param != AXIS_START && param != AXIS_END)
        return false;
    position = param == AXIS_START ? axisStart : axisEnd;
    return true;
}

void MT_SurfRev::DrawFeedback(kglLorix& d, kglWorld& world)
{
    d.VertexColor(*world.GetColor13());
    d.BeginPrimitive(kglLX_Lines, 2);
    d.AddVertex(axisEnd);
    d.AddVertex(axisStart);
    d.EndPrimitive();
}

// The axis points, then each profile turned to the start and to the end angle.
void MT_SurfRev::DrawHandles(kglLorix& d, kglWorld& world)
{
    world.BeginHighlight(1);
    kglDrawHandlePoint(d, AXIS_START, axisStart);
    kglDrawHandlePoint(d, AXIS_END, axisEnd);
    d.SetPointSize(1.0f);
    world.EndHighlight();
    kglLeaf* curve = Curve();
    auto* data = curve ? reinterpret_cast<kglLKLD_NurbsCurve*>(curve->SendKernel(LK_MSG_GET_DATA)) : nullptr;
    if (!data)
        return;
    // The foot of the perpendicular from the origin onto the axis serves as the rotation centre.
    // Translating there, rotating and translating back turns about the axis line itself.
    const kglVector4 axis = axisEnd - axisStart, origin{0, 0, 0, 1};
    kglVector4 foot;
    kglProjectPointOnLine(&axisStart, &axis, &origin, &foot, nullptr);
    kglNURBS_DrawCallback toDisplay;
    toDisplay.SetDisplay(&d);
    for (uint32_t i = 0; i < data->mshpCurves.GetCount(); i++) {
        kglNURBS profile;
        const kglLKLD_NurbsCurveDesc& desc = *data->GetDesc(int(i));
        if (!kglLeafCurveRecord(*curve, desc, i, profile))
            continue;
        // A profile whose description is periodic is made periodic before drawing.
        if (desc.nFlags & NURBS_DESC_PERIODIC)
            profile.MakePeriodic(0);
        profile.SetDrawCallback(&toDisplay);
        profile.SetCurveSteps(world.GetLinesTessInfo()->StepCount(profile.GetNumU()));
        double t0 = 0, t1 = 1;
        profile.GetUDomain(&t0, &t1);
        // Only the middle four fifths of the domain is drawn. For example, [0, 1] becomes [0.1,
        // 0.9].
        profile.SetUDomain(t0 + (t1 - t0) / 10, t1 - (t1 - t0) / 10);
        // Each profile is drawn twice, under the START_HANDLE and END_HANDLE names, turned by the
        // start and end angles in degrees.
        for (auto [param, angle] : {std::pair{START_HANDLE, start}, std::pair{END_HANDLE, end}}) {
            kglHandleName name(d, param);
            d.PushMatrix();
            d.Translate(float(foot.x), float(foot.y), float(foot.z));
            d.Rotate(float(angle), float(axis.x), float(axis.y), float(axis.z));
            d.Translate(float(-foot.x), float(-foot.y), float(-foot.z));
            profile.Prepare();
            profile.Draw();
            profile.Unprepare();
            d.PopMatrix();
        }
    }
}

intptr_t MT_SurfRev::CopyMatrix(int param)
{
    kglWorld* world = server ? server->GetWorld() : nullptr;
    if (!world)
        return 0;
    // The manipulator is fed the current axis, so a later axis change through it starts from what
    // is shown.
    direction = axisEnd - axisStart;
    CopyMatrixToWorld();
    if ((param != START_HANDLE && param != END_HANDLE) || !Curve())
        return 1;
    const kglVector4& handle = param == START_HANDLE ? startHandle : endHandle;
    kglVector4 foot;
    // For an angle handle, the frame has its origin at the handle's foot on the axis, the radial
    // direction out to the handle, and the tangent of the turn. For example, with a z axis and the
    // handle at (1, 0, 0), the frame is (1, 0, 0) and (0, 1, 0) at the origin.
    kglProjectPointOnLine(&axisStart, &direction, &handle, &foot, nullptr);
    const kglVector4 out = handle - foot;
    world->GetAuxMatrix()->MultiplyFrame(foot, out, kglVec3Cross(direction, out));
    return 1;
}

intptr_t MT_SurfRev::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    switch (message) {
        case MT_MSG_COPY_MATRIX: return CopyMatrix(int(a));
        case MT_MSG_INPUT_DELETED:
            // Only the deletion of the followed curve matters. Other deleted nodes are ignored.
            if (a && reinterpret_cast<kglNode*>(a) == params[CURVE].value) {
                // The leaf is going and drops its own list of users.
                params[CURVE].value = input = nullptr;
                Send(MT_MSG_CHANGED, CURVE);
            }
            return 0;
        case MT_MSG_EDIT_POINTS:
            if (auto* list = reinterpret_cast<kglFastMesh<kglVector4*>*>(a)) {
                // Only the two axis ends can be edited as points. The angle handles follow the
                // angles.
                list->Append(&axisStart);
                list->Append(&axisEnd);
            }
            return 0;
        default: return DefaultProc(message, a, b);
    }
}
