// kglNURBS: the program's own NURBS curve or surface record, with its arrays and their ownership,
// draw settings, preparation and evaluation, periodic closing and domain extraction.
//
// A record is a surface when both its u count and its v count are at least 2, else a curve.
// Control points are Cartesian x, y, z with a separate weight w; surface point (i, j) is item
// i + j x u count. Arrays are owned (made by the record, freed by FreeData) or borrowed
// (attached by the caller, never freed). While prepared, the fills refuse.
#pragma once

#include <cstdint>
#include <vector>

#include "core/kglFastMesh.h"
#include "core/kglVector.h"
#include "nurbs/kglNURBSDrawCallback.h"

class kglLKLD_NurbsCurveDesc;
class kglLKLD_NurbsSurfDesc;
class kglNURBS_Swung;
class kglTexInverseMap;
struct kglNURBSTrimData;

// The largest order evaluation supports: the basis scratch arrays hold this many values.
inline constexpr uint32_t KGL_NURBS_MAX_ORDER = 20;

class kglNURBS {
public:
    kglNURBS();
    // A copy owns its arrays (the geometry as Copy takes it) and keeps the other's settings;
    // a move takes the other's arrays and leaves it empty; an assignment copies as the copy
    // does. They let arrays of records (kglSafeMesh<kglNURBS>) hold them.
    kglNURBS(const kglNURBS& other);
    kglNURBS(kglNURBS&& other) noexcept;
    kglNURBS& operator=(const kglNURBS& other);

    // Virtual operations in the order of the record's operation table; the operations of later
    // groups (knot tools, drawing, constructions) take their places in it.
    virtual kglFastMesh<kglVector4>* GetPoints();
    virtual kglFastMesh<double>* GetUKnots();
    virtual void FreeData();
    virtual void FreeVKnots();
    // The p + 1 non-zero basis values N(span - p, p) .. N(span, p) at t into out.
    virtual void ComputeBasis(uint32_t span, double t, uint32_t p, const double* knots, double* out);
    // N(i, k) at t by the Cox-de Boor recursion; knotCount is the length of knots.
    virtual double BasisFunction(uint32_t i, uint32_t k, double t, const double* knots,
                                 uint32_t knotCount);
    virtual double Binomial(uint32_t k, uint32_t n);
    // Span of t searching forward from start; count is the number of control points.
    virtual uint32_t FindSpan(uint32_t start, double t, const double* knots, uint32_t count);
    virtual int EvaluateSurface(uint32_t* uHint, uint32_t* vHint, double u, double v, kglVector4* out);
    virtual int EvaluateCurve(uint32_t* hint, double t, kglVector4* out);
    // One removal of the knot U[r] of multiplicity s from the curve of points P[0 .. n] and degree
    // p, when the curve moves by at most the tolerance; shifts U and P down by one on success.
    virtual int RemoveKnotCore(int n, int p, double* U, kglVector4* P, int r, int s, double tolerance);
    // 1 when the control net of a surface lies in one plane; 0 for curves and empty records.
    virtual int IsPlanar();
    // Shaded drawing of the prepared surface's trimmed (or texture-mapped) domain through the
    // trimmed-domain triangulator and the draw callback; 0 when the grid cannot be made or the
    // triangulator fails.
    virtual int DrawTrimmed();
    virtual ~kglNURBS();
    virtual void Reset();
    virtual void Delete();
    virtual void Clear();
    virtual int SetFromSurfDesc(kglLKLD_NurbsSurfDesc* desc, int attach);
    virtual int SetFromCurveDesc(kglLKLD_NurbsCurveDesc* desc, int attach);
    virtual int Attach(kglFastMesh<kglVector4>* points, kglFastMesh<double>* uKnots, uint32_t uOrder,
                       uint32_t vCount, kglFastMesh<double>* vKnots, uint32_t vOrder);
    virtual int Set(const kglVector4* points, const double* uKnots, uint32_t uOrder, uint32_t uCount,
                    uint32_t vCount, const double* vKnots, uint32_t vOrder);
    virtual int Copy(const kglNURBS& other);
    virtual void GetSurfaceData(int detach, kglFastMesh<kglVector4>** points,
                                kglFastMesh<double>** uKnots, uint32_t* uOrder,
                                kglFastMesh<double>** vKnots, uint32_t* vOrder, uint32_t* uCount,
                                uint32_t* vCount);
    virtual uint32_t GetCurveData(int detach, kglFastMesh<kglVector4>** points,
                                  kglFastMesh<double>** uKnots, uint32_t* uOrder);
    virtual void SetTrimData(kglNURBSTrimData* trims);
    virtual int IsEmpty();
    virtual int IsDegenerate();
    virtual void ResetDrawSettings();
    virtual void SetCurveSteps(uint32_t steps);
    virtual void SetUSegments(uint32_t n);
    virtual void SetVSegments(uint32_t n);
    virtual void SetRational(int rational);
    virtual void SetDrawFlags(uint32_t flags);
    virtual void SetTextureScale(double u, double v);
    virtual void SetTextureOffset(double u, double v);
    virtual void SetTextureRotation(double degrees);
    virtual void SetUDomain(double a, double b);
    virtual void SetVDomain(double a, double b);
    virtual uint32_t GetCurveSteps();
    virtual uint32_t GetUSegments();
    virtual uint32_t GetVSegments();
    // 1 with the explicit domain, or 0 with the knot domain (0, 0 without knots).
    virtual int GetUDomain(double* a, double* b);
    virtual int GetVDomain(double* a, double* b);
    virtual void SetDrawCallback(kglNURBS_IDrawCallback* callback);
    virtual void Prepare();
    virtual void Unprepare();
    virtual int EvaluateSurfacePoint(double u, double v, kglVector4* out);
    virtual int EvaluateCurvePoint(double t, kglVector4* out);
    // Emits the prepared curve or surface through the draw callback as the draw flags select.
    virtual int Draw();
    // The iso-line at v = t (direction 0) or u = t (other) over the whole domain.
    virtual int DrawIsoLine(double t, int direction);
    // The same iso-line from `from` to `to` in the running parameter.
    virtual int DrawIsoLineRange(double t, int direction, double from, double to);
    // A curve whose x and y are this surface's (u, v), drawn onto the surface; the curve is
    // handed in unprepared.
    virtual int DrawCurveOnSurface(kglNURBS& curve);
    // This prepared curve sampled into the point array.
    virtual int TessellateCurve(kglFastMesh<kglVector4>* points);
    // The surface points of a parameter-space curve appended to the point array.
    virtual int MapCurveOnSurface(kglNURBS& curve, kglFastMesh<kglVector4>* points);
    // The prepared surface's trimmed domain into triangles: one 3D point per grid and trim
    // point, then one per point made where a trim crosses a grid line; three indices, normals
    // and (draw flag 0x20) texture coordinates per triangle.
    virtual int TessellateTrimmed(kglFastMesh<kglVector4>* points, kglFastMesh<uint32_t>* indices,
                                  kglFastMesh<kglVector4>* normals, kglFastMesh<kglVector2>* texCoords);
    // The trim loops sampled into closed parameter-space polygons: the points of each loop (its
    // first point repeated at the end unless the loop closes within 0.001) and the loop sizes.
    // Flags: 1 drops the curves whose middle lies outside the domain (their loop stays open);
    // 2 orients the loops by nesting, outer loops counter-clockwise. An untrimmed surface gives
    // empty outputs and 1; when the points cannot be stored both outputs are emptied and 0.
    virtual int GetTrimPolygons(kglFastMesh<uint32_t>* loopSizes, kglFastMesh<kglVector2>* points, int flags);
    // Length of a prepared curve as the polyline through its curve steps; 0 when unprepared.
    virtual double GetPolylineLength();
    // Unit normal of a prepared surface along dS/dv x dS/du; 0 when there is none.
    virtual int EvaluateNormal(double u, double v, kglVector4* normal);
    // Point and right-handed frame (tangent, normal towards the turn, binormal) of a prepared
    // curve at t; each output may be null. 0 when unprepared.
    virtual int EvaluateFrame(double t, kglVector4* point, kglVector4* tangent, kglVector4* normal,
                              kglVector4* binormal);
    virtual double* LockUKnots();
    virtual void UnlockUKnots();
    virtual uint32_t GetUKnotsSize();
    virtual double* LockVKnots();
    virtual void UnlockVKnots();
    virtual uint32_t GetVKnotsSize();
    virtual kglVector4* LockPoints();
    virtual void UnlockPoints();
    virtual uint32_t GetPointsSize();
    virtual uint32_t GetNumU();
    virtual uint32_t GetNumV();
    virtual uint32_t GetNumUKnots();
    virtual uint32_t GetNumVKnots();
    virtual uint32_t GetUOrder();
    virtual uint32_t GetVOrder();
    // Raises a curve's order by times, keeping its shape.
    virtual int ElevateDegree(int times);
    // Inserts the values, given over the list's own range (its first and last entries map onto
    // the knot range), into u (direction 0) or v; snap > 0 rounds knots and values to its
    // multiples first.
    virtual int RefineKnots(double* values, uint32_t count, int direction, double snap);
    // Removes the knot at index (the last of its run) when the shape moves by at most the tolerance.
    virtual int RemoveKnot(uint32_t index, double tolerance, int direction);
    // 1 when some weight is not 1.
    virtual int IsRational();
    // Joins the other curve to this one's end, its first point taken as this one's last; the
    // lower order is raised first (the other only in a copy).
    virtual int AppendCurve(const kglNURBS& other);
    // Closes the record periodically in u (0) or v (other; curves always u).
    virtual int MakePeriodic(int direction);
    // Reopens a surface closed in u, keeping the spans that cover [a, b].
    virtual int Unwrap(int direction, double a, double b);
    // Cuts the record down to the sub-domain through the geometry kit.
    // Inserts the value x (inside the knot domain) r times, up to the degree.
    virtual int InsertKnot(double x, int r, uint32_t unused);
    virtual int ExtractDomain(double u0, double u1, double v0, double v1);
    // Knots of u (any direction but 1) or v within 1e-7 of the value.
    virtual int KnotMultiplicity(double value, int direction);
    // Reverses a curve; its knots then start at 0.
    virtual int Reverse(int unused);
    // Reverses a surface in u (0) or v (other), its knot range kept.
    virtual int ReverseSurface(int direction);
    // 1 when the inner knots of a curve rise strictly.
    virtual int HasSimpleInnerKnots();
    // The curve point closest to the point (x, y, z) within the tolerance; outputs may be null.
    virtual int FindClosestPoint(kglVector4 point, double tolerance, double* parameter,
                                 double* distance, kglVector4* closest);
    // Resamples a curve at n points evenly spaced in its domain and interpolates them; n below 2
    // and surfaces: 0, nothing changed. Orders below 3 stay as they are (1).
    virtual int Rebuild(uint32_t n);
    // Replaces the curve by its approximation within the tolerance (a non-rational cubic);
    // surfaces: 0.
    virtual int Approximate(double tolerance);
    // Unit 3D direction at t of the curve lying in this surface's (u, v) plane (x = u, y = v);
    // curve and surface are prepared for the call when they are not.
    virtual int CurveOnSurfaceTangent(kglNURBS& curve, double t, kglVector4* direction);
    // Uniform clamped knots 0, 1, 2, ... for a curve.
    virtual void MakeUniformKnots();
    // Maps a curve's knots linearly onto [a, b].
    virtual void ReparametrizeKnots(double a, double b);
    // Circle of the given radius about the centre (its w unused), parallel to the XY plane,
    // parameter 0 .. 1 starting at +x.
    virtual int SetCircle(kglVector4 centre, double radius);
    // Counter-clockwise arc about the origin in z = 0, angles in degrees. count <= 2: exact
    // rational segments; count >= 3: a non-rational quadratic with at least count points. closed
    // arranges the ends for MakePeriodic.
    virtual int SetArc(double start, double end, double radius, uint32_t count, int closed);
    // The same arc on the ellipse with semi-axes xRadius along x and yRadius along y.
    virtual int SetArcEx(double start, double end, double xRadius, double yRadius, uint32_t count,
                         int closed);
    // Turns the profile curve about the axis from axisStart towards axisEnd between the angles
    // (degrees, right-handed): u around the axis (order 3), v along the profile. segments <= 2:
    // exact rational arcs; else a non-rational quadratic with at least that many points around.
    // periodic arranges the u ends for MakePeriodic.
    virtual int Spin(const kglVector4* axisStart, const kglVector4* axisEnd, const kglNURBS* profile,
                     double startAngle, double endAngle, uint32_t segments, int periodic);
    // Curves through points (x, y, z; w unused). A point within 1e-7 in every coordinate of the
    // input point before it is dropped; input that collapses to one point gives a cubic collapsed
    // onto it (1). The end mode: 1 chord length, 2 centripetal, others uniform.
    virtual int InterpolatePoints(const kglVector4* points, uint32_t count, int endMode);
    // The uniform cubic that passes through the points once closed with MakePeriodic (fewer than
    // four points: the collapsed cubic at the first point).
    virtual int InterpolateClosed(const kglVector4* points, uint32_t count);
    // The surface through (or near) the sections, u along them and v across, fitted column by
    // column. Flags: 1 sections already compatible, 2 closed across (for periodic closing in v),
    // 4 interpolation at averaged chord parameters, 8 interpolation, 16 and 32 approximation.
    // The caller's knot vectors serve the merging and end up mapped onto [0, 1].
    virtual int Loft(kglNURBS* sections, uint32_t count, int flags);
    // One parameter per section, rising from 0 to 1: the chord lengths across the sections
    // averaged over the columns that move.
    virtual int LoftParameters(kglFastMesh<double>* parameters, kglNURBS* sections, uint32_t count);
    // The compatible sections as the control rows, uniform clamped knots of the order across.
    virtual int LoftCurves(kglNURBS* sections, uint32_t count, uint32_t crossOrder);
    // The profile of the record placed at every control point of its path: rows along the path,
    // the frame turned from mitre plane to mitre plane and each row stretched across its corner.
    // The record's frame vectors are left as the last point leaves them.
    virtual int Pipe(kglNURBS_Swung* swung);
    // Moves the b profiles (standing at the rising path positions 0 .. 1, carried by their
    // origins) along the path sampled in its curve steps, one blended section per sample, and
    // lofts the sections. Flags: 1 closed path, 2 frame mode (else the profiles are transported,
    // in place), 4 and 8 cross curves approximated, 16 and 32 interpolation across. The sections
    // go to the caller when asked for (delete[]); the extra outputs are only emptied.
    virtual int Sweep(kglNURBS* profiles, const double* positions, const kglVector4* origins,
                      uint32_t b, kglNURBS* path, kglNURBS** sectionsOut, uint32_t* sectionCount,
                      int flags, kglNURBS* extra);
    // Sweeps the profile along two rails sampled in steps: at each pair of rail points a copy of
    // the profile with its chord (first to last point, or the two given points) from rail 1 to
    // rail 2, scaled by the rail distance; the copies lofted, or used as rows for two polyline
    // rails of equal counts. Flags: 1 closed, 2 keep the profile's height, 4 interpolation across,
    // 8 with chord-length parameters. Sets the rails' curve steps.
    virtual int Birail(kglNURBS* profile, kglNURBS* rail1, kglNURBS* rail2, uint32_t steps, int flags,
                       kglVector4* startPoint, kglVector4* endPoint);
    // Empties the record; the arguments are not read.
    virtual int ResetConstruction(int32_t, int32_t, int32_t, int32_t);
    // Adds a control row next to boundary 0 (u start), 1 (u end), 2 (v start) or 3 (v end) of a
    // surface, at fraction a of the way to the old neighbour, which moves to fraction b.
    virtual int AddBoundaryRow(int boundary, double a, double b);
    // Cubic through the points with end derivatives estimated from their parameters (flag 0) or
    // from the turning of the end chords (flag set).
    virtual int ApproximatePoints(const kglVector4* points, uint32_t count, int parametrisation, int flag);
    // Cubic spline through the points at the parameters (one per point) with the end tangents,
    // estimated and written back when est0 or estN is set.
    virtual int InterpolatePointsParams(const kglVector4* points, uint32_t count, kglFastMesh<double>* params,
                                        kglVector4* startTangent, kglVector4* endTangent, int est0, int estN);
    // Cubic spline with end tangents taken over the parameter range [0, scale].
    virtual int FitPoints(const kglVector4* points, uint32_t count, kglVector4* startTangent,
                          kglVector4* endTangent, int est0, int estN, int parametrisation, double scale);

    bool IsSurface() const { return nUCount > 1 && nVCount > 1; }
    // The order-4 curve whose control points are the points (weights 1), knots 0, 0, 0, 0, 1,
    // 2, ..., n - 3 four times, the last knot at least 1; 0 when the arrays cannot be sized.
    int SetCubicControlPoints(const kglVector4* points, uint32_t count);
    // The prepared curve's points at its evaluation steps (the domain start, each curve step
    // after it, the domain end: curve steps + 1 points), or its tessellation through the
    // geometry kit when a chord tolerance is set; the list is replaced. 0 for a surface or an
    // unprepared record.
    int GetStepPoints(kglFastMesh<kglVector4>* points);
    // The texture mapping that computes the texture coordinates itself: set with draw flag 0x20
    // and of any kind but surface parameters, which the record computes from (u, v). Else null.
    kglTexInverseMap* ProjectedTexture() const;
    // The iso-line hatch of the prepared surface clipped by closed parameter-space polygons
    // (loop sizes, then the points of all loops): every interior v line and u line of the
    // segment grid is drawn between pairs of its crossings with the polygon edges.
    int DrawClippedHatch(const kglFastMesh<uint32_t>& loopSizes, const kglFastMesh<kglVector2>& points);

    // The record, in its order. Callers read bPrepared after Prepare and assign the texture
    // mapping and the two tolerance pointers directly; Reset clears them.
    kglFastMesh<kglVector4>* pPoints = nullptr;
    kglFastMesh<double>* pUKnots = nullptr;
    uint32_t nUOrder = 3;
    uint32_t nUCount = 0;
    uint32_t nVCount = 0;
    kglFastMesh<double>* pVKnots = nullptr;
    uint32_t nVOrder = 3;
    int bOwnsPointsAndUKnots = 0;
    int bOwnsVKnots = 0;
    double dUDomain[2] = {0, 0};  // explicit domains; equal ends: the knot range
    double dVDomain[2] = {0, 0};
    int bPrepared = 0;
    double dU0 = 0, dU1 = 0;
    double dUStep = 0;
    double dV0 = 0, dV1 = 0;
    double dVStep = 0;
    double dUIsoStep = 0, dVIsoStep = 0;
    double rgUBasis[KGL_NURBS_MAX_ORDER];
    double rgVBasis[KGL_NURBS_MAX_ORDER];
    double dPolylineScale = 0;
    uint32_t nCurveSteps = 100;
    uint32_t nUSegments = 20, nVSegments = 20;
    int bRational = 1;
    uint32_t nDrawFlags = 25;
    double dTexScale[2] = {1.0, 1.0};
    double dTexOffset[2] = {0, 0};
    double dTexRotation = 0;
    kglNURBSTrimData* pTrimData = nullptr;
    kglTexInverseMap* pTexMapping = nullptr;
    double* pKitChordTolerance = nullptr;
    double* pDrawingTolerance = nullptr;
    kglNURBS_IDrawCallback* pDrawCallback = nullptr;

private:
    // The draw settings, explicit domains and borrowed pointers of the other record.
    void TakeSettings(const kglNURBS& other);
    // The record's own arrays, created when missing (owned); false when memory fails.
    bool EnsureOwnedArrays();
    void PrepareCurve();
    void PrepareSurface();
    // The domain in use: the explicit one, or the knot range.
    void DomainOf(const double* explicitDomain, const kglFastMesh<double>* knots, uint32_t order,
                  double& a, double& b);
    int MakePeriodicCurve();
    int MakePeriodicSurface(int direction);
    int ExtractCurveDomain(double u0, double u1);
    int ExtractSurfaceDomain(double u0, double u1, double v0, double v1);
    // A curve whose knot count is its point count plus its order.
    bool IsConsistentCurve() const;
    int RemoveSurfaceKnot(uint32_t index, double tolerance, int direction);
    int RefineCurveKnots(const std::vector<double>& inserted);
    int RefineSurfaceKnots(const std::vector<double>& inserted, int direction);
    int ElevatePolyline(uint32_t times);
    int ElevateCurve(uint32_t times);
    // The three forms of an arc from angle a (radians) over sweepDegrees.
    int SetExactArc(double rx, double ry, double a, double sweepDegrees, int closed);
    int SetClosedArcPolygon(double rx, double ry, double a, double sweepDegrees, uint32_t count);
    int SetOpenArcPolygon(double rx, double ry, double a, double b, double sweepDegrees,
                          uint32_t count);
    // The parts of Draw.
    void DrawCurve();
    void DrawBoundaries();
    void DrawWireframe();
    void DrawShadedGrid();
    // Samples of a parameter-space curve on this surface, each handed to `sample`; 0 when the
    // curve cannot be sampled.
    template <class F>
    int SampleCurveOnSurface(kglNURBS& curve, F&& sample);
};

// The section record of the pipe construction: section and path curves (owned) and the frame
// the pipe tool fills.
class kglNURBS_Swung {
public:
    kglNURBS_Swung();
    kglNURBS_Swung(const kglNURBS_Swung&) = delete;
    kglNURBS_Swung& operator=(const kglNURBS_Swung&) = delete;
    virtual ~kglNURBS_Swung();
    virtual void Delete();

    kglNURBS* pSection;
    kglNURBS* pPath;
    kglVector4 vOrigin{0, 0, 0, 1};
    kglVector4 vPlaneNormal{0, 0, 0, 1};
    kglVector4 vTurnAxis{0, 0, 0, 1};
    kglVector4 vFrameX{1, 0, 0, 1};
    kglVector4 vFrameY{0, 1, 0, 1};
    kglVector4 vStartTangent{0, 0, 0, 1};
    kglVector4 vEndTangent{0, 0, 0, 1};
    int32_t nFlag = 0;
};
