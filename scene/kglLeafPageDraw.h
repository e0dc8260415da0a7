// Drawing leaves on drawing pages: a leaf kind computes its page drawing as polylines in device
// units; the page pen, the drawing itself and the record that keeps the polylines for each page
// view are shared by the kinds.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "scene/kglNode.h"

class kglDrawGDIInfo;
class kglLeaf;

// Polylines in device units, one after the other: a point count, then that many x, y pairs.
using kglPagePolylines = std::vector<int32_t>;

// A leaf's page drawing for one page view, attached to the leaf as cached data under the view's
// key: the view's mapping when it was made, then the polylines in one block (the node frees its
// cached records as plain memory).
struct kglGDIPolylineCache {
    kglNode_CachedData header;  // id: the page view's key
    uint8_t viewState[192];
    uint32_t nInts;
    int32_t polylines[1];  // nInts of them
};

// Draws the leaf's polylines with a pen of the page's width, in the leaf's layer colour when the
// page draws objects in their own colour and the leaf has a layer (with layerSwitch, only when the
// leaf also takes its colour from the layer), else in the page's line colour. The polylines kept
// for the page view are drawn while its mapping is unchanged; otherwise compute appends them and,
// unless the view draws afresh, they are kept for it. 0 without the leaf's world, the info or its
// canvas, else 1.
intptr_t kglDrawLeafOnPage(kglLeaf* leaf, kglDrawGDIInfo* info, bool layerSwitch,
                           const std::function<void(kglPagePolylines&)>& compute);
