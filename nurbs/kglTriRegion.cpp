// The triangulator's job record and the place that holds the triangulator.
#include "nurbs/kglTriRegion.h"

void kglTriRegion::Init() {
    pPoints = nullptr;
    nGridPoints = nTrimPoints = nLoops = 0;
    pLoopLengths = pLoopIndices = nullptr;
    nRowLength = 0;
    pSurface = nullptr;
    nRegionFlag = nDrawFlag = 0;
    umin = 0;
    du = 1;
    vmin = 0;
    dv = 1;
    pIndices = nullptr;
    pNormals = nullptr;
    pPoints3D = nullptr;
    pTexCoords = nullptr;
}

kglTrimTriangulateFunction& kglTrimTriangulator() {
    static kglTrimTriangulateFunction triangulator = nullptr;
    return triangulator;
}
