// An owner window for the control tests: records every WM_COMMAND a control sends it.
#pragma once

#include "UI/WindowLib/tests/wlTestSupport.h"
#include "UI/WindowLib/wlWindow.h"

#include <vector>

class wlTestOwner : public wlWindow {
public:
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_COMMAND) codes.push_back(HIWORD(wParam));
        return wlWindow::DefProc(hwnd, msg, wParam, lParam);
    }
    int Count(int code) const {
        int n = 0;
        for (int c : codes) n += c == code;
        return n;
    }
    std::vector<int> codes;
};

// The cursor's show count (0 shown, below 0 hidden).
inline int wlTestCursorCount() {
    int n = ShowCursor(FALSE);
    ShowCursor(TRUE);
    return n + 1;
}
