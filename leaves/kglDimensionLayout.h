// The layout of a whole dimension: where its line, extension lines, arrow heads, arc and text
// go, whether the text fits between the arrows, and which way it reads.
#pragma once

#include "core/kglVector.h"

class kglLeaf;
class kglDrawGDIInfo;

// Draws a dimension leaf (kind ids 11 to 14) on screen (null page) or on the page. With a
// highlight colour (screen only) the lines and arcs are drawn a second time in it. Nothing
// happens for a null leaf, a leaf without world or data, or another kind.
void kglDimension_Draw(kglLeaf* leaf, kglDrawGDIInfo* page, const kglVector4* highlight);
