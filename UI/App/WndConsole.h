// WndConsole: the one-line strip over the right half of the main window's menu bar. It shows the
// prompt of the value the running tool waits for and an edit field in which the user types it;
// Enter stores the typed value straight into the tool's parameter record, Space finishes a list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "UI/WindowLib/wlWindow.h"

class WndPP_Params;
class kglMTParameter;

// The console's messages from its edit field.
enum : UINT {
    CONSOLE_MSG_ENTER = WM_USER + 1,  // take the typed value
    CONSOLE_MSG_SPACE = WM_USER + 2,  // finish the list; 1 when handled
};

class WndConsole : public wlWindow {
public:
    // Typed values go to the tool of the page.
    explicit WndConsole(WndPP_Params& page) : page(page) {}

    UINT GetClassStyle() override { return CS_VREDRAW | CS_HREDRAW; }
    INT_PTR GetClassBrush() override { return 0; }
    const WCHAR* GetClassName() override { return L"Qm_Console"; }
    DWORD GetStyle() override { return WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN; }
    DWORD GetExStyle() override { return WS_EX_CLIENTEDGE; }
    void OnPaint(HDC dc, const RECT* rect) override;
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    // The parameter of a plain prompt, which has none: point mode while its text is shown.
    static kglMTParameter* PlainPrompt() { return reinterpret_cast<kglMTParameter*>(intptr_t(-1)); }
    // The console for a new input: a parameter's prompt (typed values go to the record, the
    // control hears the input end), a plain prompt (PlainPrompt()), or with all null none at all.
    // While frozen the edit field keeps its text.
    void SetPrompt(const char16_t* text, kglMTParameter* param, HWND control, int frozen);
    // Unless frozen, the edit field shows the parameter's value again; the console repaints.
    void Refresh();
    // The edit field shows the parameter's value (point mode: "0 0 0"), all of it selected.
    void RefreshEdit();
    // Over the right half of the owner's menu bar.
    void PlaceOverMenuBar();
    // The prompt as painted: the plain one, else the parameter's with a list's value number.
    std::u16string PaintedPrompt() const;
    // The edit field's keys: Enter and Space go to the console, Tab types a blank.
    static LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    int promptWidth = 0;
    std::optional<std::u16string> paramPrompt;
    kglMTParameter* param = nullptr;
    std::optional<std::u16string> plainPrompt;  // painted in preference to the parameter's
    HWND control = nullptr;
    int paramIndex = -1;
    int pointMode = 0;
    int numberPosition = -1;  // in the parameter prompt, after its "#"
    int frozen = 0;
    HWND edit = nullptr;

private:
    bool HasPrompt() const { return paramPrompt || plainPrompt; }
    void Repaint();
    // Enter: the typed point of point mode, a list's next point, or a single value.
    void OnEnter();
    void PlaceTypedPoint(const char16_t* text);
    void TypeListPoint(const char16_t* text);
    void TypeValue(const char16_t* text);
    LRESULT OnSpace();

    WndPP_Params& page;
    HBRUSH brush = nullptr;
};
