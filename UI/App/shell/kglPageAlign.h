// Lining selected page objects up on the first of them, one axis at a time.
#pragma once

#include "core/kglFastMesh.h"

class kglDrawing_Obj;

// The alignment choices of each axis.
enum kglPageAlignChoice : int {
    PAGE_ALIGN_NONE = 0,
    PAGE_ALIGN_START = 1,   // the same top (or left) edge
    PAGE_ALIGN_CENTRE = 2,  // the same middle, halves rounded towards zero
    PAGE_ALIGN_END = 3,     // the same bottom (or right) edge
};

// The new start of an object of the size on the axis, aligned by the choice on the reference's
// start and size; the start as it was for PAGE_ALIGN_NONE or an unknown choice.
int kglAlignedStart(int choice, int referenceStart, int referenceSize, int start, int size);

// Moves every object after the first (the reference) through page-object messages 0 to 2: the
// vertical choice aligns y, the horizontal one x, the other coordinate stays.
void kglAlignPageObjects(const kglFastMesh<kglDrawing_Obj*>& selected, int vertical, int horizontal);
