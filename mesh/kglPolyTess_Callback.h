// The receiver that gathers a kit tessellation run into indexed polygons for the polygon mesh.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "core/kglVector.h"
#include "nurbs/tess/kglTessExecutive.h"

// Every point of every polygon is its own (the mesh welds nothing here); the parameters of the
// points become the mesh's texture coordinates.
class kglPolyTess_Callback final : public kglTess_Callbacks {
public:
    explicit kglPolyTess_Callback(int mode);

    // A polygon appends its points, parameters, indices and size and answers 0; the output-type
    // question is answered 1 when the mode is nonzero; anything else answers 0.
    int32_t Proc(uint32_t code, ...) override;

    uint32_t nPoints = 0;
    int nMode;
    kglFastMesh<kglVector4> mshPoints;
    kglFastMesh<kglVector2> mshParams;
    kglFastMesh<unsigned int> mshIndices;
    kglFastMesh<unsigned int> mshSizes;
    // Set when an append could not grow its array: what was gathered is not the tessellation.
    bool bFailed = false;

private:
    void AddPolygon(uint32_t n, const double* points, const double* params);
};
