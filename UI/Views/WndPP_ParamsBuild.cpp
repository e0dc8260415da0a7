// The rows of the tool parameter page: a caption box over a control per parameter of the active
// tool in the tool's display order, the Done and Restart buttons below them, and the page's two
// accelerator tables. Where everything goes is the layout arithmetic's (calc/ParamLayout.h).
#include <vector>

#include "UI/Views/WndPP_Params.h"
#include "UI/Views/ToolInputHost.h"
#include "UI/Views/WndParamControls.h"
#include "UI/Views/calc/ParamControlKind.h"
#include "UI/Views/calc/ParamLayout.h"
#include "UI/WindowLib/wlApp.h"
#include "UI/WindowLib/wlListBox.h"
#include "scene/history/ModelingServer.h"
#include "scene/history/kglMTMessage.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingTool.h"

namespace {

// The caption box's own style bits: its frame and text placement.
const DWORD kCaptionBoxStyle = 7;
// Control ids of the Done and Restart buttons. HandleCommand tells the two buttons apart by their
// window handles, not by these ids.
const int kDoneId = 0;
const int kRestartId = 1;
// BuildControls uses this flag after the rows are placed to disable each row whose parameter
// already carries it.
const uint32_t kParamDisabled = MTP_FLAG_DISABLED;

// Loads a string resource copy by id through the application and reads it as a wide string. It
// supplies the button captions.
const WCHAR* Text(uint32_t id)
{
    return reinterpret_cast<const WCHAR*>(kglGetApplication()->LoadStringCopy(id));
}

// A hidden row's fields are never reached by Tab.
void StripTabStops(HWND window)
{
    // Clears WS_TABSTOP on the window, then recurses through every child via GW_CHILD and
    // GW_HWNDNEXT, so nested parts of a composite control lose their tab stops too. ActivateParam
    // then finds no target in such a row and leaves the focus where it was.
    SetWindowLongW(window, GWL_STYLE, GetWindowLongW(window, GWL_STYLE) & ~WS_TABSTOP);
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        StripTabStops(child);
}

// Turns a layout rectangle into a position and a size. The height is clamped at zero: a rectangle
// with top 100 and bottom 90 gives a height of 0, not -10.
void Place(HWND window, const wlRect& r)
{
    // A control that collapses to its caption asks for a negative height.
    SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom > r.top ? r.bottom - r.top : 0,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

// Maps a parameter's type and array flag to a control class through ParamControlKindOf. Any kind
// not listed gets WndParam_Unknown, so every parameter still gets a row. DestroyControls deletes
// the object that is returned.
WndParam* NewParamControl(int type, bool isArray)
{
    switch (ParamControlKindOf(type, isArray)) {
    case ParamKindFloat: return new WndParam_Float;
    case ParamKindInt: return new WndParam_Int;
    case ParamKindString: return new WndParam_String;
    case ParamKindFile: return new WndParam_File;
    case ParamKindMutex: return new WndParam_Mutex;
    case ParamKindFlags: return new WndParam_Flags;
    case ParamKindButton: return new WndParam_Button;
    case ParamKindList: return new WndParam_List;
    case ParamKindColor: return new WndParam_Color;
    case ParamKindPoint: return new WndParam_Point;
    case ParamKindPointMesh: return new WndParam_PointMesh;
    case ParamKindPointPtrMesh: return new WndParam_PointPtrMesh;
    case ParamKindObject: return new WndParam_Object;
    case ParamKindObjectMesh: return new WndParam_ObjectMesh;
    case ParamKindEntity: return new WndParam_Entity;
    case ParamKindEntityMesh: return new WndParam_EntityMesh;
    default: return new WndParam_Unknown;
    }
}

// The selection marks of an entity list's lines, as the tool reads and sets them.
int WndPP_Params::IsListControl(int index)
{
    // Only a WndParam_EntityMesh counts. Both a control of another class and an index that
    // ControlOf rejects give 0.
    return dynamic_cast<WndParam_EntityMesh*>(ControlOf(index)) != nullptr;
}

int WndPP_Params::GetListSel(int index, int item)
{
    auto* control = dynamic_cast<WndParam_EntityMesh*>(ControlOf(index));
    // A row that is not an entity list answers 0, meaning unselected.
    return control ? wlListBox(control->list).GetSel(item) : 0;
}

void WndPP_Params::SetListSel(int index, int item, int selected)
{
    // Ignored when the index is not an entity-list row.
    if (auto* control = dynamic_cast<WndParam_EntityMesh*>(ControlOf(index)))
        wlListBox(control->list).SetSel(item, selected);
}

// Registers the page with the server so the server can reach it. The destructor clears that link
// only if it still points here, so a page registered later on the same server stays registered.
WndPP_Params::WndPP_Params(ModelingServer* server) : server(server)
{
    if (server)
        server->page = this;
}

WndPP_Params::~WndPP_Params()
{
    if (server && server->page == this)
        server->page = nullptr;
}

// Places the rows and buttons from the scroll offset down; re-stacking gives the caption boxes
// two margins less. Answers the bottom of the content in client coordinates.
static int PlaceRows(WndPP_Params& page, int clientWidth, bool restack)
{
    // The metrics of the page font give both the width unit and the line height passed to the
    // layout.
    TEXTMETRICW metrics = WndParam::FontMetrics(page.font);
    // Rows are collected in the order of page.controls, which is display order. So index j of the
    // layout's results matches captionBoxes[j] and controls[j], which BuildControls appends in
    // step.
    std::vector<ParamRow> rows;
    for (WndParam* control : page.controls)
        rows.push_back(ParamRowOf(*control->param, control->height));
    // The frame is the client width, four average character widths (28 for a 7-pixel width), the
    // font height, the top as the scroll offset plus 4, and the restack flag.
    ParamPageFrame frame = {clientWidth, 4 * int(metrics.tmAveCharWidth), int(metrics.tmHeight),
                            page.scrollOffset + 4, restack};
    // Whether each button exists tells the layout whether to reserve a place for it.
    ParamPageLayout l = LayoutParamPage(frame, rows, page.doneButton != nullptr, page.restartButton != nullptr);
    for (size_t j = 0; j < rows.size(); j++) {
        HWND caption = page.captionBoxes[uint32_t(j)];
        HWND control = page.controls[uint32_t(j)]->window;
        Place(caption, l.captions[j]);
        Place(control, l.controls[j]);
        // A caption shows only when its row is visible and has a caption. SW_SHOWNA shows a window
        // without activating it, so focus does not move during layout.
        ShowWindow(caption, rows[j].visible && rows[j].hasCaption ? SW_SHOWNA : SW_HIDE);
        ShowWindow(control, rows[j].visible ? SW_SHOWNA : SW_HIDE);
    }
    if (page.doneButton)
        Place(page.doneButton, l.done);
    if (page.restartButton)
        Place(page.restartButton, l.restart);
    // Two values leave here. contentHeight is stored with the scroll offset subtracted, while the
    // return value is the unadjusted bottom that Relayout compares with the client bottom.
    page.contentHeight = l.contentHeight - page.scrollOffset;
    return l.contentHeight;
}

// Does nothing without a server. It creates the rows with zero size and hidden; PlaceRows sizes
// and shows them.
void WndPP_Params::BuildControls(const RECT& client)
{
    if (!server)
        return;
    kglModelingTool* tool = server->activeTool;
    // The parameter count is used only when the parameter array exists, so a null array builds no
    // rows.
    int count = server->params ? server->paramCount : 0;
    std::vector<ACCEL> letters;
    // Reset because the rows are built and placed from the top.
    scrollOffset = 0;
    for (int j = 0; j < count; j++) {
        // j is the display position and i is the index into server->params. The caption's window
        // id becomes i, while captionBoxes itself is indexed by position.
        int i = ParamDisplayIndex(displayOrder, count, j);
        kglMTParameter& param = server->params[i];
        // A parameter with no label gets an empty caption.
        const WCHAR* name = reinterpret_cast<const WCHAR*>(param.label ? param.label : u"");
        HWND caption = CreateWindowExW(0, L"WL_CBox", name, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN |
                                       kCaptionBoxStyle, 0, 0, 0, 0, window, nullptr, GetInstance(), nullptr);
        SetWindowLongPtrW(caption, GWLP_ID, i);
        SendMessageW(caption, WM_SETFONT, reinterpret_cast<WPARAM>(boldFont), 0);
        captionBoxes.Append(caption);

        ParamAccelEntry letter;
        // An entry is added only when the label yields a mnemonic for parameter i. HandleCommand
        // reads a command carrying bit 0x8000 as a parameter index in the low bits.
        if (ParamMnemonicEntry(param.label, i, &letter))
            letters.push_back({letter.flags, WORD(letter.key), letter.command});

        // The control keeps a pointer into server->params, so it is valid only while that array
        // lives. The server, tool, index and tool id are all set before CreateChild.
        WndParam* control = NewParamControl(param.type, param.isArray != 0);
        control->server = server;
        control->tool = tool;
        control->param = &param;
        control->paramIndex = i;
        control->toolId = server->activeToolId;
        control->CreateChild(window);
        // A hidden parameter still gets a row. Its tab stops are removed, and the layout's visible
        // flag decides whether PlaceRows shows it.
        if (param.flags & MTP_FLAG_HIDDEN)
            StripTabStops(control->window);
        if (hasBackgroundColour)
            control->SetBackgroundColour(&backgroundColour);
        SendMessageW(control->window, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
        // Refresh(0) fills the new control from the parameter's current value.
        control->Refresh(0);
        controls.Append(control);
    }

    // Done is created only for a tool without a resultLeaf. Restart is created only when the tool
    // answers MT_MSG_HAS_APPLY with a nonzero value. Both are created hidden; StartTool shows them
    // after the input loop.
    if (tool && !tool->resultLeaf)
        doneButton = CreateWindowExW(0, L"button", Text(1320), WS_CHILD | BS_PUSHBUTTON, 0, 0, 0, 0, window,
                                     reinterpret_cast<HMENU>(INT_PTR(kDoneId)), GetInstance(), nullptr);
    if (tool && tool->Send(MT_MSG_HAS_APPLY))
        restartButton = CreateWindowExW(0, L"button", Text(1668), WS_CHILD | BS_PUSHBUTTON, 0, 0, 0, 0, window,
                                        reinterpret_cast<HMENU>(INT_PTR(kRestartId)), GetInstance(), nullptr);
    for (HWND button : {doneButton, restartButton})
        if (button)
            SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(boldFont), 0);
    // The rows are placed before any are disabled. SetControlState finds a row through ControlOf
    // by parameter index, and passing 0 keeps MTP_FLAG_DISABLED set.
    PlaceRows(*this, client.right - client.left, false);

    for (uint32_t j = 0; j < controls.GetCount(); j++)
        if (controls[j]->param->flags & kParamDisabled)
            SetControlState(controls[j]->paramIndex, 0);

    // The mnemonic table is created even when there is no pump to register it with. ClearPage
    // destroys it either way.
    wlApp* app = GetToolInputHost().MessagePump();
    if (!letters.empty())
        paramAccelerators = CreateAcceleratorTableW(letters.data(), int(letters.size()));
    if (app && paramAccelerators)
        app->AddAccelerators(wlAccTable(window, paramAccelerators));
    // A macro being played sends its own Escape and Ctrl+Enter.
    if (!kglGetApplication()->unattended) {
        // 0xFFFF and 0xFFFE are the ids HandleCommand treats as Escape and Ctrl+Enter.
        // InstallAccelerators(1) registers them for this window.
        ACCEL keys[] = {{FVIRTKEY | FNOINVERT, VK_ESCAPE, 0xFFFF},
                        {FVIRTKEY | FNOINVERT | FCONTROL, VK_RETURN, 0xFFFE}};
        keyAccelerators = CreateAcceleratorTableW(keys, 2);
        InstallAccelerators(1);
    }
    InvalidateRect(window, nullptr, TRUE);
}

// Returns early before the page window exists.
void WndPP_Params::Relayout()
{
    if (!window)
        return;
    // Labels are read again because the tool may have changed them. The caption text is set only
    // when it differs from what is shown.
    for (uint32_t j = 0; j < controls.GetCount(); j++) {
        const char16_t* name = controls[j]->param->label ? controls[j]->param->label : u"";
        WCHAR shown[256] = {};
        GetWindowTextW(captionBoxes[j], shown, 256);
        if (lstrcmpW(shown, reinterpret_cast<const WCHAR*>(name)))
            SetWindowTextW(captionBoxes[j], reinterpret_cast<const WCHAR*>(name));
    }
    RECT client;
    GetClientRect(window, &client);
    // client.right serves as the width because GetClientRect always reports left as 0. Passing
    // true re-stacks the rows.
    int bottom = PlaceRows(*this, client.right, true);
    // The number controls repaint themselves as they are placed.
    for (WndParam* control : controls)
        if (control->param->type != MTP_DOUBLE && control->param->type != MTP_INT)
            InvalidateRect(control->window, nullptr, TRUE);
    // When the content now ends above the client bottom and the page is scrolled, it scrolls back
    // by the whole offset.
    if (bottom < client.bottom && scrollOffset)
        ScrollBy(-scrollOffset);
}

// The table is removed first and then added back only when on is nonzero. So 0 unregisters it and
// 1 leaves one registration; the table itself is kept for ClearPage or the end of the input loop
// to destroy.
void WndPP_Params::InstallAccelerators(int on)
{
    wlApp* app = GetToolInputHost().MessagePump();
    if (!app || !keyAccelerators)
        return;
    app->RemoveAccelerators(keyAccelerators);
    if (on)
        app->AddAccelerators(wlAccTable(window, keyAccelerators));
}

// destroyingControls stays set while the windows go, so RefreshControls ignores refresh requests
// that arrive meanwhile. Each WndParam object is deleted after its window is destroyed.
// server->params is not touched.
void WndPP_Params::DestroyControls()
{
    destroyingControls = true;
    for (HWND caption : captionBoxes)
        DestroyWindow(caption);
    captionBoxes.Clear();
    for (WndParam* control : controls) {
        DestroyWindow(control->window);
        delete control;
    }
    controls.Clear();
    destroyingControls = false;
}
