// Drawing of the NURBS leaves on drawing pages: curves as polylines in device units, surfaces
// as their silhouettes and sharp edges for the page's view, cached per page view.
#pragma once

#include <cstdint>

#include "scene/kglNode.h"

class kglDrawGDIInfo;
class kglLeaf;
class kglLKLD_NurbsCurve;

// A leaf's page drawing for one page view, attached to the leaf as cached data under the view's
// key: the view's mapping when it was made, then the polylines in one block (the node frees its
// cached records as plain memory), each a point count followed by that many x, y pairs.
struct kglGDIPolylineCache {
    kglNode_CachedData header;  // id: the page view's key
    uint8_t viewState[192];
    uint32_t nInts;
    int32_t polylines[1];  // nInts of them
};

intptr_t kglDrawCurvesOnPage(kglLeaf* leaf, kglLKLD_NurbsCurve& data, kglDrawGDIInfo* info);
intptr_t kglDrawSurfacesOnPage(kglLeaf* leaf, kglDrawGDIInfo* info);
