// Scroll offsets of the tool parameter page.
#include "UI/Views/calc/ParamScroll.h"

#include <algorithm>
#include <cstdint>

namespace {

const int kLineStep = 4;
const int kWheelStep = 32;

}  // namespace

bool ParamPageScrolls(int clientHeight, int contentHeight)
{
    // Equal heights count as scrolling, although the clamp then holds the offset at 0.
    return contentHeight >= clientHeight;
}

int ClampParamScroll(int offset, int clientHeight, int contentHeight)
{
    // With client 300 and content 1000, the range is [-700, 0]: 50 becomes 0, and -900 becomes
    // -700. When the content is shorter than the client area, both bounds are 0.
    return std::max(std::min(offset, 0), std::min(clientHeight - contentHeight, 0));
}

int ParamScrollTarget(int code, int thumbPos, int offset, int clientHeight, int contentHeight)
{
    int target = offset;
    switch (code) {
    case ParamLineUp: target += kLineStep; break;
    case ParamLineDown: target -= kLineStep; break;
    case ParamPageUp: target += clientHeight; break;
    case ParamPageDown: target -= clientHeight; break;
    // The track position is a distance down the content, so the offset is its negative.
    case ParamThumbTrack: target = -thumbPos; break;
    // ParamThumbPosition and unknown codes keep the offset, which is still clamped.
    default: break;
    }
    return ClampParamScroll(target, clientHeight, contentHeight);
}

int ParamWheelSteps(int wheelDelta, int offset, int clientHeight, int contentHeight, int moves[4])
{
    int step = wheelDelta > 0 ? kWheelStep : wheelDelta < 0 ? -kWheelStep : 0;
    if (!ParamPageScrolls(clientHeight, contentHeight))
        step = 0;
    for (int k = 0; k < 4; k++) {
        // Once the clamp reaches the end, the remaining moves are 0.
        int next = step ? ClampParamScroll(offset + step, clientHeight, contentHeight) : offset;
        moves[k] = next - offset;
        offset = next;
    }
    return offset;
}

int ParamDragThumb(int pressY, int y, int offsetAtPress, int contentHeight)
{
    // Pressing at y 500 with offset -100 and dragging to y 450 asks for 50 + 100 = 150.
    return std::clamp(pressY - y - offsetAtPress, 0, std::max(contentHeight, 0));
}

bool ParamScrollThumb(int offset, int clientHeight, int contentHeight, int* top, int* bottom)
{
    if (clientHeight >= contentHeight || contentHeight <= 0)
        return false;
    // The products are taken in 64 bits so they cannot overflow int. With offset -700, client 300
    // and content 1000, the rows are [210, 300).
    int64_t h = clientHeight;
    *top = int(-int64_t(offset) * h / contentHeight);
    *bottom = int((h - offset) * h / contentHeight);
    return true;
}
