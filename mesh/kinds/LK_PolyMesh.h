// The polygon-mesh kind: a leaf kernel around one polygon mesh that saves and loads it, lets
// the point-editing code reach its vertices, and draws it in views and on pages.
#pragma once

#include <optional>

#include "mesh/kglLKLD_PolyMesh.h"
#include "scene/kglLeafKernel.h"

struct kglDrawGDIInfo;
class kglHitRecord;
class kglLorix;
class kglWorld;

inline constexpr int32_t kglPolyMeshKind = 8;

class LK_PolyMesh final : public kglLeafKernel {
public:
    intptr_t Proc(uint32_t message, intptr_t a, intptr_t b) override;

    kglLKLD_PolyMesh data;
    kglLeaf* pLeaf = nullptr;
    // The faces' colour in the per-object material views while the renderer's texture map
    // gives one: white under an image, the map's own colour for a plain-colour map.
    std::optional<kglVector4> mapColour;

private:
    intptr_t Clone();
    int GetSelected(kglFastMesh<kglVector4*>* points, kglFastMesh<kglVector4>* normals);
    // What the selected elements touch, by the element mode, is marked out of date; a spread
    // given, as a drag lists it, is marked instead unless edges are to be classified again.
    void SelectedEdited(const kglPMMoveSpread* spread);
    void Invalidate(intptr_t options);
    int EnumPoints(kglFastMesh<kglVector4>* out);
    int PointAddresses(kglFastMesh<kglVector4*>* out);
    kglLKLD_PM_WVert* VertAt(intptr_t index);
    int ReportSelection(kglFastMesh<unsigned char>* out);
    void ClassifyEdgesAt(kglLKLD_PM_WVert* v);
    // Drawing, in LK_PolyMeshDraw.cpp.
    int Draw();
    void UpdateTexture(const kglWorld& world, kglLorix& display);
    int DrawHit(const kglHitRecord* hit);
    int DrawPage(kglDrawGDIInfo* info);
};
