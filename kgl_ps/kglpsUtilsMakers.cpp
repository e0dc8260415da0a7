// Geometry makers (line and trim-curve wire bodies, B-spline surfaces from control nets) and
// the kernel's geometry and body checks.
#include <cmath>

#include "kgl_ps/kglpsKernel.h"
#include "kgl_ps/kglpsUtils.h"

namespace {

// Knots within this distance of the first knot of a run count as one value with a higher
// multiplicity.
constexpr double kSameKnot = 1e-14;
constexpr double kSamePoint2 = 1e-28;   // squared distance of coinciding points
// Tangents no longer than this are treated as too short to give a direction.
constexpr double kShortTangent = 1e-12;

PK_CURVE_make_wire_body_o_t WireOptions()
{
    return PK_CURVE_make_wire_body_o_t{2, 1e-6, PK_LOGICAL_true, PK_LOGICAL_true, PK_LOGICAL_true,
                                       PK_LOGICAL_true, PK_wire_indices_yes_c};
}

// A wire body of the one curve over its interval; the body, or 0.
int WireBody(int curve, const PK_INTERVAL_t& interval)
{
    PK_CURVE_make_wire_body_o_t options = WireOptions();
    int body = 0, n = 0;
    int* edges = nullptr;
    int* indices = nullptr;
    // Only the body is kept; the edge and index lists are freed at once. On error the curve is
    // left to the caller.
    PK_ERROR_code_t error = PK_CURVE_make_wire_body_2(1, &curve, &interval, &options, &body, &n, &edges, &indices);
    PK_MEMORY_free(edges);
    PK_MEMORY_free(indices);
    return error == PK_ERROR_no_errors ? body : 0;
}

// Faults of a finished check into the caller's vector: 1 when there were none. A check that
// could not run is a fault of its own, never a pass.
int Faults(PK_ERROR_code_t error, int n, PK_check_fault_t* faults, int entity,
           std::vector<PK_check_fault_s>* out)
{
    kglpsKernelArray<PK_check_fault_t> hold(faults);
    if (error != PK_ERROR_no_errors) {
        PK_check_fault_t failed{};
        failed.state = PK_check_state_check_failed_c;
        failed.entity_1 = entity;
        if (out)
            out->assign(1, failed);
        return 0;
    }
    // With no faults the caller's vector is left untouched.
    if (n == 0)
        return 1;
    // out may be null when the caller only wants the 1 or 0.
    if (out)
        out->assign(faults, faults + n);
    return 0;
}

// Squared distance over x, y and z only; w is ignored.
double Dist2(const kglVector4& a, const kglVector4& b)
{
    double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Whether the unit tangents at the two ends of a row of points agree; rows with a short
// tangent at either end do not count.
bool EndsAlign(const kglVector4& p0, const kglVector4& p1, const kglVector4& q0, const kglVector4& q1)
{
    kglVector4 s(p1.x - p0.x, p1.y - p0.y, p1.z - p0.z), e(q1.x - q0.x, q1.y - q0.y, q1.z - q0.z);
    double ls = std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z), le = std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z);
    if (ls <= kShortTangent || le <= kShortTangent)
        return true;
    kglVector4 us(s.x / ls, s.y / ls, s.z / ls), ue(e.x / le, e.y / le, e.z / le);
    // Unit tangents are compared, so lengths do not matter: a start tangent (1, 0, 0) and an end
    // tangent (2, 0, 0) both become (1, 0, 0) and align.
    return Dist2(us, ue) <= kSamePoint2;
}

}  // namespace

// Points form a grid with u varying fastest, point (i, j) being p[j * nu + i]. Closed in v means
// every column's first and last points coincide within kSamePoint2. Periodic in v also needs more
// than 3 points along v and matching end tangents on every column; u works likewise. A grid
// smaller than 2 in either direction returns the flags as default-constructed.
kglpsBSurfClosureFlags kglpsBSurfClosure(unsigned nu, unsigned nv, const kglVector4* p)
{
    kglpsBSurfClosureFlags f;
    if (nu < 2 || nv < 2)
        return f;
    auto at = [&](unsigned i, unsigned j) -> const kglVector4& { return p[size_t(j) * nu + i]; };
    f.vClosed = f.uClosed = true;
    for (unsigned i = 0; i < nu; ++i)
        f.vClosed = f.vClosed && Dist2(at(i, 0), at(i, nv - 1)) <= kSamePoint2;
    for (unsigned j = 0; j < nv; ++j)
        f.uClosed = f.uClosed && Dist2(at(0, j), at(nu - 1, j)) <= kSamePoint2;
    // For example, nv = 3 stays non-periodic even when closed, because periodic needs at least 4
    // points along v.
    f.vPeriodic = f.vClosed && nv > 3;
    for (unsigned i = 0; f.vPeriodic && i < nu; ++i)
        f.vPeriodic = EndsAlign(at(i, 0), at(i, 1), at(i, nv - 2), at(i, nv - 1));
    f.uPeriodic = f.uClosed && nu > 3;
    for (unsigned j = 0; f.uPeriodic && j < nv; ++j)
        f.uPeriodic = EndsAlign(at(0, j), at(1, j), at(nu - 2, j), at(nu - 1, j));
    return f;
}

// Runs the kernel geometry check and answers 1 when there are no faults. When given, faults
// receives the faults found, or one check-failed fault if the check could not run.
int kglpsUtils::CheckGeom(const int& geometry, std::vector<PK_check_fault_s>* faults)
{
    PK_GEOM_check_o_t options{2, 1, PK_check_geom_yes_c, PK_check_tolerance_yes_c};
    int n = 0;
    PK_check_fault_t* found = nullptr;
    PK_ERROR_code_t error = PK_GEOM_check(geometry, &options, &n, &found);
    return Faults(error, n, found, geometry, faults);
}

// Same result rules as CheckGeom, applied to a whole body with its own option set.
int kglpsUtils::CheckBody(const int& body, std::vector<PK_check_fault_s>* faults)
{
    PK_BODY_check_o_t options{4,     10,    18284, 18291, 18303, 18311, 18321, 18331,
                              18341, 18351, 18361, 23651, 23661, 24720, 25230};
    int n = 0;
    PK_check_fault_t* found = nullptr;
    PK_ERROR_code_t error = PK_BODY_check(body, &options, &n, &found);
    return Faults(error, n, found, body, faults);
}

// Outputs start at 0, so any failure leaves them at 0. The line starts at start, has a unit
// direction towards end, and is bounded from 0 to the length. For example, start (0, 0, 0) and end
// (3, 4, 0) give length 5, direction (0.6, 0.8, 0) and the interval 0 to 5.
int kglpsUtils::CreateLineBody(kglVector4 start, kglVector4 end, int* body, int* curve)
{
    *body = 0;
    if (curve)
        *curve = 0;
    double dx = end.x - start.x, dy = end.y - start.y, dz = end.z - start.z;
    double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Written as a negated comparison so that a NaN length is rejected along with coinciding
    // points.
    if (!(length >= 1e-14))
        return 0;
    PK_LINE_sf_t sf{{{start.x, start.y, start.z}}, {{dx / length, dy / length, dz / length}}};
    int line = 0;
    if (PK_LINE_create(&sf, &line) != PK_ERROR_no_errors)
        return 0;
    int made = WireBody(line, PK_INTERVAL_t{{0, length}});
    if (!made) {
        // The line is deleted when no body could be made, so no loose curve remains.
        PK_ENTITY_delete(1, &line);
        return 0;
    }
    *body = made;
    if (curve)
        *curve = line;
    return 1;
}

// Copies a B-curve in plane coordinates into space with z = 0 and makes a wire body over its full
// interval. Outputs start at 0 and stay 0 on any failure.
int kglpsUtils::CreateTrimCurveBody(const int& bcurve, int* body, int* curve)
{
    *body = 0;
    if (curve)
        *curve = 0;
    PK_BCURVE_sf_t in;
    if (PK_BCURVE_ask(bcurve, &in) != PK_ERROR_no_errors)
        return 0;
    kglpsKernelArray<double> holdVertex(in.vertex), holdKnot(in.knot);
    kglpsKernelArray<int> holdMult(in.knot_mult);
    if (in.n_knots == 0 || in.n_vertices == 0)
        return 0;
    // dim counts the coordinates without the weight; a curve with a single coordinate gets y = 0.
    const int dim = in.vertex_dim - (in.is_rational ? 1 : 0);
    // Degree, knots, multiplicities and flags are taken from the curve that was read; only the
    // vertices are replaced.
    PK_BCURVE_sf_t out = in;
    // Each vertex gains one coordinate, the added z. For example, a rational vertex (x, y, w)
    // becomes (x, y, 0, w), with the weight kept last.
    out.vertex_dim = in.vertex_dim + 1;
    std::vector<double> vertices;
    for (int i = 0; i < in.n_vertices; ++i) {
        const double* v = in.vertex + size_t(i) * size_t(in.vertex_dim);
        vertices.insert(vertices.end(), {v[0], dim > 1 ? v[1] : 0.0, 0.0});
        if (in.is_rational)
            vertices.push_back(v[in.vertex_dim - 1]);
    }
    out.vertex = vertices.data();
    int made = 0;
    if (PK_BCURVE_create(&out, &made) != PK_ERROR_no_errors)
        return 0;
    PK_INTERVAL_t interval;
    if (PK_CURVE_ask_interval(made, &interval) != PK_ERROR_no_errors)
        return 0;
    *body = WireBody(made, interval);
    if (!*body)
        return 0;
    if (curve)
        *curve = made;
    return 1;
}

// Turns a full knot list into distinct values and their multiplicities. It fails on a null list,
// fewer than 2 knots, or a value repeated more than maxMultiplicity times; the outputs are cleared
// first and may be partly filled on failure. For example, 0 0 0 1 2 2 2 with a maximum of 3 gives
// values 0 1 2 and multiplicities 3 1 3.
int kglpsUtils::FindDistinctKnots(const double* knots, unsigned count, unsigned maxMultiplicity,
                                  kglFastMesh<double>& values, kglFastMesh<unsigned>& multiplicities)
{
    values.Clear();
    multiplicities.Clear();
    if (!knots || count < 2)
        return 0;
    double current = knots[0];
    unsigned multiplicity = 1;
    for (unsigned i = 1; i < count; ++i) {
        // Each knot is compared with the first knot of the run, not the previous one, so knots
        // drifting in tiny steps start a new value once they are more than kSameKnot away.
        if (std::abs(knots[i] - current) > kSameKnot) {
            values.Append(current);
            multiplicities.Append(multiplicity);
            current = knots[i];
            multiplicity = 1;
        } else if (++multiplicity > maxMultiplicity) {
            return 0;
        }
    }
    values.Append(current);
    multiplicities.Append(multiplicity);
    return 1;
}

// Makes a B-surface from an nu by nv net given with u varying fastest, with nu + orderU and nv +
// orderV full knots, and returns the surface or 0. Degree is order minus 1, so order 4 gives a
// cubic.
int kglpsUtils::CreateBSurf(unsigned nu, unsigned nv, unsigned orderU, unsigned orderV,
                            const kglVector4* points, const double* uKnots, const double* vKnots)
{
    kglFastMesh<double> uValues, vValues;
    kglFastMesh<unsigned> uMults, vMults;
    if (!points || !FindDistinctKnots(uKnots, nu + orderU, orderU, uValues, uMults) ||
        !FindDistinctKnots(vKnots, nv + orderV, orderV, vValues, vMults))
        return 0;
    const size_t n = size_t(nu) * nv;
    bool rational = false;
    // Any weight other than exactly 1 makes the whole surface rational, with 4 coordinates per
    // vertex.
    for (size_t k = 0; k < n; ++k)
        rational = rational || points[k].w != 1.0;
    const size_t dim = rational ? 4 : 3;
    std::vector<double> vertices(n * dim);
    // Reorders the net into the kernel layout with v varying fastest, storing weighted coordinates
    // (w * x, w * y, w * z, w) when rational.
    for (unsigned i = 0; i < nu; ++i)
        for (unsigned j = 0; j < nv; ++j) {
            const kglVector4& p = points[size_t(j) * nu + i];
            double* v = &vertices[(size_t(i) * nv + j) * dim];
            double w = rational ? p.w : 1.0;
            v[0] = w * p.x;
            v[1] = w * p.y;
            v[2] = w * p.z;
            if (rational)
                v[3] = w;
        }
    // Closure and periodicity are judged from the unweighted input points.
    kglpsBSurfClosureFlags closure = kglpsBSurfClosure(nu, nv, points);
    std::vector<int> um(uMults.begin(), uMults.end()), vm(vMults.begin(), vMults.end());
    PK_BSURF_sf_t sf{};
    sf.u_degree = int(orderU) - 1;
    sf.v_degree = int(orderV) - 1;
    sf.n_u_vertices = int(nu);
    sf.n_v_vertices = int(nv);
    sf.vertex_dim = int(dim);
    sf.is_rational = rational;
    sf.vertex = vertices.data();
    sf.form = PK_BSURF_form_unset_c;
    sf.n_u_knots = int(uValues.GetCount());
    sf.n_v_knots = int(vValues.GetCount());
    sf.u_knot_mult = um.data();
    sf.v_knot_mult = vm.data();
    sf.u_knot = uValues.GetItems();
    sf.v_knot = vValues.GetItems();
    sf.u_knot_type = sf.v_knot_type = PK_knot_unset_c;
    sf.is_u_periodic = closure.uPeriodic;
    sf.is_v_periodic = closure.vPeriodic;
    sf.is_u_closed = closure.uClosed;
    sf.is_v_closed = closure.vClosed;
    sf.self_intersecting = PK_self_intersect_unset_c;
    int surface = 0;
    return PK_BSURF_create(&sf, &surface) == PK_ERROR_no_errors ? surface : 0;
}
