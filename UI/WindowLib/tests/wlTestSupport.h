// Helpers of the window library tests: a 32-bit DIB section to paint into and read back, a
// top-level test window, and draining the message queue.
#pragma once

#include "UI/testing/wine_gtest.h"
#include "UI/WindowLib/wlWin32.h"
#include "UI/WindowLib/wlWindow.h"

#include <cstdint>
#include <string>

// A top-down 32-bit DIB section selected into a memory DC.
class wlTestDib {
public:
    wlTestDib(int width, int height, uint32_t fill = 0) : w(width), h(height) {
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = width;
        bi.bmiHeader.biHeight = -height;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        dc = CreateCompatibleDC(nullptr);
        bitmap =
            CreateDIBSection(dc, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
        old = SelectObject(dc, bitmap);
        for (int i = 0; i < width * height; i++) bits[i] = fill;
    }
    ~wlTestDib() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // 0x00RRGGBB
    uint32_t At(int x, int y) const {
        GdiFlush();
        return bits[y * w + x] & 0xFFFFFF;
    }
    uint32_t Raw(int x, int y) const {
        GdiFlush();
        return bits[y * w + x];
    }
    int Count(uint32_t rgb) const {
        GdiFlush();
        int n = 0;
        for (int i = 0; i < w * h; i++) n += (bits[i] & 0xFFFFFF) == rgb;
        return n;
    }
    static int Red(uint32_t c) { return (c >> 16) & 0xFF; }
    static int Green(uint32_t c) { return (c >> 8) & 0xFF; }
    static int Blue(uint32_t c) { return c & 0xFF; }

    int w, h;
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    uint32_t* bits = nullptr;
};

// A window's rectangle in its parent's client coordinates.
inline wlRect RectIn(HWND hwnd, HWND parent) {
    wlRect r;
    GetWindowRect(hwnd, wlAsRect(&r));
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

inline HINSTANCE wlTestModule() {
    return GetModuleHandleW(nullptr);
}

// Removes every message waiting for this thread.
inline void wlTestDrain() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        if (msg.message != WM_QUIT) DispatchMessageW(&msg);
}

inline std::string wlTestNarrow(const WCHAR* text) {
    char out[1024];
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, out, sizeof out, nullptr, nullptr);
    return n > 0 ? std::string(out) : std::string();
}
