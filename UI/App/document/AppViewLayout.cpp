// The view layouts of the model client as a table of fractions of the client's width and height.
#include "UI/App/document/AppViewLayout.h"

namespace {

// A fraction numerator / denominator of the client's side; {0, 1} is the near edge.
struct Part {
    int numerator, denominator;
};
struct CellSpec {
    Part left, top, right, bottom;
};

constexpr Part Z{0, 1}, F{1, 1}, H{1, 2}, T1{1, 3}, T2{2, 3}, P2{2, 5}, P3{3, 5};
constexpr CellSpec None{Z, Z, Z, Z};

bool IsNone(const CellSpec& c) { return c.right.numerator == 0 && c.bottom.numerator == 0; }

constexpr CellSpec kLayouts[15][4] = {
    {{H, H, F, F}, {Z, H, H, F}, {Z, Z, H, H}, {H, Z, F, H}},
    {None, {Z, Z, H, F}, None, {H, Z, F, F}},
    {{Z, H, F, F}, None, None, {Z, Z, F, H}},
    {{Z, Z, F, T1}, None, None, {Z, T1, F, F}},
    {{Z, T2, F, F}, None, None, {Z, Z, F, T2}},
    {None, {Z, H, P2, F}, {Z, Z, P2, H}, {P2, Z, F, F}},
    {None, {P3, H, F, F}, {P3, Z, F, H}, {Z, Z, P3, F}},
    {None, {H, Z, F, P2}, {Z, Z, H, P2}, {Z, P2, F, F}},
    {None, {H, P3, F, F}, {Z, P3, H, F}, {Z, Z, F, P3}},
    {{Z, T1, F, T2}, None, {Z, Z, F, T1}, {Z, T2, F, F}},
    {{T1, Z, T2, F}, {Z, Z, T1, F}, None, {T2, Z, F, F}},
    {{Z, T2, T1, F}, {Z, T1, T1, T2}, {Z, Z, T1, T1}, {T1, Z, F, F}},
    {{T2, T2, F, F}, {T2, T1, F, T2}, {T2, Z, F, T1}, {Z, Z, T2, F}},
    {{T2, T2, F, F}, {T1, T2, T2, F}, {Z, T2, T1, F}, {Z, Z, F, T2}},
    {{T2, Z, F, T1}, {T1, Z, T2, T1}, {Z, Z, T1, T1}, {Z, T1, F, F}},
};

// The product first, then the integer division, as the layouts were always measured.
int Of(Part p, int side) { return side * p.numerator / p.denominator; }

}  // namespace

void AppArrangeViews(int layout, int w, int h, AppViewCell cells[4])
{
    const CellSpec* row = kLayouts[layout >= 0 && layout < 15 ? layout : 0];
    for (int i = 0; i < 4; ++i) {
        if (IsNone(row[i]))
            continue;
        cells[i] = {Of(row[i].left, w), Of(row[i].top, h), Of(row[i].right, w), Of(row[i].bottom, h), true};
    }
}
