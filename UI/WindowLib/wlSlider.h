// wlWndSlider, a horizontal slider for a floating-point value: a flat grey track with a round
// knob. Dragging the knob is relative (the cursor hides and is held at the middle of the screen),
// so a drag never runs out of screen; the owner follows it through WM_COMMAND codes.
#pragma once

#include "UI/WindowLib/calc/wlSliderCalc.h"
#include "UI/WindowLib/wlWindow.h"

// Codes the slider sends its owner in WM_COMMAND's high word.
enum { wlSliderChanged = 100, wlSliderDragEnded = 101, wlSliderDragBegun = 102 };

class wlWndSlider : public wlWindow {
public:
    UINT GetClassStyle() override;
    HICON GetClassIcon() override;
    INT_PTR GetClassBrush() override;
    const WCHAR* GetClassName() override;
    DWORD GetStyle() override;
    DWORD GetExStyle() override;
    void OnPaint(HDC dc, const RECT* rect) override;
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Takes the range in (ordered, clamped, step made positive) and repaints at once.
    void SetRange(const wlSliderRange* in);
    // The range with its value floored to the step when one is set.
    void GetRange(wlSliderRange* out) const;

    wlSliderRange range;
    wlRect track{0, 0, 0, 0};  // the client rectangle at the last paint
    wlRect knob{0, 0, 0, 0};   // the knob at the last paint
    wlPoint anchor{0, 0};      // where the drag began, on the screen
    int dragging = 0;
    double stepInverse = 0;
    int snapping = 0;

private:
    void Notify(int code);
    void PlaceKnob();
    void EndDrag();
};
