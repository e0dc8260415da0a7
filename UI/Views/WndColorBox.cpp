// The colour swatch.
#include "UI/Views/WndColorBox.h"

#include <algorithm>

void WndColorBox::SetColor(const double colour[4], int update)
{
    // A component that is no number shows as 0.
    for (int i = 0; i < 4; i++)
        color[i] = colour[i] >= 0 ? std::min(colour[i], 1.0) : 0.0;
    if (!window)
        return;
    InvalidateRect(window, nullptr, FALSE);
    if (update)
        UpdateWindow(window);
}

COLORREF WndColorBox::ColorRef() const
{
    // The cast truncates, so 0.5 gives 127; alpha is not used in the painted colour.
    auto byte = [](double c) { return BYTE(c * 255); };
    return RGB(byte(color[0]), byte(color[1]), byte(color[2]));
}

void WndColorBox::OnPaint(HDC dc, const RECT*)
{
    RECT client;
    GetClientRect(window, &client);
    HBRUSH brush = CreateSolidBrush(ColorRef());
    FillRect(dc, &client, brush);
    DeleteObject(brush);
}
