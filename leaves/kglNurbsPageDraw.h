// Drawing of the NURBS leaves on drawing pages: curves as polylines in device units, surfaces
// as their silhouettes and sharp edges for the page's view, cached per page view.
#pragma once

#include <cstdint>

class kglDrawGDIInfo;
class kglLeaf;
class kglLKLD_NurbsCurve;

intptr_t kglDrawCurvesOnPage(kglLeaf* leaf, kglLKLD_NurbsCurve& data, kglDrawGDIInfo* info);
intptr_t kglDrawSurfacesOnPage(kglLeaf* leaf, kglDrawGDIInfo* info);
