// Helpers of the views' Wine tests: a visible top-level window to hold a page, and an
// application that counts what the page and its controls ask of it.
#pragma once

#include <string>
#include <vector>

#include "UI/Views/ToolInputHost.h"
#include "UI/WindowLib/tests/wlTestSupport.h"
#include "UI/WindowLib/wlApp.h"
#include "UI/WindowLib/wlControlClasses.h"
#include "scene/kglApplication.h"

class ViewsTestHost : public wlWindow {
public:
    const WCHAR* GetClassName() override { return L"viewsTestHost"; }
    DWORD GetStyle() override { return WS_POPUP | WS_VISIBLE; }
};

// The page's caption box class, registered once for the test program.
inline bool ViewsRegisterCaptionBox()
{
    WNDCLASSW known;
    return GetClassInfoW(wlTestModule(), L"WL_CBox", &known) || wlRegisterCaptionBoxClass(wlTestModule());
}

// Installed for its lifetime; it keeps the page's accelerator tables and the controls' macro
// lines.
class ViewsTestApp final : public wlApp, public kglApplication, public ToolInputHost {
public:
    ViewsTestApp() { kglSetApplication(this); }
    ~ViewsTestApp() override { kglSetApplication(nullptr); }
    ViewsTestApp(const ViewsTestApp&) = delete;
    ViewsTestApp& operator=(const ViewsTestApp&) = delete;

    void Beep(uint32_t) override { beeps++; }
    void EnableShortcuts(int on) override { shortcuts.push_back(on); }
    void EnableMainWindows(int enable) override { mainWindows.push_back(enable); }
    void MarkParamEdited() override { edited++; }
    void SetModified() override { modified++; }
    void RedrawViews(uintptr_t, int, int) override { redraws++; }
    void DoFullRedraw() override { fullRedraws++; }
    wlApp* MessagePump() override { return this; }
    void WriteMacro(const ParamMacroEvent& event) override { macros.push_back(event); }
    int MessageBox(const char16_t* text, const char16_t*, uint32_t) override
    {
        boxes.push_back(text ? text : u"");
        return IDOK;
    }

    int beeps = 0;
    int edited = 0;
    int modified = 0;
    int redraws = 0;
    int fullRedraws = 0;
    std::vector<int> shortcuts;
    std::vector<int> mainWindows;
    std::vector<ParamMacroEvent> macros;
    std::vector<std::u16string> boxes;
};
