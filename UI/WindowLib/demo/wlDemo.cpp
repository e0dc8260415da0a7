// A small program of the window library: a frame with one inner frame, a client window, docking
// bars on the left and at the bottom and a floating docking view, driven by wlApp's pump.
#include "UI/WindowLib/wlApp.h"
#include "UI/WindowLib/wlDock.h"
#include "UI/WindowLib/wlDockingView.h"
#include "UI/WindowLib/wlFrame.h"
#include "UI/WindowLib/wlPaint.h"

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

// A view holding one list of items.
class DemoView : public wlWndDockingView {
public:
    DemoView(const WCHAR* title, const WCHAR* const* items) : title(title), items(items) {}
    HWND Open(wlWndInnerFrame* inner) {
        if (!CreateIn(inner)) return nullptr;
        SetWindowTextW(window, title);
        HWND list = CreateWindowExW(WS_EX_CLIENTEDGE, L"listbox", L"",
                                    WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, 0, 0,
                                    10, 10, window, nullptr, GetInstance(), nullptr);
        SendMessageW(list, WM_SETFONT, WPARAM(GetStockObject(DEFAULT_GUI_FONT)), 0);
        for (const WCHAR* const* item = items; *item; item++)
            SendMessageW(list, LB_ADDSTRING, 0, LPARAM(*item));
        return window;
    }
    const WCHAR* title;
    const WCHAR* const* items;
};

const WCHAR* const kBrowser[] = {L"World",         L"  Layer 1", L"    Curve 1",
                                 L"    Surface 2", L"  Layer 2", nullptr};
const WCHAR* const kTools[] = {L"Extrude", L"Revolve", L"Loft", L"Sweep", nullptr};
const WCHAR* const kMaterials[] = {L"Steel", L"Glass", L"Oak", nullptr};
const WCHAR* const kConsole[] = {L"Ready.", nullptr};

}  // namespace

int main() {
    wlApp app;
    app.SetInstance(GetModuleHandleW(nullptr));
    wlWndFrame frame;
    if (!frame.CreateTopLevel(app.instance, L"Ordalis window library")) return 1;
    SetWindowPos(frame.window, nullptr, 40, 40, 1000, 700, SWP_NOZORDER);

    auto* inner = new wlWndInnerFrame;
    frame.innerFrames.Append(inner);
    inner->CreateIn(&frame);
    auto* client = new DemoClient;
    client->CreateChild(inner->window);
    ShowWindow(client->window, SW_SHOW);
    inner->client = client;

    DemoView browser(L"Browser", kBrowser), tools(L"Tools", kTools);
    DemoView console(L"Console", kConsole), materials(L"Materials", kMaterials);
    for (DemoView* v : {&browser, &tools, &console, &materials}) v->Open(inner);

    auto* left = new wlWndDock(inner, wlSideLeft, 0);
    browser.dockedSize.cx = 220;
    left->InsertView(&browser, 0, 1);
    left->InsertView(&tools, 1, 1);
    auto* bottom = new wlWndDock(inner, wlSideBottom, 0);
    console.dockedSize.cy = 120;
    bottom->InsertView(&console, 0, 1);
    materials.SetFloatRect(wlRect(720, 180, 940, 420));

    ShowWindow(frame.window, SW_SHOW);
    frame.SetActiveInnerFrame(0);
    frame.Layout();
    while (app.Run(0, nullptr, 0, 0, -1, 0) == 0) {
    }
    return app.GetQuitCode();
}
