// The modelling-tool bar built with every built-in tool (a section per group, a button, picture,
// tool tip and menu item per tool, replacing the previous build) beside creating as many bare
// "WL_Button" windows on a "WL_Toolbar" and destroying them again. The "buttons" counter is the
// number of tool buttons; the budget of one build is 200 ms.
#include "UI/WindowLib/wlWin32.h"  // before Google Benchmark, which includes windows.h under winelib

#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "KGL_Lorix/kglRecordingLorix.h"
#include "UI/App/AppResources.h"
#include "UI/App/AppToolbarBuild.h"
#include "UI/App/wiring/AppWiring.h"
#include "UI/WindowLib/wlControlClasses.h"
#include "UI/WindowLib/wlToolbar.h"
#include "scene/history/ModelingServer.h"
#include "scene/kglApplication.h"
#include "scene/kglWorld.h"

namespace {

class BenchApplication final : public kglApplication {};

// Holds the bar as a docking view does: its children fill its client area.
LRESULT CALLBACK PanelProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_SIZE)
        for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            MoveWindow(child, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
    return DefWindowProcW(window, msg, wParam, lParam);
}

// Texts "Text <id>", so that the tools fall into their own groups and sub-groups.
const char16_t* Text(uint32_t id)
{
    static std::map<uint32_t, std::u16string> texts;
    std::u16string& text = texts[id];
    if (text.empty())
        for (char c : "Text " + std::to_string(id))
            if (c)
                text += char16_t(c);
    return text.c_str();
}

struct Bench {
    Bench()
    {
        HINSTANCE module = GetModuleHandleW(nullptr);
        wlRegisterControls(module);
        INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES};
        InitCommonControlsEx(&controls);
        AppInstallBitmapLoaders(module);
        AppStartLibraries({&application, &display, &world, &server, nullptr, Text, nullptr});
        WNDCLASSW panel = {};
        panel.lpfnWndProc = PanelProc;
        panel.hInstance = module;
        panel.lpszClassName = L"BenchPanel";
        RegisterClassW(&panel);
        parent = CreateWindowExW(0, L"BenchPanel", L"", WS_POPUP | WS_VISIBLE, 0, 0, 90, 800, nullptr, nullptr, module,
                                 nullptr);
        context.parent = parent;
        context.module = module;
        context.notify = parent;
        context.tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, TTS_ALWAYSTIP, 0, 0, 0, 0, parent,
                                          nullptr, module, nullptr);
        context.imageSize = 36;
        options.frameMenu = CreateMenu();
        for (int i = 0; i < 6; ++i)
            AppendMenuW(options.frameMenu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), L"Menu");
        options.menuTitle = L"Tools";
    }

    BenchApplication application;
    kglRecordingLorix display;
    kglWorld world;
    ModelingServer server{application};
    HWND parent = nullptr;
    AppBarContext context;
    AppToolBarOptions options;
    AppToolBar bar;
};

Bench& Get()
{
    static Bench bench;
    return bench;
}

void BuildToolToolbar(benchmark::State& state)
{
    Bench& b = Get();
    for (auto _ : state)
        AppBuildToolBar(b.bar, b.context, b.options);
    state.counters["buttons"] = double(b.bar.toolButtons.size());
}
BENCHMARK(BuildToolToolbar)->Unit(benchmark::kMillisecond);

void BareButtonsAnchor(benchmark::State& state)
{
    Bench& b = Get();
    if (b.bar.toolButtons.empty())
        AppBuildToolBar(b.bar, b.context, b.options);
    const size_t count = b.bar.toolButtons.size();
    for (auto _ : state) {
        HWND bar = CreateWindowExW(0, L"WL_Toolbar", L"", WS_CHILD | WS_VISIBLE | wlTbOpen, 0, 0, 90, 0, b.parent,
                                   nullptr, b.context.module, nullptr);
        for (size_t i = 0; i < count; ++i)
            CreateWindowExW(0, L"WL_Button", L"~I0", WS_CHILD | WS_VISIBLE, 0, 0, 40, 40, bar,
                            reinterpret_cast<HMENU>(UINT_PTR(11000 + i)), b.context.module, nullptr);
        DestroyWindow(bar);
    }
    state.counters["buttons"] = double(count);
}
BENCHMARK(BareButtonsAnchor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
