// Scrolling the tool parameter page: the content offset is 0 or negative and never lets the
// content's end rise above the client area's bottom; a page whose content fits does not scroll.
#pragma once

// Scroll bar requests, numbered as the system's SB_ codes.
enum ParamScrollCode {
    ParamLineUp = 0,
    ParamLineDown = 1,
    ParamPageUp = 2,
    ParamPageDown = 3,
    ParamThumbPosition = 4,
    ParamThumbTrack = 5
};

bool ParamPageScrolls(int clientHeight, int contentHeight);

// The offset held to [clientHeight - contentHeight, 0].
int ClampParamScroll(int offset, int clientHeight, int contentHeight);

// The offset a scroll bar request asks for, clamped; thumbPos is the track position.
int ParamScrollTarget(int code, int thumbPos, int offset, int clientHeight, int contentHeight);

// One wheel notch scrolls in four steps of 32 pixels, up for a positive delta, each clamped:
// fills the four moves (0 once the end is reached) and answers the offset after them. Nothing
// moves without a delta or when the page does not scroll.
int ParamWheelSteps(int wheelDelta, int offset, int clientHeight, int contentHeight, int moves[4]);

// The track position a hand drag asks for: how far the pointer moved up since the press, from
// the offset at the press, held to [0, contentHeight].
int ParamDragThumb(int pressY, int y, int offsetAtPress, int contentHeight);

// The grey part of the 3-pixel indicator column, rows [top, bottom); false when the content fits
// and nothing is drawn.
bool ParamScrollThumb(int offset, int clientHeight, int contentHeight, int* top, int* bottom);
