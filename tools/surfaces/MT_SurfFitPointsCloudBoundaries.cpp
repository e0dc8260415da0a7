// The boundary curves of the point-cloud surface: one joined curve per curve leaf, the four
// turned into a loop, the frame that fewer of them fix, and their numerics records.
#include <cmath>

#include "tools/surfaces/MT_SurfFitPointsCloud.h"
#include "nurbs/kglCompatible.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglNURBS.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"

namespace {

// A piece degenerate within this is skipped while joining.
constexpr double kDegenerateCurve = 1e-6;
constexpr double kSameWeight = 1e-7;
constexpr double kNoZ = 1e-7;
// How near the ends of two boundaries must come to count as one corner.
constexpr double kCornerTolerance = 0.1;
constexpr double kShortSpan = 0.001;

const kglVector4& Start(kglNURBS& c)
{
    return (*c.GetPoints())[0];
}

const kglVector4& End(kglNURBS& c)
{
    return (*c.GetPoints())[c.GetPoints()->GetCount() - 1];
}

kglVector4 Chord(kglNURBS& c)
{
    return End(c) - Start(c);
}

// Any weight away from 1, or from the first weight, makes the curve rational.
bool Rational(kglNURBS& c)
{
    const kglFastMesh<kglVector4>& P = *c.GetPoints();
    for (const kglVector4& p : P)
        if (std::fabs(p.w - 1) > kSameWeight || std::fabs(p.w - P[0].w) > kSameWeight)
            return true;
    return false;
}

void Reverse(kglNURBS* c)
{
    c->Reverse(0);
}

void ReverseAgainst(kglNURBS* c, const kglVector4& direction)
{
    // A zero direction gives a zero dot product and leaves the curve as it is.
    if (kglVec3Dot(Chord(*c), direction) < 0)
        Reverse(c);
}

}  // namespace

bool kglFitBoundaryCurve(kglLeaf& leaf, const kglMatrix44& toResult, double tolerance, std::unique_ptr<kglNURBS>& out)
{
    // Reset first, so every return below that does not set out leaves it null.
    out.reset();
    auto* data = reinterpret_cast<kglLKLD_NurbsCurve*>(leaf.SendKernel(LK_MSG_GET_DATA));
    if (!data)
        return true;
    std::unique_ptr<kglNURBS> joined;
    for (kglLKLD_NurbsCurveDesc* desc : *data->GetList()) {
        if (!desc || desc->IsDegenerate(kDegenerateCurve))
            continue;
        auto piece = std::make_unique<kglNURBS>();
        if (!piece->SetFromCurveDesc(desc, 0) || piece->GetNumU() < 2)
            return false;
        // Example: a rational piece with 5 control points is rebuilt with 9.
        if (Rational(*piece) && !piece->Rebuild(2 * piece->GetNumU() - 1))
            return false;
        if (!joined) {
            joined = std::move(piece);
            continue;
        }
        // The cases turn the curves so the joined curve's end meets the piece's start; case 3
        // already does, and case 0 appends without a shared corner.
        switch (kglFitCornerTest(*joined, *piece, tolerance)) {
            case 1: Reverse(joined.get()); break;
            case 2: Reverse(joined.get()), Reverse(piece.get()); break;
            case 4: Reverse(piece.get()); break;
            default: break;
        }
        if (!joined->AppendCurve(*piece))
            return false;
    }
    if (!joined)
        return true;
    kglMatrix44 toResultFromLeaf = toResult;
    kglMatrix44 global;
    leaf.GetGlobalMatrix(&global, 0);
    toResultFromLeaf.PreMultiply(global);
    // Leaf coordinates go to world through the leaf's global matrix, then to result coordinates
    // through toResult.
    toResultFromLeaf.TransformPointsInPlace(joined->GetPoints()->GetItems(), joined->GetPoints()->GetCount());
    out = std::move(joined);
    return true;
}

int kglFitCornerTest(kglNURBS& a, kglNURBS& b, double tolerance)
{
    // The tests run in this order and the first match wins.
    if (Start(a).Distance(Start(b)) < tolerance)
        return 1;
    if (Start(a).Distance(End(b)) < tolerance)
        return 2;
    if (End(a).Distance(Start(b)) < tolerance)
        return 3;
    if (End(a).Distance(End(b)) < tolerance)
        return 4;
    return 0;
}

void kglFitOrientLoop(kglNURBS* const b[4])
{
    // Cases 2 to 4 are turned so B0 and B3 share their start; case 1 already does.
    switch (kglFitCornerTest(*b[0], *b[3], kCornerTolerance)) {
        case 2: Reverse(b[3]); break;
        case 3: Reverse(b[0]); break;
        case 4: Reverse(b[0]), Reverse(b[3]); break;
        default: break;
    }
    // If B2's end touches B3's end, B2 is turned to start at the corner B3 reaches.
    if (kglFitCornerTest(*b[2], *b[3], kCornerTolerance) == 4)
        Reverse(b[2]);
    // If B2's end touches B1's start, B1 is turned to end at B2's end.
    if (kglFitCornerTest(*b[2], *b[1], kCornerTolerance) == 3)
        Reverse(b[1]);
}

// The lead boundary of each case fixes its axis (and the origin) from its final direction, so
// it is read again after a corner turned it.
bool kglFitFrameFromBoundaries(kglNURBS* const b[4], kglVector4& origin, kglVector4& u, kglVector4& v)
{
    bool fixed = false;
    if (kglNURBS* b0 = b[0]) {
        // B0 is first turned to agree with the incoming u axis.
        ReverseAgainst(b0, u);
        auto lead = [&] { origin = Start(*b0), u = Chord(*b0); };
        lead();
        if (kglNURBS* b1 = b[1]) {
            // The aim is B0's end meeting B1's start. Without a corner, origin and u come from B0
            // and v is left as it was.
            switch (kglFitCornerTest(*b0, *b1, kCornerTolerance)) {
                case 0: return fixed;
                case 1: Reverse(b0); break;
                case 2: Reverse(b1), Reverse(b0); break;
                case 4: Reverse(b1); break;
                default: break;
            }
            lead();
            // v runs from the origin to B1's far end, the corner opposite the origin.
            v = End(*b1) - Start(*b0);
            fixed = true;
        }
        if (kglNURBS* b3 = b[3]) {
            switch (kglFitCornerTest(*b0, *b3, kCornerTolerance)) {
                case 0: return fixed;
                case 2: Reverse(b3); break;
                case 3: Reverse(b0); break;
                case 4: Reverse(b0), Reverse(b3); break;
                default: break;
            }
            lead();
            if (!fixed)
                v = End(*b3) - Start(*b0), fixed = true;
        }
        if (kglNURBS* b2 = b[2]) {
            // B2 is only turned to agree with u.
            ReverseAgainst(b2, u);
            if (!fixed)
                v = Start(*b2) - Start(*b0), fixed = true;
        }
    } else if (kglNURBS* b1 = b[1]) {
        ReverseAgainst(b1, v);
        v = Chord(*b1);
        if (kglNURBS* b2 = b[2]) {
            // The aim here is B1 and B2 ending at the same corner (case 4).
            switch (kglFitCornerTest(*b1, *b2, kCornerTolerance)) {
                case 0: return fixed;
                case 1: Reverse(b2), Reverse(b1); break;
                case 2: Reverse(b1); break;
                case 3: Reverse(b2); break;
                default: break;
            }
            v = Chord(*b1);
            u = Chord(*b2);
            // Example: B1's start (1,0) less B2's chord from (0,1) to (1,1) gives the origin
            // (0,0).
            origin = Start(*b1) - u;
            fixed = true;
        }
        if (kglNURBS* b3 = b[3]) {
            ReverseAgainst(b3, v);
            if (!fixed)
                u = Start(*b1) - Start(*b3), origin = Start(*b3), fixed = true;
        }
    } else if (kglNURBS* b2 = b[2]) {
        ReverseAgainst(b2, u);
        u = Chord(*b2);
        if (kglNURBS* b3 = b[3]) {
            // The aim is B2's start meeting B3's end (case 2), the corner at u = 0, v = 1.
            switch (kglFitCornerTest(*b2, *b3, kCornerTolerance)) {
                case 0: return fixed;
                case 1: Reverse(b3); break;
                case 3: Reverse(b3), Reverse(b2); break;
                case 4: Reverse(b2); break;
                default: break;
            }
            u = Chord(*b2);
            origin = Start(*b3);
            v = Chord(*b3);
            fixed = true;
        }
    } else if (kglNURBS* b3 = b[3]) {
        // B3 alone sets only v, so fixed stays false.
        ReverseAgainst(b3, v);
        v = Chord(*b3);
    }
    return fixed;
}

bool kglFitBoundaryRecord(kglNURBS& curve, gwNLib::curve& record, gwNLib::context* ctx)
{
    if (!kglNurbsToNLibCurve(&record, &curve, ctx))
        return false;
    for (int32_t i = 0; i <= record.pol->n; i++)
        if (std::fabs(record.pol->Pw[i].z) <= kNoZ)
            record.pol->Pw[i].z = 0;
    double* U = record.knt->U;
    const int32_t m = record.knt->m, p = record.p;
    // Clamps both ends to multiplicity p + 1. Example: p = 3, m = 10 sets U[0..2] to U[3] and
    // U[8..10] to U[7].
    for (int32_t k = 0; k < p; k++) {
        U[k] = U[p];
        U[m - k] = U[m - p];
    }
    // Over a [0, 1] range, spans shorter than 0.001 are merged. A nonzero return counts as
    // success.
    return kglNCurveMergeShortSpans(&record, ctx, (U[m] - U[0]) * kShortSpan) != 0;
}
