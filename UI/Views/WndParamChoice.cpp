// The choice controls: radio buttons and check boxes, one per item; a push button; a list box
// or drop-down list whose selection is the parameter's string list's. Each choice goes to the
// tool at once.
#include <cstdint>

#include "UI/Views/ToolInputHost.h"
#include "UI/Views/WndParamControls.h"
#include "core/kglStringList.h"
#include "scene/history/kglMTMessage.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingTool.h"
#include "scene/kglApplication.h"

namespace {

// Item states: 2 hides the button, 1 enables it, and 0 (see Refresh) disables it.
const int32_t kItemHidden = 2;
const int32_t kItemEnabled = 1;

// With no state array, every item counts as enabled.
int32_t ItemState(const kglMTParameter& param, int i)
{
    return param.itemStates ? param.itemStates[i] : kItemEnabled;
}

// For the item controls, the parameter's value is an array of one int32 per item, nonzero for
// checked.
int32_t* ItemValues(const kglMTParameter& param)
{
    return static_cast<int32_t*>(param.value);
}

// For the list control, the parameter's value is a string list whose selection the control shows
// and sets.
kglStringList& Strings(const kglMTParameter& param)
{
    return *static_cast<kglStringList*>(param.value);
}

// Forwards the font to each direct child of the control with the same redraw flag.
void SendFont(HWND window, WPARAM font, LPARAM redraw)
{
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        SendMessageW(child, WM_SETFONT, font, redraw);
}

}  // namespace

WndParamItems::~WndParamItems()
{
    delete[] buttons;
}

// A negative item count gives no buttons. Each button's control id is its item index, which Choose
// reads back. Every button gets the arrow-key procedure.
void WndParamItems::CreateChildren()
{
    int count = param->itemCount > 0 ? param->itemCount : 0;
    buttons = new HWND[size_t(count)];
    DWORD kind = mutex ? BS_AUTORADIOBUTTON : BS_AUTOCHECKBOX;
    for (int i = 0; i < count; i++) {
        const char16_t* text = param->itemTexts ? param->itemTexts[i] : nullptr;
        buttons[i] = AddChild(L"button", reinterpret_cast<const WCHAR*>(text ? text : u""),
                              WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP | kind, 0, i);
        if (ItemState(*param, i) == kItemHidden)
            ShowWindow(buttons[i], SW_HIDE);
        SubclassArrowButton(buttons[i]);
    }
}

// Each row is the font height plus 4, and hidden items take no row. With tmHeight 16 and three
// items, one hidden, rowHeight is 20 and height is 40. An indent step is four average character
// widths.
void WndParamItems::Measure(HFONT font)
{
    TEXTMETRICW metrics = FontMetrics(font);
    rowHeight = metrics.tmHeight + 4;
    indentUnit = 4 * metrics.tmAveCharWidth;
    int shown = 0;
    for (int i = 0; i < param->itemCount; i++)
        shown += ItemState(*param, i) != kItemHidden;
    height = rowHeight * shown;
}

// A hidden button is still placed at the current y but does not advance it, so the next shown row
// takes that place. An indent of 2 with an average width of 7 puts the button at x 56.
void WndParamItems::Layout(int width)
{
    int y = 0;
    for (int i = 0; i < param->itemCount; i++) {
        int x = param->itemIndents ? param->itemIndents[i] * indentUnit : 0;
        SetWindowPos(buttons[i], nullptr, x, y, width, rowHeight, SWP_NOZORDER | SWP_NOACTIVATE);
        if (ItemState(*param, i) != kItemHidden)
            y += rowHeight;
    }
}

void WndParamItems::Refresh(int)
{
    const int32_t* values = ItemValues(*param);
    bool controlEnabled = IsWindowEnabled(window);
    for (int i = 0; i < param->itemCount; i++) {
        // Radio buttons are set only when their check differs from the value; check boxes are
        // always set.
        WPARAM check = values[i] ? BST_CHECKED : BST_UNCHECKED;
        if (!mutex || WPARAM(SendMessageW(buttons[i], BM_GETCHECK, 0, 0)) != check)
            SendMessageW(buttons[i], BM_SETCHECK, check, 0);
        int32_t state = ItemState(*param, i);
        // While the control itself is disabled, the buttons' enabled state is left as it is;
        // otherwise state 0 disables the button.
        if (controlEnabled)
            EnableWindow(buttons[i], state != 0);
        // SW_SHOWNA shows the button without activating it.
        ShowWindow(buttons[i], state == kItemHidden ? SW_HIDE : SW_SHOWNA);
    }
}

void WndParamItems::Choose(HWND button)
{
    int chosen = int(GetWindowLongPtrW(button, GWLP_ID));
    // Only ids inside the item range count, so a button outside the items changes nothing.
    if (chosen < 0 || chosen >= param->itemCount)
        return;
    // A choice by the arrow keys is recorded as a click would be, so that a macro replays it.
    WriteMacro(mutex ? PARAM_MACRO_MUTEX : PARAM_MACRO_FLAGS, chosen);
    int32_t* values = ItemValues(*param);
    // A radio choice clears every value and sets the chosen one. A check box takes the state the
    // auto check box already toggled to.
    if (mutex) {
        for (int i = 0; i < param->itemCount; i++)
            values[i] = 0;
        values[chosen] = 1;
    } else {
        values[chosen] = SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    NotifyChanged();
    // Refresh brings every button in line with the values just written, then the views redraw.
    Refresh(0);
    kglGetApplication()->DoFullRedraw();
}

LRESULT WndParamItems::DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE:
        CreateChildren();
        break;
    case WM_SETFONT:
        Measure(reinterpret_cast<HFONT>(wParam));
        // Measure runs before the buttons get the font, so height is ready when the page places
        // the row.
        SendFont(hwnd, wParam, lParam);
        return 0;
    case WM_SIZE:
        Layout(LOWORD(lParam));
        return 0;
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED)
            Choose(reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_PARAM_ARROW_CHOICE:
        Choose(reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        // Radio buttons fall through to the default colours; only check boxes get a transparent
        // text background and a null brush.
        if (mutex)
            break;
        // The check boxes' text stands on the page's own background.
        SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    case WM_PARAM_BEGIN_INPUT:
        param->inputActive = 1;
        // Input begin and end mark the parameter and the input host's waiting parameter, with no
        // redraw or notification here.
        GetToolInputHost().WaitingParam = this;
        return 0;
    case WM_PARAM_INPUT_DONE:
        param->inputActive = 0;
        GetToolInputHost().WaitingParam = nullptr;
        return 0;
    }
    return WndParam::DefProc(hwnd, msg, wParam, lParam);
}

LRESULT WndParam_Button::DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE:
        button = AddChild(L"button", reinterpret_cast<const WCHAR*>(param->label ? param->label : u""),
                          BS_PUSHBUTTON | WS_TABSTOP, 0, 0);
        break;
    case WM_SETFONT: {
        // One and a half font heights, never negative: tmHeight 16 gives 24.
        int h = 3 * FontMetrics(reinterpret_cast<HFONT>(wParam)).tmHeight / 2;
        height = h > 0 ? h : 0;
        SendFont(hwnd, wParam, lParam);
        return 0;
    }
    case WM_SIZE:
        // The button is inset 8 pixels on each side, so a 300-pixel row gives a 284-pixel button.
        SetWindowPos(button, nullptr, 8, 0, LOWORD(lParam) - 16, height, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED) {
            // A click changes no value; it is recorded and reported to the tool.
            WriteMacro(PARAM_MACRO_BUTTON);
            NotifyChanged();
            kglGetApplication()->DoFullRedraw();
        }
        return 0;
    }
    return WndParam::DefProc(hwnd, msg, wParam, lParam);
}

// A single-choice parameter shows a drop-down list; any other shows a multi-selection list box.
bool WndParam_List::DropDown() const
{
    return param->singleChoice != 0;
}

int WndParam_List::CurrentItem() const
{
    // For the list box this is the caret item, which need not be selected.
    return int(SendMessageW(list, DropDown() ? CB_GETCURSEL : LB_GETCARETINDEX, 0, 0));
}

// Drawing is off during the update. Mode bit 0 keeps the items and only sets the selection. The
// drop-down shows the first selected string, or none (index -1) when no string is selected.
void WndParam_List::Refresh(int mode)
{
    kglStringList& strings = Strings(*param);
    bool drop = DropDown();
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    if (!(mode & 1)) {
        SendMessageW(list, drop ? CB_RESETCONTENT : LB_RESETCONTENT, 0, 0);
        for (uint32_t i = 0; i < strings.GetCount(); i++)
            SendMessageW(list, drop ? CB_ADDSTRING : LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strings.GetAt(i)));
    }
    int first = -1;
    for (uint32_t i = 0; i < strings.GetCount(); i++) {
        bool selected = strings.IsSelected(i) != 0;
        if (selected && first < 0)
            first = int(i);
        if (!drop)
            SendMessageW(list, LB_SETSEL, selected, LPARAM(i));
    }
    if (drop)
        SendMessageW(list, CB_SETCURSEL, WPARAM(first), 0);
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

// The drop-down leaves exactly one string selected, or none when nothing is chosen. The list box
// copies each item's selection, and an error answer (-1) counts as unselected.
void WndParam_List::TakeSelection()
{
    kglStringList& strings = Strings(*param);
    if (DropDown()) {
        int chosen = CurrentItem();
        strings.SelectAll(0);
        if (chosen >= 0)
            strings.SetSelected(uint32_t(chosen), 1);
    } else {
        for (uint32_t i = 0; i < strings.GetCount(); i++)
            strings.SetSelected(i, SendMessageW(list, LB_GETSEL, i, 0) > 0);
    }
}

// Shows the string list's selection without rebuilding the items, then tells the tool with the
// current item.
void WndParam_List::Sync()
{
    kglStringList& strings = Strings(*param);
    int first = -1;
    for (uint32_t i = 0; i < strings.GetCount() && first < 0; i++)
        if (strings.IsSelected(i))
            first = int(i);
    if (DropDown())
        SendMessageW(list, CB_SETCURSEL, WPARAM(first), 0);
    else
        for (uint32_t i = 0; i < strings.GetCount(); i++)
            SendMessageW(list, LB_SETSEL, strings.IsSelected(i) != 0, LPARAM(i));
    if (tool)
        tool->Send(MT_MSG_LIST_CHANGED, paramIndex, CurrentItem());
}

// Only 1 syncs at once; other nonzero values turn syncing and drawing back on without a sync, and
// 0 stops both.
void WndParam_List::EnableSync(int on)
{
    sync = on;
    if (on == 1)
        Sync();
    SendMessageW(list, WM_SETREDRAW, on != 0, 0);
    if (on)
        InvalidateRect(list, nullptr, TRUE);
}

LRESULT WndParam_List::DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE: {
        // Owner drawing lets the tool measure and draw the items through the WM_MEASUREITEM and
        // WM_DRAWITEM forwarding below.
        bool ownerDraw = (param->flags & MTP_FLAG_OWNER_DRAW) != 0;
        if (DropDown())
            list = AddChild(L"combobox", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP |
                                                  (ownerDraw ? CBS_OWNERDRAWVARIABLE : 0), 0, 100);
        else
            list = AddChild(L"listbox", L"", WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_EXTENDEDSEL |
                                                 (ownerDraw ? LBS_OWNERDRAWVARIABLE : 0), 0, 100);
        break;
    }
    case WM_SETFONT: {
        // The list's own height covers visibleRows text lines plus 4: tmHeight 16 and 5 rows give
        // 84. A nonzero itemHeight makes the row height itemHeight plus 6, and it also sets the
        // drop-down's selection field (index -1) to that height.
        listHeight = FontMetrics(reinterpret_cast<HFONT>(wParam)).tmHeight * param->visibleRows + 4;
        height = param->itemHeight ? param->itemHeight + 6 : listHeight;
        SendFont(hwnd, wParam, lParam);
        if (DropDown() && param->itemHeight)
            SendMessageW(list, CB_SETITEMHEIGHT, WPARAM(-1), param->itemHeight);
        return 0;
    }
    case WM_SIZE:
        // The list is sized to listHeight, which can differ from the row height the page was
        // given.
        SetWindowPos(list, nullptr, 0, 0, LOWORD(lParam), listHeight, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    case WM_COMMAND:
        // Both the list box's and the drop-down's selection change.
        if (reinterpret_cast<HWND>(lParam) == list && HIWORD(wParam) == LBN_SELCHANGE) {
            TakeSelection();
            if (tool)
                tool->Send(MT_MSG_LIST_CHANGED, paramIndex, CurrentItem());
            kglGetApplication()->RedrawViews(0, 0, 1);
        }
        return 0;
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
        if (tool)
            tool->Send(msg == WM_MEASUREITEM ? MT_MSG_MEASURE_ITEM : MT_MSG_DRAW_ITEM, paramIndex, lParam);
        return 1;
    case WM_PARAM_SYNC:
        if (sync)
            Sync();
        return 0;
    case WM_PARAM_SHOW_CHOICE:
        SendMessageW(list, DropDown() ? CB_SETCURSEL : LB_SETCARETINDEX, wParam, 0);
        return 0;
    case WM_PARAM_GET_CHOICE: {
        int item = CurrentItem();
        // No current item (-1) is reported as item 0.
        return item < 0 ? 0 : item;
    }
    case WM_PARAM_BEGIN_INPUT:
        // A second begin or end is ignored, so the input host and the tool hear each only once;
        // ending the input tells the tool of the change.
        if (param->inputActive)
            return 0;
        GetToolInputHost().WaitingListParam = GetToolInputHost().WaitingParam = this;
        param->inputActive = 1;
        return 0;
    case WM_PARAM_INPUT_DONE:
        if (!param->inputActive)
            return 0;
        GetToolInputHost().WaitingListParam = GetToolInputHost().WaitingParam = nullptr;
        param->inputActive = 0;
        NotifyChanged();
        return 0;
    }
    return WndParam::DefProc(hwnd, msg, wParam, lParam);
}
