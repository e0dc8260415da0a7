// WndFindHit: the hit chooser, a small translucent list under the pointer with one row per pick
// candidate. Moving over a row highlights its hit in the views, a click takes it, and Escape,
// leaving the allowed area or losing the capture cancels.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "UI/WindowLib/wlWindow.h"

class WndFindHit : public wlWindow {
public:
    struct Candidate {
        const uint32_t* hit;  // the hit record's first word
        std::u16string name;
    };

    const WCHAR* GetClassName() override { return L"WndFindHit"; }
    INT_PTR GetClassBrush() override { return COLOR_MENU + 1; }
    DWORD GetStyle() override { return WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER; }
    DWORD GetExStyle() override { return WS_EX_LAYERED; }
    void OnPaint(HDC dc, const RECT* rect) override;
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    // The user's choice among the candidates over the owner, in a message loop of its own: null
    // for none or a cancelled choice, the only one without a window. Key releases also go to
    // keys. A WM_QUIT ends the choice with null and is posted again for the outer loop.
    const uint32_t* Choose(HWND owner, HWND keys);
    const uint32_t* GetChosen() const { return chosen; }
    bool IsDone() const { return done; }

    // Set before Choose.
    std::vector<Candidate> candidates;
    RECT allowed{-300, -300, 300, 300};  // in screen pixels: the active view's client area
    HWND activeView = nullptr;           // told a button release when the choice is cancelled
    HFONT font = nullptr;
    // Draws the hit highlighted in every view; null clears the highlight.
    std::function<void(const uint32_t* hit)> highlight;

private:
    int OnCreate();
    void OnMouseMove(POINT client);
    void Cancel();
    void Highlight(const uint32_t* hit);

    int currentRow = -1;
    const uint32_t* chosen = nullptr;
    bool done = false;
    POINT restore{};  // where the pointer goes back to
    int textHeight = 0;
    int rowHeight = 0;
};
