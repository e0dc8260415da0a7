// Least-squares surfaces through scattered points at given parameters: the net's edges held by
// boundary records, the other control points solved from banded normal equations by Eigen's
// sparse Cholesky factorisation, with a fairing of the net's second differences that decides
// what the points leave free.
#include <Eigen/SparseCholesky>
#include <Eigen/SparseCore>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kits/nl/nlBasis.h"
#include "kits/nl/nlFail.h"

using namespace gwNLib;

namespace {

constexpr int64_t kMostNetPoints = 65536;
constexpr int64_t kMostBandEntries = int64_t(1) << 24;
// Fairing weights relative to the weight of the points: the first only breaks ties the points
// leave open, the second visibly smooths.
constexpr double kTieFairing = 1e-9, kLightFairing = 1e-3;
// A pivot this far below the largest one marks control points nothing decides.
constexpr double kSmallestPivot = 1e-14;

// One direction of the net: degree, last control-point index and clamped knots over [0, 1].
struct FitAxis {
    int p = 0;
    int32_t last = 0;
    std::vector<double> U;

    // The basis values at t into N; the index of the first control point they belong to.
    int32_t Basis(double t, double* N) const {
        double ders[1][kMaxDegree + 1];
        const int k = SpanOf(U.data(), p, last, std::clamp(t, 0.0, 1.0), 2);
        BasisDerivatives(k, std::clamp(t, 0.0, 1.0), p, U.data(), 0, ders);
        std::copy_n(ders[0], p + 1, N);
        return k - p;
    }
};

std::vector<double> UniformKnots(int p, int32_t last) {
    std::vector<double> U(size_t(last) + p + 2, 1.0);
    std::fill_n(U.begin(), p + 1, 0.0);
    const int32_t spans = last - p + 1;
    for (int32_t j = 1; j < spans; j++) U[size_t(p + j)] = double(j) / spans;
    return U;
}

// Inner knots that give every span about as many parameters (averaging of the sorted values);
// uniform knots where the parameters do not spread over that many distinct places.
std::vector<double> SpreadKnots(const double* t, int32_t n, int p, int32_t last) {
    std::vector<double> sorted(t, t + n + 1);
    for (double& s : sorted) s = std::clamp(s, 0.0, 1.0);
    std::sort(sorted.begin(), sorted.end());
    std::vector<double> U = UniformKnots(p, last);
    const int32_t spans = last - p + 1;
    const double d = double(n + 1) / spans;
    double before = 0;
    for (int32_t j = 1; j < spans; j++) {
        const int32_t i = int32_t(j * d);
        const double alpha = j * d - i;
        if (i < 1 || i > n) return UniformKnots(p, last);
        const double knot = (1 - alpha) * sorted[size_t(i) - 1] + alpha * sorted[size_t(i)];
        if (!(knot > before + 1e-9 && knot < 1 - 1e-9)) return UniformKnots(p, last);
        U[size_t(p + j)] = before = knot;
    }
    return U;
}

// The knots of a boundary record mapped onto [0, 1], when the record has the direction's
// degree and control-point count; empty otherwise.
std::vector<double> BoundaryKnots(const curve* c, int p, int32_t last) {
    if (!c || N_igscsk(c) != NL_OK || c->p != p || c->pol->n != last) return {};
    const double* K = c->knt->U;
    const int32_t m = c->knt->m;
    const double a = K[p], b = K[m - p];
    if (!(b > a)) return {};
    std::vector<double> U(size_t(m) + 1);
    for (int32_t k = 0; k <= m; k++) U[size_t(k)] = std::clamp((K[k] - a) / (b - a), 0.0, 1.0);
    return U;
}

bool FinitePoint(const point& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

// Normal equations over a grid of control points (i fastest), each coupling only the points
// within (hu, hv) grid steps of it; grid points can be held at given values.
class BandNormals {
public:
    BandNormals(int32_t nu, int32_t nv, int hu, int hv)
        : nu(nu), nv(nv), hu(hu), hv(hv), width((2 * hu + 1) * (2 * hv + 1)) {}

    bool Allocate() {
        const int64_t points = int64_t(nu) * nv;
        if (points > kMostNetPoints || points * width > kMostBandEntries) return false;
        band.assign(size_t(points * width), 0.0);
        rhs.assign(size_t(points), point{0, 0, 0});
        held.assign(size_t(points), 0);
        value.assign(size_t(points), point{0, 0, 0});
        return true;
    }
    int32_t Index(int32_t i, int32_t j) const { return j * nu + i; }
    void Hold(int32_t k, const point& at) { held[size_t(k)] = 1, value[size_t(k)] = at; }
    bool Held(int32_t k) const { return held[size_t(k)] != 0; }

    // One observation: the sum of c[r] times point idx[r] should be target, with the weight.
    void Add(const int32_t* idx, const double* c, int count, const point& target, double weight) {
        for (int r = 0; r < count; r++) {
            const double wr = weight * c[r];
            point& b = rhs[size_t(idx[r])];
            b.x += wr * target.x, b.y += wr * target.y, b.z += wr * target.z;
            for (int s = 0; s < count; s++) At(idx[r], idx[s]) += wr * c[s];
        }
    }
    double Trace() const {
        double sum = 0;
        for (int32_t k = 0; k < nu * nv; k++) sum += band[size_t(k) * width + width / 2];
        return sum;
    }

    // The free points into out (held ones copied); false when some free point is left undecided.
    bool Solve(std::vector<point>& out) const {
        const int32_t points = nu * nv;
        std::vector<int32_t> unknown(size_t(points), -1);
        int32_t count = 0;
        for (int32_t k = 0; k < points; k++)
            if (!held[size_t(k)]) unknown[size_t(k)] = count++;
        out = value;
        if (count == 0) return true;
        std::vector<Eigen::Triplet<double>> entries;
        Eigen::MatrixX3d B(count, 3);
        for (int32_t k = 0; k < points; k++) {
            const int32_t r = unknown[size_t(k)];
            if (r < 0) continue;
            Eigen::RowVector3d b(rhs[size_t(k)].x, rhs[size_t(k)].y, rhs[size_t(k)].z);
            ForNeighbours(k, [&](int32_t l, double a) {
                if (unknown[size_t(l)] >= 0)
                    entries.emplace_back(r, unknown[size_t(l)], a);
                else
                    b -= a * Eigen::RowVector3d(value[size_t(l)].x, value[size_t(l)].y, value[size_t(l)].z);
            });
            B.row(r) = b;
        }
        Eigen::SparseMatrix<double> M(count, count);
        M.setFromTriplets(entries.begin(), entries.end());
        Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> solver(M);
        if (solver.info() != Eigen::Success) return false;
        const Eigen::VectorXd& D = solver.vectorD();
        if (!(D.minCoeff() > kSmallestPivot * D.maxCoeff())) return false;
        const Eigen::MatrixX3d X = solver.solve(B);
        if (solver.info() != Eigen::Success || !X.allFinite()) return false;
        for (int32_t k = 0; k < points; k++)
            if (const int32_t r = unknown[size_t(k)]; r >= 0) out[size_t(k)] = {X(r, 0), X(r, 1), X(r, 2)};
        return true;
    }

private:
    double& At(int32_t a, int32_t b) {
        const int di = b % nu - a % nu, dj = b / nu - a / nu;
        return band[size_t(a) * width + size_t((dj + hv) * (2 * hu + 1) + di + hu)];
    }
    template <class F>
    void ForNeighbours(int32_t k, F f) const {
        const int32_t i = k % nu, j = k / nu;
        for (int dj = -hv; dj <= hv; dj++)
            for (int di = -hu; di <= hu; di++) {
                if (i + di < 0 || i + di >= nu || j + dj < 0 || j + dj >= nv) continue;
                const double a = band[size_t(k) * width + size_t((dj + hv) * (2 * hu + 1) + di + hu)];
                if (a != 0) f(Index(i + di, j + dj), a);
            }
    }

    int32_t nu, nv;
    int hu, hv, width;
    std::vector<double> band;
    std::vector<point> rhs;
    std::vector<uint8_t> held;
    std::vector<point> value;
};

// Parameters in [0, 1] at which an edge samples a boundary: p + 1 inside every span of the
// edge's knots and of the boundary's own (mapped), and both ends.
std::vector<double> EdgeSamples(const FitAxis& axis, const std::vector<double>& own, int ownDegree) {
    std::vector<double> s{0.0, 1.0};
    auto spans = [&s](const std::vector<double>& U, int p) {
        for (size_t k = 0; k + 1 < U.size(); k++)
            if (U[k + 1] > U[k])
                for (int r = 0; r <= p; r++) s.push_back(U[k] + (r + 0.5) / (p + 1) * (U[k + 1] - U[k]));
    };
    spans(axis.U, axis.p);
    spans(own, ownDegree);
    return s;
}

// The control points of an edge running along the axis that come nearest the boundary record
// (exactly it when it lies in the axis's space).
bool EdgeFromBoundary(const curve* c, const FitAxis& axis, std::vector<point>& edge) {
    const double a = c->knt->U[c->p], b = c->knt->U[c->knt->m - c->p];
    if (!(b > a)) return false;
    std::vector<double> own(c->knt->U, c->knt->U + c->knt->m + 1);
    for (double& k : own) k = std::clamp((k - a) / (b - a), 0.0, 1.0);
    BandNormals normals(axis.last + 1, 1, axis.p, 0);
    if (!normals.Allocate()) return false;
    double N[kMaxDegree + 1];
    int32_t idx[kMaxDegree + 1];
    for (double s : EdgeSamples(axis, own, c->p)) {
        point at;
        if (N_curevn(c, a + s * (b - a), 2, &at) != NL_OK || !FinitePoint(at)) return false;
        const int32_t first = axis.Basis(s, N);
        for (int r = 0; r <= axis.p; r++) idx[r] = first + r;
        normals.Add(idx, N, axis.p + 1, at, 1.0);
    }
    return normals.Solve(edge);
}

// Holds the grid points of one edge at the boundary's control points: the row j (runsInU) or
// the column i, at index `at`; points held before (the corners of rows) stay.
bool HoldEdge(const curve* c, const FitAxis& axis, bool runsInU, int32_t at, BandNormals& normals) {
    if (!c) return true;
    if (N_igscsk(c) != NL_OK) return false;
    std::vector<point> edge;
    if (!EdgeFromBoundary(c, axis, edge)) return false;
    for (int32_t k = 0; k <= axis.last; k++) {
        const int32_t g = runsInU ? normals.Index(k, at) : normals.Index(at, k);
        if (!normals.Held(g)) normals.Hold(g, edge[size_t(k)]);
    }
    return true;
}

// The knots of one direction: from the first fitting boundary of the two, else by the mode.
std::vector<double> AxisKnots(const curve* first, const curve* second, const double* t, int32_t n, int p,
                              int32_t last, int knotMode) {
    for (const curve* c : {first, second})
        if (std::vector<double> U = BoundaryKnots(c, p, last); !U.empty()) return U;
    return knotMode == 1 ? SpreadKnots(t, n, p, last) : UniformKnots(p, last);
}

// Second differences along both grid directions and the twist, the fairing's observations.
void AddFairing(BandNormals& normals, int32_t nu, int32_t nv, double weight) {
    const point zero{0, 0, 0};
    const double bend[3] = {1, -2, 1}, twist[4] = {1, -1, -1, 1};
    int32_t idx[4];
    for (int32_t j = 0; j < nv; j++)
        for (int32_t i = 0; i < nu; i++) {
            if (i + 2 < nu) {
                for (int r = 0; r < 3; r++) idx[r] = normals.Index(i + r, j);
                normals.Add(idx, bend, 3, zero, weight);
            }
            if (j + 2 < nv) {
                for (int r = 0; r < 3; r++) idx[r] = normals.Index(i, j + r);
                normals.Add(idx, bend, 3, zero, weight);
            }
            if (i + 1 < nu && j + 1 < nv) {
                idx[0] = normals.Index(i, j), idx[1] = normals.Index(i + 1, j);
                idx[2] = normals.Index(i, j + 1), idx[3] = normals.Index(i + 1, j + 1);
                normals.Add(idx, twist, 4, zero, 2 * weight);
            }
        }
}

// The trace the fairing adds at weight 1: 6 for each second difference, 8 for each twist.
double FairingTrace(int32_t nu, int32_t nv) {
    return 6.0 * (std::max(nu - 2, 0) * nv + std::max(nv - 2, 0) * nu) + 8.0 * (nu - 1) * (nv - 1);
}

}  // namespace

short N_fitsr1(const point* Q, const double* w, const double* u, const double* v, int32_t n, curve* const* b,
               const void* reserved, int32_t uLast, int32_t vLast, int p, int q, int flags, const void* extra,
               int fairing, int knotMode, int closed, int report, surface* out, context* ctx) {
    if (!Q || !u || !v || !out || n < 0 || uLast < 1 || vLast < 1 || p < 1 || q < 1 || p > kMaxDegree ||
        q > kMaxDegree)
        return nlFail("N_fitsr1");
    if (reserved || extra || flags != 0 || closed != 1 || report != 0 || (fairing != 1 && fairing != 2) ||
        (knotMode != 1 && knotMode != 2))
        return nlFail("N_fitsr1", NL_ERR_METHOD);
    for (int32_t i = 0; i <= n; i++)
        if (!FinitePoint(Q[i]) || !std::isfinite(u[i]) || !std::isfinite(v[i]) || (w && !(w[i] >= 0)))
            return nlFail("N_fitsr1", NL_ERR_FLOAT);
    // The net's size is checked before anything of that size is made.
    if (int64_t(uLast) + 1 > kMostNetPoints || int64_t(vLast) + 1 > kMostNetPoints ||
        (int64_t(uLast) + 1) * (int64_t(vLast) + 1) > kMostNetPoints)
        return nlFail("N_fitsr1");
    const curve* none[4] = {nullptr, nullptr, nullptr, nullptr};
    const curve* const* edges = b ? b : none;
    FitAxis U{std::min(p, int(uLast)), uLast, {}}, V{std::min(q, int(vLast)), vLast, {}};
    U.U = AxisKnots(edges[0], edges[2], u, n, U.p, uLast, knotMode);
    V.U = AxisKnots(edges[1], edges[3], v, n, V.p, vLast, knotMode);
    const int32_t nu = uLast + 1, nv = vLast + 1;
    BandNormals normals(nu, nv, std::max(U.p, 2), std::max(V.p, 2));
    if (!normals.Allocate()) return nlFail("N_fitsr1");
    if (!HoldEdge(edges[0], U, true, 0, normals) || !HoldEdge(edges[2], U, true, vLast, normals) ||
        !HoldEdge(edges[3], V, false, 0, normals) || !HoldEdge(edges[1], V, false, uLast, normals))
        return nlFail("N_fitsr1", NL_ERR_FLOAT);
    double Nu[kMaxDegree + 1], Nv[kMaxDegree + 1], c[(kMaxDegree + 1) * (kMaxDegree + 1)];
    std::vector<int32_t> idx(size_t(U.p + 1) * size_t(V.p + 1));
    for (int32_t i = 0; i <= n; i++) {
        const int32_t iu = U.Basis(u[i], Nu), iv = V.Basis(v[i], Nv);
        int count = 0;
        for (int s = 0; s <= V.p; s++)
            for (int r = 0; r <= U.p; r++) {
                idx[size_t(count)] = normals.Index(iu + r, iv + s);
                c[count++] = Nu[r] * Nv[s];
            }
        normals.Add(idx.data(), c, count, Q[i], w ? w[i] : 1.0);
    }
    const double dataTrace = normals.Trace();
    if (!(dataTrace > 0)) return nlFail("N_fitsr1");
    AddFairing(normals, nu, nv, (fairing == 1 ? kTieFairing : kLightFairing) * dataTrace / FairingTrace(nu, nv));
    std::vector<point> P;
    if (!normals.Solve(P)) return nlFail("N_fitsr1", NL_ERR_FLOAT);
    ctrlnet* net = S_getnet(uLast, vLast, ctx);
    knotvector* ku = S_getknt(int32_t(U.U.size()) - 1, ctx);
    knotvector* kv = S_getknt(int32_t(V.U.size()) - 1, ctx);
    if (!net || !ku || !kv) return nlFail("N_fitsr1");
    for (int32_t i = 0; i < nu; i++)
        for (int32_t j = 0; j < nv; j++) {
            const point& at = P[size_t(normals.Index(i, j))];
            net->Pw[i][j] = {at.x, at.y, at.z, NL_W0};
        }
    std::copy(U.U.begin(), U.U.end(), ku->U);
    std::copy(V.U.begin(), V.U.end(), kv->U);
    out->net = net, out->knu = ku, out->knv = kv;
    out->p = int16_t(U.p), out->q = int16_t(V.p);
    return NL_OK;
}
