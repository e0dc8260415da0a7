// The NURBS curve kind (kind id 0, place 2 of the leaf-kind table): the kernel that answers the
// NURBS kernels' messages for a leaf of curves. The curves live in the data object; the kernel
// keeps the control points it last handed out for editing.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "scene/kglLeafKernel.h"
#include "leaves/kglNurbsKernel.h"

class kglBBox;
class kglFeatureID;
class kglLeaf;
class kglMatrix44;
struct kglFeatureRef;
struct kglOffsetPoints;
struct kglStream;

class LK_NurbsCurve final : public kglLeafKernel {
public:
    intptr_t Proc(uint32_t message, intptr_t a, intptr_t b) override;
    // The leading curve kernels, each marked as LK_MSG_ALL_POINTS_MOVED marks it (the message
    // itself comes here with this kernel alone); the memory of later kernels is asked for while
    // earlier ones are marked.
    uint32_t MarkAllPointsMoved(kglLeafKernel* const* kernels, uint32_t count) override;

    // Empties the data and the handed-out points.
    void Reset();
    // This kernel's data as a copy of other's; 1, or 0 when the copy failed.
    int CopyFrom(const LK_NurbsCurve& other);

    // One control point handed out by LK_MSG_GET_SELECTED.
    struct CurvePointDesc {
        kglLKLD_NurbsCurveDesc* pDesc;
        int32_t nIndex;
    };

    kglLKLD_NurbsCurve lkldData;
    kglLeaf* pLeaf = nullptr;  // the owning leaf; not owned
    kglFastMesh<CurvePointDesc> mshSelPoints;

private:
    kglFastMesh<kglLKLD_NurbsCurveDesc*>& Curves() { return lkldData.mshpCurves; }
    kglLKLD_NurbsCurveDesc* Curve(intptr_t a) { return reinterpret_cast<kglLKLD_NurbsCurveDesc*>(a); }
    // Tells the leaf's world of an entity change (2 added, 3 removed, 4 selection).
    void Notify(int32_t code, kglLKLD_NurbsCurveDesc* curve, int32_t index);
    intptr_t Invalidate(kglLKLD_NurbsCurveDesc* curve, intptr_t flags) { return Proc(LK_MSG_INVALIDATE, kglMsgArg(curve), flags); }

    // Life, file and entities (LK_NurbsCurve.cpp).
    intptr_t Clone() const;
    intptr_t ResetMsg();
    intptr_t CopyFromMsg(const LK_NurbsCurve* other);
    intptr_t Save(kglStream* stream);
    intptr_t Load(kglStream* stream);
    intptr_t DefaultName() const;
    intptr_t NewDesc(kglLKLD_NurbsCurveDesc* before);
    intptr_t RemoveDesc(kglLKLD_NurbsCurveDesc* curve);
    intptr_t CreateDesc(intptr_t what) const;
    intptr_t InvalidateMsg(kglLKLD_NurbsCurveDesc* curve, intptr_t flags);
    // The memory invalidating all curves touches, asked for in two steps: first the kernel's
    // fields and curve list, then (once those arrived) the curves and the leaf.
    void PrefetchInvalidateFields() const;
    void PrefetchInvalidateTargets() const;
    intptr_t CountSelectedDescs() const;
    intptr_t GetSelectedDescs(kglFastMesh<kglLKLD_NurbsCurveDesc*>* out) const;
    intptr_t SelectDesc(kglLKLD_NurbsCurveDesc* curve, int32_t value);
    intptr_t SelectAllDescs(int32_t value, bool quiet);
    intptr_t DeleteSelected(bool selected);
    intptr_t DeleteUnselected();
    intptr_t IsDegenerate() const;
    intptr_t BoundingBox(kglBBox* box, const kglMatrix44* m);
    intptr_t MergeSelected(kglLeaf* other);
    intptr_t CombBoundingBox(kglBBox* box);

    // Control points, marks and offsets (LK_NurbsCurvePoints.cpp).
    intptr_t GetSelected(kglFastMesh<kglVector4*>* out);
    intptr_t CountSelected() const;
    intptr_t PointsMoved();
    intptr_t GetAllPoints(kglFastMesh<kglVector4*>* out);
    intptr_t EnumPoints(kglFastMesh<kglVector4>* out);
    intptr_t SetPointFlag(intptr_t global, unsigned char value);
    intptr_t GetPointFlag(intptr_t global);
    intptr_t SetAllPointFlags(unsigned char value);
    intptr_t GetPointFlags(kglFastMesh<unsigned char>* out);
    intptr_t SetOffset(const kglPointOffset* offset);
    intptr_t ApplyOffsets();
    intptr_t GetOffsetPoints(kglOffsetPoints* points);
    intptr_t GetOffsets(kglFastMesh<kglPointOffset>* out, bool markedOnly);
    intptr_t GetOffset(kglPointOffset* offset);
    intptr_t GetDescOffsets(intptr_t index);
    intptr_t AddDescOffsets(intptr_t index, kglFastMesh<kglVector4>* points);
    intptr_t CopyOffsetsTo(kglLeaf* other);
    // The effective control points of curve i (the curve's own list when it has no offsets).
    const kglFastMesh<kglVector4>& EffectivePoints(uint32_t i, kglOffsetPoints& scratch);

    // Picks and snaps (LK_NurbsCurvePick.cpp).
    intptr_t PickRay(const kglVector4* ray, kglVector4* out);
    intptr_t PickTangent(const kglVector4* ray, kglVector4* out);
    intptr_t SnapEndPoints(kglFastMesh<kglVector4>* out);
    intptr_t SnapMidPoints(kglFastMesh<kglVector4>* out);
    intptr_t SnapTangents(kglFastMesh<kglVector4>* out);

    // The solid-kernel form (LK_NurbsCurvePK.cpp).
    intptr_t EnsurePKBodies();
    intptr_t GetPKBodies(const kglMatrix44* m);
    intptr_t SetPKBodies(const int32_t* tags, intptr_t count);
    intptr_t ImportPK(const int32_t* tags, intptr_t count);
    intptr_t PKBodyOfFID(const kglFeatureRef* ref, const kglMatrix44* m);
};
