// The kit's tessellator: a B-rep meshed with its edges stepped by a curve driver and its faces
// filled with the corners of the patches a surface driver leaves unsplit, the triangles handed
// face by face to a polygon output; with the measures the drivers test pieces by (Hermite
// segments, pseudo boxes, control-net constants, corners and sizes).
#pragma once

#include <functional>
#include <memory>

#include "kits/gs/IwBrep.h"

// A cubic segment from its end points and end derivatives.
class IwHermiteCurve {
public:
    IwHermiteCurve(const IwPoint3d& p0, const IwVector3d& d0, const IwPoint3d& p1,
                   const IwVector3d& d1);
    // The largest distance of the segment from the line through its ends (from its ends when
    // they meet), sampled at 32 steps.
    double ComputeChordHeight() const;
    // The turn of the control polygon in degrees: an upper bound of the segment's turning.
    double ComputeAngleSpanned() const;
    // The four Bezier points: p0, p0 + d0 / 3, p1 - d1 / 3, p1.
    const IwPoint3d* GetBezierPoints() const { return bezier; }

private:
    IwPoint3d bezier[4];
};

// One end of a curve step: the point and the first derivative there.
struct IwCurveTessRecord {
    IwPoint3d point;
    IwVector3d derivative;
};

// The point and first derivative of a curve at a parameter.
using IwCurveEvaluator = std::function<IwStatus(double t, IwPoint3d& point, IwVector3d& derivative)>;

// Decides how curves are stepped: from three step lengths that Initialize gives, a step that
// TestStep finds too long (verdict 1) is halved down to the least step, an acceptable one (0)
// is taken, one that may grow (2) is taken and the next one doubled up to the largest step.
class IwCurveTessDriver {
public:
    IwCurveTessDriver(ULONG minSegments, double chordTol, double angleTolDeg, double maxLength,
                      double minRatio, int flag);
    virtual ~IwCurveTessDriver();

    // The first, least and largest step over the interval, in parameter units.
    virtual IwStatus Initialize(const IwExtent1d& interval, double& first, double& least,
                                double& largest) = 0;
    // The verdict on the step of length h from start to end: 1 too long, 2 may grow, 0 good.
    virtual IwStatus TestStep(double t, double h, const IwCurveTessRecord& start,
                              const IwCurveTessRecord& end, int& verdict) = 0;
    // The parameters of the stepped curve over the interval, its ends included. A least step
    // below 1e-9 of the interval is raised to that, so a step that never satisfies the driver
    // still ends.
    virtual IwStatus TessellateCurve(const IwCurveEvaluator& curve, const IwExtent1d& interval,
                                     IwTA<double>& params);

protected:
    ULONG minSegments;
    double chordTol, angleTol, maxLength, minRatio;
    int flag;
};

// A box around a patch in the patch's own frame: the first axis along its first-parameter
// direction, the third along its normal, so the third interval is its thickness.
struct IwPseudoBox {
    IwExtent1d intervals[3];

    // The box of the control points of a net (Cartesian, weights divided out).
    static IwPseudoBox OfNet(const gwNLib::ctrlnet& net);
};

// Measures of a patch's control net. Rows are the points of one first-parameter index, so a
// row runs in the second parameter and a column in the first.
class IwSurfaceCache {
public:
    // In order: the largest distance of a net point from the chord of its column (chord u) and
    // of its row (chord v), the largest turn in degrees between consecutive legs of a column
    // (angle u) and of a row (angle v).
    static IwStatus ComputeNetConstants(const gwNLib::ctrlnet& net, double constants[4]);
    // The Cartesian corner points (0, 0), (n, 0), (n, m), (0, m).
    static IwStatus GetCorners(const gwNLib::ctrlnet& net, IwPoint3d corners[4]);
    // Of the corners' quadrilateral, pairs for the first-parameter sides (x: corners 0-1 and 3-2)
    // and the second-parameter sides (y: corners 0-3 and 1-2), in order: aspect (longest side of
    // the direction over the shortest of the other, 1e300 when that is 0), longest, shortest.
    static IwStatus ComputeSizeTolerances(const IwPoint3d corners[4], IwVector2d& aspect,
                                          IwVector2d& longest, IwVector2d& shortest);
};

// What a surface driver knows of the face being filled: its surface and that surface's whole
// parameter domain.
class IwTessSrfCache {
public:
    IwTessSrfCache(const IwSurface* surface, const IwExtent2d& domain)
        : surface(surface), domain(domain) {}
    const IwSurface* GetSurface() const { return surface; }
    const IwExtent2d& GetDomain() const { return domain; }

private:
    const IwSurface* surface;
    IwExtent2d domain;
};

// Kinds of patch tree nodes.
constexpr int IW_TREE_BEZIER_PATCH = 3;   // a patch with its own net and pseudo box
constexpr int IW_TREE_BSPLINE_PATCH = 6;  // a patch of a B-spline surface over a rectangle

// A node of the patch tree that a surface driver judges.
struct IwTreeNode {
    int kind = IW_TREE_BSPLINE_PATCH;
    bool hasChildren = false;
    IwExtent2d rect;
    // Kind 6: the B-spline surface of the patch (its record is the patch's net).
    const IwBSplineSurface* surface = nullptr;
    // Kind 3: the patch's own net and box.
    const gwNLib::ctrlnet* net = nullptr;
    IwPseudoBox box;
    // Set when the patch passed the angle test or the driver has none.
    bool angleMark = false;
};

// Decides whether surface patches are split and in which parameter direction (0 first, 1
// second).
class IwSurfaceTessDriver {
public:
    // The first value is the kit's own; the integer flag starts at 0.
    IwSurfaceTessDriver(double scale, double angleTolDeg, double maxEdge, double minEdge,
                        double minRatio, double maxAspect);
    virtual ~IwSurfaceTessDriver();

    // Answers IW_SUCCESS, or an error code when the node cannot be judged.
    virtual IwStatus TestAgainstTolerances(IwTessSrfCache& cache, void* tree, IwTreeNode& node,
                                           int& split, int& direction) = 0;

protected:
    friend class IwTess;  // meshes with the angle and the shortest edge
    int flag = 0;
    double scale, angleTol, maxEdge, minEdge, minRatio, maxAspect;
};

// The kind of every polygon the kit hands out: a triangle.
constexpr ULONG IW_POLYGON_TRIANGLE = 0;

// Receives a tessellated B-rep face by face. The settings tell the kit what to send: the output
// type (the kit sends triangles for every type), the least triangles per fan and whether
// normals are wanted (otherwise null is passed for them).
class IwPolygonOutputCallback {
public:
    virtual ~IwPolygonOutputCallback();
    // n vertices: points and normals three doubles each, uv two (the surface's parameters).
    virtual IwStatus OutputPolygon(ULONG kind, ULONG n, const double* points,
                                   const double* normals, const double* uv,
                                   const IwSurface* surface) = 0;
    virtual IwStatus StartFace(IwFace* face) = 0;
    virtual IwStatus EndFace(IwFace* face) = 0;

    void SetPolygonOutputType(int type) { outputType = type; }
    int GetPolygonOutputType() const { return outputType; }
    void SetMinimumFanTriangles(int n) { minFanTriangles = n; }
    int GetMinimumFanTriangles() const { return minFanTriangles; }
    void SetOutputNormals(bool on) { normals = on; }
    bool GetOutputNormals() const { return normals; }

private:
    int outputType = 0;
    int minFanTriangles = 0;
    bool normals = true;
};

// Meshes a B-rep with the engine's mesher: the chord height its deflection (0: the B-rep's box
// diagonal, so only the drivers refine), the surface driver's angle its angle (0: half a
// radian) and its shortest edge the least size; edges stepped by the curve driver, face
// interiors seeded by the surface driver.
class IwTess {
public:
    IwTess(IwContext& ctx, IwCurveTessDriver& curves, IwSurfaceTessDriver& surfaces,
           double chordHeight);
    ~IwTess();
    IwTess(const IwTess&) = delete;
    IwTess& operator=(const IwTess&) = delete;

    // Meshes the B-rep's faces (the B-rep stays the caller's and must outlive the output);
    // status 0 on success, else an IwStatus error.
    void DoTessellation(IwBrep* body, long& status);
    // The triangles of each face of the last B-rep meshed, between StartFace and EndFace.
    IwStatus OutputPolygons(IwPolygonOutputCallback& out);

private:
    IwCurveTessDriver& curves;
    IwSurfaceTessDriver& surfaces;
    double chordHeight;
    IwBrep* body = nullptr;
};
