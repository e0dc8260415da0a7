// The three-point alignment tool: its identity, parameters, the handles kept in step with the
// typed directions, the alignment and the drawing of the frame.
#include "tools/transform/MT_AA_3Points.h"

#include "KGL_Lorix/kglLorix.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"
#include "tools/transform/kglTransformDrag.h"

namespace {

// The origin and the two handles are frame points that take input; the handles are also hidden
// from the page.
constexpr uint32_t kPointParamFlags = kglFramePointFlag | MTP_FLAG_INPUT;
constexpr uint32_t kHandleParamFlags = kPointParamFlags | MTP_FLAG_HIDDEN;

void DrawLine(kglLorix& d, const kglVector4& from, const kglVector4& to)
{
    d.BeginPrimitive(kglLX_Lines, 2);
    d.AddVertex(from);
    d.AddVertex(to);
    d.EndPrimitive();
}

}  // namespace

MT_AA_3Points::MT_AA_3Points()
{
    // Every point starts at the origin with w = 1, and so do the good copies, so a first bad entry
    // has finite values to return to.
    for (kglVector4& p : points)
        p = {0, 0, 0, 1};
    for (kglVector4& p : goodPoints)
        p = {0, 0, 0, 1};
    kglLoadTextIds(applyTexts, {16352, 16353});
    kglLoadTextIds(referenceTexts, {19869, 19870});
    kglSetPointParam(params[ORIGIN], 16345, kPointParamFlags, &points[ORIGIN]);
    // The two directions carry no flags because they are offsets from the origin, not positions.
    kglSetPointParam(params[FIRST_DIRECTION], 16346, 0, &points[FIRST_DIRECTION]);
    kglSetPointParam(params[SECOND_DIRECTION], 16347, 0, &points[SECOND_DIRECTION]);
    kglSetFlagsParam(params[APPLY], 16348, apply, applyTexts, applyStates, 2);
    kglSetPointParam(params[FIRST_POINT], 16349, kHandleParamFlags, &points[FIRST_POINT]);
    kglSetPointParam(params[SECOND_POINT], 16350, kHandleParamFlags, &points[SECOND_POINT]);
    kglSetChoiceParam(params[REFERENCE], 19868, reference, referenceTexts);
}

intptr_t MT_AA_3Points::MessageProc(uint32_t message, intptr_t a, intptr_t b)
{
    // Every message passes through MessageHook before it is answered.
    MessageHook(this, message, a, b);
    switch (message) {
        case MT_MSG_NAME: return kglMsgArg(kglLoadString(16351));
        case MT_MSG_ATTACH: return Attach(reinterpret_cast<kglModelingServer*>(a));
        case MT_MSG_INPUT_DELETED: ForgetObject(reinterpret_cast<kglNode*>(a)); return 0;
        case MT_MSG_PARAMETERS: return kglAnswerParameters(a, params, PARAM_COUNT);
        case MT_MSG_CHANGING:
        // CHANGING and CHANGED take the same path, so the alignment is redone while a value is
        // still changing. Changed receives the message so it can pass it on.
        case MT_MSG_CHANGED: return Changed(message, int(a));
        case MT_MSG_CLONE: return kglMsgArg(static_cast<kglModelingTool*>(new MT_AA_3Points));
        case MT_MSG_TOOL_ID: return kToolId;
        case MT_MSG_DRAW: Draw(); return 0;
        case MT_MSG_ICON: return intptr_t(kglLoadToolBitmap("icoAA_3Points"));
        case MT_MSG_WORK_PLANE:
            // A null pointer is allowed: the identity is written only when a matrix is given, and
            // 1 is answered either way.
            if (auto* out = reinterpret_cast<kglMatrix44*>(a))
                out->SetIdentity();
            return 1;
        default: return FrameAlignProc(message, a, b);
    }
}

intptr_t MT_AA_3Points::Attach(kglModelingServer* attachServer)
{
    // Each attach starts again with both apply flags on and all points and their good copies at
    // the origin.
    apply[0] = apply[1] = 1;
    for (int i = 0; i <= SECOND_POINT; i++)
        points[i] = goodPoints[i] = {0, 0, 0, 1};
    return AttachObjects(attachServer, int(kToolId));
}

void MT_AA_3Points::Synchronise(int index)
{
    const kglVector4& o = points[ORIGIN];
    const struct {
        int direction, point;
    } pairs[] = {{FIRST_DIRECTION, FIRST_POINT}, {SECOND_DIRECTION, SECOND_POINT}};
    // Each pair keeps handle = origin + direction. Typing a direction, or index -1, moves its
    // handle; any other change, moving the origin included, keeps the handle and recomputes the
    // direction. For example, with origin (1, 0, 0), typing (2, 0, 0) as the first direction puts
    // its handle at (3, 0, 0). Moving the origin to (2, 0, 0) then leaves the handle and makes the
    // direction (1, 0, 0).
    for (const auto& pair : pairs) {
        if (index == pair.direction || index == -1) {
            points[pair.point] = o + points[pair.direction];
        } else {
            points[pair.direction] = points[pair.point] - o;
            // Only recomputed directions are refreshed on the page; a moved handle is not
            // refreshed here.
            server->RefreshParam(this, pair.direction, 0);
        }
    }
}

intptr_t MT_AA_3Points::Changed(uint32_t message, int index)
{
    // Changes that arrive while the tool is not running are ignored.
    if (!running)
        return 0;
    // A value typed as not-a-number or infinite would spoil every matrix: the last good values
    // come back instead.
    for (int i = 0; i <= SECOND_POINT; i++)
        if (i != APPLY && !kglIsFinitePoint(points[i])) {
            for (int k = 0; k <= SECOND_POINT; k++)
                points[k] = goodPoints[k];
            // All parameters are refreshed so the page shows the restored values, and 0 reports
            // that nothing was applied.
            server->RefreshParams(0, 0);
            return 0;
        }
    Synchronise(index);
    // Only values that passed the check and were synchronised become the new good copies.
    for (int i = 0; i <= SECOND_POINT; i++)
        goodPoints[i] = points[i];
    Restore();
    const kglVector4& o = points[ORIGIN];
    // The frame is the origin with the two handle offsets. The apply flags and the reference
    // choice are combined into the choices AlignTo takes.
    AlignTo({o, points[FIRST_POINT] - o, points[SECOND_POINT] - o},
            kglAlignChoices(apply, reference));
    Propagate(message);
    return 1;
}

void MT_AA_3Points::Draw()
{
    kglLorix* display = kglGetLorix();
    kglWorld* world = server ? server->GetWorld() : nullptr;
    // Nothing is drawn without a display, without a world from the server, or while the tool is
    // not running.
    if (!display || !world || !running)
        return;
    kglLorix& d = *display;
    const kglVector4& o = points[ORIGIN];
    const kglVector4 x = points[FIRST_POINT] - o;
    // The frame's y axis, as long as its x axis.
    const kglVector4 y = kglVec3Cross(kglUnitVector(kglVec3Cross(x, points[SECOND_POINT] - o)), x);
    d.PushMatrix();
    // Drawing happens in the world's auxiliary frame, and the lighting service is pushed around
    // the lines and points and popped at the end.
    d.MultMatrix(*world->GetAuxMatrix());
    d.PushAndEnableService(kglLX_Lighting, 0);
    // Highlight 5 covers the x axis in red to the first handle and the derived y axis in green.
    // Highlight 2 covers the green line to the second handle.
    world->BeginHighlight(5);
    d.VertexColor({1, 0, 0, 1});
    DrawLine(d, o, points[FIRST_POINT]);
    d.VertexColor({0, 1, 0, 1});
    DrawLine(d, o, o + y);
    world->EndHighlight();
    world->BeginHighlight(2);
    d.VertexColor({0, 1, 0, 1});
    DrawLine(d, o, points[SECOND_POINT]);
    world->EndHighlight();
    world->BeginHighlight(1);
    // Each point is named 1, this tool, a null pointer, then its parameter index, so picking it
    // identifies the handle. The three outer names are popped after the loop.
    d.PushName(1);
    d.PushNamePtr(this);
    d.PushNamePtr(nullptr);
    for (int index : {int(ORIGIN), int(FIRST_POINT), int(SECOND_POINT)}) {
        d.PushName(index);
        d.BeginPrimitive(kglLX_Points, 1);
        d.AddVertex(points[index]);
        d.EndPrimitive();
        d.PopName();
    }
    d.PopName();
    d.PopName();
    d.PopName();
    world->EndHighlight();
    d.PopService(kglLX_Lighting);
    d.PopMatrix();
}
