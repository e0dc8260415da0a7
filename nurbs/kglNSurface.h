// kglNSurface: a NURBS surface held in the numerics kit's own surface record, allocated in a
// numerics context the object owns, with the surface's trim loops and its last tessellation.
//
// Inside the record a rational point is (w x, w y, w z, w) and a non-rational one (x, y, z, W0);
// outside it points are Cartesian with the weight in w, item i + j x (u count) for u index i and
// v index j. Every assignment starts by emptying the surface (trim loops and tessellation
// included), so a failed one leaves it empty; periodic and unclamped input is stored clamped.
// Edits keep the trim loops and the tessellation as they are.
#pragma once

#include <cstdint>
#include <memory>

#include "core/kglFastMesh.h"
#include "core/kglPtrMesh.h"
#include "core/kglVector.h"
#include "kits/nl/gwNLib.h"
#include "nurbs/kglKeptValidity.h"
#include "nurbs/kglNTrimRegion.h"

class IwBSplineSurface;
class kglBBox;
class kglLKLD_NurbsCurveDesc;
class kglLKLD_NurbsSurfDesc;
class kglMatrix44;
class kglNCurve;
class kglNURBS;

// The triangulation of a surface in its parameter space. Vertex j's triangles are (j, ring[k],
// ring[k + 1]) over its ordered ring of neighbours; each triangle is in the rings of all three
// of its vertices. A ring starting with -1 marks a vertex the triangulation does not use.
// Every array lives in the tessellation's own context and goes with Reset.
class kglNTess {
public:
    kglNTess();
    kglNTess(const kglNTess&) = delete;
    kglNTess& operator=(const kglNTess&) = delete;

    // The operations in the order of the operation table. There is no destructor: the owner
    // ends the context.
    // Releases every array; answers 0.
    virtual int Reset();
    virtual uint32_t GetCount();
    // The ring of the vertex and its length in count; null (count 0) for an index outside the
    // triangulation and for an unused vertex.
    virtual int32_t* GetNeighbours(int index, int* count);
    // 0 outside the triangulation.
    virtual double GetU(uint32_t index);
    virtual double GetV(uint32_t index);

    gwNLib::context ctx;
    uint32_t nCount = 0;
    double* pU = nullptr;
    double* pV = nullptr;
    int32_t** ppNeighbours = nullptr;
    int32_t* pLastNeighbour = nullptr;  // index of the last entry of each ring
    double* pPositions = nullptr;        // x, y, z per vertex, when asked for
    double* pNormals = nullptr;          // x, y, z per vertex, when asked for
};

// The interface base of the numerics surface; it carries no data.
class kglNSurfaceBase {};

class kglNSurface : public kglNSurfaceBase, public gwNLib::surface {
public:
    kglNSurface();
    kglNSurface(const kglNSurface&) = delete;
    kglNSurface& operator=(const kglNSurface&) = delete;

    // The operations in the order of the operation table, which other modules rely on. The
    // queries through the geometry kit answer 0 for an invalid surface and write their outputs
    // (each may be null) only on success; a parameter pair is two doubles (u, v).
    virtual ~kglNSurface();
    // Empties the surface, its trim loops and its tessellation. Always 1.
    virtual int Clear();
    // Destroys and frees the object.
    virtual void Delete();
    // An invalid other surface leaves this one empty and answers 1.
    virtual int Copy(const kglNSurface& other);
    virtual int SetFromSurfDesc(kglLKLD_NurbsSurfDesc* desc);
    // Set with the arrays' items, the u count being the point count over the v count.
    virtual int SetFromArrays(kglFastMesh<kglVector4>* points, kglFastMesh<double>* uKnots,
                              uint32_t uOrder, uint32_t vCount, kglFastMesh<double>* vKnots,
                              uint32_t vOrder, int uPeriodic, int vPeriodic);
    // u count x v count points, count + order knots in each direction. Null arrays or a v count
    // below 2 leave the surface empty (1). Periodic or unclamped input is cut to its domain.
    virtual int Set(const kglVector4* points, uint32_t uCount, const double* uKnots,
                    uint32_t uOrder, uint32_t vCount, const double* vKnots, uint32_t vOrder,
                    int uPeriodic, int vPeriodic);
    // Clears the description's periodic bits, then GetArrays into it.
    virtual int GetSurfDesc(kglLKLD_NurbsSurfDesc* desc);
    // Cartesian points (weight 1 for points without a usable weight), knots, counts and orders;
    // an invalid surface gives empty arrays, counts 0 and orders 2.
    virtual int GetArrays(kglFastMesh<kglVector4>* points, uint32_t* uCount,
                          kglFastMesh<double>* uKnots, uint32_t* uOrder, uint32_t* vCount,
                          kglFastMesh<double>* vKnots, uint32_t* vOrder);
    virtual void Dump();
    // Into the whole knot ranges; nothing without knots.
    virtual void ClampParameters(double* u, double* v);
    virtual kglNTrimRegion* GetTrimRegion();
    virtual kglNTess* GetTess();
    // [U[p], U[mU - p]] and [V[q], V[mV - q]] into the outputs given; u is 0, 0 and v untouched
    // without knots.
    virtual void GetDomain(double* uStart, double* uEnd, double* vStart, double* vEnd);
    // Point, unit normal (Sv x Su) and derivatives at (u, v), clamped, three doubles each into
    // the outputs given. At a degenerate point the normal comes from nearby points and the Su
    // and Sv outputs receive the normalised derivatives; 0 when no normal is found there.
    virtual int Evaluate(double u, double v, double* point, double* normal, double* su,
                         double* sv, double* suu, double* svv, double* suv);
    // Triangulates the surface inside its trim loops (the whole domain when untrimmed) with
    // positions and normals when asked. Weights are clamped into [0.01, 10] first. 1 with an
    // empty triangulation for an invalid surface; 0 when the loops cannot be meshed.
    virtual int Tessellate(double tol, int wantPositions, int wantNormals);
    // The surface of rotation of the profile about the axis between the angles (degrees), built
    // by kglNURBS::Spin with the segments and periodic arguments as given, its knots cleaned.
    virtual int SetSpin(kglVector4* axisStart, kglVector4* axisEnd, kglLKLD_NurbsCurveDesc* profile,
                        double startAngle, double endAngle, uint32_t segments, int periodic);
    virtual void Transform(const kglMatrix44& m);
    // The parameters of the point dropped onto the tangent plane at (u, v), to first order.
    virtual int DropPointToTangentPlane(double u, double v, const kglVector4& point, double* params);
    // From the start pair when given (accepted when localLimit is 0 or the answer is nearer
    // than localLimit), else over the whole domain, its border included.
    virtual int FindClosestPoint(const kglVector4& point, double* start, double localLimit,
                                 double tol, double* params, double* dist);
    // Maps the knots of each direction given linearly onto its (start, end).
    virtual void ReparametrizeKnots(const double* uRange, const double* vRange);
    // Raises the degree in u (direction 0) or v (other) by amount.
    virtual int ElevateDegree(int amount, int direction);
    // The part over [uLow, uHigh] x [vLow, vHigh] clipped to the domain; a range wholly outside
    // it leaves the surface as it is (1).
    virtual int ExtractPatch(double uLow, double uHigh, double vLow, double vHigh);
    virtual int IsValid();
    // Weights into [0.01, 10]; the stored homogeneous coordinates stay, so the points move.
    virtual int ClampWeights();
    // The approximating loft through the valid curves of the array (null entries and curves
    // that are not valid are passed over); a null array answers 0.
    virtual int Loft(kglNCurve** curves, uint32_t count);
    // The first crossing with the line line[0] + t line[1] (nearest to line[0]): t and (u, v).
    virtual int IntersectLine(const kglVector4* line, double tol, double* lineParam, double* params);
    // The curve projected along dir: its parameter-space pieces (x = u, y = v) into uvCurves and
    // its space pieces into spaceCurves, for the lists given (each replaced). A tolerance of 0
    // leaves the projection's own; its sign does not matter.
    virtual int ProjectCurve(kglNCurve* curve, const kglVector4& dir, double tol,
                             kglPtrMesh<kglNCurve*>* uvCurves, kglPtrMesh<kglNCurve*>* spaceCurves);
    virtual int SetFromSurfDescEx(kglLKLD_NurbsSurfDesc* desc, kglFastMesh<kglVector4>* offsets);
    virtual int SetFromArraysEx(kglFastMesh<kglVector4>* points, kglFastMesh<double>* uKnots,
                                uint32_t uOrder, uint32_t vCount, kglFastMesh<double>* vKnots,
                                uint32_t vOrder, int uPeriodic, int vPeriodic,
                                kglFastMesh<kglVector4>* offsets);
    // As Set, each control point moved by its offset (x, y, z) in Cartesian space, offsets in
    // the item order of the points.
    virtual int SetEx(const kglVector4* points, uint32_t uCount, const double* uKnots,
                      uint32_t uOrder, uint32_t vCount, const double* vKnots, uint32_t vOrder,
                      int uPeriodic, int vPeriodic, kglFastMesh<kglVector4>* offsets);
    // The curve running in u at v = t (direction 0) or in v at u = t (other) into target.
    virtual int ExtractIsoCurve(double t, int direction, kglNCurve* target);
    // The curve dropped along the surface normals: space curves into out (replaced) and, in
    // *moved, the largest distance a point of the curve moved. No curve is a success.
    virtual int DropCurve(kglNCurve* curve, double tol, kglPtrMesh<kglNCurve*>* out, double* moved);
    // The box of the control points, which encloses the surface. Always 1.
    virtual int GetBoundingBox(kglBBox* box);
    // 1 when some weight differs from the first by more than 1e-7.
    virtual int IsRational();
    // The parameter step (du, dv) that moves the point at (u, v) by the offset, to first order.
    virtual int OffsetToParams(double u, double v, const kglVector4& offset, double* step);
    // One new surface per face that the trim loops bound, each with the face's own loops (its
    // first loop the outer one), into out, which is cleared first and keeps the surfaces made
    // before a failure. This surface is not changed. The two integers have no effect.
    virtual int SplitIntoFaces(int unused1, int unused2, kglPtrMesh<kglNSurface*>* out);
    // Knots mapped onto [0, 1] and snapped to multiples of step, each single interior knot
    // removable within tol removed, knots mapped back; 1 when a knot went.
    virtual int RemoveKnots(double tol, double step);
    // Removes what can go within tol in the directions flagged (neither: both).
    virtual int RemoveKnotsDir(double tol, int uFlag, int vFlag);

    // A copy of the geometry kit surface's record.
    int SetFromIw(IwBSplineSurface* surface);
    // The surface as an in-house record (an invalid surface resets it).
    int ToNURBS(kglNURBS* target);
    // Loft over a contiguous array of curves.
    int LoftFromArray(kglNCurve* curves, uint32_t count);

    gwNLib::context ctx;
    kglNTrimRegion trims;
    kglNTess tess;

private:
    using Validity = kglKeptValidity<12>;

    // The standard knot clean-up that ends every edit.
    void CleanKnots();
    Validity::Shape Shape() const;
    // IsValid's answer, checked again only when the record changed since it was last given.
    int KeptValid();
    // The geometry kit's surface on this record, made on first use and kept until the record
    // changes, so that its engine and search structures serve every query in between; null
    // for an invalid record or when the kit refuses it.
    IwBSplineSurface* Kit();
    // Every operation that writes into the record calls this.
    void Edited();
    // Copies a complete record into this surface's context.
    int CopyRecord(const gwNLib::surface& src);
    // The normal from points near (u, v) where the derivatives give none; su and sv are the
    // table's first derivatives, normalised here.
    int FallbackNormal(double u, double v, gwNLib::vector& su, gwNLib::vector& sv, double* normal);

    Validity validity;
    std::unique_ptr<IwBSplineSurface> keptKit;
};
