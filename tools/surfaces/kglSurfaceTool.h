// What the surface construction tools add to the construction tool frame: the surface of the
// result leaf that a tool keeps from attach on, and the net shapes they write.
#pragma once

#include "tools/curves/kglCurveTool.h"

class kglLKLD_NurbsCurveDesc;
class kglLKLD_NurbsSurf;
class kglLKLD_NurbsSurfDesc;
class kglNURBS;
class kglModelingServer;
struct kglMatrix44;

// The menu group of the surface tools and the sub-menu of the planar ones.
inline constexpr uint32_t kglSurfacesGroupText = 8003, kglPrimitivesSubgroupText = 9082;
// The most control points a surface tool builds in one direction, whatever a file asks for.
inline constexpr uint32_t kglMostNetPoints = 1000;
// The steepest draft angle the extrusions sweep with, in degrees either way.
inline constexpr double kglSteepestDraft = 45;

class kglSurfaceTool : public kglCurveTool {
public:
    // The result leaf's surface while the tool holds one.
    kglLKLD_NurbsSurfDesc* surface = nullptr;

protected:
    using kglCurveTool::kglCurveTool;

    // A surface made here is named after the tool; an existing one keeps its name.
    bool TakeFirstDesc(kglLeaf& leaf) override;
    // The surface again after the leaf was emptied; null when the leaf cannot give one.
    kglLKLD_NurbsSurfDesc* Surface();
    // Empties the result leaf; the surface is taken anew by the next Surface().
    void EmptyLeaf();
};

// The result leaf a tool of many surfaces attaches to: the given one, or a new surface leaf; data
// is its surface list. Null, a new leaf deleted again, when the leaf holds no surfaces or the given
// one is of another kind.
kglLeaf* kglSurfaceResultLeaf(kglLeaf* given, kglLKLD_NurbsSurf*& data);

// The numerics net over the surface's point and knot arrays, so that what it builds lands there.
void kglAttachNet(kglNURBS& net, kglLKLD_NurbsSurfDesc& surface);
// The orders and counts of the net built into the surface's arrays, and one cleared mark per
// control point; false when the marks cannot be sized.
bool kglTakeNetShape(kglLKLD_NurbsSurfDesc& surface, kglNURBS& net);

// One cleared mark per control point of the surface; false when the list cannot be sized.
bool kglClearPointFlags(kglLKLD_NurbsSurfDesc& surface);

// count + order knots running 0 (order times), 1, 2, ..., count - order, then count - order + 1
// (order times); false when the list cannot be sized.
bool kglSetClampedKnots(kglFastMesh<double>& knots, uint32_t count, uint32_t order);

// Orders, counts and a cleared point mark per control point of the surface, with clamped
// whole-number knots both ways; false when a list cannot be sized.
bool kglSetClampedNet(kglLKLD_NurbsSurfDesc& surface, uint32_t orderU, uint32_t orderV, uint32_t countU,
                      uint32_t countV);

// Curve index of a curve leaf as a one-row record, its control points as the leaf reports them
// (pending offsets applied); false for a curve that is invalid, degenerate within 1e-6 or not
// finite, which the tools pass over.
bool kglLeafCurveRecord(kglLeaf& leaf, const kglLKLD_NurbsCurveDesc& curve, uint32_t index, kglNURBS& out);

// The tip moved onto the axis of the frame along which it lies farthest from the base (a tie
// going to the later axis), given back in the coordinates the frame maps from.
kglVector4 kglSnapToAxis(const kglMatrix44& frame, const kglVector4& base, const kglVector4& tip);

// Greys the parameter's control or takes the grey away; the page hears of changes only.
void kglSetParamGreyed(kglModelingServer& server, kglModelingTool& tool, kglMTParameter& p, int index, bool greyed);

// Files written before the draft switch kept it in the angle alone: for such a file the switch
// is set from the angle (on beyond 0.1 degrees within the bounds of 10), else left as read.
void kglApplyOldDraftRule(kglModelingServer& server, double draft, int32_t& withDraft);

// Whether every control point and knot of the curve is finite.
bool kglFiniteCurve(const kglLKLD_NurbsCurveDesc& curve);
