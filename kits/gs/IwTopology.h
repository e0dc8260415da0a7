// The radial-edge index of a kit B-rep: regions (the infinite one first), shells, edges and edge
// uses with their mates and radials. The B-rep builds it from its faces when first asked after a
// change; faces and edges keep their objects across sewing and copies, uses, shells and inner
// regions are made afresh.
#pragma once

#include "kits/gs/IwKit.h"

class IwBrep;
class IwFace;
class IwShell;

// How a curve or an edge use runs against the curve or edge it stands on.
enum IwOrTy : int {
    IW_OT_SAME = 1,
    IW_OT_OPPOSITE = 2,
};

// A part of space bounded by shells: the infinite region outside everything, and one inner
// region inside each closed shell.
class IwRegion : public IwObject {
public:
    IwBrep* GetBrep() const { return brep; }
    bool IsInfinite() const { return infinite; }
    void GetShells(IwTA<IwShell*>& out) const;

private:
    friend class IwBrep;
    IwRegion(IwBrep* owner, bool isInfinite) : brep(owner), infinite(isInfinite) {}
    IwBrep* brep;
    bool infinite;
    IwTA<IwShell*> shells;
};

// The connected face sides that bound one region. An open sheet has one shell holding both sides
// of its faces; a closed shell of faces gives two, one in the infinite region and one in the
// region it encloses.
class IwShell : public IwObject {
public:
    IwRegion* GetRegion() const { return region; }
    IwBrep* GetBrep() const { return region->GetBrep(); }
    // True when every edge of the shell's faces joins exactly two of its faces.
    bool IsClosed() const { return closed; }

private:
    friend class IwBrep;
    IwShell(IwRegion* owner, bool isClosed) : region(owner), closed(isClosed) {}
    IwRegion* region;
    bool closed;
};

class IwEdgeuse;

class IwEdge : public IwObject {
public:
    ~IwEdge() override;
    // True for an edge used by one face only (a border of a sheet).
    bool IsLamina() const;
    // The parameter interval of the edge's space curve.
    IwExtent1d GetInterval() const;
    // The first use of the edge: a side of the first face that has it.
    IwEdgeuse* GetPrimaryEdgeuse() const { return primary; }
    // The faces that have the edge, each once.
    void GetFaces(IwTA<IwFace*>& out) const;
    // A new B-spline curve of the edge's space curve over its interval; IW_ERR_BAD_DATA for an
    // edge without one.
    IwStatus CreateSpaceCurve(IwContext& ctx, class IwBSplineCurve*& out) const;

    // The engine's edge (kit sources only).
    struct Engine;
    Engine* GetEngine() const { return engine; }

private:
    friend class IwBrep;
    explicit IwEdge(Engine* e) : engine(e) {}
    Engine* engine;
    IwEdgeuse* primary = nullptr;
    IwTA<IwEdgeuse*> uses;
};

// One side of one face along one edge: the face's front side (where its normal points) or its
// back side. A use runs with the edge (IW_OT_SAME) when the face's loop on that side travels the
// edge in the edge's direction.
class IwEdgeuse : public IwObject {
public:
    IwEdge* GetEdge() const { return edge; }
    IwFace* GetFace() const { return face; }
    // The use of the same face along the same edge on the other side.
    IwEdgeuse* GetMate() const { return mate; }
    // The use of the neighbouring face across the edge on the same side; the mate for a lamina
    // edge.
    IwEdgeuse* GetRadial() const { return radial; }
    IwOrTy GetOrientation() const { return orientation; }
    IwShell* GetShell() const { return shell; }

    // At parameter t of the edge's curve: the point, the use's face normal, the tangent along
    // the use and the binormal normal x tangent, which points from the edge into the face. With
    // unitize 0 the vectors keep the length the derivatives give. uv receives the point's
    // surface parameters.
    IwStatus EvaluateBinormal(double t, int unitize, IwPoint3d& point, IwVector3d& normal,
                              IwVector3d* tangent, IwVector3d& binormal, IwPoint2d* uv) const;
    // The same at the point reached by stepping the distance step from the edge along the
    // binormal, on the face's surface: point, normal and binormal there (the tangent of the
    // edge at t). uvOnEdge and uvStepped receive the surface parameters before and after.
    IwStatus EvaluateBinormalStepOff(double t, double step, IwPoint3d& point, IwVector3d& normal,
                                     IwVector3d* tangent, IwVector3d& binormal,
                                     IwPoint2d* uvOnEdge, IwPoint2d* uvStepped) const;

private:
    friend class IwBrep;
    IwEdgeuse() = default;
    IwEdge* edge = nullptr;
    IwFace* face = nullptr;
    IwEdgeuse* mate = nullptr;
    IwEdgeuse* radial = nullptr;
    IwShell* shell = nullptr;
    IwOrTy orientation = IW_OT_SAME;
    bool back = false;  // the use is on the back side of its face
};
