// The arithmetic of a mirror plane given by three points (origin, a point along the normal and a
// point in the plane): the world-plane presets, turning one handle with another, the in-plane
// axes the plane is drawn with, and the reflection matrix.
#pragma once

#include "core/kglMatrix44.h"

// Below this the normal point sits on the origin and the plane is undefined.
inline constexpr double kglMirrorNormalTolerance = 0.00001;

struct kglMirrorPlanePoints {
    kglVector4 origin{0, 0, 0, 1};
    kglVector4 normalPoint{0, 0, 0, 1};
    kglVector4 planePoint{0, 0, 0, 1};
};

// Options 1-3 of the plane preset (parallel to world XY, YZ, XZ) place the normal and plane
// points one unit from the origin; option 4, the free plane, changes nothing and answers false.
bool kglApplyMirrorPreset(int option, kglMirrorPlanePoints& plane);

// The point turned about the centre by the rotation that takes direction from into direction
// to; unchanged when the two are (anti)parallel.
kglVector4 kglTurnLike(const kglVector4& point, const kglVector4& centre, const kglVector4& from,
                       const kglVector4& to);

// The world axis of the normal's smallest component, which the in-plane axes are built from.
kglVector4 kglMirrorAuxiliaryAxis(const kglVector4& normal);

// The point dropped onto the plane through the origin with the unit normal.
kglVector4 kglProjectOntoMirrorPlane(const kglVector4& point, const kglVector4& origin, const kglVector4& normal);

// The in-plane axes u and v, each of length size.
void kglMirrorPlaneAxes(const kglVector4& normal, double size, kglVector4& u, kglVector4& v);

// The reflection across the plane through the origin with the unit normal (row vectors).
kglMatrix44 kglMirrorMatrix(const kglVector4& origin, const kglVector4& normal);

// a then b, for points as row vectors: p x a x b.
kglMatrix44 kglMatrixThen(const kglMatrix44& a, const kglMatrix44& b);
