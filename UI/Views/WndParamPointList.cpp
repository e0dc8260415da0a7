// The point lists: the list the user grows by picking in the views (its list input, Remove and
// pick box), the list of pointers to the tool's points, and the drop-down list both open on
// their points.
#include <algorithm>

#include "UI/Views/ToolInputHost.h"
#include "UI/Views/WndParamControls.h"
#include "UI/Views/calc/ParamPickLists.h"
#include "scene/history/kglModelingTool.h"
#include "scene/kglApplication.h"
#include "scene/kglTextTable.h"

namespace {

// Child ids start at 103, after the field ids 100 to 102.
const int kPointsDropButtonId = 103;
const int kPointsPickBoxId = 104;
const int kPointsRemoveId = 105;
const int kPointsDropListId = 106;
const uint32_t kPointsTextRemove = 1336;
const uint32_t kPointsTextPick = 1317;
// Resource texts for the message and caption shown when list input has no place to add a point.
const uint32_t kPointsTextNoPlace = 1387;
const uint32_t kPointsTextNoPlaceCaption = 1322;
// Shown for an item that has no point and no text from the tool.
const char16_t kPointsMissingItem[] = u"-----------";
const UINT kPointsFlags = SWP_NOZORDER | SWP_NOACTIVATE;

}  // namespace

// --- Shared by both lists --------------------------------------------------------------------

WndParamPointItems::~WndParamPointItems()
{
    // The drop list is a child of the page, not of this control, so it has to be destroyed
    // explicitly.
    if (dropList)
        DestroyWindow(dropList);
}

// Returns null when the index is negative, past the count, or not an item according to the tool.
kglVector4* WndParamPointItems::CurrentPoint()
{
    int item = param->currentIndex;
    if (item < 0 || uint32_t(item) >= ItemCount() || !ItemExists(item))
        return nullptr;
    return Item(uint32_t(item));
}

void WndParamPointItems::CreateChildren()
{
    WndParamPointFields::CreateChildren();
    dropButton = AddChild(L"button", L"...", BS_PUSHBUTTON, 0, kPointsDropButtonId);
}

// 18 pixels are reserved on the right: 16 for the button, flush right, plus a 2 pixel gap. With
// w=200, inner is 182 and the fields sit at x=0, 61 and 122 with widths 59, 59 and 60.
void WndParamPointItems::Layout(int w)
{
    int inner = w - 18;
    SetWindowPos(dropButton, nullptr, w - 16, 0, 16, editHeight, kPointsFlags);
    SetWindowPos(fields[0], nullptr, 0, 0, inner / 3 - 1, editHeight, kPointsFlags);
    SetWindowPos(fields[1], nullptr, inner / 3 + 1, 0, 2 * inner / 3 - 1 - (inner / 3 + 1), editHeight, kPointsFlags);
    SetWindowPos(fields[2], nullptr, 2 * inner / 3 + 1, 0, inner - (2 * inner / 3 + 1), editHeight, kPointsFlags);
    // The drop-down list shows as many decimals as the x field has room for.
    RECT client;
    GetClientRect(fields[0], &client);
    HDC dc = ::GetDC(fields[0]);
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    SIZE digit = {};
    GetTextExtentPoint32W(dc, L"0", 1, &digit);
    if (old)
        SelectObject(dc, old);
    ::ReleaseDC(fields[0], dc);
    // Example: an 80 pixel x field with 8 pixel digits gives 10-2=8 decimals. The result is never
    // below 0.
    listPrecision = digit.cx > 0 ? std::max(0, int(client.right / digit.cx) - 2) : 0;
}

// Does nothing while a list is open. The list is created on the page so it can overlap the
// controls below. It sits under the x field, stretches to the button's right edge and is 8 field
// heights tall. Each line is the point's text, the tool's label, or dashes.
void WndParamPointItems::OpenDropList()
{
    if (dropList)
        return;
    HWND page = GetParent(window);
    wlRect x = wlGetWindowRect(fields[0], page);
    wlRect button = wlGetWindowRect(dropButton, page);
    dropList = CreateWindowExW(0, L"listbox", L"", WS_CHILD | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, x.left, x.bottom,
                               button.right - x.left, 8 * (x.bottom - x.top), page,
                               reinterpret_cast<HMENU>(INT_PTR(kPointsDropListId)), GetInstance(), nullptr);
    if (!dropList)
        return;
    SetWindowPos(dropList, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SendMessageW(dropList, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    // The owning control's window is stored in the list's user data.
    SetWindowLongPtrW(dropList, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    SubclassDropList(dropList);
    for (uint32_t i = 0; i < ItemCount(); i++) {
        std::u16string line;
        const kglVector4* point = Item(i);
        if (point && ItemExists(int(i)))
            line = ParamPointLine(int(i), listPrecision, *point);
        else {
            // The tool's answer is read as a string pointer, and a zero answer falls back to the
            // dashes.
            auto label =
                tool ? reinterpret_cast<const char16_t*>(tool->Send(MT_MSG_ITEM_TEXT, paramIndex, i)) : nullptr;
            line = label ? label : kPointsMissingItem;
        }
        SendMessageW(dropList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    }
    SendMessageW(dropList, LB_SETCURSEL, param->currentIndex, 0);
    ShowWindow(dropList, SW_SHOW);
    SetFocus(dropList);
}

// Runs live while the selection moves. The tool deselects the old item, the index follows the
// selection, and the tool selects the new item.
void WndParamPointItems::DropSelectionChanged()
{
    if (tool)
        tool->Send(MT_MSG_DESELECT_ITEM, paramIndex);
    param->currentIndex = int32_t(SendMessageW(dropList, LB_GETCURSEL, 0, 0));
    if (tool)
        tool->Send(MT_MSG_SELECT_ITEM, paramIndex);
    kglGetApplication()->RedrawViews(0, 0, 1);
}

void WndParamPointItems::CloseDropList(WPARAM how)
{
    if (!dropList)
        return;
    // LB_ERR means no line is selected; currentIndex then stays as it was.
    int selected = int(SendMessageW(dropList, LB_GETCURSEL, 0, 0));
    if (tool)
        tool->Send(MT_MSG_DESELECT_ALL_ITEMS, paramIndex);
    if (selected != LB_ERR) {
        param->currentIndex = selected;
        if (tool)
            tool->Send(MT_MSG_SELECT_ITEM, paramIndex);
        if (kglVector4* point = CurrentPoint())
            cached = *point;
    }
    // The member is cleared before destruction, so messages arriving while the list is destroyed
    // no longer find it. The original window procedure is restored first.
    HWND list = dropList;
    dropList = nullptr;
    RestoreProc(list);
    DestroyWindow(list);
    Refresh(0);
    // Focus returns to the x field only when the list was closed from the keyboard.
    if (how == WM_KEYDOWN)
        SetFocus(fields[0]);
    kglGetApplication()->RedrawViews(0, 0, 1);
}

// While points are being added, Tab past the last field (or back past the first) goes on with
// the next point. The fields hand over Tab; a carriage return counts the same.
LRESULT WndParamPointItems::TabHandshake(WPARAM direction, LPARAM ch)
{
    // A direction of 3 starts from the x field and moves to z; any other direction starts from z
    // and moves to x. The focus may be the field or a child of it. Returning 0 leaves the key to
    // the field; returning 1 means the next item was inserted at currentIndex+1.
    HWND focus = GetFocus();
    HWND from = direction == 3 ? fields[0] : fields[2];
    if ((ch != '\t' && ch != '\r') || !param->listInputActive || !focus || (focus != from && GetParent(focus) != from))
        return 0;
    SetFocus(direction == 3 ? fields[2] : fields[0]);
    param->currentIndex++;
    if (tool)
        tool->Send(MT_MSG_INSERT_ITEM, paramIndex);
    return 1;
}

LRESULT WndParamPointItems::DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_SETFONT:
        // Kept for the drop list and digit measurement; the base then measures and passes the font
        // to the fields.
        font = reinterpret_cast<HFONT>(wParam);
        SendMessageW(dropButton, WM_SETFONT, wParam, lParam);
        break;
    case WM_COMMAND:
        if (LOWORD(wParam) == kPointsDropButtonId && HIWORD(wParam) == BN_CLICKED) {
            OpenDropList();
            return 0;
        }
        // Every notification from the open drop list stops here, but only a selection change is
        // acted on.
        if (reinterpret_cast<HWND>(lParam) == dropList && dropList) {
            if (HIWORD(wParam) == LBN_SELCHANGE)
                DropSelectionChanged();
            return 0;
        }
        break;
    case WM_PARAM_STEP_DOWN:
        OpenDropList();
        return 0;
    case WM_PARAM_DROP_CLOSED:
        CloseDropList(wParam);
        return 0;
    case WM_PARAM_TAB:
        return TabHandshake(wParam, lParam);
    case WM_DESTROY:
        if (dropList) {
            DestroyWindow(dropList);
            dropList = nullptr;
        }
        break;
    }
    return WndParamPointFields::DefProc(hwnd, msg, wParam, lParam);
}

// --- The point list --------------------------------------------------------------------------

kglFastMesh<kglVector4>& WndParam_PointMesh::Points() const
{
    return *static_cast<kglFastMesh<kglVector4>*>(param->value);
}

uint32_t WndParam_PointMesh::ItemCount() const
{
    return param->value ? Points().GetCount() : 0;
}

kglVector4* WndParam_PointMesh::Item(uint32_t i)
{
    return Points().ItemPtr(i);
}

void WndParam_PointMesh::CreateChildren()
{
    WndParamPointItems::CreateChildren();
    removeButton = AddChild(L"button", ResourceText(kPointsTextRemove), BS_PUSHBUTTON, 0, kPointsRemoveId);
    pickBox = AddChild(L"button", ResourceText(kPointsTextPick), BS_CHECKBOX | BS_NOTIFY, 0, kPointsPickBoxId);
    // Without list editing the two stay hidden.
    if (!param->pointListOption) {
        ShowWindow(removeButton, SW_HIDE);
        ShowWindow(pickBox, SW_HIDE);
    }
}

void WndParam_PointMesh::Measure(HFONT font)
{
    WndParamPointFields::Measure(font);
    int fontHeight = FontMetrics(font).tmHeight;
    boxHeight = fontHeight;
    // Without list editing the button row has zero height. With tmHeight 16 the rows are edit + 16
    // + 24 + 8.
    buttonHeight = param->pointListOption ? 3 * fontHeight / 2 : 0;
    height = editHeight + boxHeight + buttonHeight + 8;
}

void WndParam_PointMesh::Layout(int w)
{
    WndParamPointItems::Layout(w);
    int y = editHeight + 4;
    if (param->pointListOption) {
        SetWindowPos(removeButton, nullptr, 16, y, w - 32, buttonHeight, kPointsFlags);
        y += buttonHeight + 4;
    }
    SetWindowPos(pickBox, nullptr, 0, y, w, boxHeight, kPointsFlags);
}

// Ends list input first, so the two inputs never run together. It refuses while a single input is
// active or when there is no current point, and Remove stays disabled until SingleInputEnded.
bool WndParam_PointMesh::CanBeginSingleInput()
{
    EndListInput();
    if (param->inputActive || !CurrentPoint())
        return false;
    EnableWindow(removeButton, FALSE);
    return true;
}

// Unlike the single point, w is not compared, and the refresh happens only after a change. The
// cache always takes the final point.
void WndParam_PointMesh::SingleInputEnded(WPARAM)
{
    EnableWindow(removeButton, TRUE);
    if (kglVector4* point = CurrentPoint()) {
        bool moved = point->x != cached.x || point->y != cached.y || point->z != cached.z;
        if (moved || (param->flags & kParamFlagAlwaysChanged)) {
            NotifyChanged();
            Refresh(0);
        }
        cached = *point;
    }
    kglGetApplication()->DoFullRedraw();
}

void WndParam_PointMesh::BeginListInput()
{
    // Any single input is ended first, as finished rather than aborted.
    SendMessageW(window, WM_PARAM_INPUT_DONE, 0, 0);
    if (param->listInputActive)
        return;
    kglApplication* app = kglGetApplication();
    // ParamListInputItem chooses where the next point goes from the tool's selection and existing
    // items. kParamListRefused stops here with a message box, shown unless the application is
    // unattended. kParamListKeepItem leaves the current index alone.
    int item = ParamListInputItem(
        int(ItemCount()), [this](int i) { return tool && tool->Send(MT_MSG_IS_ITEM_SELECTED, paramIndex, i) != 0; },
        [this](int i) { return ItemExists(i); });
    if (item == kParamListRefused) {
        if (!app->unattended)
            app->MessageBox(kglLoadString(kPointsTextNoPlace), kglLoadString(kPointsTextNoPlaceCaption),
                            MB_ICONINFORMATION);
        return;
    }
    const int32_t before = param->currentIndex;
    if (item != kParamListKeepItem)
        param->currentIndex = item;
    EnableWindow(removeButton, FALSE);
    param->listInputActive = 1;
    SendMessageW(pickBox, BM_SETCHECK, BST_CHECKED, 0);
    if (!tool || !tool->Send(MT_MSG_INSERT_ITEM, paramIndex)) {
        // The tool keeps its list as it was, and the current item with it: there is no
        // provisional point to drop, so no point of the list is deleted.
        app->Beep(MB_OK);
        param->currentIndex = before;
        EndListInput(false);
        return;
    }
    ShowPrompt();
    app->RequestFullRedraw();
    // Only the point slot is claimed; the general WaitingParam is left as it is.
    tool->Send(MT_MSG_COPY_MATRIX, paramIndex);
    GetToolInputHost().WaitingPointParam = this;
    BeginPointInput();
}

void WndParam_PointMesh::EndListInput(bool dropProvisional)
{
    // With dropProvisional set, the tool is asked to delete the item at the current index. Remove
    // disables it because the list has already been edited by then.
    if (!param->listInputActive)
        return;
    ClearPrompt();
    EnableWindow(removeButton, TRUE);
    param->listInputActive = 0;
    SendMessageW(pickBox, BM_SETCHECK, BST_UNCHECKED, 0);
    ToolInputHost& host = GetToolInputHost();
    if (host.WaitingPointParam == this)
        host.WaitingPointParam = nullptr;
    kglApplication* app = kglGetApplication();
    if (tool && dropProvisional)
        tool->Send(MT_MSG_DELETE_ITEM, paramIndex);
    Refresh(0);
    app->DoFullRedraw();
    if (tool)
        tool->Send(MT_MSG_LIST_INPUT_END, paramIndex);
    app->RedrawViews(0, 0, 1);
}

// Ends list and single input first. It does nothing for an empty list or an out-of-range index.
// After the tool deletes, an undo step is pushed and the cache takes the new current point.
void WndParam_PointMesh::Remove()
{
    EndListInput();
    SendMessageW(window, WM_PARAM_INPUT_DONE, 0, 0);
    int item = param->currentIndex;
    if (!ItemCount() || item < 0 || uint32_t(item) >= ItemCount())
        return;
    if (tool)
        tool->Send(MT_MSG_DELETE_ITEM, paramIndex);
    Refresh(0);
    GetToolInputHost().PushUndo();
    kglGetApplication()->RedrawViews(0, 0, 1);
    if (kglVector4* point = CurrentPoint())
        cached = *point;
}

LRESULT WndParam_PointMesh::DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE: {
        LRESULT answer = WndParamPointItems::DefProc(hwnd, msg, wParam, lParam);
        // A list input that was under way when the page was rebuilt begins again, recorded.
        if (param->listInputActive) {
            // Cleared first because BeginListInput returns early while the flag is set. The
            // simulated click then goes through WriteMacro.
            param->listInputActive = 0;
            SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(kPointsPickBoxId, BN_CLICKED), reinterpret_cast<LPARAM>(pickBox));
        }
        return answer;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == kPointsPickBoxId && HIWORD(wParam) == BN_CLICKED) {
            if (param->listInputActive)
                EndListInput();
            else {
                WriteMacro(PARAM_MACRO_PICK_LIST);
                BeginListInput();
            }
            return 0;
        }
        if (LOWORD(wParam) == kPointsRemoveId && HIWORD(wParam) == BN_CLICKED) {
            Remove();
            return 0;
        }
        break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        // Only the pick box gets the transparent treatment; other children fall through to the
        // base.
        if (reinterpret_cast<HWND>(lParam) != pickBox)
            break;
        // The box's text stands on the page's own background.
        SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    case WM_PARAM_BEGIN_INPUT:
        BeginSingleInput();
        return 0;
    case WM_PARAM_INPUT_DONE:
        EndSingleInput(wParam);
        return 0;
    case WM_PARAM_BEGIN_LIST:
        BeginListInput();
        return 0;
    case WM_PARAM_END_LIST:
        EndListInput();
        return 0;
    case WM_DESTROY:
        SendMessageW(hwnd, WM_PARAM_END_LIST, 0, 0);
        SendMessageW(hwnd, WM_PARAM_INPUT_DONE, 0, 0);
        break;
    }
    return WndParamPointItems::DefProc(hwnd, msg, wParam, lParam);
}

// --- The pointer list ------------------------------------------------------------------------

uint32_t WndParam_PointPtrMesh::ItemCount() const
{
    // The items are pointers to the tool's points. Item returns the stored pointer, which may be
    // null, and OpenDropList checks for that.
    return param->value ? static_cast<kglFastMesh<kglVector4*>*>(param->value)->GetCount() : 0;
}

kglVector4* WndParam_PointPtrMesh::Item(uint32_t i)
{
    return (*static_cast<kglFastMesh<kglVector4*>*>(param->value))[i];
}
