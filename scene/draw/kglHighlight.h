// Drawing over the scene: the leaf kinds' highlighted style, and (as world operations) the
// overlays, the depth offset that pulls overlays in front and the highlight of a pick's hit.
#pragma once

#include "core/kglVector.h"

class kglLorix;

// Wide lines, big points, the colour, offset in front and blended without depth writes; the
// display's colour goes into saved.
void kglBeginHighlightDraw(kglLorix& display, kglVector4& saved, const kglVector4& colour);
// Undoes kglBeginHighlightDraw and restores the saved colour.
void kglEndHighlightDraw(kglLorix& display, const kglVector4& saved);
