// Display tessellation of a NURBS surface description with its trim loops into a wireframe and a
// shaded primitive list, through the in-house NURBS record or, for tolerance-driven shading, the
// numerics surface.
#pragma once

#include <cstdint>

#include "KGL_Lorix/kglLX_PrimList.h"
#include "nurbs/kglNURBSDrawCallback.h"

class kglLKLD_NurbsCurveDesc;
class kglLKLD_NurbsSurfDesc;
class kglNURBS;
class kglTessInfo;
class kglTexInverseMap;
class kglWorld;

// Redirects what a kglNURBS draws into a primitive list, for one drawing pass; its primitives
// keep normals, and texture coordinates too when the pass gives them.
class AsyncTess_DC final : public kglNURBS_IDrawCallback {
public:
    explicit AsyncTess_DC(kglLX_PrimList* target, uint16_t layout = kglLX_PrimNormals)
        : list(target), layout(layout) {}

    int BeginPrimitive(int kind) override { return list->Begin(kglLX_Primitives(kind), layout); }
    int Vertex(const double* xyz) override { return list->Vertex(xyz); }
    int TexCoords(const kglVector2& uv) override {
        list->TexCoord(float(uv.x), float(uv.y));
        return 1;
    }
    int TexCoords2(float s, float t) override {
        list->TexCoord(s, t);
        return 1;
    }
    int Normal(const kglVector4& n) override {
        list->Normal(&n.x);
        return 1;
    }
    int EndPrimitive() override {
        list->End();
        return 1;
    }

private:
    kglLX_PrimList* list;
    uint16_t layout;
};

// Appends the description's wireframe and shaded primitives to the lists (either may be null)
// by the world's wireframe, shaded and lines presets. Given a texture map, the shaded
// primitives carry texture coordinates: the surface parameters for a map of surface kind, else
// the map's projection of each point; the tolerance tessellation, which gives none, then
// leaves the shading to the record's pass.
void kglTessTrimmedNurbs(kglLKLD_NurbsSurfDesc* desc, kglWorld* world, kglLX_PrimList* wire,
                         kglLX_PrimList* shaded, kglTexInverseMap* coordinates = nullptr);

// Curve steps of a trim curve of `points` control points: a polyline running along v or u is
// stepped by the surface record's segment count in that direction per span, another polyline by
// the lines preset's count for its points times the larger net side, any other curve by the
// lines preset's count for its points.
uint32_t kglTrimCurveSteps(const kglLKLD_NurbsCurveDesc& curve, kglNURBS& surface, uint32_t netSide,
                           const kglTessInfo& lines);
