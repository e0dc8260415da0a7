// The colours a leaf draws in: its object colour and the world's selection and highlight
// colours, plainly or shaded for surfaces drawn over a lit background.
#pragma once

#include "core/kglVector.h"

// With luminance L = 0.30 r + 0.59 g + 0.11 b: below 0.5 each of r, g, b moves the amount
// towards 1, otherwise it shrinks by the amount; alpha is copied.
void kglShadeColor(kglVector4& out, const kglVector4& colour, double amount);
