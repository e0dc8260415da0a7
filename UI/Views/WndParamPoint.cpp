// The point controls' x, y and z fields with what the single point and the point lists share
// (typed coordinates, the shown point, single input from the views), and the single point.
#include <cmath>

#include "UI/Views/ToolInputHost.h"
#include "UI/Views/ViewHost.h"
#include "UI/Views/WndParamControls.h"
#include "UI/Views/calc/ParamLayout.h"
#include "UI/Views/calc/ParamNumberText.h"
#include "UI/WindowLib/calc/wlNumberText.h"
#include "core/kglMatrix44.h"
#include "scene/history/kglModelingServer.h"
#include "scene/history/kglModelingTool.h"
#include "scene/kglApplication.h"
#include "scene/kglWorld.h"

namespace {

// Base id of the three fields (100, 101, 102), so GetDlgCtrlID minus kFieldId gives the axis 0..2.
const int kFieldId = 100;
// Message that hands a WL_LabelEdit its label text through wParam.
const UINT kSetLabel = WM_APP + 1;
// A typed value within 1e-7 of the cached one counts as unchanged.
const double kTypedTolerance = 1e-7;

// Index 0 is x and 1 is y; any other index is z, so w is never reached.
double& Coordinate(kglVector4& p, int i)
{
    return i == 0 ? p.x : i == 1 ? p.y : p.z;
}

double Coordinate(const kglVector4& p, int i)
{
    return i == 0 ? p.x : i == 1 ? p.y : p.z;
}

}  // namespace

void WndParamPointFields::CreateChildren()
{
    static const char16_t* const labels[3] = {u"x", u"y", u"z"};
    // Only a single (non-array) MTP_POINT parameter is shown read-only. Its fields are centred and
    // static-edged and are not subclassed. Every other case gets bordered, tabbable, right-aligned
    // fields that are subclassed.
    bool readOnly = ParamReadOnly(*param) && param->type == MTP_POINT && !param->isArray;
    DWORD style = readOnly ? ES_CENTER | ES_READONLY : WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_RIGHT;
    for (int i = 0; i < 3; i++) {
        fields[i] = AddChild(L"WL_LabelEdit", L"", style, readOnly ? WS_EX_STATICEDGE : 0, kFieldId + i);
        SendMessageW(fields[i], kSetLabel, reinterpret_cast<WPARAM>(labels[i]), 0);
        if (!readOnly)
            SubclassLabelEdit(fields[i]);
    }
}

void WndParamPointFields::Measure(HFONT font)
{
    editHeight = ParamEditHeight(FontMetrics(font).tmHeight, GetSystemMetrics(SM_CYEDGE));
    height = editHeight + 4;
}

// Without a tool, no item exists. Otherwise the tool is asked with the item and this parameter's
// index.
bool WndParamPointFields::ItemExists(int item)
{
    return tool && tool->Send(MT_MSG_IS_ITEM_INDEX, item, paramIndex) != 0;
}

// A null point leaves all three fields empty, since text starts zeroed.
void WndParamPointFields::ShowCoordinates(const kglVector4* point)
{
    for (int i = 0; i < 3; i++) {
        char16_t text[64] = {};
        if (point)
            FormatParamNumber(text, 64, Coordinate(*point, i), param->precision);
        SetWindowTextW(fields[i], reinterpret_cast<const WCHAR*>(text));
        // What the user saw is what a later typed value is compared with.
        double shown;
        // Parsing the formatted text back stores the value rounded to param->precision. Typing
        // back a shown value then counts as no change.
        if (point && CachesShownPoint() && wlParseDouble(text, &shown))
            Coordinate(cached, i) = shown;
    }
}

void WndParamPointFields::Refresh(int)
{
    ShowCoordinates(CurrentPoint());
}

// Runs when a field loses focus. A bad id, no point, unparsable text, or a change under the
// tolerance all re-show the current point, discarding the text. The negated >= also rejects NaN.
// Example: cached x 1.25 and typed 1.2500000001 differ by 1e-10, so nothing changes.
void WndParamPointFields::TakeCoordinate(HWND label)
{
    int i = GetDlgCtrlID(label) - kFieldId;
    kglVector4* point = TakesTypedPoint() ? CurrentPoint() : nullptr;
    double typed;
    if (i < 0 || i > 2 || !point || !wlParseDouble(FieldText(label).c_str(), &typed) ||
        !(std::fabs(typed - Coordinate(cached, i)) >= kTypedTolerance)) {
        Refresh(0);
        return;
    }
    // Both the cache and the point take the typed value, so the next comparison starts from it.
    Coordinate(cached, i) = typed;
    Coordinate(*point, i) = typed;
    NotifyChanged();
    kglGetApplication()->RedrawViews(0, 0, 1);
}

// Snapshots the point into cached. The reference is the point, transformed by the work plane
// matrix when a server exists, minus the views' grab offset. The views read it from
// PointInputReference, and the snap candidates are refreshed.
void WndParamPointFields::BeginPointInput()
{
    kglVector4* point = CurrentPoint();
    if (!point)
        return;
    cached = *point;
    kglVector4 reference = *point;
    if (server) {
        kglMatrix44 plane;
        server->GetWorkPlane(&plane, 0);
        plane.TransformPointsInPlace(&reference, 1);
    }
    // The reference leaves out where on the object the views grabbed it.
    const kglVector4& grab = GetViewHost().pick.grabOffset;
    reference.x -= grab.x;
    reference.y -= grab.y;
    reference.z -= grab.z;
    GetToolInputHost().PointInputReference = reference;
    if (kglWorld* world = server ? server->GetWorld() : nullptr)
        world->UpdateSnapCandidates();
}

// CanBeginSingleInput lets each subclass refuse or prepare. Both the point slot and the general
// slot are claimed before BeginPointInput publishes the reference.
void WndParamPointFields::BeginSingleInput()
{
    if (!CanBeginSingleInput())
        return;
    param->inputActive = 1;
    kglGetApplication()->RequestFullRedraw();
    if (tool)
        tool->Send(MT_MSG_COPY_MATRIX, paramIndex);
    ToolInputHost& host = GetToolInputHost();
    host.WaitingPointParam = host.WaitingParam = this;
    BeginPointInput();
}

// Ends only an active input. Each slot is released only if it still holds this control, and the
// subclass then reacts through SingleInputEnded.
void WndParamPointFields::EndSingleInput(WPARAM aborted)
{
    if (!param->inputActive)
        return;
    param->inputActive = 0;
    ToolInputHost& host = GetToolInputHost();
    if (host.WaitingPointParam == this)
        host.WaitingPointParam = nullptr;
    if (host.WaitingParam == this)
        host.WaitingParam = nullptr;
    SingleInputEnded(aborted);
}

LRESULT WndParamPointFields::DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE:
        CreateChildren();
        break;
    case WM_SETFONT:
        Measure(reinterpret_cast<HFONT>(wParam));
        for (HWND field : fields)
            SendMessageW(field, WM_SETFONT, wParam, lParam);
        return 0;
    case WM_SIZE:
        Layout(LOWORD(lParam));
        return 0;
    case WM_COMMAND:
        // Typed letters belong to the field while it has the focus, not to the shortcuts.
        if (HIWORD(wParam) == EN_SETFOCUS)
            kglGetApplication()->EnableShortcuts(0);
        else if (HIWORD(wParam) == EN_KILLFOCUS)
            kglGetApplication()->EnableShortcuts(1);
        return 0;
    // lParam carries the field that lost focus. Shortcuts are switched back on here as well as on
    // EN_KILLFOCUS.
    case WM_PARAM_KILLFOCUS:
        TakeCoordinate(reinterpret_cast<HWND>(lParam));
        kglGetApplication()->EnableShortcuts(1);
        return 0;
    }
    return WndParam::DefProc(hwnd, msg, wParam, lParam);
}

kglVector4* WndParam_Point::CurrentPoint()
{
    return static_cast<kglVector4*>(param->value);
}

// The cache takes the stored point itself, replacing the rounded values ShowCoordinates parsed
// back.
void WndParam_Point::Refresh(int mode)
{
    WndParamPointFields::Refresh(mode);
    if (kglVector4* point = CurrentPoint())
        cached = *point;
}

// With width 300, the fields sit at x=0, 102 and 202, each 98 wide, with 4 pixel gaps. The last
// field takes whatever width remains.
void WndParam_Point::Layout(int width)
{
    SetWindowPos(fields[0], nullptr, 0, 0, width / 3 - 2, editHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(fields[1], nullptr, width / 3 + 2, 0, width / 3 - 2, editHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(fields[2], nullptr, 2 * width / 3 + 2, 0, width - (2 * width / 3 + 2), editHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void WndParam_Point::SingleInputEnded(WPARAM aborted)
{
    kglApplication* app = kglGetApplication();
    kglVector4* point = CurrentPoint();
    // An aborted input, or a missing point, only redraws; no change is reported.
    if (aborted || !point) {
        app->DoFullRedraw();
        return;
    }
    // Compared before the refresh, which caches what it shows.
    bool moved = point->x != cached.x || point->y != cached.y || point->z != cached.z || point->w != cached.w;
    Refresh(0);
    if (moved || (param->flags & kParamFlagAlwaysChanged))
        NotifyChanged();
    app->DoFullRedraw();
}

LRESULT WndParam_Point::DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE:
        param->inputActive = 0;
        break;
    case WM_PARAM_BEGIN_INPUT:
        BeginSingleInput();
        return 0;
    case WM_PARAM_INPUT_DONE:
        EndSingleInput(wParam);
        return 0;
    case WM_DESTROY:
        SendMessageW(hwnd, WM_PARAM_END_LIST, 0, 0);
        // Sent with wParam 0, so an input still running ends as not aborted and a moved point is
        // still reported.
        SendMessageW(hwnd, WM_PARAM_INPUT_DONE, 0, 0);
        break;
    }
    return WndParamPointFields::DefProc(hwnd, msg, wParam, lParam);
}
