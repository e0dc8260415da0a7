// The kit's polygon B-rep: polygons over shared vertices, sewn by hand (vertices welded in
// sorted order, edges matched with their opposites), and its decimation, which runs on
// OpenMesh's decimater and writes the reduced triangles back.
#pragma once

#include <memory>
#include <vector>

#include "kits/gs/IwKit.h"

class IwPolyBrep;

class IwPolyVertex {
public:
    explicit IwPolyVertex(const IwPoint3d& p) : point(p) {}
    const IwPoint3d& GetPoint() const { return point; }
    void SetUserIndex(ULONG i) { userIndex = i; }
    ULONG GetUserIndex() const { return userIndex; }

private:
    IwPoint3d point;
    ULONG userIndex = 0;
};

// One side of a polygon, from its start vertex to the start of the next side.
class IwPolyEdge {
public:
    explicit IwPolyEdge(IwPolyVertex* start) : startVertex(start) {}
    IwPolyVertex* GetStartVertex() const { return startVertex; }

private:
    friend class IwPolyBrep;
    IwPolyVertex* startVertex;
    IwPolyEdge* opposite = nullptr;  // the matched side of the neighbouring polygon
};

class IwPolyFace {
public:
    // The sides in the polygon's order.
    void GetPolyEdges(IwTA<IwPolyEdge*>& out) const;

private:
    friend class IwPolyBrep;
    std::vector<std::unique_ptr<IwPolyEdge>> edges;
};

// Shells are kept for the calling form; every polygon belongs to the B-rep's one shell.
class IwPolyShell;

class IwPolyBrep : public IwObject {
public:
    // The sewing tolerance and six working sizes the layer does not need.
    IwPolyBrep(IwContext& ctx, double tolerance, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG);
    // A copy in the global context with vertices, polygons and matched sides of its own, so that
    // one prepared B-rep can be decimated again and again.
    IwPolyBrep(const IwPolyBrep& other);
    IwPolyBrep& operator=(const IwPolyBrep&) = delete;
    ~IwPolyBrep() override;

    // A polygon through new vertices at the points; IW_ERR_BAD_DATA for fewer than three
    // points or a point that is not finite.
    IwStatus CreatePoly(IwPolyShell* shell, const IwTA<IwPoint3d>& points, IwPolyFace*& out);
    // Welds vertices closer than the tolerance (widened tenfold when widen is set) and matches
    // each polygon side with an opposite side over the same two vertices. welded receives the
    // number of vertices merged away, free the number of sides left without a partner. The
    // remaining arguments belong to the calling form and are ignored.
    IwStatus Sew(double tolerance, int, int widen, int, ULONG& welded, ULONG& free, int, int, void*);
    void GetPolyFaces(IwTA<IwPolyFace*>& out) const;
    void GetPolyVertices(IwTA<IwPolyVertex*>& out) const;
    double GetTolerance() const { return tolerance; }

    // Kit sources only: replaces the whole B-rep by triangles over the points.
    IwStatus ReplaceByTriangles(const std::vector<IwPoint3d>& points, const std::vector<ULONG>& corners);

private:
    double tolerance;
    std::vector<std::unique_ptr<IwPolyVertex>> vertices;
    std::vector<std::unique_ptr<IwPolyFace>> faces;
};

// Decimation of a polygon B-rep toward a ratio of its triangles removed (polygons are cut into
// triangles first); the vertices of open borders stay where they are and no collapse turns a
// face normal by more than maxAngle (degrees). In the measured form maxError bounds the
// distance of the reduced surface from the original points (0: no bound).
class IwPolyDecimate {
public:
    IwPolyDecimate(IwPolyBrep* brep, double ratio, double maxError, int, double maxAngle, double, double);
    // Collapses by the quadric error of the planes around each vertex. The first two arguments
    // belong to the calling form.
    IwStatus DoQuadricDecimation(void*, int);
    // Collapses in quadric order that keep the one-sided Hausdorff distance from the original
    // points within maxError.
    IwStatus DoMeasuredDecimation();

private:
    IwStatus Run(bool measured);

    IwPolyBrep* brep;
    double ratio, maxError, maxAngle;
};
