// The NURBS surface kind (kind id 1, place 3 of the leaf-kind table): the kernel of leaves that
// hold trimmed NURBS surfaces. Its entities are the surfaces and their trim curves, numbered
// surface by surface, each followed by its trims (the running entity index).
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/kglLeafKernel.h"

class kglLeaf;
class kglLorix;
class kglMatrix44;
class kglRend_TexMapInfo;
class IwBrep;
class kglWorld;
struct kglFeatureRef;
struct kglLX_DisplayList;

class LK_NurbsSurf final : public kglLeafKernel {
public:
    // A control point handed out by LK_MSG_GET_SELECTED: of a surface's net (pTrim null) or of
    // one of its trim curves.
    struct PointDesc {
        kglLKLD_NurbsSurfDesc* pDesc;
        kglLKLD_NurbsCurveDesc* pTrim;
        int32_t nIndex;
    };

    intptr_t Proc(uint32_t message, intptr_t a, intptr_t b) override;

    // Empties the data and the handed-out points.
    void Reset();
    // Reset, then a copy of the other kernel's data; 1, or 0 when the copy failed.
    int CopyFrom(const LK_NurbsSurf& other);
    LK_NurbsSurf& operator=(const LK_NurbsSurf& other);
    // Deletes the shaded, wire and edge display blocks of the data.
    void FreeDisplayBlocks() { lkldData.FreeDisplayBlocks(); }
    // The curvature texture of surface `index` (type 1 mean, 2 Gaussian, 3 absolute), rebuilt
    // when stale, then the list drawn with it (LK_NurbsSurfAnalysis.cpp).
    void DrawCurvatureMap(int32_t type, int32_t index, kglLX_DisplayList* list, const kglWorld* world);

    kglLKLD_NurbsSurf lkldData;
    kglLeaf* pLeaf = nullptr;
    kglFastMesh<PointDesc> mshSelPoints;

private:
    intptr_t Clone() const;
    void Notify(int32_t code, const void* entity, int32_t index);
    // Notice `code` for the surface and then each of its trims, with their running indices
    // from first on (a fixed index instead when `fixed` is set).
    void NotifySurface(int32_t code, kglLKLD_NurbsSurfDesc* surface, int32_t first, bool fixed);
    intptr_t Save(struct kglStream* stream);
    intptr_t Load(struct kglStream* stream);
    intptr_t DescCount(intptr_t surfacesOnly);
    intptr_t RemoveEntity(const void* entity);
    intptr_t NewSurface(const kglLKLD_NurbsSurfDesc* like);
    intptr_t CopyDesc(kglLKLD_NurbsSurfDesc* target, const kglLKLD_NurbsSurfDesc* source);
    intptr_t CreateDesc(intptr_t what) const;
    void Invalidate(const void* entity, intptr_t flags);
    intptr_t CountSelectedDescs(intptr_t surfacesOnly);
    intptr_t GetSelectedDescs(kglFastMesh<kglLKLD_NurbsSurfDesc*>* out);
    void SelectAll(intptr_t value, intptr_t quiet);
    void SelectDesc(kglEntity* entity, int32_t value);
    intptr_t BoundingBox(kglBBox* box, const kglMatrix44* m);
    intptr_t MergeSelected(kglLeaf* other);
    void DeleteSelected();
    intptr_t DeleteUnselected();
    intptr_t GetSelectedPoints(kglFastMesh<kglVector4*>* out);
    intptr_t GetAllPoints(kglFastMesh<kglVector4*>* out);
    void PointsMoved();
    intptr_t IsDegenerate();
    void CopyOffsetsTo(kglLeaf* other);

    // Picks and snap candidates on the kernel bodies (LK_NurbsSurfPick.cpp).
    intptr_t PickRay(const kglVector4* ray, kglVector4* out);
    intptr_t PickTangent(const kglVector4* ray, kglVector4* out);
    intptr_t SnapVertices(kglFastMesh<kglVector4>* out);
    intptr_t SnapMidPoints(kglFastMesh<kglVector4>* out);
    intptr_t SnapTangents(kglFastMesh<kglVector4>* out);
    // The cached kernel bodies (a counted array), made first when missing; null without any.
    const int32_t* Bodies();
    kglWorld* World();

    // Kit B-reps (LK_NurbsSurfBrep.cpp).
    IwBrep* MakeIwBrep(const kglMatrix44* m, const double* tolerance, int sew);
    intptr_t GetIwBrep(const kglMatrix44* m);
    intptr_t MergeIwBrep(const kglMatrix44* m, IwBrep* target);
    intptr_t SetFromIwBrep(const IwBrep* brep);

    // The solid-kernel form (LK_NurbsSurfPK.cpp).
    intptr_t ExportPK(const kglMatrix44* m, const double* tolerance);
    // Made with the exporter's geometry check set to check for this export only.
    intptr_t EnsurePKBodies(intptr_t check);
    intptr_t GetPKBodies(const kglMatrix44* m);
    intptr_t ImportPK(const int32_t* tags, intptr_t count);
    intptr_t SetPKBodies(const int32_t* tags, intptr_t count);
    intptr_t PKBodyOfFID(const kglFeatureRef* ref, const kglMatrix44* m);
};

// The leaf texture (LK_NurbsSurfTexture.cpp).
// Sets the data's texture mapping from a record a renderer filled and makes the display texture
// of the record's image, or of the image file it names (relative to the textures folder), in
// place of the old one; 1 when a texture was made.
int kglNurbsSurfSetTexture(kglLKLD_NurbsSurf& data, const kglRend_TexMapInfo& info, const kglWorld& world,
                           kglLorix& display);
// The mapping a draw hands the tessellation. A stale leaf texture is first rebuilt, in the
// one-material shaded mode without analysis, from the current renderer's answer for the leaf's
// material; without a current renderer the leaf keeps what it has.
kglTexInverseMap kglNurbsSurfDrawMapping(kglLeaf& leaf, kglLKLD_NurbsSurf& data, const kglWorld& world,
                                         kglLorix& display, bool analysis);
