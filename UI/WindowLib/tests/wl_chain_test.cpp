// The winelib tool chain end to end: a window class registered and a window created under Wine,
// a message answered by our window procedure, and foundation strings handed to Win32 as UTF-16.
#include "UI/testing/wine_gtest.h"
#include <windows.h>

#include "core/kglString.h"

namespace {

const UINT kMsgDouble = WM_USER + 7;

LRESULT CALLBACK ChainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == kMsgDouble) return static_cast<LRESULT>(wParam * 2 + lParam);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class WindowChain : public testing::Test {
protected:
    void SetUp() override {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = ChainProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"wlChainTest";
        ASSERT_NE(RegisterClassW(&wc), 0);
        hwnd = CreateWindowW(L"wlChainTest", L"", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                             nullptr, wc.hInstance, nullptr);
        ASSERT_NE(hwnd, nullptr);
    }
    void TearDown() override {
        if (hwnd) DestroyWindow(hwnd);
        UnregisterClassW(L"wlChainTest", GetModuleHandleW(nullptr));
    }
    HWND hwnd = nullptr;
};

TEST_F(WindowChain, MessageReachesOurProcedure) {
    EXPECT_EQ(SendMessageW(hwnd, kMsgDouble, 20, 2), 42);
}

TEST_F(WindowChain, FoundationStringsCrossAsUtf16) {
    static_assert(sizeof(WCHAR) == sizeof(char16_t));
    kglString title;
    title.SetUtf8("Ordalis \xC3\xA9\xF0\x9F\x98\x80");  // é and a character outside the BMP
    ASSERT_TRUE(SetWindowTextW(hwnd, reinterpret_cast<const WCHAR*>(title.GetBuffer())));

    char16_t back[64] = {};
    int n = GetWindowTextW(hwnd, reinterpret_cast<WCHAR*>(back), 64);
    EXPECT_EQ(n, static_cast<int>(title.GetLength()));
    EXPECT_EQ(kglString(back).ToUtf8(), "Ordalis \xC3\xA9\xF0\x9F\x98\x80");
}

}  // namespace
