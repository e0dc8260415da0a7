// What the triangulator emits for a triangle or grid cell: 3D corners from the point list or the
// surface, the short-side test, corner normals with their pole repair, texture coordinates, and
// the output to the lists and the draw callback.
#pragma once

#include <algorithm>

#include "nurbs/tess/kglTrimTriangulate.h"

class kglTexInverseMap;

struct kglTriCorner {
    uint32_t index;
    kglVector2 uv;  // unit square
    kglVector4 p;   // on the surface
    kglVector4 n;
    kglVector2 tex;
};

class kglTriShading {
public:
    explicit kglTriShading(kglTriWork& work);

    // Fills the 3D points of the corners; false when there is neither a surface nor a point list
    // holding them all, and so nothing to measure.
    bool Locate(kglTriCorner* c, int m);
    // Shorter than 0.001 on the surface; for a side of a cut cell, shorter than 0.001 times its
    // length in cells (cells squared) when that is below one.
    static bool Short(const kglTriCorner& a, const kglTriCorner& b, double cells2 = 1) {
        return a.p.DistanceSquared(b.p) < 1e-6 * std::min(cells2, 1.0);
    }
    // Normals from offsets of the step h towards each corner's neighbours in the cycle, and
    // texture coordinates when the surface asks for them.
    void Shade(kglTriCorner* c, int m, double h);
    // The triangle's indices, normals and texture coordinates appended to the lists that are
    // given; 0 when one cannot grow.
    int Append(const kglTriCorner& a, const kglTriCorner& b, const kglTriCorner& c);
    // With the draw flag and a surface: the triangle alone, or the four corners of a cell as one fan.
    void DrawTriangle(const kglTriCorner& a, const kglTriCorner& b, const kglTriCorner& c);
    void DrawFan(const kglTriCorner* c);

    bool HasSurface() const { return surface != nullptr; }

private:
    kglVector4 At(kglVector2 uv) const;
    bool Drawing() const { return surface && r.nDrawFlag && w.draw; }
    void Send(const kglTriCorner& c);
    // Texture coordinates from the surface's projecting texture mapping.
    void Project(kglTriCorner* c, int m);

    kglTriWork& w;
    kglTriRegion& r;
    kglNURBS* surface;
    bool texture;
    kglTexInverseMap* projection;
};
