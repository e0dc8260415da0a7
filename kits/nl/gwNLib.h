// The numerics kit kgl_nl: NURBS curve and surface records that live in arena contexts, the
// vector, point and matrix routines the geometry code calls, and the library's error state.
//
// Routines answer a 16-bit status, 0 for success; callers look at the low 16 bits only.
// Everything a context hands out is released with the context, never piece by piece.
#pragma once

#include <cfloat>
#include <cstddef>
#include <cstdint>

namespace gwNLib {

// A non-rational stored point carries this weight (read as 1); a z of NL_Z0 means "no z" (0).
constexpr double NL_W0 = -DBL_MAX;
constexpr double NL_Z0 = DBL_MAX;

// Status values.
constexpr short NL_OK = 0;
constexpr short NL_FAIL = 1;

// Error codes that routines written in the library's manner record.
constexpr int NL_ERR_FLOAT = 11;        // a floating check by M_chkfop failed
constexpr int NL_ERR_METHOD = 13;       // an unsupported method
constexpr int NL_ERR_OUT_OF_RANGE = 14; // an input out of range

// A point or direction of three doubles, and a stored control point of four: rational points
// hold (w x, w y, w z, w), non-rational ones (x, y, z, NL_W0).
struct point {
    double x, y, z;
};
using vector = point;
struct hpoint {
    double x, y, z, w;
};

// Control polygon: n is the index of the last point.
struct polygon {
    int32_t n;
    hpoint* Pw;
};
// Knot vector: m is the index of the last knot.
struct knotvector {
    int32_t m;
    double* U;
};
// Control net: n and m are the last indices in u and v; point (i, j) is Pw[i][j].
struct ctrlnet {
    int32_t n, m;
    hpoint** Pw;
};

// Valid when pol->n + p + 1 == knt->m.
struct curve {
    polygon* pol;
    int16_t p;
    knotvector* knt;
};
struct surface {
    ctrlnet* net;
    int16_t p, q;
    knotvector* knu;
    knotvector* knv;
};

// Derivative table of a surface point: row k holds the derivatives of order k in u, entry l of
// a row those of order l in v; (0, 0) is the point.
using surder = vector**;

struct arena;
// The workspace every record lives in; held by value by its owner, started by N_inurbs and
// ended by N_enurbs.
struct context {
    arena* mem = nullptr;
};

}  // namespace gwNLib

// Context bracketing.
short N_inurbs(gwNLib::context* ctx);
short N_enurbs(gwNLib::context* ctx);
gwNLib::context* kglNLibInit(gwNLib::context* ctx);
void kglNLibExit(gwNLib::context* ctx);

// A numerics context that ends with its scope.
struct kglNLibScope {
    gwNLib::context ctx;
    kglNLibScope() { kglNLibInit(&ctx); }
    ~kglNLibScope() { kglNLibExit(&ctx); }
    kglNLibScope(const kglNLibScope&) = delete;
    kglNLibScope& operator=(const kglNLibScope&) = delete;
};
void kglNLibReset(gwNLib::context* ctx);

// Storage in a context: null when the context is not started, a size is negative or memory
// fails. S_getpol(n) holds n + 1 points, S_getknt(m) m + 1 knots, S_getnet(n, m) (n + 1) x
// (m + 1) points; S_getr1d(n) gives n doubles and S_getr2d(rows, cols) rows pointers to cols
// doubles each. Items are zeroed.
gwNLib::polygon* S_getpol(int32_t n, gwNLib::context* ctx);
gwNLib::knotvector* S_getknt(int32_t m, gwNLib::context* ctx);
gwNLib::ctrlnet* S_getnet(int32_t n, int32_t m, gwNLib::context* ctx);
double* S_getr1d(int32_t n, gwNLib::context* ctx);
double** S_getr2d(int32_t rows, int32_t cols, gwNLib::context* ctx);
// S_getp1d(n) holds n + 1 Cartesian points.
gwNLib::point* S_getp1d(int32_t n, gwNLib::context* ctx);

// Errors: the last one recorded in the process, with the tag of the routine that found it.
void E_seterr(int code, const char* routine);
int E_geterr(const char** routine);
void E_clrerr();

// Point accumulators.
void A_initpo(gwNLib::point* p);
gwNLib::point A_sumpoi(const gwNLib::point* a, const gwNLib::point* b);
gwNLib::point A_scapoi(const gwNLib::point* p, double s);

// Vectors. G_vecdir is b - a; G_vecang the angle between two vectors in degrees (0 when one is
// null); G_veccro the cross product a x b; G_vecnor normalises in place and answers 1 for a null
// vector (left unchanged), 0 otherwise.
gwNLib::vector G_vecdir(const gwNLib::point* a, const gwNLib::point* b);
double G_vecang(const gwNLib::vector* a, const gwNLib::vector* b);
gwNLib::vector G_veccro(const gwNLib::vector* a, const gwNLib::vector* b);
short G_vecnor(gwNLib::vector* v);
gwNLib::vector G_vecsum(const gwNLib::vector* a, const gwNLib::vector* b);
double G_vecdot(const gwNLib::vector* a, const gwNLib::vector* b);
gwNLib::vector G_vecsca(double s, const gwNLib::vector* v);

// Floating check of n operands ending in x: 1 when x is not finite, or for mode 4 (a value that
// will divide) when |x| is below the smallest normal double; 0 when x is usable.
short M_chkfop(int n, double x, int mode);

// Singular value decomposition of the rows x cols matrix a (cols <= rows): a is replaced by U,
// w receives the cols singular values and v the cols x cols matrix V. M_svdsbf solves
// a x = b in the least-squares sense from that decomposition (b: rows values, x: cols values).
short M_svdcpf(double** a, int32_t rows, int32_t cols, double* w, double** v);
short M_svdsbf(double** u, const double* w, double** v, int32_t rows, int32_t cols,
               const double* b, double* x);

// Curve records. U_inicur empties a record (no polygon, no knots). N_igscsk checks one: 0 when
// the polygon and knots are present, n + p + 1 == m, p >= 1, the knots are finite and never
// decrease and every coordinate is finite.
void U_inicur(gwNLib::curve* c);
short N_igscsk(const gwNLib::curve* c);

// Evaluation. side 1 takes the limit from below at a knot, 2 from above; at a domain end the
// side that exists is taken. N_curevn gives the point; N_curder the point and the derivatives
// up to order (at most 2) in d[0..order]. Parameters outside the domain extend the end spans.
short N_curevn(const gwNLib::curve* c, double t, short side, gwNLib::point* p);
short N_curder(const gwNLib::curve* c, double t, short side, int order, gwNLib::vector* d);
// Box of the Cartesian control points, which encloses the curve: x0, x1, y0, y1, z0, z1.
short N_curbox(const gwNLib::curve* c, double box[6]);
// Arc length over [t0, t1] by Gauss-Legendre quadrature on each knot span; mode 0 uses one
// five-point rule per span, any other mode halves pieces until two levels agree within tol.
short N_gprcle(const gwNLib::curve* c, double t0, double t1, double tol, int mode, double* length);

// Knot and degree tools. Each reads `in` and writes `out` (which may be `in`), allocating the
// result in ctx; on failure out is unchanged.
// N_toocra removes every interior knot whose removal moves the curve by at most tol.
short N_toocra(const gwNLib::curve* in, double tol, gwNLib::curve* out, gwNLib::context* ctx);
// N_toocsg cuts out the piece over [t0, t1] (clamped to the domain) as a clamped curve; the
// input's end knots need not be clamped.
short N_toocsg(const gwNLib::curve* in, double t0, double t1, gwNLib::curve* out,
               gwNLib::context* ctx);
// N_toocrm removes the knot u up to `tries` times, each removal moving the curve by at most tol,
// writing the result back into c (allocated in ctx) and the number removed into *removed.
short N_toocrm(gwNLib::curve* c, double u, int tries, double tol, int* removed, gwNLib::context* ctx);
// N_toocde raises the degree by `by`; N_toocrf inserts the r rising values x[0..r-1].
short N_toocde(const gwNLib::curve* in, int by, gwNLib::curve* out, gwNLib::context* ctx);
short N_toocrf(const gwNLib::curve* in, const double* x, int r, gwNLib::curve* out,
               gwNLib::context* ctx);
// N_currev reverses the direction: knots mirrored in the knot range, points in reverse order.
short N_currev(const gwNLib::curve* in, gwNLib::curve* out, gwNLib::context* ctx);
// N_appgca approximates the curve within tol by a non-rational one of degree at most maxDegree
// with at most segmentsPerSpan pieces for each knot span of the input (never fewer than 100 in
// all); mode 1 asks for a tangent-continuous result, mode 0 for a merely continuous one.
short N_appgca(const gwNLib::curve* in, double tol, int maxDegree, int segmentsPerSpan, int mode,
               gwNLib::curve* out, gwNLib::context* ctx);

// The model tolerance (points closer than MTOL coincide) and the linear tolerance (lengths and
// sums below LTOL count as zero) that the fits read.
inline constexpr double MTOL = 1e-7;
inline constexpr double LTOL = 1e-10;

// G_vecnip normalises v in place; 1 for a vector not longer than LTOL (left unchanged).
short G_vecnip(gwNLib::vector* v);

namespace gwNLib {
// A line through a point along a direction.
struct line {
    point p;
    vector v;
};
}  // namespace gwNLib

// G_displn: the distance of the point from the line into dist; 1 (dist unchanged) for a line
// whose direction is not longer than LTOL, or when the distance is not finite.
short G_displn(const gwNLib::line* ln, const gwNLib::point* p, double* dist);

// Curve record parts. U_curchk allocates a record in ctx for the last point index n, degree p
// and last knot index m (1 unless n + p + 1 == m). U_curbre hands out the parts of a valid
// record (its own arrays, not copies). U_curppk allocates an empty polygon and knot vector
// header in ctx; U_makknt and U_makpl1 point them at knots U[0..m] and points Pw[0..n];
// U_curcmp copies the parts into a record allocated in ctx (1 unless n + p + 1 == m and the
// result passes N_igscsk; c is then unchanged).
short U_curchk(gwNLib::curve* c, int32_t n, int p, int32_t m, gwNLib::context* ctx);
short U_curbre(const gwNLib::curve* c, int32_t* n, gwNLib::hpoint** Pw, int* p, int32_t* m,
               double** U);
short U_curppk(gwNLib::polygon** pol, gwNLib::knotvector** knt, gwNLib::context* ctx);
short U_makknt(double* U, int32_t m, gwNLib::knotvector* knt);
short U_makpl1(gwNLib::hpoint* Pw, int32_t n, gwNLib::polygon* pol);
short U_curcmp(const gwNLib::polygon* pol, int p, const gwNLib::knotvector* knt, gwNLib::curve* c,
               gwNLib::context* ctx);

// Fitting. Points are Cartesian; results are non-rational records allocated in ctx.
// N_fitcpa: parameters u[0..n] of the points Q[0..n] by code 1 (uniform), 2 (chord length) or
// 3 (centripetal); with norm 1 they run from 0 to 1, otherwise from 0 by the raw steps. Points
// that all coincide get uniform parameters.
short N_fitcpa(const gwNLib::point* Q, int32_t n, int norm, int code, double* u);
// N_kntalb: the p + 1 basis values at t of the functions first .. first + p of degree p over the
// knots; side 1 takes the span ending at a knot, 2 the one starting there.
short N_kntalb(const gwNLib::knotvector* knt, int p, double t, int side, int32_t* first, double* N);
// N_fitknd: the knots (last index n + p + 3, allocated by the caller) of an interpolant of
// degree p through n + 1 points at parameters u with both end derivatives: p + 1 clamped knots
// at each end, the inner ones averages of p consecutive parameters (the parameters themselves
// for a cubic).
short N_fitknd(const double* u, int32_t n, int p, gwNLib::knotvector* knt);
// N_fitgci: global interpolation of degree p (at most n) with parameters by code.
short N_fitgci(const gwNLib::point* Q, int32_t n, int p, int code, gwNLib::curve* out,
               gwNLib::context* ctx);
// N_fitcdu: interpolation at the parameters u over the knots of N_fitknd with the first
// derivatives D0 at u[0] and Dn at u[n] (mode 1, the only mode): n + 3 control points.
short N_fitcdu(const gwNLib::point* Q, int32_t n, int mode, const double* u,
               const gwNLib::knotvector* knt, int p, const gwNLib::vector* D0,
               const gwNLib::vector* Dn, gwNLib::curve* out, gwNLib::context* ctx);
// N_fitcsp: cubic spline interpolation with both end derivatives, parameters by code on [0, 1].
short N_fitcsp(const gwNLib::point* Q, int32_t n, const gwNLib::vector* D0, const gwNLib::vector* Dn,
               int code, gwNLib::curve* out, gwNLib::context* ctx);
// N_fitcae: least-squares approximation of the points within tol by degree degMin .. degMax;
// ptype 0 chord-length parameters (1 centripetal, 2 uniform), mode 1 asks for curvature
// continuity where the degree allows it (else as smooth as it allows).
short N_fitcae(const gwNLib::point* Q, int32_t n, int ptype, int degMin, int degMax, double tol,
               int mode, gwNLib::curve* out, gwNLib::context* ctx);

// Compatible curve sets: the records c[0..last] get one degree (the highest) and one knot
// vector (the union), each keeping its shape, in place, allocated in ctx. N_toocco expects
// knots over one range; N_tooacc maps every record onto the range of the first, then removes
// the inner knots that every curve can lose within tol.
short N_toocco(gwNLib::curve* c, int32_t last, gwNLib::context* ctx);
short N_tooacc(gwNLib::curve* c, int32_t last, double tol, gwNLib::context* ctx);

// Storage of loop tables in a context, null as the other S_get routines: S_getcua(n) holds
// n + 1 curve pointers, S_getcub(n) n + 1 arrays of them, S_geti1d(n) n + 1 int32 values.
gwNLib::curve** S_getcua(int32_t n, gwNLib::context* ctx);
gwNLib::curve*** S_getcub(int32_t n, gwNLib::context* ctx);
int32_t* S_geti1d(int32_t n, gwNLib::context* ctx);

// Curve record utilities: U_iscurn accepts any record it may write into (0; 1 for null);
// U_curpar gives the domain [U[p], U[m - p]].
short U_iscurn(const gwNLib::curve* c);
short U_curpar(const gwNLib::curve* c, double* t0, double* t1);
// Point arithmetic: A_extpoc reduces a point to its first two coordinates (u, v) in out;
// A_compoi combines a x + b y.
void A_extpoc(const gwNLib::point* p, double out[2]);
gwNLib::point A_compoi(double a, const gwNLib::point* x, double b, const gwNLib::point* y);

// Control polygons. U_curpol hands out the polygon of a valid curve record (its own, not a
// copy). U_mapcnt lays the net of a surface out as one polygon in ctx, row after row (point
// (i, j) is item i (m + 1) + j). U_iscurp answers 1 when every Cartesian control point of the
// curve lies within tol of the first (the curve collapses to a point), 0 otherwise and for an
// invalid record. Cartesian points read NL_W0 as weight 1 and NL_Z0 as z 0 (U_hpocar).
short U_curpol(const gwNLib::curve* c, const gwNLib::polygon** pol);
short U_mapcnt(const gwNLib::surface* s, gwNLib::polygon** pol, gwNLib::context* ctx);
short U_iscurp(const gwNLib::curve* c, double tol);
gwNLib::point U_hpocar(const gwNLib::hpoint& p);

namespace gwNLib {
// A plane through p with unit normal n.
struct plane {
    point p;
    vector n;
};
}  // namespace gwNLib
// G_lsqdpl fits the least-squares plane to the Cartesian points of the polygon (at least three,
// not all on one line) and gives the largest distance of a point from it in *maxDev.
short G_lsqdpl(const gwNLib::polygon* pol, gwNLib::plane* out, double* maxDev);

// Surface records. U_inisur empties a record (no net, no knots). N_igsssk checks one: 0 when the
// net and knots are present, n + p + 1 == mU and m + q + 1 == mV, both degrees are at least 1,
// the knots are finite and never decrease and every coordinate is finite.
void U_inisur(gwNLib::surface* s);
short N_igsssk(const gwNLib::surface* s);

// Surface evaluation, sides as for curves (uSide for u, vSide for v). N_surevn gives the point.
// N_surder fills table[k][l], k <= ku and l <= kv (each at most 2), with the derivative of
// order k in u and l in v; the caller provides the rows. method is 1 (the only one).
short N_surevn(const gwNLib::surface* s, double u, double v, short uSide, short vSide,
               gwNLib::point* p);
short N_surder(const gwNLib::surface* s, double u, double v, short uSide, short vSide, int method,
               int ku, int kv, gwNLib::surder table);
// Box of the Cartesian control points: x0, x1, y0, y1, z0, z1.
short N_surbox(const gwNLib::surface* s, double box[6]);

// Knot and degree tools on surfaces. Direction codes: 1 u, 2 v, 3 both. Each reads `in` and
// writes `out` (which may be `in`), allocating the result in ctx; on failure out is unchanged.
// N_toosrk offers the u knot values uk[0..uLast] and the v values vk[0..vLast] (in the
// directions asked) for removal, each removed once when the surface moves by at most tol.
short N_toosrk(const gwNLib::surface* in, const double* uk, int32_t uLast, const double* vk,
               int32_t vLast, double tol, int direction, gwNLib::surface* out,
               gwNLib::context* ctx);
// N_toosrt removes knots in the directions whose mode is non-zero (uMode, vMode: 3 removes
// every removable interior knot) within tol; continuity, the second and third tolerance and the
// two flags are kept for the callers' sake and not needed; direction names the pass (1 or 2).
short N_toosrt(const gwNLib::surface* in, int uMode, int vMode, int continuity, double tol,
               double tol2, double tol3, int flag1, int flag2, int direction, gwNLib::surface* out,
               gwNLib::context* ctx);
// N_toosra removes every interior knot of the directions asked whose removal moves the surface
// by at most tol.
short N_toosra(const gwNLib::surface* in, double tol, int direction, gwNLib::surface* out,
               gwNLib::context* ctx);
// N_toosde raises the degree of one direction (1 or 2) by `by`; work is scratch and may be ctx.
short N_toosde(const gwNLib::surface* in, int by, int direction, gwNLib::surface* out,
               gwNLib::context* ctx, gwNLib::context* work);
// N_symsda fills der[k][l] (k <= ku, l <= kv, k + l <= 2, each at most 2) with the derivative
// surface of order k in u and l in v, der[0][0] being the surface itself; records allocated in
// ctx. A rational surface, or a degree that would fall below 1, fails: callers then evaluate the
// derivatives point by point (N_surder).
short N_symsda(const gwNLib::surface* s, int ku, int kv, gwNLib::surface der[3][3],
               gwNLib::context* ctx);
// N_surevg evaluates the surface at every pair (u[i], v[j]) into out[i nv + j].
short N_surevg(const gwNLib::surface* s, const double* u, const double* v, int nu, int nv,
               short uSide, short vSide, gwNLib::point* out);
// N_toosrf inserts the r rising values x[0..r-1] into direction 1 or 2.
short N_toosrf(const gwNLib::surface* in, const double* x, int r, int direction,
               gwNLib::surface* out, gwNLib::context* ctx);
// N_igsscp replaces the record by its clamped patch over [u[0], u[1]] x [v[0], v[1]] (clamped
// to the domain).
short N_igsscp(gwNLib::surface* s, const double u[2], const double v[2], gwNLib::context* ctx);
// N_tooscx writes into out the iso-parameter curve: direction 1 runs in u at v = t, 2 in v at
// u = t.
short N_tooscx(const gwNLib::surface* s, double t, int direction, gwNLib::curve* out,
               gwNLib::context* ctx);

// Tessellation of a surface inside its trim loops: outer[0..outerLast] is the outer loop (in
// parameter space, x = u, y = v), inner[k][0..loopLasts[k]] hole k for k <= loopLast (-1: no
// holes; inner and loopLasts may then be null). tol is the chord deviation on the surface and
// angleTol, here the same value, bounds nothing further; eps is the parameter-space gap below
// which loop ends count as joined. The result, allocated in ctx: the vertices' u and v, the
// index of the last vertex in lastVertex, and for each vertex the ordered ring of its
// neighbours (neighbours[j][0..neighbourLast[j]]; a ring starting with -1 marks an unused
// vertex). A loop the mesher cannot take (open, crossing, a mesher failure) fails with an empty
// result.
short N_tessur(const gwNLib::surface* s, gwNLib::curve** outer, gwNLib::curve*** inner, int flags,
               int32_t outerLast, int32_t loopLast, const int32_t* loopLasts, double tol,
               double angleTol, double eps, double** u, double** v, int32_t* lastVertex,
               int32_t*** neighbours, int32_t** neighbourLast, gwNLib::context* ctx);
// A point function of one parameter for the approximations: writes the point at t, answers a
// status.
using nl_evaluator = short (*)(double t, gwNLib::point* out);
// N_apppca approximates the function over [t0, t1] by a non-rational B-spline of the degree,
// parametrised like the function, within tol at every sample: a least-squares fit to samples
// inside each span, spans halved where the fit strays, the ends interpolated. A tangent given
// for an end (null or shorter than mtol: none) keeps its direction there. continuity and
// weighting are taken as the callers pass them (2: simple inner knots; 0: no weights); a
// function value beyond limit in any coordinate fails.
short N_apppca(nl_evaluator eval, double t0, double t1, const gwNLib::vector* startTangent,
               const gwNLib::vector* endTangent, int degree, int continuity, int weighting,
               double tol, double limit, double mtol, gwNLib::curve* out, gwNLib::context* ctx);

// Flatness and planes. U_issurf sets *flat to 1 when the whole surface lies in one plane within
// tol, with that plane in *pl (may be null), else 0; it fails for an invalid record. A_euclid
// gives the Cartesian point of a stored control point (as U_hpocar). G_vecdif is p - q, G_vecmag
// a vector's length. G_disppl gives the distance (never negative) of the point from the plane;
// 1 for a normal not longer than LTOL or a distance that is not finite.
short U_issurf(const gwNLib::surface* s, double tol, short* flat, gwNLib::plane* pl);
gwNLib::point A_euclid(const gwNLib::hpoint* p);
gwNLib::vector G_vecdif(const gwNLib::point* p, const gwNLib::point* q);
double G_vecmag(const gwNLib::vector* v);
short G_disppl(const gwNLib::plane* pl, const gwNLib::point* p, double* dist);

// Planes and frames. G_vecmak makes a vector of three values. G_makpln gives the plane through p
// with the normal made unit (1 for a normal not longer than LTOL). G_prjppl projects the point
// onto the plane along its normal (1 for a bad normal). G_lsqpln fits the least-squares plane to
// the points Q[0..n] (1 with fewer than three points or all of them on one line).
gwNLib::vector G_vecmak(double x, double y, double z);
short G_makpln(const gwNLib::point* p, const gwNLib::vector* normal, gwNLib::plane* out);
short G_prjppl(const gwNLib::point* p, const gwNLib::plane* pl, gwNLib::point* out);
short G_lsqpln(const gwNLib::point* Q, int32_t n, gwNLib::plane* out);

namespace gwNLib {
// A matrix of rows x cols doubles, a[i][j]; empty (null a) until M_makrma gives it storage.
struct rmatrix {
    int32_t rows, cols;
    double** a;
};
}  // namespace gwNLib

// Matrix records. M_inirma empties one; M_makrma gives it rows x cols zeroed doubles in ctx;
// M_rmarmp writes the product a b into out, made in ctx (1 when the sizes do not fit).
void M_inirma(gwNLib::rmatrix* m);
short M_makrma(int32_t rows, int32_t cols, gwNLib::rmatrix* m, gwNLib::context* ctx);
short M_rmarmp(const gwNLib::rmatrix* a, const gwNLib::rmatrix* b, gwNLib::rmatrix* out,
               gwNLib::context* ctx);
// G_traort fills the 4 x 4 matrix m (made by M_makrma) that takes world coordinates into the
// right-handed frame at origin whose x axis is along xAxis and whose y axis is the part of yAxis
// across it; 1 when the axes are null or parallel. A_trapoi applies such a matrix to a point.
short G_traort(const gwNLib::point* origin, const gwNLib::vector* xAxis, const gwNLib::vector* yAxis,
               gwNLib::rmatrix* m);
gwNLib::point A_trapoi(const gwNLib::rmatrix* m, const gwNLib::point* p);
// M_ludcmp replaces the n x n matrix a by its LU decomposition with partial pivoting: the row
// permutation in index[0..n-1] and its sign in *d (either may be null). 1 for a singular matrix
// (a then undefined).
short M_ludcmp(double** a, int32_t n, int32_t* index, double* d);
// M_minfun seeks the minimum of f inside the bracket a < b < c (fb = f(b), f(b) below f(a) and
// f(c)) until the place is known within tol; method 0 (the only one). The place and the value
// go to *x and *fx; 1 when the bracket is wrong or f fails.
using nl_function = short (*)(double x, double* fx);
short M_minfun(double a, double b, double c, double fb, nl_function f, double tol, int method,
               double* x, double* fx);

// Surfaces fitted to scattered points. N_fitsr1: the least-squares surface of degrees p and q
// with (uLast + 1) x (vLast + 1) control points through the points Q[0..n] at the parameters
// (u[i], v[i]) in [0, 1], each squared distance weighted by w[i] (w null: all 1); a degree above
// its last index is lowered to it. Edges held by boundary records b[0..3] (b null, or a null
// entry: none), each over its own domain mapped onto [0, 1]: b[0] the net's first row (v = 0)
// and b[2] its last (v = 1), both running in u; b[3] the first column (u = 0) and b[1] the last
// (u = 1), both running in v; rows take the shared corners. A boundary of the net's degree and
// count in its direction gives that direction its knots (b[0] before b[2], b[1] before b[3]) and
// is held exactly; any other is approximated by the edge. The other directions get uniform knots
// (knotMode 2) or knots that follow the spread of the parameters (knotMode 1). fairing 1 fits by
// least squares alone, the bending of the net deciding only what the points leave free;
// fairing 2 adds a light fairing of the net. The switches flags, extra, closed and report take
// only the values the callers pass (0, null, 1, 0). The record is allocated in ctx; nets of more
// than 65536 points are refused.
short N_fitsr1(const gwNLib::point* Q, const double* w, const double* u, const double* v, int32_t n,
               gwNLib::curve* const* b, const void* reserved, int32_t uLast, int32_t vLast, int p, int q,
               int flags, const void* extra, int fairing, int knotMode, int closed, int report,
               gwNLib::surface* out, gwNLib::context* ctx);
// N_fitrp2: the parameters (u[i], v[i]) of the points Q[0..n] in the patch bounded by the four
// records b[0..3] (laid out as for N_fitsr1 and meeting at the corners): those of the nearest
// point of the boundaries' bilinearly blended patch. A class per point goes into a list made in
// ctx: *last is its last index, (*index)[k] a point and (*classes)[k] its class: 0 inside the
// patch, 1 on its border, 2 beyond it (its parameters then clamped to the border).
short N_fitrp2(const gwNLib::point* Q, int32_t n, gwNLib::curve* const* b, double* u, double* v,
               int32_t* last, int32_t** index, int32_t** classes, gwNLib::context* ctx);
