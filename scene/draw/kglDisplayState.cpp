// The frame's time budget and the selection-glow settings.
#include "scene/draw/kglDisplayState.h"

#include <cstdio>

#include "core/kglFolders.h"
#include "core/kglSettings.h"
#include "core/kglString.h"
#include "scene/draw/kglDrawHooks.h"

// Each call steps one mode down: 4 gives 1, 1 gives 0, 0 gives -1, and -1 stays. Zebra (2) and
// textured (3) are never lowered, so repeated overruns end at boxes or at one of those two.
int32_t kglLowerRenderMode(int32_t renderMode)
{
    switch (renderMode) {
        case RENDER_MATERIALS: return RENDER_SHADED;
        case RENDER_SHADED: return RENDER_WIRE;
        case RENDER_WIRE: return RENDER_BOXES;
        default: return renderMode;
    }
}

void kglDisplayState::StartFrame(int32_t adaptiveRedraw, int32_t minFramesPerSecond)
{
    // Without adaptive redraw, or with a rate of zero or less, the frame gets no deadline. This
    // check also keeps the division below from dividing by zero.
    if (!adaptiveRedraw || minFramesPerSecond <= 0) {
        StartFrameWithoutDeadline();
        return;
    }
    frameStart = kglTickCount();
    // A reserve beyond the whole budget leaves none: the frame is over at once.
    uint32_t budget = 1000u / uint32_t(minFramesPerSecond);
    // Example: at 20 frames per second the budget is 50 ticks. A reserve of 15 leaves a
    // frameBudget of 35, so the deadline falls 35 ticks after frameStart.
    frameBudget = reserve < budget ? budget - reserve : 0;
    frameDeadline = frameStart + frameBudget;
}

void kglDisplayState::StartFrameWithoutDeadline()
{
    frameStart = kglTickCount();
    // Both fields are set to UINT32_MAX because PastDeadline tests frameBudget, not frameDeadline,
    // to detect that there is no deadline.
    frameDeadline = UINT32_MAX;
    frameBudget = UINT32_MAX;
}

// Example: a frame starting at 0xFFFFFFF0 and checked at 0x10 gives an unsigned difference of
// 0x20. That is compared to the budget as if the clock had not wrapped.
bool kglDisplayState::PastDeadline() const
{
    // Measured from the start, so that a clock wrapping during the frame changes nothing.
    return frameBudget != UINT32_MAX && kglTickCount() - frameStart > frameBudget;
}

namespace {

std::string Setting(const char16_t* key, const char16_t* defaultValue)
{
    char16_t text[256];
    kglGetPrivateProfileString(u"UIColors", key, defaultValue, text, 256, kglGetFolder(KGL_FOLDER_SETTINGS));
    return kglUtf16ToUtf8(text);
}

void ReadFloat(const char16_t* key, const char16_t* defaultValue, float& value)
{
    float read;
    // Only a successful parse overwrites value. An unparsable setting leaves the default that Read
    // put back just before.
    if (sscanf(Setting(key, defaultValue).c_str(), "%f", &read) == 1)
        value = read;
}

}  // namespace

void kglGlowSettings::Read()
{
    *this = kglGlowSettings();
    double r, g, b;
    // The default "-1" yields one number, not three, so hasSelectedWireColor stays false unless
    // the file holds three numbers. Components are scaled from 0–255: "255 0 0" gives (1, 0, 0,
    // 1).
    if (sscanf(Setting(u"ColorWfSel", u"-1").c_str(), "%lf %lf %lf", &r, &g, &b) == 3) {
        selectedWireColor = {r / 255, g / 255, b / 255, 1};
        hasSelectedWireColor = true;
    }
    ReadFloat(u"GlowAlpha", u"0.7", glowAlpha);
    ReadFloat(u"GlowWidth", u"3.0", glowWidth);
    ReadFloat(u"GlowWidthThin", u"2.0", glowWidthThin);
    ReadFloat(u"WideLinesWidth", u"2.0", wideLinesWidth);
}

kglGlowSettings& kglCurrentGlowSettings()
{
    // A single function-local instance, created at the first call and shared by every caller.
    static kglGlowSettings settings;
    return settings;
}
