// A small program of the window library: a frame with two inner frames under a tab strip, a
// client window, docking bars on the left and at the bottom (a browser, a tool bar, a console) and
// a floating view of the library's own controls, driven by wlApp's pump.
#include "UI/WindowLib/wlApp.h"
#include "UI/WindowLib/wlButton.h"
#include "UI/WindowLib/wlControlClasses.h"
#include "UI/WindowLib/wlDock.h"
#include "UI/WindowLib/wlDockingView.h"
#include "UI/WindowLib/wlFrame.h"
#include "UI/WindowLib/wlNumEdit.h"
#include "UI/WindowLib/wlPaint.h"
#include "UI/WindowLib/wlSlider.h"
#include "UI/WindowLib/wlToolbar.h"

namespace {

// The client paints the library's gradient with a caption, as the model views' place holder.
class DemoClient : public wlWndClient {
public:
    INT_PTR GetClassBrush() override { return 0; }
    const WCHAR* GetClassName() override { return L"wlDemoClient"; }
    void OnPaint(HDC dc, const RECT*) override {
        RECT r;
        GetClientRect(window, &r);
        HBRUSH brush = CreateSolidBrush(RGB(60, 64, 72));
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(230, 230, 230));
        DrawTextW(dc, L"Client window", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
};

HWND Control(const WCHAR* cls, const WCHAR* text, DWORD style, int x, int y, int w, int h,
             HWND parent, DWORD exStyle = 0) {
    HWND control = CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h,
                                   parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(control, WM_SETFONT, WPARAM(GetStockObject(DEFAULT_GUI_FONT)), 0);
    return control;
}

// A docking view lays every child over its whole content, so a view of several controls holds
// them in one panel. Its labels are drawn transparent over it, so it does not clip its children.
class DemoPanel : public wlWindow {
public:
    INT_PTR GetClassBrush() override { return COLOR_BTNFACE + 1; }
    const WCHAR* GetClassName() override { return L"wlDemoPanel"; }
    DWORD GetStyle() override { return WS_CHILD | WS_VISIBLE; }
};

// A view holding one list of items, or a panel its Fill fills.
class DemoView : public wlWndDockingView {
public:
    DemoView(const WCHAR* title, const WCHAR* const* items = nullptr)
        : title(title), items(items) {}
    HWND Open(wlWndInnerFrame* inner) {
        if (!CreateIn(inner)) return nullptr;
        SetWindowTextW(window, title);
        if (!items) {
            panel.CreateChild(window);
            Fill(panel.window);
            return window;
        }
        HWND list = Control(L"listbox", L"", WS_VSCROLL | LBS_NOINTEGRALHEIGHT, 0, 0, 10, 10,
                            window, WS_EX_CLIENTEDGE);
        for (const WCHAR* const* item = items; *item; item++)
            SendMessageW(list, LB_ADDSTRING, 0, LPARAM(*item));
        return window;
    }
    virtual void Fill(HWND) {}
    const WCHAR* title;
    const WCHAR* const* items;
    DemoPanel panel;
};

// A tool bar of text buttons.
class ToolsView : public DemoView {
public:
    ToolsView() : DemoView(L"Tools") {}
    void Fill(HWND p) override {
        HWND bar = Control(L"WL_Toolbar", L"Tools", wlTbOpen, 0, 0, 210, 10, p);
        for (const WCHAR* name : {L"~TExtrude", L"~TRevolve", L"~TLoft", L"~TSweep", L"~TFillet"}) {
            wlToolbarButton item;
            item.rect = wlRect(0, 0, 60, 24);
            item.window = Control(L"WL_Button", name, wlBtnPush, 0, 0, 60, 24, bar);
            SendMessageW(bar, wlTbAddButton, 0, LPARAM(&item));
        }
    }
};

// A label edit, a numeric edit, a slider and a colour swatch for one object.
class PropertiesView : public DemoView {
public:
    PropertiesView() : DemoView(L"Properties") {}
    void Fill(HWND p) override {
        HWND name = Control(L"WL_LabelEdit", L"", 0, 8, 8, 190, 20, p);
        SendMessageW(name, WM_APP + 1, WPARAM(L"Name"), 0);
        SendMessageW(name, WM_SETTEXT, 0, LPARAM(L"Surface 2"));
        Control(L"static", L"Thickness", 0, 8, 40, 90, 20, p);
        HWND thickness = Control(L"WL_NumEdit", nullptr, 0, 108, 38, 90, 20, p);
        double value = 2.5;
        SendMessageW(thickness, wlNumEditSetMode, 0, 0);
        SendMessageW(thickness, wlNumEditSetValue, 0, LPARAM(&value));
        Control(L"static", L"Opacity", 0, 8, 70, 90, 20, p);
        opacity.Create(p, nullptr, 8, 88, 190, wlSliderKnobSize, nullptr, nullptr);
        wlSliderRange range;
        range.value = 0.7;
        opacity.SetRange(&range);
        Control(L"static", L"Colour", 0, 8, 120, 90, 20, p);
        HWND swatch = Control(L"WL_Color", L"", 0, 108, 116, 90, 22, p);
        SendMessageW(swatch, WM_USER + 1, 0, RGB(200, 120, 40));
    }
    wlWndSlider opacity;
};

const WCHAR* const kBrowser[] = {L"World",         L"  Layer 1", L"    Curve 1",
                                 L"    Surface 2", L"  Layer 2", nullptr};
const WCHAR* const kConsole[] = {L"Ready.", nullptr};

// An inner frame, named for its tab, with a client window.
wlWndInnerFrame* AddInnerFrame(wlWndFrame& frame, const char16_t* name) {
    auto* inner = new wlWndInnerFrame;
    inner->name = kglString(name);
    frame.innerFrames.Append(inner);
    inner->CreateIn(&frame);
    inner->client = new DemoClient;
    inner->client->CreateChild(inner->window);
    ShowWindow(inner->client->window, SW_SHOW);
    return inner;
}

}  // namespace

int main() {
    wlApp app;
    app.SetInstance(GetModuleHandleW(nullptr));
    if (!wlRegisterControls(app.instance)) return 1;
    wlWndFrame frame;
    if (!frame.CreateTopLevel(app.instance, L"Ordalis window library")) return 1;
    SetWindowPos(frame.window, nullptr, 40, 40, 1000, 700, SWP_NOZORDER);

    wlWndInnerFrame* inner = AddInnerFrame(frame, u"Model");
    AddInnerFrame(frame, u"Drawing");

    DemoView browser(L"Browser", kBrowser), console(L"Console", kConsole);
    ToolsView tools;
    PropertiesView properties;
    DemoView* views[] = {&browser, &tools, &console, &properties};
    for (DemoView* v : views) v->Open(inner);

    auto* left = new wlWndDock(inner, wlSideLeft, 0);
    browser.dockedSize.cx = 220;
    left->InsertView(&browser, 0, 1);
    left->InsertView(&tools, 1, 1);
    auto* bottom = new wlWndDock(inner, wlSideBottom, 0);
    console.dockedSize.cy = 120;
    bottom->InsertView(&console, 0, 1);
    properties.SetFloatRect(wlRect(720, 180, 940, 380));

    ShowWindow(frame.window, SW_SHOW);
    frame.SetActiveInnerFrame(0);
    frame.SetTabs(1);
    while (app.Run(0, nullptr, 0, 0, -1, 0) == 0) {
    }
    return app.GetQuitCode();
}
