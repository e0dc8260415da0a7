// A tool bar of 200 image-list buttons: one layout and every button printed into one DC, beside
// ImageList_Draw of the same 200 images into that DC.
#include <benchmark/benchmark.h>

#include "UI/WindowLib/wlButton.h"
#include "UI/WindowLib/wlControlClasses.h"
#include "UI/WindowLib/wlToolbar.h"

#include <vector>

namespace {

// Also the initial capacity of the image list and the count behind both items-processed counters.
const int kButtons = 200;

struct Bench {
    Bench() {
        HINSTANCE module = GetModuleHandleW(nullptr);
        wlRegisterControls(module);
        list = ImageList_Create(24, 24, ILC_COLOR24 | ILC_MASK, kButtons, 0);
        HDC screen = GetDC(nullptr);
        // One strip 24 * kButtons pixels wide, which ImageList_AddMasked cuts into kButtons images
        // of 24 x 24 with magenta as the mask colour; the list keeps its own copy, so the strip
        // can be deleted at once.
        HBITMAP images = CreateCompatibleBitmap(screen, 24 * kButtons, 24);
        ReleaseDC(nullptr, screen);
        ImageList_AddMasked(list, images, RGB(255, 0, 255));
        DeleteObject(images);
        top = CreateWindowExW(0, L"WL_Toolbar", L"", WS_POPUP | WS_VISIBLE, 0, 0, 480, 10, nullptr, nullptr,
                              module, nullptr);
        for (int i = 0; i < kButtons; i++) {
            WCHAR title[16];
            wsprintfW(title, L"~I%d", i);
            wlToolbarButton item;
            item.window = CreateWindowExW(0, L"WL_Button", title, WS_CHILD | WS_VISIBLE, 0, 0, 24, 24, top,
                                          reinterpret_cast<HMENU>(INT_PTR(1000 + i)), module, nullptr);
            item.rect = wlRect(0, 0, 24, 24);
            wlButtonImage image;
            image.imageList = list;
            // The image list is given to the button before the button is added to the toolbar.
            SendMessageW(item.window, wlBtnSetImage, 0, reinterpret_cast<LPARAM>(&image));
            SendMessageW(top, wlTbAddButton, 0, reinterpret_cast<LPARAM>(&item));
            buttons.push_back(item.window);
        }
        dc = CreateCompatibleDC(nullptr);
        HDC s = GetDC(nullptr);
        // 480 x 240 holds 20 columns by 10 rows of 24-pixel cells, the grid ImageListDrawAnchor
        // draws into: image 137 goes to column 17, row 6, at (408, 144).
        target = CreateCompatibleBitmap(s, 480, 240);
        ReleaseDC(nullptr, s);
        SelectObject(dc, target);
    }
    HIMAGELIST list;
    HWND top;
    std::vector<HWND> buttons;
    HDC dc;
    HBITMAP target;
};

Bench& Get() {
    static Bench bench;
    return bench;
}

void ToolbarLayoutAndPrint(benchmark::State& state) {
    Bench& b = Get();
    for (auto _ : state) {
        // The bar is laid out again in every iteration, so layout is part of the measured cost.
        SendMessageW(b.top, wlTbLayOut, 0, 0);
        for (HWND button : b.buttons) {
            RECT r;
            GetWindowRect(button, &r);
            // Only the first point, the top-left corner, is mapped from screen to toolbar
            // coordinates; it becomes the viewport origin, so each button prints at its place in
            // the bar within the one shared DC.
            MapWindowPoints(nullptr, b.top, reinterpret_cast<POINT*>(&r), 1);
            SetViewportOrgEx(b.dc, r.left, r.top, nullptr);
            SendMessageW(button, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(b.dc), PRF_CLIENT);
        }
        // The origin goes back to zero so that the next iteration and ImageListDrawAnchor draw
        // from the DC's own corner.
        SetViewportOrgEx(b.dc, 0, 0, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * kButtons);
}
BENCHMARK(ToolbarLayoutAndPrint)->Unit(benchmark::kMicrosecond);

void ImageListDrawAnchor(benchmark::State& state) {
    Bench& b = Get();
    for (auto _ : state)
        for (int i = 0; i < kButtons; i++)
            ImageList_Draw(b.list, i, b.dc, (i % 20) * 24, (i / 20) * 24, ILD_TRANSPARENT);
    state.SetItemsProcessed(state.iterations() * kButtons);
}
BENCHMARK(ImageListDrawAnchor)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
