// WndParam: the base of the parameter controls, one child window of the tool page per parameter
// of the active tool, under the parameter's caption box. The page fills in the server, tool,
// record and index before it creates the window, and places it with the height it asks for.
#pragma once

#include <string>

#include "UI/WindowLib/wlWindow.h"

class kglModelingServer;
class kglModelingTool;
class kglMTParameter;

// Private messages of the controls, sent by the edit fields' keyboard procedures.
enum : UINT {
    WM_PARAM_DROP_CLOSED = WM_USER + 1,  // the point drop-down list closes (wParam: by which message)
    WM_PARAM_TAB = WM_USER + 2,         // wParam 2 next / 3 previous; nonzero answer: handled
    WM_PARAM_KILLFOCUS = WM_USER + 3,   // commit the edit (lParam) that lost the focus
    WM_PARAM_STEP_DOWN = WM_USER + 4,   // Down / Up in the edit (lParam)
    WM_PARAM_STEP_UP = WM_USER + 5,
    WM_PARAM_END_LIST = WM_USER + 6,    // the list input ends
    WM_PARAM_INPUT_DONE = WM_USER + 7,  // the single input ends
    WM_PARAM_BEGIN_LIST = WM_USER + 8,  // Insert: begin list input
    WM_PARAM_ARROW_CHOICE = WM_USER + 9,  // arrows chose a radio or check button (wParam old, lParam new)
    WM_PARAM_BEGIN_INPUT = WM_USER + 10,  // the single input begins
    WM_PARAM_SYNC = WM_USER + 11,         // the list takes the tool's selection
    WM_PARAM_SHOW_CHOICE = WM_USER + 12,  // the list shows choice wParam
    WM_PARAM_GET_CHOICE = WM_USER + 13,   // answers the choice the list shows
};

// The macro lines of the controls' changes.
enum : int {
    PARAM_MACRO_DOUBLE = 11,
    PARAM_MACRO_INT = 12,
    PARAM_MACRO_STRING = 13,
    PARAM_MACRO_FILE = 14,
    PARAM_MACRO_PICK_LIST = 15,
    PARAM_MACRO_PICK = 16,
    PARAM_MACRO_MUTEX = 17,
    PARAM_MACRO_FLAGS = 18,
    PARAM_MACRO_BUTTON = 19,
};

class WndParam : public wlWindow {
public:
    INT_PTR GetClassBrush() override { return 0; }
    const WCHAR* GetClassName() override { return L"ParamField"; }
    // The page shows the window itself once it is placed.
    DWORD GetStyle() override { return WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN; }
    DWORD GetExStyle() override { return 0; }
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Shows the parameter's value again; mode bit 0 asks list controls to keep their items.
    virtual void Refresh(int mode) {}
    virtual void EnableSync(int on) {}

    // A colour to paint behind the control's own children, or null for none.
    void SetBackgroundColour(const COLORREF* colour);

    // Keyboard handling of the control's edit and label edit fields, list boxes, drop-down lists
    // and radio and check buttons: each keeps its previous procedure in its "WndProc" property until RestoreProc puts
    // it back.
    static void SubclassEdit(HWND edit);
    static void SubclassNumEdit(HWND edit);
    static void SubclassLabelEdit(HWND label);
    static void SubclassListBox(HWND list);
    static void SubclassDropList(HWND list);
    static void SubclassArrowButton(HWND button);
    static void RestoreProc(HWND child);

    // What every control does once the user changed its value (which the parameter already
    // holds): the tool hears of it at once, and the tool's edit counts for the undo step and
    // the document's modified mark.
    void NotifyChanged();
    // The macro line of a user's change: the tool and parameter, with the item, text or value
    // the code carries.
    void WriteMacro(int code, int item = 0, const char16_t* text = nullptr, double value = 0);
    // Switches the application's shortcuts on, unless the page's input loop runs (it switches
    // them on when it ends).
    void EnableShortcutsOutsideInput();
    // The prompt of the parameter (else its name) in the console, typed values going to the
    // control; and the console without one.
    void ShowPrompt();
    static void ClearPrompt();
    // A child window of the control, visible, placed later by the control's layout.
    HWND AddChild(const WCHAR* className, const WCHAR* text, DWORD style, DWORD exStyle, int id);
    // A resource text, empty when it has none.
    static const WCHAR* ResourceText(uint32_t id);
    // The text metrics of a font (the system's for null).
    static TEXTMETRICW FontMetrics(HFONT font);
    // The whole text of an edit field, terminated.
    static std::u16string FieldText(HWND edit);

    int height = 0;
    COLORREF bgColour = 0;
    bool hasBgColour = false;
    kglModelingServer* server = nullptr;
    kglModelingTool* tool = nullptr;
    kglMTParameter* param = nullptr;
    int paramIndex = -1;
    int toolId = -1;
};
