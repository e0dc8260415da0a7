// Helpers of the own-control tests: the classes registered once for the test program, and a
// parent window that records the WM_COMMAND messages its controls send or post.
#pragma once

#include "UI/WindowLib/tests/wlTestSupport.h"
#include "UI/WindowLib/wlControlClasses.h"

#include <vector>

// The answer of the first wlRegisterControls for the test program's module.
inline int wlTestControlsRegistered() {
    // The function-local static runs wlRegisterControls only on the first call, so every later
    // caller gets that first answer and nothing registers again.
    static const int first = wlRegisterControls(wlTestModule());
    return first;
}

inline uint32_t wlTestRgb(COLORREF c) {
    // Moves a COLORREF, which has red in its low byte, into the 0xRRGGBB form used by the DIB
    // checks. For example, RGB(10, 20, 30) becomes 0x0A141E.
    return uint32_t(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c);
}

struct wlTestCommand {
    WPARAM wParam;
    LPARAM lParam;
};

class wlControlsTest : public testing::Test {
protected:
    // The vector is static so the static ParentProc can reach it. SetUp clears it, so each test
    // starts with no commands.
    static inline std::vector<wlTestCommand> commands;

    static LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == WM_COMMAND) {
            // Each WM_COMMAND is recorded with its raw wParam (control ID and notification code)
            // and its lParam (the sender's handle).
            commands.push_back({wParam, lParam});
            return 0;
        }
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }

    void SetUp() override {
        ASSERT_EQ(wlTestControlsRegistered(), 1);
        WNDCLASSW wc = {};
        wc.lpfnWndProc = ParentProc;
        wc.hInstance = wlTestModule();
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = L"wlControlsTestParent";
        // After the first test the class already exists and RegisterClassW fails, but
        // CreateWindowExW still finds the existing class.
        RegisterClassW(&wc);
        parent = CreateWindowExW(0, L"wlControlsTestParent", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                 0, 0, 400, 300, nullptr, nullptr, wlTestModule(), nullptr);
        ASSERT_NE(parent, nullptr);
        font = CreateFontW(-11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x22, L"Tahoma");
        commands.clear();
    }
    void TearDown() override {
        DestroyWindow(parent);
        DeleteObject(font);
        wlTestDrain();
    }

    // FontHeight and TextWidth measure with the fixture's font on a screen DC, putting the old
    // font back before the DC is released.
    int FontHeight() const {
        HDC dc = GetDC(nullptr);
        HGDIOBJ old = SelectObject(dc, font);
        TEXTMETRICW tm = {};
        GetTextMetricsW(dc, &tm);
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
        return tm.tmHeight;
    }
    int TextWidth(const WCHAR* text) const {
        HDC dc = GetDC(nullptr);
        HGDIOBJ old = SelectObject(dc, font);
        SIZE size = {};
        GetTextExtentPoint32W(dc, text, lstrlenW(text), &size);
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
        return size.cx;
    }
    // A child's rectangle in its parent's client coordinates.
    static RECT ChildPlace(HWND child) {
        RECT r;
        GetWindowRect(child, &r);
        // The rectangle is handled as two POINTs, so both corners move from screen coordinates to
        // the parent's client coordinates.
        MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    HWND parent = nullptr;
    HFONT font = nullptr;
};

inline bool operator==(const RECT& a, const RECT& b) {
    // EqualRect compares all four edges, which lets EXPECT_EQ compare RECT values.
    return EqualRect(&a, &b);
}
