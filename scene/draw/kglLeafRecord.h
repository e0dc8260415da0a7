// A batch record of one leaf: the leaf, its global matrix and a colour, at the end of one of
// the world's lists. The leaf kinds fill in the rest, taking the input highlight from here.
#pragma once

#include "core/kglVector.h"
#include "scene/draw/kglDrawBatches.h"

class kglLeaf;
class kglWorld;

// Null when the list cannot grow.
kglAsyncDraw* kglAddLeafRecord(kglWorld& world, kglBatchList list, kglLeaf* leaf, const kglVector4& colour);

// The leaf, not selected itself, is an input of a selected object: one of the tools using it
// made a selected leaf. The kinds draw such a leaf in their input-highlight colour.
bool kglIsInputOfSelected(const kglLeaf* leaf);
