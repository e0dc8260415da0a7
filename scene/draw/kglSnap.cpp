// Defaults of the snapping engine.
#include "scene/draw/kglSnap.h"

void kglSnap::Init()
{
    static const struct
    {
        double spacing;
        int32_t style;
        double r, g, b;
    } defaults[kglGridLevels] = {
        {0.1, GRID_STYLE_POINTS, 140, 130, 190},
        {1.0, GRID_STYLE_LINES, 150, 150, 150},
        {5.0, GRID_STYLE_CROSSES, 105, 105, 105},
        {10.0, GRID_STYLE_LINES, 55, 55, 75},
    };
    for (int i = 0; i < kglGridLevels; i++) {
        const auto& d = defaults[i];
        levels[i] = kglGridLevel();
        levels[i].spacing = {d.spacing, d.spacing, d.spacing, 1};
        levels[i].style = d.style;
        levels[i].color = {d.r / 255, d.g / 255, d.b / 255, 0.2};
    }
    currentLevel = 0;
    stepC = 0.1;
    stepA = 5.0;
    stepB = 0.1;
    flags = SNAP_STEP_A;
}
