// The scale-to-fit tool: the target and its untouched copy, the box in world or local mode, the
// follow-up of each parameter, and the transform that takes the start box onto the new one.
// Its drawing and handles are in MT_ScaleFitDraw.cpp.
#include "tools/transform/MT_ScaleFit.h"

#include <cmath>

#include "core/kglMatrix44.h"
#include "scene/history/kglHistory.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"
#include "tools/transform/kglLeafTightBox.h"
#include "tools/transform/kglScaleFitRules.h"

namespace {

constexpr uint32_t kScaleFitNameText = 17397;
constexpr uint32_t kScaleFitGroupText = 8000;
constexpr uint32_t kScaleFitSubgroupText = 9017;
constexpr uint32_t kWorkOnCopyText = 9525;
// OR'd into the message box style next to the warning and yes/no flags.
constexpr int kBeep = int(0x80000000u);
constexpr uint32_t kHandleFlags = 0x281;
constexpr uint32_t kCornerFlags = 0x280;
constexpr uint32_t kFixedPointFlags = 0x81;
// All bits set, passed with NODE_MSG_COPY_FROM to restore the target from the source.
constexpr uint32_t kCopyEverything = uint32_t(-1);
// Applied to a history result once a plain copy takes its place.
constexpr uint32_t kSourceHidden = LEAF_FLAG_HIDDEN | LEAF_FLAG_GHOSTED;
// Kernel messages used in ApplyTransform in this order: fetch the point pointers, release them,
// then report that the points moved.
constexpr uint32_t kGetAllPoints = 46;
constexpr uint32_t kReleaseAllPoints = 47;
constexpr uint32_t kAllPointsMoved = 48;

// Checks only x, y and z; w is ignored.
bool Finite(const kglVector4& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The box of the leaf's geometry: in its own coordinates, or as placed in the world. A box
// that stays empty is the zero box, placed at the leaf's origin.
kglBBox FitBox(kglLeaf* leaf, bool local)
{
    // An empty box has vMax below vMin, so a size below -1 on any axis counts as empty. It then
    // becomes a zero box at the origin, or at the leaf's world origin when the box is placed.
    kglMatrix44 global;
    leaf->GetGlobalMatrix(&global, 0);
    kglBBox own, placed;
    kglGetLeafTightBox(&own, &placed, leaf, &global);
    kglBBox& box = local ? own : placed;
    const kglVector4 size = box.vMax - box.vMin;
    if (size.x < -1 || size.y < -1 || size.z < -1) {
        kglVector4 origin{0, 0, 0, 1};
        if (!local)
            global.TransformPointsInPlace(&origin, 1);
        box.Set(origin, origin);
    }
    return box;
}

}  // namespace

// Each min and max pair shares one text id but binds to different fields with different flags. All
// three reference choices share referenceTexts and referenceStates but each selects into its own
// reference[axis] row.
MT_ScaleFit::MT_ScaleFit()
{
    kglSetPointParam(params[MIN_HANDLE], 17389, kHandleFlags, &values.minHandle);
    kglSetPointParam(params[MIN_CORNER], 17389, kCornerFlags, &values.minCorner);
    kglSetPointParam(params[MAX_HANDLE], 17390, kHandleFlags, &values.maxHandle);
    kglSetPointParam(params[MAX_CORNER], 17390, kCornerFlags, &values.maxCorner);
    for (int axis = 0; axis < 3; axis++) {
        kglSetDoubleParam(params[DIM_X + axis], 17391 + uint32_t(axis), 0, &values.dims[axis], 0.1, 1.0);
        kglSetBounds(params[DIM_X + axis], false, 0.0, false, 10.0);
    }
    const uint32_t optionIds[3] = {17386, 17388, 17426};
    for (int i = 0; i < 3; i++) {
        optionTexts[i] = kglLoadString(optionIds[i]);
        referenceTexts[i] = kglLoadString(17428 + uint32_t(i));
    }
    kglSetFlagsParam(params[OPTIONS], 17394, options, optionTexts, optionStates, 3);
    kglSetPointParam(params[FACTORS], 17395, kCornerFlags, &values.factors);
    kglSetPointParam(params[FIXED_POINT], 17396, kFixedPointFlags, &values.fixedPoint);
    for (int axis = 0; axis < 3; axis++)
        kglSetChoiceParam(params[REFERENCE_X + axis], 17431 + uint32_t(axis), reference[axis], referenceTexts,
                          referenceStates, 3);
}

// Frees the private source copy if one is still owned.
MT_ScaleFit::~MT_ScaleFit()
{
    ReleaseSource();
}

// MT_MSG_END stops the tool and frees an owned source. MT_MSG_DRAW is handled here and answers 0.
intptr_t MT_ScaleFit::MessageProc(uint32_t message, intptr_t a, intptr_t b)
{
    MessageHook(this, message, a, b);
    switch (message) {
        case MT_MSG_NAME: return kglMsgArg(kglLoadString(kScaleFitNameText));
        case MT_MSG_GROUP: return kglMsgArg(kglLoadString(kScaleFitGroupText));
        case MT_MSG_SUBGROUP: return kglMsgArg(kglLoadString(kScaleFitSubgroupText));
        case MT_MSG_ICON: return intptr_t(kglLoadToolBitmap("icoScaleFit"));
        case MT_MSG_TOOL_ID: return kToolId;
        case MT_MSG_START_MODE:
        case MT_MSG_CODE_21: return 1;
        case MT_MSG_ATTACH: return Attach(reinterpret_cast<kglModelingServer*>(a));
        case MT_MSG_END:
            running = 0;
            ReleaseSource();
            return 1;
        case MT_MSG_PARAMETERS: return kglAnswerParameters(a, params, PARAM_COUNT);
        case MT_MSG_CHANGING:
        case MT_MSG_CHANGED: return Recompute(message, int(a));
        case MT_MSG_CLONE: return kglMsgArg(static_cast<kglModelingTool*>(new MT_ScaleFit));
        case MT_MSG_COPY_MATRIX: return CopyMatrix();
        case MT_MSG_GET_POINT: return HandlePoint(reinterpret_cast<const void*>(a), reinterpret_cast<kglVector4*>(b));
        case MT_MSG_DRAW: Draw(); return 0;
        default: return DefaultProc(message, a, b);
    }
}

// Groups and a missing current node are refused, as is a history result whose copy the user
// declines. The initial CHANGED with index -1 restores the target from the source and applies the
// start box unchanged.
intptr_t MT_ScaleFit::Attach(kglModelingServer* attachServer)
{
    server = attachServer;
    kglNode* current = server ? server->GetCurrentNode() : nullptr;
    if (!current || current->IsGroup() || !TakeTarget(dynamic_cast<kglLeaf*>(current)))
        return 0;
    MeasureBox();
    FixedPointFromReferences();
    accepted = values;
    running = 1;
    Send(MT_MSG_CHANGED, -1);
    return 1;
}

// A history result is never scaled itself: on the user's yes a plain copy of it takes its
// place and the result stays hidden as the source. A plain object keeps a private source copy.
bool MT_ScaleFit::TakeTarget(kglLeaf* current)
{
    if (!current)
        return false;
    // For a plain object the target is edited in place, and a clone is kept as the owned source.
    if (!current->producer) {
        source = dynamic_cast<kglLeaf*>(current->Clone());
        if (!source)
            return false;
        ownsSource = true;
        target = current;
        return true;
    }
    // On any answer but no, a clone is added to the scene and becomes the target. The result is
    // hidden and ghosted, registered with the server, and kept as the unowned source.
    const int answer = server->MessageBox(int(kToolId), kglLoadString(kWorkOnCopyText),
                                          MS_BOX_WARNING | MS_BOX_YES_NO | kBeep);
    if (answer == MS_ANSWER_NO)
        return false;
    auto* copy = dynamic_cast<kglLeaf*>(current->Clone());
    if (!copy)
        return false;
    server->AddNode(copy, 0);
    current->leafFlags |= kSourceHidden;
    server->RegisterHiddenOriginal(this, current);
    target = copy;
    source = current;
    return true;
}

// Only an owned source is deleted. A history result stays in the scene, and a second call does
// nothing.
void MT_ScaleFit::ReleaseSource()
{
    if (ownsSource && source)
        source->Delete();
    if (ownsSource)
        source = nullptr;
    ownsSource = false;
}

// The box in the mode the options ask for, and everything that starts from it.
void MT_ScaleFit::MeasureBox()
{
    // boxLocal records the mode measured so that Recompute can detect a switch of LOCAL_BOX.
    boxLocal = options[LOCAL_BOX];
    startBox = FitBox(target, boxLocal != 0);
    values.minCorner = values.minHandle = startMin = startBox.vMin;
    values.maxCorner = values.maxHandle = startMax = startBox.vMax;
    const kglVector4 size = StartSize();
    for (int axis = 0; axis < 3; axis++)
        values.dims[axis] = kglAxis(size, axis);
    // The fraction of 0.5 on each axis places the fixed point at the box centre.
    values.factors = {1, 1, 1, 1};
    values.fixedPoint = startBox.GetCenter();
    values.fixedPoint.w = 1;
    fraction = {0.5, 0.5, 0.5, 1};
}

kglVector4 MT_ScaleFit::StartSize() const
{
    kglVector4 size = startBox.vMax - startBox.vMin;
    size.w = 1;
    return size;
}

// Returns the first set option for the axis, so {0, 1, 0} gives 1. With no option set it returns
// FIT_AT_CENTRE.
int MT_ScaleFit::Reference(int axis) const
{
    for (int option = 0; option < 3; option++)
        if (reference[axis][option])
            return option;
    return FIT_AT_CENTRE;
}

// A typed value that is no number is refused: the last accepted values come back.
bool MT_ScaleFit::Refused(int index)
{
    bool finite = Finite(values.minHandle) && Finite(values.minCorner) && Finite(values.maxHandle) &&
                  Finite(values.maxCorner) && Finite(values.factors) && Finite(values.fixedPoint);
    for (double d : values.dims)
        finite = finite && std::isfinite(d);
    if (finite)
        return false;
    values = accepted;
    server->RefreshParams(0, 0);
    return index >= 0;
}

// The target is restored from the source before each change, so changes never stack: typing factor
// 2 and then 3 gives 3, not 6.
intptr_t MT_ScaleFit::Recompute(uint32_t message, int index)
{
    if (!target || !source || Refused(index))
        return 0;
    if (index != FIXED_POINT)
        target->Send(NODE_MSG_COPY_FROM, source, kCopyEverything);
    // The box is re-measured only when the local option actually flips.
    if (index == OPTIONS && options[LOCAL_BOX] != boxLocal)
        MeasureBox();
    FollowOptions();
    // The fixed point follows the references unless it is free or was just typed.
    if (!options[ABOUT_FIXED_POINT] && index != FIXED_POINT)
        FixedPointFromReferences();
    switch (index) {
        case DIM_X:
        case DIM_Y:
        case DIM_Z: FitDimensions(index); break;
        case FACTORS: FitFactors(); break;
        case MIN_HANDLE:
        case MAX_HANDLE: FitDraggedCorner(index); break;
        case MIN_CORNER:
        case MAX_CORNER: FitTypedCorner(index); break;
        default: break;
    }
    // Dimension and factor edits rebuild the box around the fixed point. Corner and handle edits
    // instead keep the opposite corner.
    if (index >= DIM_X && index <= FACTORS && index != OPTIONS)
        PlaceAroundFixedPoint();
    if (index >= MIN_HANDLE && index <= MAX_CORNER)
        PlaceMovedCorner(index);
    accepted = values;
    server->RefreshParams(0, 0);
    // A fixed-point edit neither restores nor transforms the target.
    return index == FIXED_POINT ? 1 : ApplyTransform(message, index);
}

// The reference choices are disabled while the box scales about the free fixed point.
void MT_ScaleFit::FollowOptions()
{
    const bool about = options[ABOUT_FIXED_POINT] != 0;
    for (int i = REFERENCE_X; i <= REFERENCE_Z; i++) {
        if (about)
            params[i].flags |= MTP_FLAG_DISABLED;
        else
            params[i].flags &= ~uint32_t(MTP_FLAG_DISABLED);
        server->SetParamState(this, i, about ? 0 : 1);
    }
}

// With x from 2 to 6, minimum gives 2, maximum gives 6 and centre gives 4.
void MT_ScaleFit::FixedPointFromReferences()
{
    for (int axis = 0; axis < 3; axis++) {
        const double lo = kglAxis(values.minCorner, axis), hi = kglAxis(values.maxCorner, axis);
        const int r = Reference(axis);
        kglAxis(values.fixedPoint, axis) = r == FIT_AT_MINIMUM ? lo : r == FIT_AT_MAXIMUM ? hi : (lo + hi) * 0.5;
    }
}

// With proportions, the other dimensions follow the edited axis first. Each factor then comes from
// its dimension over the start size.
void MT_ScaleFit::FitDimensions(int index)
{
    const kglVector4 start = StartSize();
    if (options[KEEP_PROPORTIONS])
        kglProportionalDims(start, index - DIM_X, kglFitEpsilon, values.dims);
    for (int axis = 0; axis < 3; axis++)
        kglAxis(values.factors, axis) = kglFitFactor(values.dims[axis], kglAxis(start, axis));
    values.factors.w = 1;
}

// With proportions, the typed factors are reconciled with the factors implied by the current
// dimensions. Each dimension is then start times factor, so 4 with factor 1.5 gives 6.
void MT_ScaleFit::FitFactors()
{
    const kglVector4 start = StartSize();
    if (options[KEEP_PROPORTIONS]) {
        kglVector4 current{1, 1, 1, 1};
        for (int axis = 0; axis < 3; axis++)
            kglAxis(current, axis) = kglFitFactor(values.dims[axis], kglAxis(start, axis));
        values.factors = kglProportionalFactors(values.factors, current);
    }
    for (int axis = 0; axis < 3; axis++)
        values.dims[axis] = kglAxis(start, axis) * kglAxis(values.factors, axis);
}

// The handles and start corners are reset to the new box, so later drags measure from it.
void MT_ScaleFit::PlaceAroundFixedPoint()
{
    for (int axis = 0; axis < 3; axis++) {
        const double f = kglAxis(values.fixedPoint, axis), d = values.dims[axis];
        const double lo = kglAxis(values.minCorner, axis);
        const double extent = kglAxis(values.maxCorner, axis) - lo;
        const double min = kglFitMinimum(f, lo, extent, d, options[ABOUT_FIXED_POINT] != 0, kglAxis(fraction, axis),
                                         Reference(axis));
        kglAxis(values.minCorner, axis) = min;
        kglAxis(values.maxCorner, axis) = min + d;
    }
    values.minHandle = startMin = values.minCorner;
    values.maxHandle = startMax = values.maxCorner;
}

// With proportions, the driving axis comes from how the handle moved from its start and how far it
// lies outside the corner.
void MT_ScaleFit::FitDraggedCorner(int index)
{
    const kglVector4 span = values.maxHandle - values.minHandle;
    for (int axis = 0; axis < 3; axis++)
        values.dims[axis] = kglAxis(span, axis);
    if (!options[KEEP_PROPORTIONS])
        return;
    const bool maximum = index == MAX_HANDLE;
    const kglVector4& handle = maximum ? values.maxHandle : values.minHandle;
    const kglVector4 moved = handle - (maximum ? startMax : startMin);
    const kglVector4 outside = maximum ? handle - values.maxCorner : values.minCorner - handle;
    kglProportionalDims(StartSize(), kglDragDrivingAxis(moved, outside), 0, values.dims);
}

// Without proportions the typed corner becomes that corner and the opposite one stays.
void MT_ScaleFit::FitTypedCorner(int index)
{
    const kglVector4& typed = index == MIN_CORNER ? values.minCorner : values.maxCorner;
    const kglVector4& typedStart = index == MIN_CORNER ? startMin : startMax;
    const kglVector4 span = values.maxCorner - values.minCorner;
    for (int axis = 0; axis < 3; axis++)
        values.dims[axis] = kglAxis(span, axis);
    if (!options[KEEP_PROPORTIONS])
        return;
    int driving = -1;
    for (int axis = 0; axis < 3 && driving < 0; axis++)
        if (std::fabs(kglAxis(typed, axis) - kglAxis(typedStart, axis)) > kglFitEpsilon)
            driving = axis;
    if (driving < 0)
        return;
    const kglVector4 startSpan = startMax - startMin;
    const double drivingStart = kglAxis(startSpan, driving);
    for (int axis = 0; axis < 3; axis++)
        if (axis != driving)
            values.dims[axis] = drivingStart > kglFitEpsilon
                                    ? values.dims[driving] * kglAxis(startSpan, axis) / drivingStart
                                    : 0;
}

// Min-side edits keep the max corner and max-side edits keep the min corner. dims has w of 0, so
// the subtraction keeps w, which is then forced to 1.
void MT_ScaleFit::PlaceMovedCorner(int index)
{
    const kglVector4 start = StartSize();
    for (int axis = 0; axis < 3; axis++)
        kglAxis(values.factors, axis) = kglFitFactor(values.dims[axis], kglAxis(start, axis));
    values.factors.w = 1;
    const kglVector4 dims{values.dims[0], values.dims[1], values.dims[2], 0};
    if (index == MIN_HANDLE || index == MIN_CORNER)
        values.minCorner = values.maxCorner - dims;
    else
        values.maxCorner = values.minCorner + dims;
    values.minCorner.w = values.maxCorner.w = 1;
    values.minHandle = values.minCorner;
    values.maxHandle = values.maxCorner;
}

// Min edits map the start max onto the new max corner, and max edits the reverse. Otherwise c is
// the start min shifted by (fixed point - new min) / factor: start min 0, new min 2, fixed point 6
// and factor 2 give c = 2 mapped to 6. An axis with factor 0 keeps the start min.
intptr_t MT_ScaleFit::ApplyTransform(uint32_t message, int index)
{
    const kglVector4& s = values.factors;
    kglVector4 c, t;
    if (index == MIN_HANDLE || index == MIN_CORNER) {
        c = startBox.vMax;
        t = values.maxCorner;
    } else if (index == MAX_HANDLE || index == MAX_CORNER) {
        c = startBox.vMin;
        t = values.minCorner;
    } else {
        c = startBox.vMin;
        t = values.fixedPoint;
        for (int axis = 0; axis < 3; axis++)
            if (kglAxis(s, axis) != 0)
                kglAxis(c, axis) += (kglAxis(t, axis) - kglAxis(values.minCorner, axis)) / kglAxis(s, axis);
    }
    kglMatrix44 m = kglFitMatrix(c, s, t);
    if (!boxLocal) {
        // The object's own coordinates go into the world, are scaled there and come back.
        const kglMatrix44 global = TargetGlobal();
        kglMatrix44 inverse;
        global.Invert(inverse);
        m.PreMultiply(global);
        inverse.PreMultiply(m);
        m = inverse;
    }
    kglFastMesh<kglVector4*> points;
    // The points are released even when none were fetched. In that case nothing is notified and 0
    // is returned.
    const bool moved = target->SendKernel(kGetAllPoints, &points) != 0;
    for (kglVector4* p : points)
        m.TransformPointsInPlace(p, 1);
    target->SendKernel(kReleaseAllPoints);
    if (!moved)
        return 0;
    target->SendKernel(kAllPointsMoved);
    target->SendKernel(LK_MSG_INVALIDATE);
    // Passing the message on keeps a drag's CHANGING apart from the committed CHANGED.
    kglPropagateUpdate(target, message);
    return 1;
}

kglMatrix44 MT_ScaleFit::TargetGlobal() const
{
    kglMatrix44 global;
    target->GetGlobalMatrix(&global, 0);
    return global;
}

// In local mode the aux matrix is the target's placement, otherwise identity. The fixed point's
// fraction along each axis is stored for PlaceAroundFixedPoint: fixed 3, min 1 and dim 4 give 0.5.
// Dimensions at or below kglFitEpsilon keep the old fraction.
intptr_t MT_ScaleFit::CopyMatrix()
{
    kglWorld* world = server ? server->GetWorld() : nullptr;
    if (world) {
        world->GetAuxMatrix()->SetIdentity();
        if (boxLocal && target)
            target->GetGlobalMatrix(world->GetAuxMatrix(), 0);
    }
    for (int axis = 0; axis < 3; axis++)
        if (values.dims[axis] > kglFitEpsilon)
            kglAxis(fraction, axis) =
                (kglAxis(values.fixedPoint, axis) - kglAxis(values.minCorner, axis)) / values.dims[axis];
    return 0;
}
