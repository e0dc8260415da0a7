// Kit B-reps: faces on surfaces joined along shared edges, built from curves or whole surfaces,
// copied, and indexed as regions, shells, edges and edge uses (kits/gs/IwTopology.h). Sewing is
// in kits/gs/IwSew.h.
#pragma once

#include <memory>
#include <vector>

#include "kits/gs/IwAxis2Placement.h"
#include "kits/gs/IwFace.h"
#include "kits/gs/IwTopology.h"

// What owns faces and edges: lists them.
class TopoDS_Shape;

class IwOwningTopology : public IwObject {
public:
    virtual void GetAll(IwTA<IwFace*>& faces) const = 0;
    virtual void GetAll(IwTA<IwEdge*>& edges) const = 0;
};

class IwBrep : public IwOwningTopology {
public:
    explicit IwBrep(IwContext& ctx = iwContext(), double tolerance = 1e-6);
    // A deep copy: new faces on copies of the surfaces, the same tolerance; throws
    // std::runtime_error when the engine cannot copy.
    IwBrep(const IwBrep& other);
    // Takes over a deep copy of the other's faces; this B-rep's own faces are deleted.
    IwBrep& operator=(const IwBrep& other);
    // Takes over the other's faces and tolerance, leaving it empty.
    IwBrep& operator=(IwBrep&& other);
    ~IwBrep() override;

    double GetTolerance() const { return tolerance; }
    // The working tolerance of edge and vertex matching.
    void SetTolerance(double tol) { tolerance = tol; }

    void GetAll(IwTA<IwFace*>& faces) const override;
    void GetAll(IwTA<IwEdge*>& edges) const override;
    void GetRegions(IwTA<IwRegion*>& regions) const;
    IwRegion* GetInfiniteRegion() const;

    // New faces of the surface bounded by loops of curves: loopSizes[k] curves per loop, either
    // all in space (curves3d) or all in the surface's parameter plane (curves2d, x = first
    // parameter); orientations[i] IW_OT_OPPOSITE reverses curve i. Loops are classified in the
    // parameter plane: every loop that no other loop encloses an odd number of times is an outer
    // boundary and gives one face, with the loops directly inside it as holes. Gaps up to the
    // B-rep's tolerance are closed; a loop that encloses nothing or leaves the domain is
    // refused (IW_ERR_BAD_DATA, IW_ERR_OUT_OF_RANGE). The curves and the surface stay the caller's; the faces
    // hold copies. region (null or this B-rep's) and the vectors are part of the calling form;
    // outRegion and outShell receive the region and shell of the first new face's front side.
    IwStatus MakeFacesWithCurves(IwRegion* region, const IwTA<ULONG>& loopSizes,
                                 const IwTA<IwCurve*>& curves3d, const IwTA<IwCurve*>& curves2d,
                                 const IwTA<IwOrTy>& orientations, const IwTA<IwVector3d>& vectors,
                                 const IwSurface& surface, const IwExtent2d& domain,
                                 IwOrTy faceOrientation, IwRegion*& outRegion, IwShell*& outShell,
                                 IwTA<IwFace*>& outFaces);
    // A new face of a copy of the surface over the domain (within its natural one).
    IwStatus CreateFaceFromSurface(const IwSurface* surface, const IwExtent2d& domain,
                                   IwFace*& out);
    // A new planar face bounded by closed chains of space curves (each curve closed, or
    // consecutive curves meeting end to start): the first chain is the outer boundary, the
    // others holes. The curves must lie in one plane within tol.
    IwStatus CreatePlanarFaceWith3DCurves(IwRegion* region, const IwTA<IwCurve*>& curves,
                                          double tol, IwFace*& out);
    // New planar faces bounded by closed chains of space curves in one plane (chains as for one
    // face, in any order): each chain inside an even number of others bounds a face, and the
    // chains directly inside it are its holes. The faces are appended to out.
    IwStatus CreatePlanarFacesWith3DCurves(IwRegion* region, const IwTA<IwCurve*>& curves, double tol,
                                           IwTA<IwFace*>& out);
    // The kit's reduction of shared geometry; the faces here share nothing to reduce.
    IwStatus ShrinkGeometry() { return IW_SUCCESS; }
    // Adds copies of the other's faces as they are, joined to nothing (merge type 0, the only
    // one offered: others answer IW_ERR_NOT_SUPPORTED). The other, which may be this B-rep,
    // stays as it was; when the engine cannot copy, nothing is added (IW_ERR_KERNEL).
    IwStatus MergeBrep(const IwBrep* other, int mergeType);
    // Scales the faces about the origin by scale (null: 1), then moves them from the world frame
    // into the placement. The scale must be the same in every direction (else
    // IW_ERR_NOT_SUPPORTED) and finite and non-zero (else IW_ERR_BAD_DATA); on failure nothing
    // moves. Faces and edges keep their objects.
    IwStatus Transform(const IwAxis2Placement& placement, const IwVector3d* scale);
    // The box of the faces; IW_ERR_BAD_DATA for a B-rep without faces.
    IwStatus CalculateBoundingBox(IwExtent3d& box) const;
    // The enclosed volume of the closed shells (faces oriented outwards count positive).
    IwStatus ComputeVolume(double& volume) const;
    // New faces on the engine's faces, added to this B-rep (kit sources only).
    IwStatus AdoptEngineFaces(const TopoDS_Shape& shape, IwTA<IwFace*>& out);

    struct Engine;

private:
    friend class IwSew;
    IwContext* context;
    double tolerance;
    std::vector<IwFace*> faces;
    std::unique_ptr<Engine> engine;  // the edges and the index
    mutable bool indexed = false;

    void Clear();
    // Throws std::runtime_error when the engine cannot copy the other's faces.
    void CopyFrom(const IwBrep& other);
    // Rebuilds the index when the faces changed since it was built.
    void Index() const;
    // Adds a face the kit made; the B-rep owns it from now on.
    void Adopt(IwFace* face);
    // Deletes a face (the sewing dropped it).
    void Remove(IwFace* face);
    // The faces changed their shapes (sewing): the index is rebuilt when next asked.
    void Invalidate() { indexed = false; }
};
