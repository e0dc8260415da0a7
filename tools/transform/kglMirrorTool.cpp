// The shared plane editing of the mirror tools: attach, the object list, the follow-up of each
// plane record, the recompute up to the mirror matrix, and the drawing of plane and handles.
#include "tools/transform/kglMirrorTool.h"

#include <cmath>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglBBox.h"
#include "nurbs/kglMTActionPS.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/draw/kglHitRecord.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"

namespace {

// Answered for MT_MSG_START_MODE.
constexpr int32_t kMirrorStartMode = 2;
// Window distance, in pixels, within which a shift-dragged handle is lined up with the origin.
constexpr double kMirrorSnapPixels = 8;
// Fraction of the plane size at which both handles are put after a preset: size 10 puts them 8
// units from the origin.
constexpr double kMirrorPresetReach = 0.8;
// t runs over 11 values from -1 to 1 in steps of 0.2, each adding 4 vertices, so the grid takes 44
// of the 48 vertices drawn.
constexpr int kMirrorGridLines = 5;
constexpr uint32_t kMirrorObjectsFlags = 0x6004;

// The first of x, y, z of a view axis that lies along a world axis, -1 when none does.
int MirrorWorldAxisOf(const kglVector4& axis)
{
    // A component within 0.001 of plus or minus one marks the axis as lying along that world axis.
    for (int i = 0; i < 3; i++)
        if (std::fabs(std::fabs(axis.GetAt(i)) - 1) <= 0.001)
            return i;
    return -1;
}

kglMatrix44 MirrorGlobalOf(kglNode* node)
{
    kglMatrix44 global;
    if (node)
        node->GetGlobalMatrix(&global, 0);
    return global;
}

}  // namespace

template <class Base>
kglMirrorTool<Base>::kglMirrorTool(const kglMirrorLayout& toolLayout) : layout(toolLayout)
{
    // The list is still empty here, so each filter takes its entry of kAcceptedKinds.
    RebuildFilters();
}

template <class Base>
kglMirrorTool<Base>::~kglMirrorTool()
{
    // Takes the tool out of every input's consumer list before it goes.
    ForgetInputs();
}

template <class Base>
void kglMirrorTool<Base>::SetCommonParams(const uint32_t* texts, const uint32_t* presetTexts)
{
    // Static, so both arrays outlive this call and are shared by every tool of the same Base; the
    // names are reloaded on each call.
    static const char16_t* presetNames[4];
    static int32_t presetStates[4] = {1, 1, 1, 1};
    for (int i = 0; i < 4; i++)
        presetNames[i] = kglLoadString(presetTexts[i]);
    // The object list is bound to list, and its four filters to the filters array that
    // RebuildFilters keeps up to date.
    kglSetObjectParam(params[0], texts[0], kMirrorObjectsFlags, filters);
    params[0].prompt = kglLoadString(texts[1]);
    params[0].isArray = 1;
    params[0].filterCount = 4;
    params[0].value = &list;
    // The three point parameters write straight into plane, so by the time a change message
    // arrives plane already holds the new value and previous holds the old one.
    kglSetPointParam(params[OriginParam()], texts[2], MTP_FLAG_INPUT, &plane.origin);
    kglSetPointParam(params[NormalParam()], texts[3], 0, &plane.normalPoint);
    kglSetPointParam(params[PlanePointParam()], texts[4], MTP_FLAG_INPUT, &plane.planePoint);
    kglSetChoiceParam(params[PresetParam()], texts[5], preset, presetNames, presetStates, 4);
}

template <class Base>
intptr_t kglMirrorTool<Base>::MessageProc(uint32_t message, intptr_t a, intptr_t b)
{
    this->MessageHook(this, message, a, b);
    switch (message) {
        case MT_MSG_ATTACH: return Attach(reinterpret_cast<kglModelingServer*>(a), reinterpret_cast<kglLeaf*>(b));
        case MT_MSG_PARAMETERS: return kglAnswerParameters(a, params, ParamCount());
        // a is the index of the changed parameter; the plane is brought up to date before the
        // recompute reads it.
        case MT_MSG_CHANGING:
        case MT_MSG_CHANGED:
            PlaneChanged(int(a), b);
            return Recompute(message, int(a));
        case MT_MSG_INSERT_ITEM: {
            const int at = params[0].currentIndex;
            // An index equal to the count appends; anything outside 0..count is ignored.
            if (at >= 0 && uint32_t(at) <= list.GetCount())
                list.Insert(uint32_t(at), reinterpret_cast<kglNode*>(a));
            return 0;
        }
        case MT_MSG_DELETE_ITEM:
            if (params[0].currentIndex >= 0 && uint32_t(params[0].currentIndex) < list.GetCount())
                list.Remove(uint32_t(params[0].currentIndex), 1);
            return 0;
        case MT_MSG_CLONE: return kglMsgArg(Clone());
        case MT_MSG_START_MODE: return kMirrorStartMode;
        case MT_MSG_GET_POINT: return HandlePoint(a, reinterpret_cast<kglVector4*>(b));
        case MT_MSG_INPUT_DELETED: InputDeleted(reinterpret_cast<kglNode*>(a)); return 0;
        case MT_MSG_DRAW: Draw(); return 0;
        default: return Answer(message, a, b);
    }
}

template <class Base>
intptr_t kglMirrorTool<Base>::Attach(kglModelingServer* attachServer, kglLeaf* given)
{
    server = attachServer;
    if (!server)
        return 0;
    // Without a given leaf a new kind-1 leaf becomes the result and is adopted as new; a given
    // leaf keeps its plane, so first placement is skipped.
    kglLeaf* leaf = given ? given : kglNewLeafByKind(1);
    if (!leaf)
        return 0;
    if (given)
        firstPlacement = false;
    list.Clear();
    this->AdoptResult(*server, leaf, !given);
    // A result without kernel data is deleted and dropped; the tool still starts running with no
    // result.
    if (!leaf->SendKernel(LK_MSG_GET_DATA)) {
        leaf->Delete();
        this->resultLeaf = nullptr;
    }
    Attaching(given != nullptr);
    return this->StartRunning();
}

template <class Base>
kglLeaf* kglMirrorTool<Base>::FirstInput() const
{
    return inputs.GetCount() ? dynamic_cast<kglLeaf*>(inputs[0]) : nullptr;
}

template <class Base>
bool kglMirrorTool<Base>::Loading() const
{
    kglWorld* world = server ? server->GetWorld() : nullptr;
    return world && *world->GetLoadingFlag();
}

template <class Base>
void kglMirrorTool<Base>::RebuildFilters()
{
    for (int i = 0; i < 4; i++) {
        // With exactly one listed object every filter accepts only its kind, otherwise each filter
        // takes its accepted kind.
        auto* only = list.GetCount() == 1 ? dynamic_cast<kglLeaf*>(list[0]) : nullptr;
        filters[i] = {0, only ? only->kindId : kAcceptedKinds[i], 0};
    }
}

template <class Base>
void kglMirrorTool<Base>::ForgetInputs()
{
    for (kglNode* node : inputs)
        if (auto* leaf = dynamic_cast<kglLeaf*>(node))
            leaf->consumers.RemoveEvery(this, 0);
    inputs.Clear();
    // The base's view of the inputs is cleared with the array.
    this->inputNodes = nullptr;
    this->inputCount = 0;
}

template <class Base>
bool kglMirrorTool<Base>::FollowInputs(int index)
{
    RebuildFilters();
    // Same objects in the same order: parameter 0 reports false so Recompute stops early, while -1
    // still recomputes.
    bool same = list.GetCount() == inputs.GetCount();
    for (uint32_t i = 0; same && i < list.GetCount(); i++)
        same = list[i] == inputs[i];
    if (same)
        return index != 0;
    ForgetInputs();
    for (kglNode* node : list) {
        auto* leaf = dynamic_cast<kglLeaf*>(node);
        // The tool's own result, or anything made from it, never becomes its input.
        if (!leaf || leaf->producer == this || (this->resultLeaf && this->resultLeaf->DependsOn(leaf)))
            continue;
        inputs.Append(leaf);
        // A leaf listed twice is appended to the inputs twice but joins its consumer list once.
        if (leaf->consumers.IndexOf(this, 0) < 0)
            leaf->consumers.Append(this);
    }
    // Set after the appends, so the base sees the array as it stands now.
    this->inputNodes = inputs.GetItems();
    this->inputCount = inputs.GetCount();
    server->RefreshBrowser(-1);
    // The result takes over from the first input, except while a file is loading.
    if (FirstInput() && this->resultLeaf && !Loading())
        this->resultLeaf->Send(NODE_MSG_COPY_FROM, FirstInput(), 2);
    return true;
}

template <class Base>
kglVector4* kglMirrorTool<Base>::PointOf(int index)
{
    if (index == OriginParam())
        return &plane.origin;
    if (index == NormalParam())
        return &plane.normalPoint;
    if (index == PlanePointParam())
        return &plane.planePoint;
    return nullptr;
}

template <class Base>
void kglMirrorTool<Base>::PlaneChanged(int index, intptr_t viewState)
{
    // Only the point and preset parameters change the plane; the object list (0) and out-of-range
    // indices are ignored here.
    if (index <= 0 || index >= ParamCount())
        return;
    kglVector4* point = PointOf(index);
    if (point && !(std::isfinite(point->x) && std::isfinite(point->y) && std::isfinite(point->z))) {
        // A value that is no number puts the handle back where it was.
        plane = previous;
        server->RefreshParams(0, 0);
        return;
    }
    // A handle dragged in a view arrives in world coordinates; the plane lives in the result's.
    if (point && viewState && this->resultLeaf) {
        kglMatrix44 inverse;
        // When the matrix cannot be inverted the point is kept as given.
        if (MirrorGlobalOf(this->resultLeaf).Invert(inverse))
            inverse.TransformPointsInPlace(point, 1);
    }
    if (index == OriginParam()) {
        // Both handles move with the origin: origin (0, 0, 0) to (1, 2, 0) takes normal point (0,
        // 0, 1) to (1, 2, 1).
        const kglVector4 shift = plane.origin - previous.origin;
        plane.normalPoint += shift;
        plane.planePoint += shift;
        plane.normalPoint.w = plane.planePoint.w = 1;
    } else if (index == NormalParam()) {
        SnapToOrigin(plane.normalPoint);
        // The plane point is turned by the same rotation that took the normal handle to its new
        // place.
        plane.planePoint = kglTurnLike(plane.planePoint, plane.origin, previous.normalPoint - plane.origin,
                                       plane.normalPoint - plane.origin);
    } else if (index == PlanePointParam() && firstPlacement) {
        // The first plane point placed sets the normal from the view instead of turning it.
        PlaceFacingView();
    } else if (index == PlanePointParam()) {
        SnapToOrigin(plane.planePoint);
        plane.normalPoint = kglTurnLike(plane.normalPoint, plane.origin, previous.planePoint - plane.origin,
                                        plane.planePoint - plane.origin);
    } else if (index == PresetParam()) {
        int option = 0;
        // The last flag set wins; with none set the option is 0 and the preset changes nothing.
        for (int i = 0; i < 4; i++)
            if (preset[i])
                option = i + 1;
        presetApplied = kglApplyMirrorPreset(option, plane);
    } else {
        return;
    }
    // A dragged handle switches the preset choice to its fourth entry.
    if (index == NormalParam() || index == PlanePointParam())
        for (int i = 0; i < 4; i++)
            preset[i] = i == 3;
    // previous is updated only after the edit, so the next turn or shift starts from the plane as
    // it now is.
    UpdatePrevious();
    PlaneEdited();
    server->RefreshParams(0, 0);
}

template <class Base>
void kglMirrorTool<Base>::UpdatePrevious()
{
    previous = plane;
}

template <class Base>
void kglMirrorTool<Base>::PlaceFacingView()
{
    kglVector4 frame[3];
    // The normal is the cross of a view direction with the plane-point direction, the direction
    // first carried into the first input's coordinates: the view's depth axis, then its vertical
    // axis.
    server->GetViewFrame(frame, 0);
    kglMatrix44 inverse;
    MirrorGlobalOf(FirstInput()).Invert(inverse);
    const kglVector4 toPoint = plane.planePoint - plane.origin;
    kglVector4 candidates[2] = {kglUnitVector(kglVec3Cross(frame[0], frame[1])), frame[1]};
    for (kglVector4& direction : candidates) {
        direction.w = 0;
        inverse.TransformVectorsInPlace(&direction, 1);
        plane.normalPoint = plane.origin + kglVec3Cross(direction, toPoint);
        plane.normalPoint.w = 1;
        if (kglVec3LengthSq(plane.normalPoint) >= 1e-12)
            break;
    }
    // From here on, moving the plane point turns the normal instead.
    firstPlacement = false;
}

template <class Base>
void kglMirrorTool<Base>::SnapToOrigin(kglVector4& handle)
{
    kglLorix* display = kglGetLorix();
    // Snapping happens only with shift held, a display and a result.
    if (!server->IsShiftKeyDown() || !display || !this->resultLeaf)
        return;
    const kglMatrix44 global = MirrorGlobalOf(this->resultLeaf);
    kglVector4 world[2] = {handle, plane.origin}, window[2];
    global.TransformPointsInPlace(world, 2);
    kglLX_ViewXform xform;
    display->GetViewXform(xform);
    if (!display->Project(&xform, world, window, 2))
        return;
    kglVector4 frame[3];
    server->GetViewFrame(frame, 0);
    int axis = -1;
    // Handle and origin nearly level vertically on screen share the world coordinate along the
    // view's horizontal axis, otherwise the vertical one when their window y is close: with the
    // view's x along world X and window x of 103 and 100, the handle takes the origin's world x.
    if (std::fabs(window[0].x - window[1].x) <= kMirrorSnapPixels)
        axis = MirrorWorldAxisOf(frame[0]);
    else if (std::fabs(window[0].y - window[1].y) <= kMirrorSnapPixels)
        axis = MirrorWorldAxisOf(frame[1]);
    if (axis < 0)
        return;
    (&world[0].x)[axis] = (&world[1].x)[axis];
    kglMatrix44 inverse;
    global.Invert(inverse);
    inverse.TransformPointsInPlace(world, 1);
    handle = world[0];
}

template <class Base>
double kglMirrorTool<Base>::PlaneSize() const
{
    kglBBox box;
    for (kglNode* node : inputs) {
        kglMatrix44 global = MirrorGlobalOf(node);
        if (auto* leaf = dynamic_cast<kglLeaf*>(node))
            leaf->SendKernel(LK_MSG_BOUNDING_BOX, &box, &global);
    }
    double size = 0;
    if (!box.IsEmpty()) {
        const kglVector4 extent = box.GetSize();
        size = std::fmax(extent.x, std::fmax(extent.y, extent.z));
    }
    // The largest world extent of all inputs: extents (6, 2, 3) give 6; with no box, a normal
    // handle 1.5 from the origin gives 6.
    return size > 0 ? size : 4 * plane.normalPoint.Distance(plane.origin);
}

template <class Base>
intptr_t kglMirrorTool<Base>::EmptyResult(uint32_t message)
{
    // A degenerate plane leaves the result reset, invalidated and reported as changed.
    PlaceResult();
    this->resultLeaf->SendKernel(LK_MSG_RESET);
    this->resultLeaf->SendKernel(LK_MSG_INVALIDATE);
    this->NotifyChanged(this->resultLeaf, message);
    return 1;
}

template <class Base>
intptr_t kglMirrorTool<Base>::Recompute(uint32_t message, int index)
{
    // Only the object list (0) or -1 goes through FollowInputs; an unchanged list on parameter 0
    // ends here.
    if ((index == 0 || index == -1) && !FollowInputs(index))
        return 1;
    if (!this->resultLeaf)
        return 0;
    kglVector4 d = plane.normalPoint - plane.origin;
    if (kglLength3(d) < layout.planeTolerance)
        return EmptyResult(message);
    const kglVector4 n = kglUnitVector(d);
    const double size = PlaneSize();
    // After a preset the unit handles are pushed out to 0.8 of the size, and previous follows so
    // the move is not taken as an edit.
    if (presetApplied) {
        for (kglVector4* handle : {&plane.normalPoint, &plane.planePoint}) {
            *handle = plane.origin + kglUnitVector(*handle - plane.origin) * (kMirrorPresetReach * size);
            handle->w = 1;
        }
        presetApplied = false;
        UpdatePrevious();
        server->RefreshParams(0, 0);
    }
    // Keeps the plane point in the plane before the drawing axes are built from the unit normal.
    plane.planePoint = kglProjectOntoMirrorPlane(plane.planePoint, plane.origin, n);
    kglMirrorPlaneAxes(n, size, u, v);
    PlaceResult();
    this->resultLeaf->SendKernel(LK_MSG_RESET);
    return Build(message, index, kglMirrorMatrix(plane.origin, n));
}

template <class Base>
intptr_t kglMirrorTool<Base>::HandlePoint(intptr_t pick, kglVector4* out) const
{
    const auto* hit = reinterpret_cast<const kglHitRecord*>(pick);
    if (!hit || !out)
        return 0;
    // The hit's parameter selects the handle; any other parameter gives 0 and leaves out
    // unchanged.
    const int item = hit->GetParam();
    if (item == OriginParam())
        *out = plane.origin;
    else if (item == NormalParam())
        *out = plane.normalPoint;
    else if (item == PlanePointParam())
        *out = plane.planePoint;
    else
        return 0;
    return 1;
}

template <class Base>
void kglMirrorTool<Base>::InputDeleted(kglNode* node)
{
    list.RemoveEvery(node, 0);
    // The leaf is going and drops its own list of users; the inputs only forget it.
    for (kglNode*& input : inputs)
        if (input == node)
            input = nullptr;
    this->Send(MT_MSG_CHANGED, 0);
}

template <class Base>
void kglMirrorTool<Base>::Draw()
{
    kglLorix* display = kglGetLorix();
    kglWorld* world = server ? server->GetWorld() : nullptr;
    // Nothing is drawn unless the tool is the interactive one.
    if (!display || !world || !this->resultLeaf || !server->IsToolInteractive(this))
        return;
    display->PushMatrix();
    display->MultMatrix(MirrorGlobalOf(this->resultLeaf));
    display->PushAndEnableService(kglLX_Lighting, 0);
    const kglVector4& o = plane.origin;
    if (kglLength3(plane.normalPoint) > kglMirrorNormalTolerance && !firstPlacement) {
        world->BeginHighlight(5);
        // Two lines from the origin to the handles, then grid lines across the plane from -u to u
        // and from -v to v at offsets t.
        display->BeginPrimitive(kglLX_Lines, 4 + 8 * kMirrorGridLines + 4);
        for (const kglVector4* end : {&plane.normalPoint, &plane.planePoint}) {
            display->AddVertex(o);
            display->AddVertex(*end);
        }
        for (int i = -kMirrorGridLines; i <= kMirrorGridLines; i++) {
            const double t = 1.0 / kMirrorGridLines * i;
            display->AddVertex(o - u + v * t);
            display->AddVertex(o + u + v * t);
            display->AddVertex(o - v + u * t);
            display->AddVertex(o + v + u * t);
        }
        display->EndPrimitive();
        world->EndHighlight();
    }
    // These three names are popped after the handles; each handle adds its parameter index under
    // them.
    display->PushName(1);
    display->PushNamePtr(this);
    display->PushNamePtr(this->resultLeaf);
    world->BeginHighlight(1);
    display->VertexColor3v(&world->GetColor9()->x);
    for (int index = OriginParam(); index <= PlanePointParam(); index++) {
        // Before the first placement only the origin handle is drawn.
        if (index != OriginParam() && firstPlacement)
            break;
        display->PushName(unsigned(index));
        display->BeginPrimitive(kglLX_Points, 1);
        display->AddVertex(*PointOf(index));
        display->EndPrimitive();
        display->PopName();
    }
    world->EndHighlight();
    for (int i = 0; i < 3; i++)
        display->PopName();
    display->PopService(kglLX_Lighting);
    display->PopMatrix();
}

// Explicit instantiations for both bases, since the template is defined only in this file.
template class kglMirrorTool<kglMTAction>;
template class kglMirrorTool<kglMTActionPS>;
