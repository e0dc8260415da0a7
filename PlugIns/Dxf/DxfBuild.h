// Helpers the DXF entity builders share: reading an entity's groups, the values most entities
// carry, and filling curve and surface descriptions.
#pragma once

#include "PlugIns/Dxf/DxfReader.h"

class kglLKLD_NurbsCurveDesc;
class kglLKLD_NurbsSurfDesc;

template <class F>
int DxfReader::ReadGroups(F read)
{
    for (;;) {
        if (!ReadPair(&code, value, nullptr))
            return 0;
        if (code == 0)
            return EntityKind(code, value);
        read(code, value);
    }
}

// The groups most entities carry: layer, colour index, thickness and extrusion.
struct DxfCommon {
    char layer[256] = "";
    int colour = 256;
    double thickness = 0;
    kglVector4 extrusion{0, 0, 1, 1};

    // Takes the group when it is one of these; false otherwise.
    bool Read(DxfReader& reader, int code, const char* value);
    bool Extruded() const { return extrusion.x != 0 || extrusion.y != 0 || extrusion.z != 1; }
};

// The node's own matrix, and how many nodes its tree holds (itself included); both readers'
// block copies use them.
kglMatrix44* DxfMatrixOf(kglNode* node);
uint64_t DxfCountNodes(kglNode* node);

// Moves points given in the frame of axes x, y, z at origin into the frame's parent, as an
// ellipse's points are placed.
void DxfPlaceInFrame(kglFastMesh<kglVector4>& points, const kglVector4& x, const kglVector4& y, const kglVector4& z,
                     const kglVector4& origin);

// Sets x, y or z of the point from groups base, base + 10 and base + 20; false for other groups.
bool DxfReadCoordinate(DxfReader& reader, int code, const char* value, int base, kglVector4* point);
// The integer a value begins with, clamped to the int range; fallback when it begins with none.
int DxfInt(const char* value, int fallback);

// k zeros, 1 ... n - k, k times n - k + 1; false when n < k or the list cannot be sized.
bool DxfClampedKnots(kglFastMesh<double>& knots, uint32_t n, int k);
// A new curve description of the leaf holding the points (each flagged), the knots (clamped
// uniform when null) and the order; null when the kernel or a list refuses.
kglLKLD_NurbsCurveDesc* DxfAddCurve(kglLeaf* leaf, const kglVector4* points, uint32_t n, const double* knots,
                                    int order, int flags);
// A new surface description of two rows: the points, and the points moved by offset (weights
// kept); knots as for a curve.
kglLKLD_NurbsSurfDesc* DxfAddRuled(kglLeaf* leaf, const kglVector4* points, uint32_t n, const double* knots,
                                   int order, int closed, const kglVector4& offset);
// The one description of a curve leaf, or of a thickness surface when the thickness is not 0
// (the outline moved by offset); null when it cannot be made.
void* DxfAddOutline(kglLeaf* leaf, const kglVector4* points, uint32_t n, const double* knots, int order, int closed,
                    double thickness, const kglVector4& offset);
