// The point-cloud surface: one NURBS surface fitted by least squares to the points of a point
// mesh, each point given its (u, v) by a plane frame found from the points, given by the user's
// three handles or taken from up to four boundary curves that also hold the surface's edges.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/kglMatrix44.h"
#include "core/kglVector.h"
#include "kits/nl/gwNLib.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingTool.h"

class kglLeaf;
class kglModelingServer;
class kglNSurface;
class kglNURBS;
class kglNode;

class MT_SurfFitPointsCloud final : public kglMTAction {
public:
    static constexpr uint32_t kToolId = 113;
    enum Param {
        CLOUD,
        U_COUNT,
        V_COUNT,
        FIRST_OPTION,
        SECOND_OPTION,
        B0,  // runs in u at v = 0
        B1,  // runs in v at u = 1
        B2,  // runs in u at v = 1
        B3,  // runs in v at u = 0
        ORIGIN,
        U_DIRECTION,
        V_DIRECTION,
        U_HANDLE,
        V_HANDLE,
        PARAM_COUNT
    };
    static constexpr int kInputCount = 5;

    MT_SurfFitPointsCloud();
    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override;
    void Release() override { delete this; }

    kglMTParameter params[PARAM_COUNT];
    kglModelingServer* server = nullptr;
    // The cloud, then the boundaries B0 to B3, as the history knows them.
    kglNode* slots[kInputCount] = {};
    // The highest control-point index in u and v; 0 takes 4.
    int32_t uCount = 0, vCount = 0;
    int32_t firstOption[2] = {0, 1}, secondOption[2] = {0, 1};
    // The part of V across U that the last fit used.
    kglVector4 lastAcross{0, 0, 0, 1};
    // The fitting frame in the result leaf's coordinates, and its two axis handles.
    kglVector4 origin{0, 0, 0, 1}, uDirection{0, 0, 0, 1}, vDirection{0, 0, 0, 1};
    kglVector4 uHandle{0, 0, 0, 1}, vHandle{0, 0, 0, 1};
    double handleLength = 1.0;
    int32_t allFour = 0;

private:
    ~MT_SurfFitPointsCloud() = default;

    intptr_t Attach(kglModelingServer* attachServer, kglLeaf* given);
    intptr_t Recompute(uint32_t message, int index);
    // Follows the inputs the change names, places the result like the cloud and empties it; the
    // cloud when it and every boundary given are of their kinds, else null.
    kglLeaf* PlacedCloud(int index);
    // Disabled (and flagged) while boundaries dictate the count.
    void EnableCount(int param, bool fromCurves);
    // The fitted surface into the result leaf, passed down the history.
    intptr_t WriteSurface(kglNSurface& surface, uint32_t message);
    // Follows parameter k's node into its slot and the node's list of users.
    void Register(int k);
    void InputDeleted(kglNode* node);
    // Axes from the handles (or handles from the axes); the normal and the part of V across U.
    void ApplyHandles(int index, kglVector4& normal);
    intptr_t HandlePosition(const void* hit, kglVector4* out) const;
    intptr_t Draw();
    kglLeaf* Input(int param) const;
};

// The steps of the fit, in the result leaf's coordinates.

// One curve from the curves of a curve leaf, joined end to end within the tolerance, rational
// ones resampled, carried by the leaf's global matrix and then by toResult. True with a null
// curve for a leaf whose curves are all degenerate; false when a curve cannot be built or joined.
bool kglFitBoundaryCurve(kglLeaf& leaf, const kglMatrix44& toResult, double tolerance,
                         std::unique_ptr<kglNURBS>& out);
// Which ends of two curves meet within the tolerance: 1 start-start, 2 start-end, 3 end-start,
// 4 end-end (the first that does), 0 none.
int kglFitCornerTest(kglNURBS& a, kglNURBS& b, double tolerance);
// All four boundaries turned into a loop: B0 and B3 start at one corner, B2 at B3's far end and
// B1 ends at B2's far end.
void kglFitOrientLoop(kglNURBS* const b[4]);
// The frame that the boundaries given fix (not all four), turning them to agree; true when it
// fixed both axes (the frame then counts as the user's).
bool kglFitFrameFromBoundaries(kglNURBS* const b[4], kglVector4& origin, kglVector4& u, kglVector4& v);
// The boundary as a numerics record allocated in ctx: clamped, non-rational where the weights
// are 1, with spans shorter than a thousandth of its range merged.
bool kglFitBoundaryRecord(kglNURBS& curve, gwNLib::curve& record, gwNLib::context* ctx);
// The points' parameters over [0, 1] from the frame (origin, u, v, normal): the user's frame,
// which must be near the plane of u and v, or one found from the points (their least-squares
// plane turned to the smallest bounding rectangle), which is written back. False when the frame
// is unusable or the points have no extent in u or in v.
bool kglFitParameters(const std::vector<gwNLib::point>& points, bool userFrame, kglVector4& origin,
                      kglVector4& u, kglVector4& v, kglVector4& normal, double* pu, double* pv);
