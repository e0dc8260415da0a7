// The controls of a list of objects or entities: a list box of the chosen nodes' names, a
// Remove button, the pick box that collects picks from the views into the list, and the Clear
// box that empties the list and begins collecting again.
#include "UI/Views/ToolInputHost.h"
#include "UI/Views/WndParamControls.h"
#include "UI/Views/calc/ParamPickLists.h"
#include "UI/WindowLib/wlListBox.h"
#include "scene/history/kglHistory.h"
#include "scene/history/kglModelingTool.h"
#include "scene/kglApplication.h"
#include "scene/kglLeaf.h"
#include "scene/kglNode.h"

namespace {

// Child ids of the list box, Remove button, pick box and Clear box; WM_COMMAND tells them apart by
// LOWORD(wParam).
const int kPicksListId = 100;
const int kPicksRemoveId = 101;
const int kPicksPickBoxId = 102;
const int kPicksClearId = 103;
// Resource text ids for the captions of the Remove button, pick box and Clear box.
const uint32_t kPicksTextRemove = 1336;
const uint32_t kPicksTextPick = 1317;
const uint32_t kPicksTextClear = 1669;
// Resource text for the extra line that Refresh appends after the last item.
const uint32_t kPicksTextListEnd = 1318;
const UINT kPicksFlags = SWP_NOZORDER | SWP_NOACTIVATE;

}  // namespace

// Releases the kind-specific slot only if it still holds this control.
WndParamPickList::~WndParamPickList()
{
    if (Waiting() == this)
        Waiting() = nullptr;
}

WndParam*& WndParamPickList::Waiting() const
{
    ToolInputHost& host = GetToolInputHost();
    return entity ? host.WaitingEntityParam : host.WaitingObjectParam;
}

// A null value counts as an empty list. Entity lists hold kglEntityRef values in a kglSafeMesh;
// object lists hold node pointers in a kglFastMesh.
uint32_t WndParamPickList::ItemCount() const
{
    if (!param->value)
        return 0;
    if (entity)
        return static_cast<kglSafeMesh<kglEntityRef>*>(param->value)->GetCount();
    return static_cast<kglFastMesh<kglNode*>*>(param->value)->GetCount();
}

// Any index at or past the count gives null, including -1 converted to unsigned. For entities, the
// node is read out of the reference.
kglNode* WndParamPickList::ItemNode(uint32_t i) const
{
    if (i >= ItemCount())
        return nullptr;
    if (entity)
        return (*static_cast<kglSafeMesh<kglEntityRef>*>(param->value))[i].node;
    return (*static_cast<kglFastMesh<kglNode*>*>(param->value))[i];
}

// Keeps the node under the current index, or null when there is no current item (-1).
void WndParamPickList::RememberCurrentNode()
{
    int item = param->currentIndex;
    currentNode = item >= 0 ? ItemNode(uint32_t(item)) : nullptr;
}

// With w=200, the list and the Remove button fill the top. The button is inset 16 pixels on each
// side, so it is 168 wide, with a 4 pixel gap above it. The pick and Clear boxes then share the
// next row at x=0 and x=100, each 100 wide, 4 pixels lower.
void WndParamPickList::Layout(int w)
{
    SetWindowPos(list, nullptr, 0, 0, w, listHeight, kPicksFlags);
    SetWindowPos(removeButton, nullptr, 16, listHeight + 4, w - 32, buttonHeight, kPicksFlags);
    int y = listHeight + buttonHeight + 8;
    SetWindowPos(pickBox, nullptr, 0, y, w / 2, boxHeight, kPicksFlags);
    SetWindowPos(clearBox, nullptr, w / 2, y, w / 2, boxHeight, kPicksFlags);
}

// When bit 0 of mode is set, the lines are not rebuilt; only the caret and selection move.
// Otherwise the list is refilled with redraw switched off, giving ItemCount()+1 lines: one per
// item plus the closing line.
void WndParamPickList::Refresh(int mode)
{
    if (!(mode & 1)) {
        SendMessageW(list, WM_SETREDRAW, FALSE, 0);
        SendMessageW(list, LB_RESETCONTENT, 0, 0);
        for (uint32_t i = 0; i < ItemCount(); i++) {
            kglNode* node = ItemNode(i);
            // A missing node still takes a line, so line numbers keep matching item indices.
            std::u16string line = node ? ParamObjectName(node) : u" ";
            SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        }
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ResourceText(kPicksTextListEnd)));
        SendMessageW(list, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(list, nullptr, TRUE);
    }
    SendMessageW(list, LB_SETCARETINDEX, param->currentIndex, 0);
    // No current item (-1) would select every line.
    if (!entity && param->currentIndex >= 0)
        wlListBox(list).SetSel(param->currentIndex, 1);
}

// Returns at once if collecting is already on. Entity lists also claim the general WaitingParam;
// object lists claim only their kind slot. Remove stays disabled until EndListInput.
void WndParamPickList::BeginListInput()
{
    if (param->listInputActive)
        return;
    ShowPrompt();
    param->listInputActive = 1;
    SendMessageW(pickBox, BM_SETCHECK, BST_CHECKED, 0);
    Waiting() = this;
    if (entity)
        GetToolInputHost().WaitingParam = this;
    SetFocus(list);
    EnableWindow(removeButton, FALSE);
    if (tool)
        tool->Send(MT_MSG_LIST_INPUT_BEGIN, paramIndex);
}

void WndParamPickList::EndListInput()
{
    // Apart from that required-list hold, the teardown runs in this order. History is restored if
    // Clear turned it off, then the slots are released and the list rebuilt. Next come the change
    // notice, the update of the tool's result leaf and the view redraw, and the tool is told last.
    ToolInputHost& host = GetToolInputHost();
    // A list that must not stay empty keeps collecting until the user aborts.
    if (!param->listInputActive || ((param->flags & kParamFlagListRequired) && !ItemCount() && !host.InputAborted))
        return;
    ClearPrompt();
    // Pairs with Clear, which switches history off and leaves collecting running.
    if (historyUpdateOff) {
        kglSetHistoryUpdate(1);
        historyUpdateOff = false;
    }
    param->listInputActive = 0;
    SendMessageW(pickBox, BM_SETCHECK, BST_UNCHECKED, 0);
    if (Waiting() == this)
        Waiting() = nullptr;
    if (host.WaitingParam == this)
        host.WaitingParam = nullptr;
    Refresh(0);
    NotifyChanged();
    if (tool)
        kglPropagateUpdate(tool->resultLeaf, MT_MSG_CHANGED);
    kglGetApplication()->RedrawViews(0, 0, 1);
    if (tool)
        tool->Send(MT_MSG_LIST_INPUT_END, paramIndex);
    EnableWindow(removeButton, TRUE);
    EnableShortcutsOutsideInput();
}

void WndParamPickList::SelectionChanged()
{
    int caret = int(SendMessageW(list, LB_GETCARETINDEX, 0, 0));
    if (caret < 0) {
        caret = 0;
        SendMessageW(list, LB_SETCARETINDEX, 0, 0);
    }
    param->currentIndex = caret;
    if (entity) {
        if (tool)
            tool->Send(MT_MSG_LIST_CARET_MOVED, paramIndex, 0);
        return;
    }
    if (tool)
        tool->Send(MT_MSG_SELECT_ITEM, paramIndex, param->currentIndex);
    RememberCurrentNode();
}

// The item loses its highlight before it goes. Entity lists always let the tool delete. Object
// lists ask the tool whether it deletes items itself (a nonzero answer). If not, one entry is
// removed from the mesh here, and an out-of-range index is ignored.
void WndParamPickList::RemoveCurrent()
{
    uint32_t item = uint32_t(param->currentIndex);
    if (kglNode* node = ItemNode(item))
        node->flags &= ~NODE_FLAG_HIGHLIGHTED;
    if (entity || (tool && tool->Send(MT_MSG_DELETES_ITEMS_ITSELF, paramIndex))) {
        if (tool)
            tool->Send(MT_MSG_DELETE_ITEM, paramIndex);
    } else if (item < ItemCount()) {
        static_cast<kglFastMesh<kglNode*>*>(param->value)->Remove(item, 1);
    }
}

void WndParamPickList::Remove()
{
    EndListInput();
    const uint32_t lines = ItemCount();
    int position = 0;
    for (uint32_t line = 0; line < lines; line++) {
        if (!wlListBox(list).GetSel(int(line))) {
            position++;
            continue;
        }
        param->currentIndex = position;
        RemoveCurrent();
    }
    Refresh(0);
    NotifyChanged();
    kglGetApplication()->RedrawViews(0, 0, 1);
    if (!entity)
        RememberCurrentNode();
}

// History is switched off for the removals, and historyUpdateOff makes EndListInput or WM_DESTROY
// switch it back on. With currentIndex 0, every RemoveCurrent takes the first item. Collecting
// restarts at the end, so history stays off until that input ends.
void WndParamPickList::Clear()
{
    EndListInput();
    kglSetHistoryUpdate(0);
    historyUpdateOff = true;
    param->currentIndex = 0;
    if (entity)
        wlListBox(list).SetSel(-1, 1);
    const uint32_t count = ItemCount();
    // Bounded by the starting count, so the loop ends even if a removal leaves the count
    // unchanged. It also stops as soon as the list is empty.
    for (uint32_t i = 0; i < count && ItemCount(); i++) {
        if (entity && !ItemNode(0))
            break;
        RemoveCurrent();
    }
    param->currentIndex = -1;
    Refresh(0);
    if (tool)
        tool->Send(MT_MSG_CHANGED, paramIndex);
    currentNode = nullptr;
    kglGetApplication()->RedrawViews(0, 0, 0);
    BeginListInput();
}

LRESULT WndParamPickList::DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE:
        if (!entity)
            RememberCurrentNode();
        // Extended selection lets the user select several lines, which Remove deletes together.
        list = AddChild(L"listbox", L"", WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_EXTENDEDSEL | LBS_NOTIFY, 0,
                        kPicksListId);
        SubclassListBox(list);
        removeButton = AddChild(L"button", ResourceText(kPicksTextRemove), BS_PUSHBUTTON, 0, kPicksRemoveId);
        pickBox = AddChild(L"button", ResourceText(kPicksTextPick), BS_CHECKBOX | BS_NOTIFY, 0, kPicksPickBoxId);
        clearBox = AddChild(L"button", ResourceText(kPicksTextClear), BS_CHECKBOX | BS_NOTIFY, 0, kPicksClearId);
        Refresh(0);
        break;
    case WM_SETFONT: {
        int fontHeight = FontMetrics(reinterpret_cast<HFONT>(wParam)).tmHeight;
        // With tmHeight 16 and SM_CYEDGE 2, the list is 8*16+4=132 and the button is 24 (3/2 of
        // the font, or 0 when below 1). The boxes are 16, and height is 132+24+16+8=180, with 8
        // for the two 4 pixel gaps.
        listHeight = 8 * fontHeight + 2 * GetSystemMetrics(SM_CYEDGE);
        buttonHeight = 3 * fontHeight / 2 < 1 ? 0 : 3 * fontHeight / 2;
        boxHeight = fontHeight > 0 ? fontHeight : 0;
        height = listHeight + buttonHeight + boxHeight + 8;
        for (HWND child : {list, removeButton, pickBox, clearBox})
            SendMessageW(child, WM_SETFONT, wParam, lParam);
        return 0;
    }
    case WM_SIZE:
        Layout(LOWORD(lParam));
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == kPicksListId && HIWORD(wParam) == LBN_SELCHANGE)
            SelectionChanged();
        else if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kPicksRemoveId)
            Remove();
        else if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kPicksClearId)
            Clear();
        else if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kPicksPickBoxId) {
            // A click on the pick box toggles collecting through this window's own messages. A
            // macro step is written only when starting.
            if (param->listInputActive)
                SendMessageW(hwnd, WM_PARAM_END_LIST, 0, 0);
            else {
                WriteMacro(PARAM_MACRO_PICK_LIST);
                SendMessageW(hwnd, WM_PARAM_BEGIN_LIST, 0, 0);
            }
        }
        return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        // The boxes' text stands on the page's own background.
        SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    case WM_PARAM_BEGIN_LIST:
        BeginListInput();
        return 0;
    case WM_PARAM_END_LIST:
        EndListInput();
        return 0;
    // EndListInput can return early for a required empty list. The history and both slots are
    // therefore dealt with here directly.
    case WM_DESTROY:
        EndListInput();
        // The history never stays switched off behind a control that is gone.
        if (historyUpdateOff) {
            kglSetHistoryUpdate(1);
            historyUpdateOff = false;
        }
        if (Waiting() == this)
            Waiting() = nullptr;
        if (GetToolInputHost().WaitingParam == this)
            GetToolInputHost().WaitingParam = nullptr;
        break;
    }
    return WndParam::DefProc(hwnd, msg, wParam, lParam);
}
