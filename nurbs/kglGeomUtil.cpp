// Plane fits, closest points of lines and segment-end matching.
#include "nurbs/kglGeomUtil.h"

#include <algorithm>
#include <cmath>

#include "kits/gs/IwMatrix.h"

// pts holds n + 1 points, indices 0 to n, and at least two are needed. The answer is 0 on success,
// or 1 with the library error set.
int kglPolygonPlane(const gwNLib::point* pts, int n, gwNLib::point* centre, gwNLib::vector* normal) {
    static const char* kTag = "G_POLPLN";
    if (n <= 1) {
        E_seterr(gwNLib::NL_ERR_OUT_OF_RANGE, kTag);
        return 1;
    }
    gwNLib::point sum, M, T;
    A_initpo(&sum);
    A_initpo(&M);
    A_initpo(&T);
    int cM = 0, cT = 0, cFlat = 0;
    // Every point goes into the sum, but only the inner points 1 to n - 1 give a corner, from the
    // directions to and from their neighbours.
    for (int i = 0; i <= n; i++) {
        sum = A_sumpoi(&sum, &pts[i]);
        if (i == 0 || i == n) continue;
        gwNLib::vector d1 = G_vecdir(&pts[i - 1], &pts[i]);
        gwNLib::vector d2 = G_vecdir(&pts[i], &pts[i + 1]);
        double angle = G_vecang(&d1, &d2);
        gwNLib::vector c = G_veccro(&d1, &d2);
        short status = G_vecnor(&c);
        if (status != gwNLib::NL_OK) {
            cFlat++;  // a straight corner has no normal
        } else if (angle < 1 || angle > 179) {
            T = G_vecsum(&T, &c);
            cT++;
        } else {
            // Convex and concave corners of a planar polyline have opposite normals: turn the
            // concave ones so that they add up instead of cancelling.
            gwNLib::vector g = G_veccro(&M, &c);
            // While M is still zero, the cross product is zero too, so the first normal is taken
            // as it is. After that, a normal parallel to M but pointing against it is reversed.
            if (G_vecnor(&g) == gwNLib::NL_FAIL && G_vecdot(&M, &c) < 0) c = G_vecsca(-1.0, &c);
            M = G_vecsum(&M, &c);
            cM++;
        }
    }
    // Points that give only straight corners, such as three collinear ones, fail here. Otherwise
    // the centre is the mean of all n + 1 points, and the normal is the average of the chosen
    // corner normals, not scaled to unit length.
    if (cM + cT == 0) {
        E_seterr(gwNLib::NL_ERR_OUT_OF_RANGE, kTag);
        return 1;
    }
    *centre = A_scapoi(&sum, 1.0 / (n + 1));
    *normal = cM > 0 ? G_vecsca(1.0 / cM, &M) : G_vecsca(1.0 / cT, &T);
    return 0;
}

namespace {

// The axis of least extent (0 x, 1 y, 2 z) and the two others in the order x, y, z.
void DependentAxis(double ex, double ey, double ez, int& k, int& s, int& t) {
    // Ties go to the earlier axis. Extents (5, 1, 3) give k 1 with s 0 and t 2, and equal extents
    // give k 0.
    k = ex <= ey && ex <= ez ? 0 : ex >= ey && ey <= ez ? 1 : 2;
    s = k == 0 ? 1 : 0;
    t = k == 2 ? 1 : 2;
}

// pts[0] is read unconditionally, so count must be at least 1.
void Extents(const kglVector4* pts, uint32_t count, double e[3]) {
    kglVector4 lo = pts[0], hi = pts[0];
    for (uint32_t i = 1; i < count; i++) {
        lo = kglVector4Min(lo, pts[i]);
        hi = kglVector4Max(hi, pts[i]);
    }
    for (int a = 0; a < 3; a++) e[a] = hi.GetAt(a) - lo.GetAt(a);
}

// Turns the fit k = c0 + p * s + q * t into a x + b y + c z + d = 0. Every coefficient is divided
// by L = sqrt(p^2 + q^2 + 1), so (a, b, c) has unit length; the dependent axis gets -1 / L.
void WritePlane(int k, int s, int t, double p, double q, double c0, double* a, double* b, double* c,
                double* d, double L) {
    double coef[3];
    coef[k] = -1.0 / L;
    coef[s] = p / L;
    coef[t] = q / L;
    *a = coef[0];
    *b = coef[1];
    *c = coef[2];
    *d = c0 / L;
}

}  // namespace

// Here n is the last index, so n + 1 points are fitted. The coordinate of least extent is solved
// by SVD in the least-squares sense from columns 1, s and t.
int kgl_G_lsqpln(const kglVector4* pts, int n, double* a, double* b, double* c, double* d) {
    if (!pts || n < 0) return gwNLib::NL_FAIL;
    gwNLib::context ctx;
    N_inurbs(&ctx);
    int rows = n + 1;
    double** A = S_getr2d(rows, 3, &ctx);
    double** V = S_getr2d(3, 3, &ctx);
    double* w = S_getr1d(3, &ctx);
    double* rhs = S_getr1d(rows, &ctx);
    double* x = S_getr1d(3, &ctx);
    int status = gwNLib::NL_FAIL;
    if (A && V && w && rhs && x) {
        double e[3];
        Extents(pts, uint32_t(rows), e);
        int k, s, t;
        DependentAxis(e[0], e[1], e[2], k, s, t);
        for (int i = 0; i < rows; i++) {
            A[i][0] = 1;
            A[i][1] = pts[i].GetAt(s);
            A[i][2] = pts[i].GetAt(t);
            rhs[i] = pts[i].GetAt(k);
        }
        if (M_svdcpf(A, rows, 3, w, V) == gwNLib::NL_OK &&
            M_svdsbf(A, w, V, rows, 3, rhs, x) == gwNLib::NL_OK) {
            double L = std::sqrt(x[1] * x[1] + x[2] * x[2] + 1);
            if (M_chkfop(1, L, 4) != gwNLib::NL_OK) {
                E_seterr(gwNLib::NL_ERR_FLOAT, "kgl_G_lsqpln");
            } else {
                WritePlane(k, s, t, x[1], x[2], x[0], a, b, c, d, L);
                status = gwNLib::NL_OK;
            }
        }
    }
    // The context opened above is ended on every path that got past the argument check.
    N_enurbs(&ctx);
    return status;
}

// Here n is the mesh's own count; fewer than three points answer 0.
int kglFitPlaneToPoints(kglFastMesh<kglVector4>* pts, double* a, double* b, double* c, double* d) {
    uint32_t n = pts ? pts->GetCount() : 0;
    if (n < 3) return 0;
    const kglVector4* P = pts->GetItems();
    double centre[3] = {0, 0, 0};
    for (uint32_t i = 0; i < n; i++)
        for (int ax = 0; ax < 3; ax++) centre[ax] += P[i].GetAt(ax) / n;
    double e[3];
    Extents(P, n, e);
    double S[3][3] = {};
    for (uint32_t i = 0; i < n; i++)
        for (int r = 0; r < 3; r++)
            for (int q = 0; q < 3; q++)
                S[r][q] += (P[i].GetAt(r) - centre[r]) * (P[i].GetAt(q) - centre[q]);
    // The determinant of the two other axes' covariance, per axis.
    double D[3] = {S[1][1] * S[2][2] - S[1][2] * S[1][2], S[0][0] * S[2][2] - S[0][2] * S[0][2],
                   S[0][0] * S[1][1] - S[0][1] * S[0][1]};
    // Axes are tried in this order: least extent first, then the smaller of the other two, then
    // the largest. The first whose D exceeds 1e-7, or failing that 1e-15, becomes dependent, since
    // solving for it needs the other two axes' covariance to be invertible.
    int K, J, I;
    if (e[0] <= e[1] && e[0] <= e[2]) {
        K = 0;
        J = e[1] <= e[2] ? 1 : 2;
        I = 3 - J;
    } else if (e[0] >= e[1] && e[1] <= e[2]) {
        K = 1;
        J = e[0] <= e[2] ? 0 : 2;
        I = 2 - J;
    } else {
        K = 2;
        J = e[0] <= e[1] ? 0 : 1;
        I = 1 - J;
    }
    int order[3] = {K, J, I}, k = -1;
    for (double limit : {1e-7, 1e-15}) {
        for (int axis : order)
            if (std::fabs(D[axis]) > limit) {
                k = axis;
                break;
            }
        if (k >= 0) break;
    }
    if (k < 0) return 0;
    int s = k == 0 ? 1 : 0, t = k == 2 ? 1 : 2;
    // Row 0 with right side 0 makes x[0] come out 0. Rows 1 and 2 are the centred normal
    // equations: S_ss p + S_st q = S_ks and S_st p + S_tt q = S_kt.
    IwMatrix m(3, 3);
    m(0, 0) = 1;
    m(1, 1) = S[s][s];
    m(1, 2) = m(2, 1) = S[s][t];
    m(2, 2) = S[t][t];
    IwTA<double> rhs, x;
    rhs.Add(0);
    rhs.Add(S[k][s]);
    rhs.Add(S[k][t]);
    if (m.SolveLinearSystem(rhs, x) != IW_SUCCESS) return 0;
    double p = x[1], q = x[2], L = std::sqrt(p * p + q * q + 1);
    // The offset makes the plane pass through the centre: c0 = centre_k - p centre_s - q centre_t.
    WritePlane(k, s, t, p, q, centre[k] - p * centre[s] - q * centre[t], a, b, c, d, L);
    return 1;
}

void kglClosestPointsOfLines(const kglVector4* p1, const kglVector4* d1, const kglVector4* p2,
                             const kglVector4* d2, kglVector4* out1, kglVector4* out2) {
    // Minimising |p1 + t1 d1 - p2 - t2 d2| gives a 2 by 2 system whose determinant is det. Only x,
    // y and z enter the dot products.
    double g = kglVec3Dot(*d2, *d2), o = kglVec3Dot(*d1, *d1), r = kglVec3Dot(*d1, *d2);
    double det = g * o - r * r;
    kglVector4 e = *p1 - *p2;
    double v = kglVec3Dot(e, *d2), u = kglVec3Dot(e, *d1);
    double t1 = 0, t2 = 0;
    // det is the squared length of d1 x d2 and the test is absolute, so very short directions
    // count as parallel too.
    if (det < 1e-7) {
        // Parallel: the first point stays; a null second direction has only its own point.
        if (g < r)
            t2 = u / r;
        else if (g > 0)
            t2 = v / g;
    } else {
        t1 = (r * v - g * u) / det;
        t2 = (o * v - r * u) / det;
    }
    *out1 = *p1 + t1 * *d1;
    *out2 = *p2 + t2 * *d2;
}

int kglMatchSegmentEnds(kglVector3 a0, kglVector3 a1, kglVector3 b0, kglVector3 b1, double tolSq,
                        int* sameDir) {
    *sameDir = 1;
    // Distances are squared and compared strictly, so a tolerance of 0.01 means tolSq 1e-4. Once
    // a0 meets b0, the answer rests on a1 and b1 alone and the reversed pairing is not tried;
    // sameDir is 0 only for a reversed match.
    if (a0.DistanceSquared(b0) < tolSq) return a1.DistanceSquared(b1) < tolSq;
    if (a0.DistanceSquared(b1) < tolSq) {
        *sameDir = 0;
        return a1.DistanceSquared(b0) < tolSq;
    }
    return 0;
}
