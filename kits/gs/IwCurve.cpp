// The kit context and error report, and the parts of the kit's curves that need no engine:
// building and reading the numerics record, length estimates and bisection tessellation.
#include "kits/gs/IwCurve.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

IwContext& iwContext() {
    static IwContext context;
    return context;
}

IwContext::IwContext(ULONG, ULONG, ULONG, ULONG) : local(true) {}

IwContext::~IwContext() {
    // Each delete unregisters its object, so the list is taken over first.
    std::vector<IwObject*> left;
    left.swap(made);
    for (IwObject* object : left) {
        // Clearing the back pointer first makes ~IwObject skip Unregister, so no object searches
        // the list while it is being emptied.
        object->context = nullptr;
        delete object;
    }
}

void IwContext::Register(IwObject* object) {
    // A null object, an object that already has a context, or a context without the local flag is
    // left alone, so an object sits in at most one list.
    if (!local || !object || object->context) return;
    made.push_back(object);
    object->context = this;
}

void IwContext::Unregister(IwObject* object) {
    auto at = std::find(made.begin(), made.end(), object);
    // Only the first match is erased; Register's guard keeps an object from being listed twice.
    if (at != made.end()) made.erase(at);
}

IwObject::~IwObject() {
    // Only objects that a local context accepted have a context, so the others are destroyed
    // without touching any list.
    if (context) context->Unregister(this);
}

void IwObject::MadeIn(IwContext& ctx) {
    ctx.Register(this);
}

namespace {
IwStatus lastError = IW_SUCCESS;
}

void iwos_ErrorMessage(IwStatus code, const char* text, long line, const char* file) {
    // Each report overwrites the one before it, and iwos_LastError returns whichever code came
    // last.
    lastError = code;
}

IwStatus iwos_LastError() {
    return lastError;
}

void iwos_Free(void* memory) {
    // Memory is released with std::free, so this pairs only with blocks from malloc, calloc or
    // realloc.
    std::free(memory);
}

// Any dimension other than 2 is taken as 3; the curve has no record until SetExpert or SetRecord
// gives it one.
IwBSplineCurve::IwBSplineCurve(IwContext& made, ULONG dim) : dimension(dim == 2 ? 2 : 3) {
    N_inurbs(&ctx);
    MadeIn(made);
}

IwBSplineCurve::IwBSplineCurve(IwContext& made, gwNLib::curve* borrowed, ULONG dim)
    : dimension(dim == 2 ? 2 : 3) {
    N_inurbs(&ctx);
    MadeIn(made);
    if (N_igscsk(borrowed) == gwNLib::NL_OK) record = borrowed;
}

IwBSplineCurve::~IwBSplineCurve() {
    // As in SetRecord, Forget runs before N_enurbs ends the context whose storage SetRecord's
    // copies came from.
    Forget();
    N_enurbs(&ctx);
}

IwStatus IwBSplineCurve::SetExpert(ULONG dim, ULONG degree, int form, int endKnotForm,
                                   ULONG knotCount, const double* knots, int pointForm,
                                   ULONG doublesPerPoint, const double* points) {
    // The smallest case passes as CreateLineSegment builds it: degree 1 needs at least 2 * (1 + 1)
    // = 4 knots.
    if ((dim != 2 && dim != 3) || pointForm != IW_POINTS_EUCLIDEAN_WEIGHTED ||
        doublesPerPoint != dim + 1 || !knots || !points || degree < 1 || degree > 25 ||
        knotCount < 2 * (degree + 1) || knotCount > (1ul << 24))
        return IW_ERR_BAD_DATA;
    for (ULONG i = 0; i < knotCount; i++)
        if (!std::isfinite(knots[i]) || (i && knots[i] < knots[i - 1])) return IW_ERR_BAD_DATA;
    // n is the control point count. For example, 8 knots of a cubic give 8 - 3 - 1 = 4 points, and
    // the domain is [knots[3], knots[4]].
    ULONG n = knotCount - degree - 1;
    // The domain [knot p, knot n] must not be empty.
    if (!(knots[n] > knots[degree])) return IW_ERR_BAD_DATA;
    bool rational = false;
    for (ULONG i = 0; i < n; i++) {
        for (ULONG k = 0; k <= dim; k++)
            if (!std::isfinite(points[i * doublesPerPoint + k])) return IW_ERR_BAD_DATA;
        double w = points[i * doublesPerPoint + dim];
        // A weight equal to the NL_W0 marker counts as unweighted and is not sign-checked.
        if (w == gwNLib::NL_W0) continue;
        if (w < 0) return IW_ERR_BAD_DATA;
        // The curve is stored rational as soon as one weight differs from 1.
        rational |= w != 1.0;
    }

    gwNLib::curve src;
    gwNLib::context scratch;
    N_inurbs(&scratch);
    // S_getpol and S_getknt take the highest index, which keeps SetRecord's rule: (n - 1) + degree
    // + 1 equals knotCount - 1.
    src.pol = S_getpol(int32_t(n - 1), &scratch);
    src.knt = S_getknt(int32_t(knotCount - 1), &scratch);
    src.p = int16_t(degree);
    IwStatus status = IW_ERR_BAD_DATA;
    if (src.pol && src.knt) {
        std::copy_n(knots, knotCount, src.knt->U);
        for (ULONG i = 0; i < n; i++) {
            const double* p = points + i * doublesPerPoint;
            // The numerics markers for "no weight" and "no z" read as 1 and 0.
            double w = p[dim] == gwNLib::NL_W0 ? 1.0 : p[dim];
            double z = dim == 3 && p[2] != gwNLib::NL_Z0 ? p[2] : 0.0;
            // Rational points are stored homogeneous, with the coordinates multiplied by w. Plain
            // points keep Cartesian coordinates with the NL_W0 marker as weight, which IsRational
            // and GetCanonical read as unweighted.
            src.pol->Pw[i] = rational ? gwNLib::hpoint{w * p[0], w * p[1], w * z, w}
                                      : gwNLib::hpoint{p[0], p[1], z, gwNLib::NL_W0};
        }
        dimension = dim;
        status = SetRecord(src);
    }
    // src's arrays belong to scratch and are freed here in every case; on success SetRecord has
    // already copied them.
    N_enurbs(&scratch);
    return status;
}

IwStatus IwBSplineCurve::SetRecord(const gwNLib::curve& src) {
    // pol->n and knt->m are the highest indices, so a valid record has m = n + p + 1. For a line
    // segment: 1 + 1 + 1 = 3.
    if (!src.pol || !src.knt || src.p < 1 || src.pol->n + src.p + 1 != src.knt->m)
        return IW_ERR_BAD_DATA;
    gwNLib::context fresh;
    N_inurbs(&fresh);
    // Copies are allocated before anything is released, so on failure the old record and engine
    // stay as they were.
    gwNLib::polygon* pol = S_getpol(src.pol->n, &fresh);
    gwNLib::knotvector* knt = S_getknt(src.knt->m, &fresh);
    if (!pol || !knt) {
        N_enurbs(&fresh);
        return IW_ERR_BAD_DATA;
    }
    std::copy_n(src.pol->Pw, src.pol->n + 1, pol->Pw);
    std::copy_n(src.knt->U, src.knt->m + 1, knt->U);
    // Only now are the old engine and storage dropped. ctx takes over fresh, which owns pol and
    // knt, and the curve then owns its data even if it had borrowed the record before.
    Forget();
    N_enurbs(&ctx);
    ctx = fresh;
    held = {pol, src.p, knt};
    record = &held;
    return IW_SUCCESS;
}

IwStatus IwBSplineCurve::EditParameterization(const IwExtent1d& interval) {
    if (!record) return IW_ERR_BAD_DATA;
    const IwExtent1d natural = GetNaturalInterval();
    if (!std::isfinite(interval.min) || !std::isfinite(interval.max) || !(interval.max > interval.min) ||
        !(natural.max > natural.min))
        return IW_ERR_BAD_EXTENT;
    if (record != &held) {
        IwStatus status = SetRecord(*record);
        if (status != IW_SUCCESS) return status;
    }
    // For example, mapping natural [0, 2] onto [10, 14] gives scale 2, and an inner knot 1 becomes
    // 10 + 1 * 2 = 12.
    const double scale = interval.GetLength() / natural.GetLength();
    double* U = record->knt->U;
    // Knots at the ends of the natural interval land exactly on the new ends.
    for (int32_t i = 0; i <= record->knt->m; i++)
        U[i] = U[i] == natural.min   ? interval.min
               : U[i] == natural.max ? interval.max
                                     : interval.min + (U[i] - natural.min) * scale;
    // Forget is called so that nothing built from the old knots is kept.
    Forget();
    return IW_SUCCESS;
}

bool IwBSplineCurve::IsRational() const {
    if (!record) return false;
    const gwNLib::polygon* pol = record->pol;
    // The loop runs over all pol->n + 1 points, because n is the highest index.
    for (int32_t i = 0; i <= pol->n; i++)
        if (pol->Pw[i].w != gwNLib::NL_W0 && pol->Pw[i].w != 1.0) return true;
    return false;
}

IwStatus IwBSplineCurve::GetCanonical(ULONG& dim, ULONG& degree, IwTA<IwPoint3d>& poles, int& form,
                                      IwTA<ULONG>& mults, IwTA<double>& knots, int& knotType,
                                      IwTA<double>& weights) const {
    if (!record) return IW_ERR_BAD_DATA;
    dim = dimension;
    degree = ULONG(record->p);
    form = 0;
    knotType = 0;
    poles.RemoveAll();
    mults.RemoveAll();
    knots.RemoveAll();
    weights.RemoveAll();
    bool rational = IsRational();
    for (int32_t i = 0; i <= record->pol->n; i++) {
        const gwNLib::hpoint& p = record->pol->Pw[i];
        bool weighted = p.w != gwNLib::NL_W0;
        // A zero weight cannot be divided out; its stored coordinates are given as they are.
        double s = weighted && p.w != 0 ? 1.0 / p.w : 1.0;
        double z = p.z == gwNLib::NL_Z0 || dimension == 2 ? 0.0 : p.z * s;
        poles.Add({p.x * s, p.y * s, z});
        // Weights are listed only for rational curves, and an unweighted point reports 1.
        if (rational) weights.Add(weighted ? p.w : 1.0);
    }
    const double* u = record->knt->U;
    for (int32_t i = 0; i <= record->knt->m; i++) {
        // Runs of equal knots merge. For example, {0,0,0,1,2,2,2} gives knots {0,1,2} with
        // multiplicities {3,1,3}.
        if (i && u[i] == u[i - 1]) {
            mults[mults.GetSize() - 1]++;
        } else {
            knots.Add(u[i]);
            mults.Add(1);
        }
    }
    return IW_SUCCESS;
}

IwExtent1d IwBSplineCurve::GetNaturalInterval() const {
    if (!record) return {0, 0};
    // The domain is [U[p], U[n + 1]], with n the highest pole index. For the line knots {0,0,1,1},
    // p = 1 and n = 1, so the domain is [U[1], U[2]] = [0, 1].
    return {record->knt->U[record->p], record->knt->U[record->pol->n + 1]};
}

void IwBSplineCurve::GetBreakParameters(const IwExtent1d& interval, IwTA<double>& params) const {
    params.RemoveAll();
    if (!record) return;
    const double* u = record->knt->U;
    // Only inner knots U[p+1..n] are visited, and a repeated knot is reported once. For the cubic
    // {0,0,0,0,1,2,2,2,2}, only 1 qualifies.
    for (int32_t i = record->p + 1; i <= record->pol->n; i++)
        if (u[i] > interval.min && u[i] < interval.max && u[i] != u[i - 1]) params.Add(u[i]);
}

IwStatus IwBSplineCurve::CreateLineSegment(IwContext& ctx, ULONG dim, const IwPoint3d& a,
                                           const IwPoint3d& b, const IwExtent1d* interval,
                                           IwBSplineCurve*& out) {
    out = nullptr;
    IwExtent1d range = interval ? *interval : IwExtent1d(0, 1);
    // Degree 1 with clamped knots puts a at range.min and b at range.max, with a straight chord
    // between them.
    double knots[4] = {range.min, range.min, range.max, range.max};
    double points[8] = {a.x, a.y, a.z, 1, b.x, b.y, b.z, 1};
    if (dim == 2) {
        double flat[6] = {a.x, a.y, 1, b.x, b.y, 1};
        // For dimension 2, the six doubles overwrite the front of points to give x, y, w per
        // point; the last two entries are never read because doublesPerPoint is 3.
        std::copy_n(flat, 6, points);
    }
    // If SetExpert refuses, for instance because range.max is not above range.min, the curve is
    // deleted and out stays null.
    auto* curve = new IwBSplineCurve(ctx, dim);
    IwStatus status = curve->SetExpert(dim, 1, 0, 0, 4, knots, IW_POINTS_EUCLIDEAN_WEIGHTED,
                                       dim + 1, points);
    if (status != IW_SUCCESS) {
        delete curve;
        return status;
    }
    out = curve;
    return IW_SUCCESS;
}

namespace {

double Distance(const IwPoint3d& a, const IwPoint3d& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// Gauss-Legendre abscissae and weights on [-1, 1] for 1 to 5 points.
struct GaussRule {
    int n;
    double x[5], w[5];
};
constexpr GaussRule kGauss[5] = {
    {1, {0}, {2}},
    {2, {-0.5773502691896257, 0.5773502691896257}, {1, 1}},
    {3, {-0.7745966692414834, 0, 0.7745966692414834}, {0.5555555555555556, 0.8888888888888888, 0.5555555555555556}},
    {4, {-0.8611363115940526, -0.3399810435848563, 0.3399810435848563, 0.8611363115940526},
        {0.3478548451374538, 0.6521451548617461, 0.6521451548617461, 0.3478548451374538}},
    {5, {-0.9061798459386640, -0.5384693101056831, 0, 0.5384693101056831, 0.9061798459386640},
        {0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665, 0.2369268850561891}},
};

}  // namespace

IwStatus IwCurve::ApproximateLength(const IwExtent1d& interval, ULONG samples, double& length) const {
    // samples outside 1..5 are clamped, so 0 uses the 1-point rule and 9 uses the 5-point rule.
    const GaussRule& rule = kGauss[std::clamp<ULONG>(samples, 1, 5) - 1];
    IwTA<double> cuts;
    // Integrating each smooth piece separately keeps the Gauss nodes off knots where the speed may
    // jump.
    GetBreakParameters(interval, cuts);
    std::vector<double> ends{interval.min};
    for (ULONG i = 0; i < cuts.GetSize(); i++) ends.push_back(cuts[i]);
    ends.push_back(interval.max);
    length = 0;
    IwTA<IwVector3d> d;
    for (size_t k = 0; k + 1 < ends.size(); k++) {
        // t = mid + half * x maps [-1, 1] onto the piece, and half is the scale factor. For the
        // piece [0, 2], mid = 1 and half = 1, so the 2-point rule samples near 0.42 and 1.58.
        double mid = 0.5 * (ends[k] + ends[k + 1]), half = 0.5 * (ends[k + 1] - ends[k]);
        for (int g = 0; g < rule.n; g++) {
            IwStatus status = Evaluate(mid + half * rule.x[g], 1, d);
            // On a failed evaluation, length holds only the partial sum so far.
            if (status != IW_SUCCESS) return status;
            length += half * rule.w[g] * std::sqrt(d[1].x * d[1].x + d[1].y * d[1].y + d[1].z * d[1].z);
        }
    }
    return IW_SUCCESS;
}

IwStatus IwCurve::TessellateByBisection(const IwExtent1d& interval, double chordTol,
                                        double angleTolDeg, double maxLength,
                                        IwTA<IwPoint3d>* points, IwTA<double>* params) const {
    // Halving stops at this depth whatever the tolerances say, so a cusp cannot run away.
    // Pieces start between the break parameters, where the curve may turn sharply.
    constexpr int kMaxDepth = 16;
    struct Sample {
        double t;
        IwPoint3d p;
        IwVector3d d;
    };
    // Evaluate of order 1 yields the point in d[0] and the tangent in d[1].
    auto sample = [&](double t, Sample& s) {
        IwTA<IwVector3d> d;
        IwStatus status = Evaluate(t, 1, d);
        if (status == IW_SUCCESS) s = {t, d[0], d[1]};
        return status;
    };
    auto needsSplit = [&](const Sample& a, const Sample& b, const Sample& m) {
        // Through the middle sample, so that a closed piece (ends together) is still measured.
        if (maxLength > 0 && Distance(a.p, m.p) + Distance(m.p, b.p) > maxLength) return true;
        if (chordTol > 0) {
            // Distance of the middle sample from the chord.
            IwVector3d ab{b.p.x - a.p.x, b.p.y - a.p.y, b.p.z - a.p.z};
            IwVector3d am{m.p.x - a.p.x, m.p.y - a.p.y, m.p.z - a.p.z};
            double ll = ab.x * ab.x + ab.y * ab.y + ab.z * ab.z;
            // When the ends coincide (ll = 0), the foot is a itself, so the test measures the
            // distance from a to the middle sample.
            double f = ll > 0 ? (am.x * ab.x + am.y * ab.y + am.z * ab.z) / ll : 0;
            IwPoint3d foot{a.p.x + f * ab.x, a.p.y + f * ab.y, a.p.z + f * ab.z};
            if (Distance(foot, m.p) > chordTol) return true;
        }
        if (angleTolDeg > 0) {
            double la = std::sqrt(a.d.x * a.d.x + a.d.y * a.d.y + a.d.z * a.d.z);
            double lb = std::sqrt(b.d.x * b.d.x + b.d.y * b.d.y + b.d.z * b.d.z);
            // A zero tangent at either end skips the angle test for that piece.
            if (la > 0 && lb > 0) {
                double c = (a.d.x * b.d.x + a.d.y * b.d.y + a.d.z * b.d.z) / (la * lb);
                if (std::acos(std::clamp(c, -1.0, 1.0)) * 180.0 / M_PI > angleTolDeg) return true;
            }
        }
        return false;
    };

    std::vector<Sample> out;
    // Work stack of pieces still to look at, the leftmost on top, so samples come out rising.
    struct Piece {
        Sample a, b;
        int depth;
    };
    Sample first, last;
    IwStatus status = sample(interval.min, first);
    if (status == IW_SUCCESS) status = sample(interval.max, last);
    if (status != IW_SUCCESS) return status;
    out.push_back(first);
    IwTA<double> cuts;
    GetBreakParameters(interval, cuts);
    std::vector<Piece> stack;
    Sample end = last;
    // Pieces are pushed from the last break backwards, so the piece starting at interval.min ends
    // up on top.
    for (ULONG i = cuts.GetSize(); i-- > 0;) {
        Sample s;
        if ((status = sample(cuts[i], s)) != IW_SUCCESS) return status;
        stack.push_back({s, end, 0});
        end = s;
    }
    stack.push_back({first, end, 0});
    while (!stack.empty()) {
        Piece piece = stack.back();
        stack.pop_back();
        Sample mid;
        if ((status = sample(0.5 * (piece.a.t + piece.b.t), mid)) != IW_SUCCESS) return status;
        // The right half is pushed first so the left half is examined next. Each initial piece
        // splits at most 16 levels deep, giving at most 65536 parts.
        if (piece.depth < kMaxDepth && needsSplit(piece.a, piece.b, mid)) {
            stack.push_back({mid, piece.b, piece.depth + 1});
            stack.push_back({piece.a, mid, piece.depth + 1});
        } else {
            // Only the end of an accepted piece is appended; its start is already in out, either
            // as first or as the end of the piece before.
            out.push_back(piece.b);
        }
    }
    // Results are appended to whatever points and params already hold; either may be null.
    for (const Sample& s : out) {
        if (points) points->Add(s.p);
        if (params) params->Add(s.t);
    }
    return IW_SUCCESS;
}
