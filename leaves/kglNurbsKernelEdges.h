// What the picks and snaps of both NURBS kernels share: the leaf's world matrix and, from the
// leaf's solid-kernel bodies, their edges, faces and vertices, the edges' midpoints, the ends of
// boundary edges with their tangents, and the line of a set that passes nearest the pick ray.
#pragma once

#include <cstdint>
#include <vector>

#include "core/kglFastMesh.h"
#include "core/kglMatrix44.h"
#include "core/kglVector.h"

class kglLeaf;
class kglWorld;

// The leaf's matrix into world coordinates; the identity without a leaf.
kglMatrix44 kglLeafGlobalMatrix(kglLeaf* leaf);

// What `ask` (PK_BODY_ask_edges, _faces, _vertices) lists of every body of a counted body
// array, body by body; none for a null array.
using kglPKBodyAsk = int (*)(int body, int* n, int** items);
std::vector<int> kglPKBodyItems(const int32_t* bodies, kglPKBodyAsk ask);

// Kernel lengths times this are model lengths: the world's factor, 1 without a world.
double kglKernelToModel(kglWorld* world);
// Model lengths times this are kernel lengths: the inverse, 1 without a world.
double kglModelToKernel(kglWorld* world);
// The kernel's x, y, z times the scale, with the given w.
kglVector4 kglScaledPoint(const double* xyz, double scale, double w = 1);

// Appends the midpoint of each edge in model units, found on an approximation of its curve
// within the snap tolerance; an edge whose kernel calls fail is skipped.
void kglAppendEdgeMidpoints(kglWorld* world, const std::vector<int>& edges, kglFastMesh<kglVector4>& out);

// The start and end of each boundary edge (bounding one face), as the point and the first
// derivative of its curve there, both scaled by `scale`.
struct kglEdgeEnd {
    kglVector4 point;
    kglVector4 derivative;
};
std::vector<kglEdgeEnd> kglBoundaryEdgeEnds(const std::vector<int>& edges, double scale);

// Appends the cached snap points to out; their number, 0 when out is null or cannot grow.
intptr_t kglAppendSnapPoints(const kglFastMesh<kglVector4>& cache, kglFastMesh<kglVector4>* out);

// Of the lines offered, the one passing nearest the pick ray (origin, direction), and the
// point on it closest to the ray; a line at no finite distance (NaN input) does not count.
class kglNearestLineToRay {
public:
    explicit kglNearestLineToRay(const kglVector4* ray);
    // The line through `point` along `direction` (normalized here).
    void Offer(const kglVector4& point, kglVector4 direction);

    bool found = false;
    double distance = 0;
    kglVector4 nearest;

private:
    kglVector4 pick[2];
};
