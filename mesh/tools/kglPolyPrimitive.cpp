// The polygon primitives' frame: identity answers, attach, the rebuild's steps around each
// member's handle rule and mesh, the arrays and their grids, and the handle drawing.
#include "mesh/tools/kglPolyPrimitive.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglMatrix44.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "mesh/tools/kglMeshToolStart.h"
#include "mesh/tools/kglMeshTools.h"
#include "nurbs/kglNURBS.h"
#include "nurbs/kglNURBSDrawCallback.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/draw/kglToolOverlay.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"

namespace {

// Text ids given to kglLoadString for the MT_MSG_GROUP and MT_MSG_SUBGROUP answers.
constexpr uint32_t kPolyGroupText = 8004, kPolySubgroupText = 9082;
// Answered for MT_MSG_START_MODE.
constexpr intptr_t kPolyStartMode = 2;
// Curve steps used for each handle arc in DrawArc.
constexpr uint32_t kPolyArcSteps = 32;

}  // namespace

bool kglPolyArrays::Reserve(uint32_t pointCount, uint32_t faceCount)
{
    // Indices are reserved at four per face, matching the at-most-quad rule; a cube with 8 points
    // and 6 faces reserves 24. Any later failed append also clears ok.
    ok = points.Reserve(pointCount, 0) && indices.Reserve(4 * faceCount, 0) && sizes.Reserve(faceCount, 0);
    return ok;
}

void kglPolyArrays::Quad(unsigned a, unsigned b, unsigned c, unsigned d, bool reversed)
{
    // Reversing swaps b and d while keeping a and c, so (0,1,2,3) becomes (0,3,2,1) and the
    // winding flips.
    const unsigned corners[4] = {a, reversed ? d : b, c, reversed ? b : d};
    // Once ok is false, the short-circuit skips every further append.
    ok = ok && indices.InsertN(indices.GetCount(), corners, 4) && sizes.Append(4);
}

void kglPolyArrays::Triangle(unsigned a, unsigned b, unsigned c, bool reversed)
{
    // Reversing swaps b and c, so (0,1,2) becomes (0,2,1).
    const unsigned corners[3] = {a, reversed ? c : b, reversed ? b : c};
    ok = ok && indices.InsertN(indices.GetCount(), corners, 3) && sizes.Append(3);
}

// Each pair of adjacent rows gives columns-1 quads, plus one when closed. Example: first 0, 4
// columns, 3 rows open gives 6 quads starting (0,1,5,4); closed adds (3,0,4,7) per row for 8.
// Fewer than two rows gives none.
void kglPolyArrays::GridQuads(unsigned first, uint32_t columns, uint32_t rows, bool closed, bool reversed)
{
    const unsigned C = columns;
    for (unsigned j = 0; j + 1 < rows; j++) {
        const unsigned row = first + j * C, next = row + C;
        for (unsigned k = 0; k + 1 < C; k++)
            Quad(row + k, row + k + 1, next + k + 1, next + k, reversed);
        if (closed)
            Quad(row + C - 1, row, next, next + C - 1, reversed);
    }
}

// With ring 1, 3 columns and centre 0, closed, the triangles are (1,2,0), (2,3,0) and (3,1,0).
void kglPolyArrays::Fan(unsigned ring, uint32_t columns, unsigned centre, bool closed, bool reversed)
{
    if (columns < 2)
        return;
    for (unsigned k = 0; k + 1 < columns; k++)
        Triangle(ring + k, ring + k + 1, centre, reversed);
    if (closed)
        Triangle(ring + columns - 1, ring, centre, reversed);
}

bool kglPolyArrays::Build(kglLKLD_PolyMesh& mesh, const kglMatrix44* matrix)
{
    // The verdict is checked first, so a failed reserve or append never reaches BuildFromPolygons.
    // Either failure clears the mesh.
    const bool built = ok && mesh.BuildFromPolygons(&points, &indices, &sizes, nullptr, matrix);
    if (!built)
        mesh.Clear();
    return built;
}

kglVector4 kglPolyHandleAt(kglVector4 handle, double distance)
{
    handle.Normalize();
    // Only x, y and z are scaled after normalising; w is carried over unchanged.
    return {handle.x * distance, handle.y * distance, handle.z * distance, handle.w};
}

double kglPolyAxisDistance(const kglVector4& p)
{
    // The z coordinate is ignored; (3, 4, 9) gives 5.
    return std::hypot(p.x, p.y);
}

kglPolyPrimitive::kglPolyPrimitive(const kglPolyPrimitiveClass& toolClass, kglMTParameter* params, int32_t paramCount)
    : toolClass(toolClass), params(params), paramCount(paramCount)
{
}

intptr_t kglPolyPrimitive::MessageProc(uint32_t message, intptr_t a, intptr_t b)
{
    // The hook sees every message before it is answered. Messages not handled here fall to Answer,
    // which members may override.
    MessageHook(this, message, a, b);
    switch (message) {
        case MT_MSG_NAME: return kglMsgArg(kglLoadString(toolClass.nameText));
        case MT_MSG_ATTACH: return Attach(reinterpret_cast<kglModelingServer*>(a), reinterpret_cast<kglLeaf*>(b));
        case MT_MSG_END: running = 0; return 1;
        case MT_MSG_PARAMETERS: return kglAnswerParameters(a, params, paramCount);
        case MT_MSG_CHANGING:
        // Both messages run the same rebuild, with a as the changed parameter's index.
        case MT_MSG_CHANGED: return Changed(message, int(a));
        case MT_MSG_GROUP: return kglMsgArg(kglLoadString(kPolyGroupText));
        case MT_MSG_CLONE: return kglMsgArg(static_cast<kglModelingTool*>(Clone()));
        case MT_MSG_START_MODE: return kPolyStartMode;
        case MT_MSG_COPY_MATRIX:
            // Only classes that set copiesMatrix, and only with a result leaf, copy anything; 0 is
            // answered either way.
            if (toolClass.copiesMatrix && resultLeaf)
                kglCopyLeafMatrixToWorld(server, resultLeaf);
            return 0;
        case MT_MSG_SUBGROUP: return kglMsgArg(kglLoadString(kPolySubgroupText));
        case MT_MSG_CODE_21: return 1;
        case MT_MSG_TOOL_ID: return toolClass.toolId;
        case MT_MSG_DRAW: Draw(); return 0;
        case MT_MSG_ICON: return intptr_t(kglLoadToolBitmap(toolClass.icon));
        case MT_MSG_BOUNDING_BOX: PlaceInView(false); return 0;
        default: return Answer(message, a, b);
    }
}

// A leaf the tool makes and that holds no mesh is deleted again; a leaf a file reader hands in
// stays the reader's.
intptr_t kglPolyPrimitive::Attach(kglModelingServer* attachServer, kglLeaf* given)
{
    // The server is stored even when adoption then fails; a null server makes kglAdoptMeshResult
    // answer null and Attach answer 0.
    server = attachServer;
    mesh = kglAdoptMeshResult(*this, server, given, MS_ADD_PLACE_INTERACTIVELY);
    if (!mesh)
        return 0;
    // Only a leaf created here is placed in the view.
    if (!given)
        PlaceInView(toolClass.worldOrigin);
    return StartRunning();
}

void kglPolyPrimitive::PlaceInView(bool atWorldOrigin)
{
    if (resultLeaf && server)
        kglPlaceInView(*server, *resultLeaf, atWorldOrigin);
}

intptr_t kglPolyPrimitive::Changed(uint32_t message, int index)
{
    if (!server || !resultLeaf)
        return 0;
    // The rebuild sets the aux matrix, resets the leaf and fetches its mesh again. It then syncs
    // handles and clamps counts before BuildMesh sizes anything.
    if (kglWorld* world = server->GetWorld())
        *world->GetAuxMatrix() = resultLeaf->matrix;
    resultLeaf->SendKernel(LK_MSG_RESET);
    // The kind may give the emptied leaf a new data object.
    mesh = kglPolyMeshOf(resultLeaf);
    if (!mesh)
        return 0;
    FollowHandle(index);
    LimitCounts();
    // Cleared here so that only this BuildMesh can set it.
    skipChange = false;
    const bool built = BuildMesh();
    // The arrays are emptied after every build, so the next build starts with no points and ok
    // true.
    arrays = kglPolyArrays();
    // A skipped change answers 1 without invalidating or notifying downstream.
    if (skipChange)
        return 1;
    resultLeaf->SendKernel(LK_MSG_INVALIDATE);
    // Downstream is told with the same message received, CHANGING or CHANGED.
    NotifyChanged(resultLeaf, message);
    return built;
}

void kglPolyPrimitive::LimitCounts()
{
    for (int32_t i = 0; i < paramCount; i++) {
        kglMTParameter& p = params[i];
        // Only scalar int parameters with storage are clamped.
        if (p.type != MTP_INT || p.isArray || !p.value)
            continue;
        auto& count = *static_cast<int32_t*>(p.value);
        // The lower bound applies only when lowerOn. For example, 500 becomes 200, and 1 with
        // lowerInt 3 becomes 3.
        count = std::clamp(count, p.lowerOn ? p.lowerInt : INT_MIN, kglPolyMostCount);
    }
    // The page is refreshed even when no value changed.
    RefreshPage();
}

void kglPolyPrimitive::RefreshPage()
{
    // The server is not checked here; LimitCounts reaches this from Changed after that check.
    server->RefreshParams(0, 0);
}

void kglPolyPrimitive::Draw()
{
    // The first callback draws nothing. The second draws the handles inside highlight overlay 1.
    kglDrawRunningToolOverlay(
        server, this, resultLeaf, [](kglLorix&, kglWorld&) {},
        [&](kglLorix& d, kglWorld& world) {
            world.BeginHighlight(1);
            DrawHandles(d, world);
            world.EndHighlight();
        });
}

void kglPolyPrimitive::DrawArc(kglLorix& d, int param, double startAngle, double endAngle, double radius, double z)
{
    kglNURBS arc;
    // A failed SetArc returns before anything is pushed, keeping the matrix and name stacks
    // balanced.
    if (!arc.SetArc(startAngle, endAngle, radius, 0, 0))
        return;
    kglNURBS_DrawCallback onDisplay;
    onDisplay.SetDisplay(&d);
    arc.SetDrawCallback(&onDisplay);
    kglMatrix44 raised;
    raised.Translate({0, 0, z, 1});
    d.PushMatrix();
    d.MultMatrix(raised);
    // The parameter's name is what a pick on the arc reports.
    d.PushName(unsigned(param));
    // The steps count when the curve is prepared.
    arc.SetCurveSteps(kPolyArcSteps);
    arc.Prepare();
    arc.Draw();
    // Unprepare follows the draw; the name and matrix are then popped in reverse order.
    arc.Unprepare();
    d.PopName();
    d.PopMatrix();
}

void kglPolyPrimitive::DrawPoint(kglLorix& d, int param, const kglVector4& p)
{
    // Each point is named by its parameter and drawn with w = 1.
    d.PushName(unsigned(param));
    d.BeginPrimitive(kglLX_Points, 1);
    d.AddVertex(kglVector4{p.x, p.y, p.z, 1});
    d.EndPrimitive();
    d.PopName();
}

void kglSetPolySizeParam(kglMTParameter& p, uint32_t text, double* value, bool lowerOn, double lower, double upper)
{
    kglSetDoubleParam(p, text, 0, value, 0.1, 1.0);
    // Only the lower bound can be enforced, and only when lowerOn; the upper value is passed
    // unenforced.
    kglSetBounds(p, lowerOn, lower, false, upper);
}

void kglSetPolyAngleParam(kglMTParameter& p, uint32_t text, double* value, double lower, double upper)
{
    kglSetDoubleParam(p, text, 0, value, 1.0, 5.0);
    // Both bounds are enforced for angles.
    kglSetBounds(p, true, lower, true, upper);
}

void kglSetPolyHandleParam(kglMTParameter& p, uint32_t text, kglVector4* value, int32_t promptSource, bool input)
{
    // Handles are always hidden; the input flag is added only when input is true.
    kglSetPointParam(p, text, MTP_FLAG_HIDDEN | (input ? uint32_t(MTP_FLAG_INPUT) : 0u), value, promptSource);
}

void kglSetPolyHandleDirection(kglMTParameter& p, const kglVector4& direction)
{
    // The direction is stored in reserved slots 0 to 3 in x, y, z, w order.
    p.reserved[0] = direction.x;
    p.reserved[1] = direction.y;
    p.reserved[2] = direction.z;
    p.reserved[3] = direction.w;
}
