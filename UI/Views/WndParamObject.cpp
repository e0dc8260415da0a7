// The name windows of a chosen node or entity, and the controls of one object or one entity: a
// name above a pick box that makes the control the one the views hand their next pick to.
#include "UI/Views/ToolInputHost.h"
#include "UI/Views/WndParamControls.h"
#include "UI/Views/calc/ParamPickLists.h"
#include "scene/kglNode.h"

namespace {

// Child id of the pick box; WM_COMMAND compares LOWORD(wParam) with it to recognise a click on the
// box.
const int kSingleBoxId = 101;
// Resource text id handed to ResourceText for the pick box's caption.
const uint32_t kTextPickOne = 1319;

}  // namespace

std::u16string WndObjectName::Text() const
{
    return ParamObjectName(node);
}

std::u16string WndEntityName::Text() const
{
    return ParamEntityName(ref);
}

// Selects the control's font only when one was set and puts the previous font back afterwards, so
// the device context is returned as it came. The transparent background mode lets the text sit on
// the colour that WM_ERASEBKGND filled in.
void WndObjectName::OnPaint(HDC dc, const RECT*)
{
    std::u16string text = Text();
    // char16_t and WCHAR are both 16-bit units on Windows, so the buffer is passed as it stands,
    // and size() gives the unit count that TextOutW expects.
    auto wide = reinterpret_cast<const WCHAR*>(text.c_str());
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    int mode = SetBkMode(dc, TRANSPARENT);
    if (IsWindowEnabled(window)) {
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        TextOutW(dc, 0, 0, wide, int(text.size()));
    } else {
        // Embossed, as disabled text is drawn.
        SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
        // The highlight copy is drawn one pixel right and one pixel down. The shadow copy at (0,0)
        // is then drawn over it, leaving a light edge on the lower right.
        TextOutW(dc, 1, 1, wide, int(text.size()));
        SetTextColor(dc, GetSysColor(COLOR_BTNSHADOW));
        TextOutW(dc, 0, 0, wide, int(text.size()));
    }
    // Restores the caller's background mode, which was saved from SetBkMode's return value.
    SetBkMode(dc, mode);
    if (old)
        SelectObject(dc, old);
}

// Fills the whole client area with the window colour when enabled and with the button face colour
// when disabled, so the fill matches OnPaint's two styles. Returning 1 tells Windows the
// background is already erased. All other messages go to wlWindow::DefProc.
LRESULT WndObjectName::DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_ERASEBKGND) {
        RECT client;
        GetClientRect(hwnd, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client,
                 GetSysColorBrush(IsWindowEnabled(hwnd) ? COLOR_WINDOW : COLOR_BTNFACE));
        return 1;
    }
    return wlWindow::DefProc(hwnd, msg, wParam, lParam);
}

// Clears the host's waiting slot only while it still points at this control, so a slot claimed by
// another control is left alone.
WndParamPick::~WndParamPick()
{
    if (Waiting() == this)
        Waiting() = nullptr;
}

// Returns a reference to one of the host's two slots, chosen by entity, so callers can both test
// and assign through it. Object picks and entity picks therefore wait in separate slots.
WndParam*& WndParamPick::Waiting() const
{
    ToolInputHost& host = GetToolInputHost();
    return entity ? host.WaitingEntityParam : host.WaitingObjectParam;
}

// For an entity, value holds a kglEntityRef and the node is read from it; a null value gives null.
// For an object, value is the node itself.
kglNode* WndParamPick::ChosenNode() const
{
    if (entity)
        return param->value ? static_cast<kglEntityRef*>(param->value)->node : nullptr;
    return static_cast<kglNode*>(param->value);
}

// Points the name window at the current value. It invalidates with erase TRUE so WM_ERASEBKGND
// refills the background before the new name is painted. The mode argument is ignored.
void WndParamPick::Refresh(int)
{
    if (entity)
        entityName.ref = static_cast<const kglEntityRef*>(param->value);
    else
        objectName.node = static_cast<kglNode*>(param->value);
    InvalidateRect(Name().window, nullptr, TRUE);
}

// Returns at once if a pick is already running, so a second request neither prompts again nor
// re-registers. While the pick waits, the chosen node loses its highlight; EndPick sets it again.
void WndParamPick::BeginPick()
{
    if (param->inputActive)
        return;
    ShowPrompt();
    if (kglNode* node = ChosenNode())
        node->flags &= ~NODE_FLAG_HIGHLIGHTED;
    // Claims both the kind-specific slot and the general WaitingParam. EndPick releases each one
    // only if it still holds this control.
    Waiting() = this;
    GetToolInputHost().WaitingParam = this;
    param->inputActive = 1;
    SendMessageW(pickBox, BM_SETCHECK, BST_CHECKED, 0);
    SetFocus(Name().window);
}

// Undoes BeginPick, and only while a pick is active. Prompt, flag and box state are reset, the
// slots are released, and the highlight is restored. Shortcuts are re-enabled only for object
// picks.
void WndParamPick::EndPick()
{
    if (!param->inputActive)
        return;
    ClearPrompt();
    param->inputActive = 0;
    SendMessageW(pickBox, BM_SETCHECK, BST_UNCHECKED, 0);
    InvalidateRect(window, nullptr, TRUE);
    if (Waiting() == this)
        Waiting() = nullptr;
    if (GetToolInputHost().WaitingParam == this)
        GetToolInputHost().WaitingParam = nullptr;
    // The node is looked up again here. If the pick replaced the value, the newly chosen node is
    // the one highlighted.
    if (kglNode* node = ChosenNode())
        node->flags |= NODE_FLAG_HIGHLIGHTED;
    if (!entity)
        EnableShortcutsOutsideInput();
}

LRESULT WndParamPick::DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE:
        // The name window is created with zero size; WM_SIZE places it once the width is known.
        Name().Create(hwnd, nullptr, 0, 0, 0, 0, nullptr, GetInstance());
        pickBox = AddChild(L"button", ResourceText(kTextPickOne),
                           BS_CHECKBOX | BS_NOTIFY, 0, kSingleBoxId);
        // Cleared on creation so that the first click on the box begins a pick rather than ending
        // one.
        param->inputActive = 0;
        Refresh(0);
        break;
    case WM_SETFONT: {
        font = reinterpret_cast<HFONT>(wParam);
        Name().font = font;
        // With tmHeight 16 and SM_CYEDGE 2, the name row is 16+4=20 and the box row is 16. The
        // total is 20+16+4=40, where 4 is the gap between the rows.
        int fontHeight = FontMetrics(font).tmHeight;
        nameHeight = fontHeight + 2 * GetSystemMetrics(SM_CYEDGE);
        boxHeight = fontHeight > 0 ? fontHeight : 0;
        height = nameHeight + boxHeight + 4;
        SendMessageW(pickBox, WM_SETFONT, wParam, lParam);
        return 0;
    }
    case WM_SIZE:
        // The name spans the full width at the top. The box starts 4 pixels below it, matching the
        // gap counted in height.
        SetWindowPos(Name().window, nullptr, 0, 0, LOWORD(lParam), nameHeight, SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowPos(pickBox, nullptr, 0, nameHeight + 4, LOWORD(lParam), boxHeight, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    case WM_COMMAND:
        // A click toggles the pick. An active pick is ended; otherwise a macro step is recorded
        // and the pick begins. Both routes go through this window's own messages, the same ones
        // other code can send.
        if (LOWORD(wParam) == kSingleBoxId && HIWORD(wParam) == BN_CLICKED) {
            if (param->inputActive)
                SendMessageW(hwnd, WM_PARAM_INPUT_DONE, 0, 0);
            else {
                WriteMacro(PARAM_MACRO_PICK);
                SendMessageW(hwnd, WM_PARAM_BEGIN_INPUT, 0, 0);
            }
        }
        return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        // The box's text stands on the page's own background.
        SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    case WM_PARAM_BEGIN_INPUT:
        BeginPick();
        return 0;
    case WM_PARAM_INPUT_DONE:
        EndPick();
        return 0;
    // EndPick returns early when no pick is active. The slot is therefore checked again here, so a
    // destroyed control is never left in it.
    case WM_DESTROY:
        EndPick();
        if (Waiting() == this)
            Waiting() = nullptr;
        break;
    }
    return WndParam::DefProc(hwnd, msg, wParam, lParam);
}
