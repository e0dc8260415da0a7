// The interpolated curve with end conditions: each end free, with a direction given by angles
// and a length in the placement's frame, or on a reference curve (a fraction of the length of
// the reference leaf's curves) whose position, direction or tangent it takes. The reference
// leaves are the tool's inputs, so the curve follows them through the history.
#include <algorithm>
#include <cmath>
#include <vector>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglMatrix44.h"
#include "core/kglStream.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglNCurve.h"
#include "nurbs/kglNURBS.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafFilter.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"
#include "tools/curves/MT_CurveInterp.h"

namespace {

// Tangents, and total reference lengths, at or below this size are treated as having no direction
// or no length.
constexpr double kShortest = 1e-7;
// The polyline that measures a reference curve has this many steps per control point; for example,
// 5 control points give 40 steps.
constexpr uint32_t kStepsPerPoint = 8;
constexpr double kClosestTolerance = 0.001;
// The smoothing fit takes its end tangents over this parameter range.
constexpr double kTangentScale = 4.0;

const kglCurveToolClass interp559Class = {MT_CurveInterp_559::kToolId, 16223, 9011, "icoCurveInterp", 0, 0, -1,
                                          false, false, false, 0};

// Private data: the placement, then the start point, the end point and both tangents.
constexpr uint32_t kSavedDoubles = 16 + 4 * 4;

int BlockStart(int end)
{
    // An end's parameter index is its block start plus the local EndParam. For example, the end's
    // ANGLE is 15 + 2 = 17.
    return end ? MT_CurveInterp_559::END : MT_CurveInterp_559::START;
}

// One reference curve in the tool leaf's space, its knots on its share of [0, 1].
struct kglReferencePiece {
    kglNURBS curve;
    // These are the fractions of the total reference length at which this piece starts and ends.
    // Lengths 3 and 1 give [0, 0.75] and [0.75, 1].
    double share0 = 0, share1 = 0;
};

}  // namespace

int kglInterpEnd::Condition() const
{
    // One flag per choice option, and the highest set flag wins. So condition {1, 0, 0} reads as
    // FREE, and continuity {0, 0, 1} reads as REFERENCE_TANGENT.
    return condition[2] ? ON_REFERENCE : condition[1] ? DIRECTION : FREE;
}

int kglInterpEnd::Continuity() const
{
    return continuity[2] ? REFERENCE_TANGENT : continuity[1] ? ANGLES : POSITION;
}

bool kglInterpEnd::DirectionGiven() const
{
    // With reference-tangent continuity, neither DirectionGiven nor DirectionFree holds: the
    // direction comes from the reference curve, and the fit still prescribes it.
    return Condition() == DIRECTION || (Condition() == ON_REFERENCE && Continuity() == ANGLES);
}

bool kglInterpEnd::DirectionFree() const
{
    return Condition() == FREE || (Condition() == ON_REFERENCE && Continuity() == POSITION);
}

MT_CurveInterp_559::MT_CurveInterp_559() : kglCurveInterpTool(interp559Class, params, PARAM_COUNT)
{
    SetSharedParams();
    static const char16_t* conditionTexts[3];
    static const char16_t* continuityTexts[3];
    static const char16_t* reverseTexts[1];
    static kglLeafFilter curvesOnly = {0, 0, 0};
    const uint32_t conditionIds[3] = {17730, 17731, 17732}, continuityIds[3] = {17733, 17766, 17734};
    for (int i = 0; i < 3; i++) {
        conditionTexts[i] = kglLoadString(conditionIds[i]);
        continuityTexts[i] = kglLoadString(continuityIds[i]);
    }
    reverseTexts[0] = kglLoadString(17735);
    // The start's fraction begins at 1 and the end's at 0.
    ends[0].fraction = 1;
    for (int e = 0; e < 2; e++) {
        kglInterpEnd& end = ends[e];
        kglMTParameter* block = params + BlockStart(e);
        kglSetChoiceParam(block[CONDITION], 17736 + e, end.condition, conditionTexts, 3);
        kglSetPointParam(block[HANDLE], 17738, MTP_FLAG_HIDDEN, &end.handle);
        kglSetDoubleParam(block[ANGLE], 17739 + e, 0, &end.angle, 1, 10);
        kglSetBounds(block[ANGLE], true, 0, true, 360);
        kglSetDoubleParam(block[LENGTH], 17741 + e, 0, &end.length, 0.1, 1);
        kglSetBounds(block[LENGTH], false, -10, false, 10);
        kglSetDoubleParam(block[ELEVATION], 17743 + e, 0, &end.elevation, 1, 10);
        kglSetBounds(block[ELEVATION], true, -90, true, 90);
        block[REFERENCE].label = kglLoadString(17745 + e);
        block[REFERENCE].type = MTP_OBJECT;
        block[REFERENCE].flags = 0x40;
        block[REFERENCE].filters = &curvesOnly;
        block[REFERENCE].filterCount = 1;
        kglSetPointParam(block[PICKED], 17747 + e, 0x409, &end.picked);
        kglSetDoubleParam(block[FRACTION], 17747 + e, 0, &end.fraction, 0.01, 0.1);
        kglSetBounds(block[FRACTION], true, 0, true, 1);
        kglSetChoiceParam(block[CONTINUITY], 17751 + e, end.continuity, continuityTexts, 3);
        block[REVERSE_TANGENT].label = kglLoadString(17753);
        block[REVERSE_TANGENT].type = MTP_FLAGS;
        block[REVERSE_TANGENT].value = end.reverse;
        block[REVERSE_TANGENT].itemTexts = reverseTexts;
        block[REVERSE_TANGENT].itemCount = 1;
    }
    // The tool's input list is the inputs array, which Register keeps equal to the two references.
    inputNodes = inputs;
    inputCount = 2;
}

kglLeaf* MT_CurveInterp_559::Reference(int end) const
{
    // The REFERENCE record holds a node pointer; a node that is not a leaf gives null.
    return dynamic_cast<kglLeaf*>(static_cast<kglNode*>(params[BlockStart(end) + REFERENCE].value));
}

kglVector4 MT_CurveInterp_559::Axis(int i) const
{
    // Each unit axis goes through the placement as a direction with w 0, and w is set to 1
    // afterwards.
    kglVector4 axis{i == 0 ? 1.0 : 0.0, i == 1 ? 1.0 : 0.0, i == 2 ? 1.0 : 0.0, 0};
    placement.TransformVectorsInPlace(&axis, 1);
    axis.w = 1;
    return axis;
}

void MT_CurveInterp_559::TangentFromAngles(int e)
{
    kglInterpEnd& end = ends[e];
    const double a = end.angle * kglDegToRad, el = end.elevation * kglDegToRad;
    const double h = end.length * std::cos(el);
    // The tangent is built from the placement axes. Angle 90 and elevation 0 with length 10 give
    // 10 times Axis(1); elevation 90 gives length times Axis(2).
    end.tangent = h * std::cos(a) * Axis(0) + h * std::sin(a) * Axis(1) + end.length * std::sin(el) * Axis(2);
    end.tangent.w = 1;
    SetHandle(e);
}

void MT_CurveInterp_559::AnglesFromTangent(int e)
{
    kglInterpEnd& end = ends[e];
    const double x = kglVec3Dot(end.tangent, Axis(0)), y = kglVec3Dot(end.tangent, Axis(1)),
                 z = kglVec3Dot(end.tangent, Axis(2));
    const double length = std::sqrt(x * x + y * y + z * z);
    // A tangent this short leaves length, angle and elevation unchanged.
    if (!(length > kShortest))
        return;
    end.length = length;
    // The angle is put into [0, 360). Here x = -1, y = -1 gives 45 + 180 = 225, and x = 1, y = -1
    // gives -45 + 360 = 315. With x = 0, a y that is not positive gives 270.
    if (x == 0)
        end.angle = y > 0 ? 90 : 270;
    else
        end.angle = std::atan(y / x) * kglRadToDeg + (x < 0 ? 180 : y < 0 ? 360 : 0);
    end.elevation = std::asin(std::clamp(z / length, -1.0, 1.0)) * kglRadToDeg;
    // The page is refreshed, so the recomputed values show in their fields.
    if (server)
        for (int local : {ANGLE, LENGTH, ELEVATION})
            server->RefreshParam(this, BlockStart(e) + local, 0);
}

void MT_CurveInterp_559::SetHandle(int e)
{
    ends[e].handle = ends[e].point + ends[e].tangent;
}

bool MT_CurveInterp_559::OnOpenReference(int e) const
{
    // A closed curve has no ends, so a reference condition takes effect only while the curve is
    // open.
    return ends[e].Condition() == kglInterpEnd::ON_REFERENCE && !IsClosed();
}

void MT_CurveInterp_559::LeafMade()
{
    kglCurveInterpTool::LeafMade();
    // The leaf starts at identity; it is placed in the view only when that option is on.
    resultLeaf->matrix.SetIdentity();
    if (ViewPlacementOn())
        PlaceInView();
}

void MT_CurveInterp_559::Act(int index)
{
    switch (index) {
        // Index -1 names no parameter: both references are registered again and evaluated again.
        case -1:
            for (int e = 0; e < 2; e++) {
                Register(e);
                if (OnOpenReference(e))
                    EvaluateReference(e, false);
            }
            UpdateEndData();
            break;
        case POINTS: UpdateEndData(); break;
        case CLOSED:
            for (int e = 0; e < 2; e++)
                if (OnOpenReference(e))
                    EvaluateReference(e, false);
            UpdateEndData();
            break;
        case REVERSE:
            ReversePoints();
            // Only when neither end lies on a reference, the new end points are read, and the two
            // tangents are swapped and negated. A start tangent of +x thus becomes an end tangent
            // of -x, which still points along the reversed curve.
            if (ends[0].Condition() != kglInterpEnd::ON_REFERENCE && ends[1].Condition() != kglInterpEnd::ON_REFERENCE) {
                UpdateEndData();
                std::swap(ends[0].tangent, ends[1].tangent);
                for (int e = 0; e < 2; e++) {
                    ends[e].tangent = -ends[e].tangent;
                    SetHandle(e);
                    AnglesFromTangent(e);
                }
            }
            break;
        default:
            if (index >= START && index < PARAM_COUNT)
                ActOnEnd(index >= END, index - BlockStart(index >= END));
            else
                kglCurveInterpTool::Act(index);
            break;
    }
    // Enabled states change only after actions that can alter which end controls apply.
    if (index == -1 || index == CLOSED || index == START + CONDITION || index == END + CONDITION ||
        index == START + FRACTION || index == END + FRACTION || index == START + CONTINUITY || index == END + CONTINUITY)
        UpdateControlStates();
    // After every action, the first and last points take the ends' points and keep their own
    // corner flags. For free ends this writes back what UpdateEndData read; for reference ends it
    // moves the points onto the reference.
    const uint32_t count = points.GetCount();
    if (count > 1)
        for (int e = 0; e < 2; e++) {
            kglVector4& p = points[e ? count - 1 : 0];
            p = {ends[e].point.x, ends[e].point.y, ends[e].point.z, p.w};
        }
}

void MT_CurveInterp_559::ActOnEnd(int e, int local)
{
    kglInterpEnd& end = ends[e];
    switch (local) {
        case CONDITION:
        case FRACTION:
        case CONTINUITY:
            if (OnOpenReference(e)) {
                EvaluateReference(e, false);
                UpdateEndData();
            }
            break;
        case HANDLE:
            // Dragging the handle sets the tangent to the handle's offset from the end point, and
            // the angles follow.
            end.tangent = end.handle - end.point;
            AnglesFromTangent(e);
            break;
        case ANGLE:
        case LENGTH:
        case ELEVATION: TangentFromAngles(e); break;
        case REFERENCE:
        case PICKED:
            Register(e);
            if (OnOpenReference(e)) {
                EvaluateReference(e, local == PICKED);
                UpdateEndData();
            }
            // Picking changed the fraction through the closest-point search, so its field is
            // refreshed.
            if (local == PICKED && server)
                server->RefreshParam(this, BlockStart(e) + FRACTION, 0);
            break;
        case REVERSE_TANGENT:
            // The flip takes effect at once only with reference-tangent continuity. Later
            // evaluations negate the derivative while the flag is set.
            if (end.Condition() == kglInterpEnd::ON_REFERENCE && end.Continuity() == kglInterpEnd::REFERENCE_TANGENT) {
                end.tangent = -end.tangent;
                SetHandle(e);
                AnglesFromTangent(e);
            }
            break;
        default: break;
    }
}

void MT_CurveInterp_559::Register(int e)
{
    kglLeaf* reference = Reference(e);
    // The tool's own curve, or a curve made from it, would have the curve follow itself.
    if (reference && resultLeaf && (reference == resultLeaf || resultLeaf->DependsOn(reference))) {
        params[BlockStart(e) + REFERENCE].value = nullptr;
        reference = nullptr;
    }
    inputs[e] = reference;
    if (registered[e] == reference)
        return;
    // A leaf used by both ends is listed as a user only once. It is removed only when the other
    // end no longer uses it, and appended only when the other end does not already hold it.
    if (registered[e] && registered[e] != registered[1 - e])
        registered[e]->consumers.RemoveEvery(this, 0);
    if (reference && reference != registered[1 - e])
        reference->consumers.Append(this);
    registered[e] = reference;
}

void MT_CurveInterp_559::EvaluateReference(int e, bool picked)
{
    kglLeaf* reference = Reference(e);
    if (!reference)
        return;
    auto* data = reinterpret_cast<kglLKLD_NurbsCurve*>(reference->SendKernel(LK_MSG_GET_DATA));
    const uint32_t count = data ? data->GetList()->GetCount() : 0;
    if (count == 0) {
        resultLeaf->SendKernel(LK_MSG_RESET);
        return;
    }
    kglMatrix44 toTool, referenceGlobal;
    // toTool combines the reference leaf's global matrix with the inverse of the tool leaf's, so
    // reference points land in the tool leaf's space.
    resultLeaf->GetGlobalMatrix(&toTool, 0);
    toTool.InvertInPlace();
    reference->GetGlobalMatrix(&referenceGlobal, 0);
    toTool.PreMultiply(referenceGlobal);

    std::vector<kglReferencePiece> pieces(count);
    std::vector<double> lengths;
    double total = 0;
    uint32_t used = 0;
    for (uint32_t i = 0; i < count; i++) {
        kglLKLD_NurbsCurveDesc* curve = data->GetDesc(int(i));
        const uint32_t n = curve->mshPoints.GetCount();
        // Descriptions with fewer than two points, fewer points than their order, or that cannot
        // be read are skipped. used advances only on success, so pieces stay packed at the front.
        if (n < 2 || n < uint32_t(std::max(curve->nOrder, 0)) || !pieces[used].curve.SetFromCurveDesc(curve, 0))
            continue;
        kglNURBS& copy = pieces[used].curve;
        for (kglVector4& p : *copy.GetPoints()) {
            const double w = p.w;
            // w is restored after the transform, so weights are kept while x, y and z move.
            toTool.TransformPointsInPlace(&p, 1);
            p.w = w;
        }
        copy.SetCurveSteps(kStepsPerPoint * copy.GetPoints()->GetCount());
        // The curve is prepared only long enough to measure its polyline length.
        copy.Prepare();
        lengths.push_back(copy.GetPolylineLength());
        copy.Unprepare();
        total += lengths.back();
        used++;
    }
    // When no piece is usable or the total length is zero, the end keeps its previous point and
    // tangent.
    if (used == 0 || !(total >= kShortest))
        return;
    pieces.resize(used);
    double along = 0;
    for (uint32_t i = 0; i < used; i++) {
        pieces[i].share0 = along / total;
        along += lengths[i];
        pieces[i].share1 = along / total;
        // Each piece's knots now span its share of the total, so a parameter on any piece is
        // directly a fraction of the total length.
        pieces[i].curve.ReparametrizeKnots(pieces[i].share0, pieces[i].share1);
    }
    kglInterpEnd& end = ends[e];
    if (picked) {
        double nearest = HUGE_VAL;
        for (kglReferencePiece& piece : pieces) {
            double t = 0, distance = HUGE_VAL;
            kglVector4 closest;
            // The closest point over all pieces wins. Its parameter becomes the fraction, and the
            // picked position moves onto the curve.
            if (piece.curve.FindClosestPoint(end.picked, kClosestTolerance, &t, &distance, &closest) && distance < nearest) {
                nearest = distance;
                end.fraction = t;
                end.picked = {closest.x, closest.y, closest.z, 1};
            }
        }
    }
    // The first piece whose share ends beyond the fraction is used. With shares [0, 0.75] and
    // [0.75, 1], fraction 0.9 picks the second piece at local (0.9 - 0.75) / 0.25 = 0.6. Fraction
    // 1 matches no piece and takes the last piece at local 1.
    const auto found = std::find_if(pieces.begin(), pieces.end(),
                                    [&](const kglReferencePiece& piece) { return piece.share1 > end.fraction; });
    kglReferencePiece& piece = found == pieces.end() ? pieces.back() : *found;
    const double span = piece.share1 - piece.share0;
    const double local = found == pieces.end() || !(span > 0) ? 1.0 : std::clamp((end.fraction - piece.share0) / span, 0.0, 1.0);
    kglNCurve unit;
    if (!unit.SetFromArrays(piece.curve.GetPoints(), piece.curve.GetUKnots(), piece.curve.GetUOrder(), 0))
        return;
    // A copy reparametrized to [0, 1] is evaluated, so local is its parameter.
    unit.ReparametrizeKnots(0, 1);
    double point[3], derivative[3];
    if (!unit.Evaluate(local, point, derivative, nullptr))
        return;
    kglVector4 d{derivative[0], derivative[1], derivative[2], 1};
    if (end.reverse[0])
        d = -d;
    end.point = {point[0], point[1], point[2], 1};
    // The point is always taken from the reference. The derivative replaces the tangent only with
    // reference-tangent continuity; the other continuities keep their own tangent.
    if (end.Continuity() == kglInterpEnd::REFERENCE_TANGENT)
        end.tangent = d;
}

void MT_CurveInterp_559::UpdateEndData()
{
    const uint32_t count = points.GetCount();
    if (count < 2)
        return;
    for (int e = 0; e < 2; e++) {
        kglInterpEnd& end = ends[e];
        // A reference end keeps its evaluated point, and is skipped without a reference or when
        // closed. Every other end reads its point from the list, and a zero tangent skips the
        // handle and angle update.
        if (end.Condition() == kglInterpEnd::ON_REFERENCE) {
            if (!Reference(e) || IsClosed())
                continue;
        } else {
            const kglVector4& p = points[e ? count - 1 : 0];
            end.point = {p.x, p.y, p.z, 1};
            if (!(kglVec3LengthSq(end.tangent) > 0))
                continue;
        }
        SetHandle(e);
        AnglesFromTangent(e);
    }
}

void MT_CurveInterp_559::UpdateControlStates()
{
    if (!server)
        return;
    for (int e = 0; e < 2; e++) {
        const kglInterpEnd& end = ends[e];
        const bool open = !IsClosed();
        // Angle fields are enabled only for an open curve with a given direction, reference fields
        // only for an open reference end, and the reverse flag only with reference-tangent
        // continuity.
        const bool direction = open && end.DirectionGiven();
        const bool onReference = OnOpenReference(e);
        const bool tangent = onReference && end.Continuity() == kglInterpEnd::REFERENCE_TANGENT;
        const int block = BlockStart(e);
        for (int local : {ANGLE, LENGTH, ELEVATION})
            server->SetParamState(this, block + local, direction);
        for (int local : {REFERENCE, FRACTION, CONTINUITY})
            server->SetParamState(this, block + local, onReference);
        server->SetParamState(this, block + REVERSE_TANGENT, tangent);
    }
}

// Inner ends of pieces are free; an end of the whole curve is prescribed unless its direction
// is free, and a free end's tangent is written back so that its handle shows it.
int MT_CurveInterp_559::FitRun(kglNURBS& curve, const kglVector4* run, uint32_t count, bool atStart, bool atEnd)
{
    kglVector4 startTangent = ends[0].tangent, endTangent = ends[1].tangent;
    const bool startFree = !atStart || ends[0].DirectionFree();
    const bool endFree = !atEnd || ends[1].DirectionFree();
    // The tangents passed in are prescribed only where the end is not free, and FitPoints may
    // write tangents back into them.
    const int fitted = curve.FitPoints(run, count, &startTangent, &endTangent, startFree, endFree, 1, kTangentScale);
    const kglVector4 written[2] = {startTangent, endTangent};
    for (int e = 0; e < 2; e++) {
        // A tangent is written back only after a successful fit, and only for an end of the whole
        // curve whose direction is free.
        if (!fitted || !(e ? atEnd && ends[1].DirectionFree() : atStart && ends[0].DirectionFree()))
            continue;
        ends[e].tangent = written[e];
        ends[e].tangent.w = 1;
        SetHandle(e);
        AnglesFromTangent(e);
    }
    return fitted;
}

bool MT_CurveInterp_559::ShowsPoint(uint32_t i) const
{
    const uint32_t last = points.GetCount() - 1;
    // An end lying on a reference hides its list point; the end point is shown as its PICKED
    // handle instead.
    return !((i == 0 && ends[0].Condition() == kglInterpEnd::ON_REFERENCE) ||
             (i == last && ends[1].Condition() == kglInterpEnd::ON_REFERENCE));
}

bool MT_CurveInterp_559::HandlePosition(int param, int item, kglVector4& position) const
{
    for (int e = 0; e < 2; e++) {
        if (param == BlockStart(e) + HANDLE) {
            position = ends[e].handle;
            return true;
        }
        if (param == BlockStart(e) + PICKED) {
            // The PICKED handle shows the evaluated end point, not the position last picked.
            position = ends[e].point;
            return true;
        }
    }
    return kglCurveInterpTool::HandlePosition(param, item, position);
}

void MT_CurveInterp_559::DrawFeedback(kglLorix& d, kglWorld& world)
{
    kglCurveInterpTool::DrawFeedback(d, world);
    // A closed curve has no ends to draw.
    if (IsClosed())
        return;
    for (const kglInterpEnd& end : ends) {
        if (!end.DirectionGiven())
            continue;
        // For each given direction, a yellow line runs from the end point to its handle.
        d.VertexColor(kglVector4{1, 1, 0, 1});
        d.BeginPrimitive(kglLX_Lines, 2);
        d.AddVertex(end.point);
        d.AddVertex(end.handle);
        d.EndPrimitive();
    }
}

void MT_CurveInterp_559::DrawHandles(kglLorix& d, kglWorld& world)
{
    kglCurveInterpTool::DrawHandles(d, world);
    if (IsClosed())
        return;
    world.BeginHighlight(1);
    for (int e = 0; e < 2; e++) {
        if (ends[e].DirectionGiven())
            kglDrawHandlePoint(d, BlockStart(e) + HANDLE, ends[e].handle);
        if (ends[e].Condition() == kglInterpEnd::ON_REFERENCE)
            kglDrawHandlePoint(d, BlockStart(e) + PICKED, ends[e].point);
    }
    world.EndHighlight();
}

void MT_CurveInterp_559::InputDeleted(kglNode* node)
{
    for (int e = 0; e < 2; e++) {
        if (!node || params[BlockStart(e) + REFERENCE].value != node)
            continue;
        params[BlockStart(e) + REFERENCE].value = nullptr;
        inputs[e] = nullptr;
        // The leaf is going and drops its own list of users.
        registered[e] = nullptr;
        Send(MT_MSG_CHANGED, BlockStart(e) + REFERENCE);
    }
}

intptr_t MT_CurveInterp_559::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    switch (message) {
        case MT_MSG_INPUT_DELETED: InputDeleted(reinterpret_cast<kglNode*>(a)); return 0;
        case MT_MSG_SAVE_DATA:
        case MT_MSG_LOAD_DATA: {
            double data[kSavedDoubles];
            // Saving and loading share this table and the layout: placement first, then both
            // points, then both tangents.
            kglVector4* vectors[4] = {&ends[0].point, &ends[1].point, &ends[0].tangent, &ends[1].tangent};
            auto* stream = reinterpret_cast<kglStream*>(a);
            if (message == MT_MSG_SAVE_DATA) {
                std::copy(placement.m, placement.m + 16, data);
                for (int i = 0; i < 4; i++)
                    std::copy(&vectors[i]->x, &vectors[i]->x + 4, data + 16 + 4 * i);
                return kglWriteToolDoubles(stream, data, kSavedDoubles);
            }
            // A failed read returns before any copy, so the placement and ends stay unchanged.
            if (!kglReadToolDoubles(stream, data, kSavedDoubles))
                return 0;
            std::copy(data, data + 16, placement.m);
            for (int i = 0; i < 4; i++)
                std::copy(data + 16 + 4 * i, data + 20 + 4 * i, &vectors[i]->x);
            return 1;
        }
        case MT_MSG_POINTS_MOVABLE: return 1;
        case MT_MSG_COPY_MATRIX:
            if (!server)
                return 0;
            CopyMatrixToWorld();
            return 1;
        case MT_MSG_TOOLTIP: return kglMsgArg(kglLoadString(17868));
        // Unlike the earlier versions, this tool appears in the menus.
        case MT_MSG_NO_MENU: return 0;
        default: return kglCurveInterpTool::Answer(message, a, b);
    }
}
