// Layout of a view's in-view toolbar: the camera label, the row of display buttons at the top
// right, the column of view buttons below it, the panels behind them, which sub-image each
// button shows and the opacity of the whole.
#pragma once

#include "UI/WindowLib/calc/wlGeometry.h"

inline constexpr int kViewToolbarButtons = 18;
inline constexpr int kViewToolbarLabel = 16;
inline constexpr int kViewToolbarExpand = 17;
// Button indices of the row and of the column, in placing order.
inline constexpr int kViewToolbarRowRight[] = {6, 5, 4};
inline constexpr int kViewToolbarRowLeft[] = {3, 2, 1, 0};
inline constexpr int kViewToolbarColumnTop[] = {15, 14, 17};
inline constexpr int kViewToolbarColumnPerspective[] = {13, 12, 10, 11, 9, 8, 7};
inline constexpr int kViewToolbarColumnParallel[] = {13, 11, 9};
// Buttons placed further right than this while the column is collapsed lie outside the view.
inline constexpr int kViewToolbarCollapsedShift = 100;

// The running position of the button placement (float, as the images are drawn).
struct ViewToolbarCursor {
    float x, y;
};

// The three toolbar areas of a client rectangle: label the camera label's rectangle, w0 and h0
// the size of a row image, w12 and h12 of a column image, h14 and h17 the heights of images 14
// and 17.
struct ViewToolbarAreas {
    wlRect modeBar, navBar, titleStrip;
};
ViewToolbarAreas ViewLayoutToolbar(const wlRect& client, const wlRect& label, int w0, int h0, int w12, int h12,
                                   int h14, int h17, bool expanded, bool perspective);

// The start of the row and of the column.
ViewToolbarCursor ViewToolbarRowStart(const wlRect& client);
ViewToolbarCursor ViewToolbarColumnStart(const wlRect& client);
// One button of the row or of the column: its rectangle; the cursor moves on.
wlRect ViewPlaceInRow(ViewToolbarCursor& at, int width, int height);
wlRect ViewPlaceInColumn(ViewToolbarCursor& at, int width, int height);

// The camera-dependent facts that decide a button's picture.
struct ViewButtonFacts {
    int displayMode = 0;
    int solidStyle = 0;
    int navMode = 0;
    int zebraDirection = 0;
    bool marked = false;  // the button's own on mark
    bool hot = false;
};
// The sub-image of the button: 0 on, 1 off, +4 hot, +6 for the zebra button's second direction.
int ViewButtonSubImage(int button, const ViewButtonFacts& facts);

// Opacities of the buttons and of the panels.
struct ViewToolbarOpacity {
    float buttons, panels;
};
ViewToolbarOpacity ViewToolbarOpacityOf(bool activeView, bool hot);

// The label's size from the camera name's text size.
wlRect ViewToolbarLabelRect(const wlRect& client, int textWidth, int textHeight);

// The navigation mode of a column button for the camera kind, 0 for none.
int ViewNavModeOfButton(int button, bool perspective);
