// The curvature comb of a curve: teeth standing on samples of each knot span, as long as the
// curvature times the world's comb scale and pointing away from the centre of curvature, with
// an outline through their tips. Samples are kept in the curve until it changes; the box of
// the tips until the scale changes.
#include <cmath>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglPtrMesh.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"

namespace {

// Leaf-kernel messages of the curve kind: the pending offsets of a curve, and their release.
constexpr uint32_t kGetDescOffsets = 66;
constexpr uint32_t kReleaseDescOffsets = 67;
constexpr int32_t kCombStale = 2;
constexpr int32_t kCombTeeth = 1;
constexpr int32_t kCombOutline = 2;

kglVector4 Vector(const double* v, double w) { return kglVector4(v[0], v[1], v[2], w); }

kglVector4 Cross(const kglVector4& a, const kglVector4& b)
{
    return kglVector4(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0);
}

double Length(const kglVector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// The curve with the leaf's pending offsets of the curve at index; false when it cannot be made.
bool BuildCurve(kglLKLD_NurbsCurveDesc* desc, kglLeaf* leaf, int index, kglNCurve& curve)
{
    auto* offsets = leaf ? reinterpret_cast<kglFastMesh<kglVector4>*>(leaf->SendKernel(kGetDescOffsets, index)) : nullptr;
    bool built = curve.SetFromCurveDescEx(desc, offsets) && curve.IsValid();
    if (leaf)
        leaf->SendKernel(kReleaseDescOffsets, index);
    return built;
}

kglVector4 Tip(const kglVector4& point, const kglVector4& direction, double curvature, double scale)
{
    const double length = curvature * scale;
    return kglVector4(point.x + direction.x * length, point.y + direction.y * length, point.z + direction.z * length, 1);
}

}  // namespace

void kglLKLD_NurbsCurveDesc::UpdateComb(kglWorld* world, kglLeaf* leaf, int index)
{
    if (!world)
        return;
    const bool rebuild = nDrawState & kCombStale;
    if (rebuild) {
        mshCombSpans.Clear();
        mshCombPoints.Clear();
        mshCombNormals.Clear();
        mshCombValues.Clear();
        kglNCurve curve;
        kglPtrMesh<kglNCurve*> spans;
        if (BuildCurve(this, leaf, index, curve) && curve.SplitAtKnots(0, &spans)) {
            const uint32_t g = world->curvaturePlotDensity > 0 ? 8 * uint32_t(world->curvaturePlotDensity) : 8;
            for (kglNCurve* span : spans) {
                double a, b;
                span->GetDomain(&a, &b);
                const uint32_t first = mshCombPoints.GetCount();
                bool stored = true;
                for (uint32_t s = 0; s <= g && stored; s++) {
                    double p[3], d1[3], d2[3];
                    span->Evaluate(s < g ? a + (b - a) * s / g : b, p, d1, d2);
                    const kglVector4 D1 = Vector(d1, 0), D2 = Vector(d2, 0);
                    kglVector4 normal = Cross(D1, Cross(D1, D2));
                    normal.Normalize();
                    normal.w = 1;
                    const double speed = Length(D1);
                    const double curvature = speed > 0 ? Length(Cross(D1, D2)) / (speed * speed * speed) : 0;
                    stored = mshCombPoints.Append(Vector(p, 1)) && mshCombNormals.Append(normal) &&
                             mshCombValues.Append(curvature);
                }
                // A span that cannot be stored whole is left out.
                if (!stored || !mshCombSpans.Append(g + 1)) {
                    mshCombPoints.SetCount(first, 0);
                    mshCombNormals.SetCount(first, 0);
                    mshCombValues.SetCount(first, 0);
                }
            }
        }
        // A curve that cannot be sampled is not tried again until it changes.
        nDrawState &= ~kCombStale;
    }
    const double scale = world->curvaturePlotScale;
    if (!rebuild && scale == dCombScale)
        return;
    bbComb.Reset();
    for (uint32_t i = 0; i < mshCombPoints.GetCount(); i++)
        bbComb.AddPoint(Tip(mshCombPoints[i], mshCombNormals[i], mshCombValues[i], scale));
    dCombScale = scale;
}

void kglLKLD_NurbsCurveDesc::DrawComb(kglWorld* world, kglLeaf* leaf, int index)
{
    kglLorix* display = kglGetLorix();
    if (!world || !display)
        return;
    UpdateComb(world, leaf, index);
    display->VertexColor3(1, 1, 1);
    const double scale = world->curvaturePlotScale;
    auto tooth = [&](uint32_t i) {
        display->AddVertex(mshCombPoints[i]);
        display->AddVertex(Tip(mshCombPoints[i], mshCombNormals[i], mshCombValues[i], scale));
    };
    if (world->curvaturePlotMode & kCombTeeth) {
        display->BeginPrimitive(kglLX_Lines, 2 * mshCombPoints.GetCount());
        display->VertexColor(world->curvaturePlotColor);
        for (uint32_t i = 0; i < mshCombPoints.GetCount(); i++)
            tooth(i);
        display->EndPrimitive();
    }
    if (!(world->curvaturePlotMode & kCombOutline))
        return;
    uint32_t first = 0;
    for (unsigned count : mshCombSpans) {
        display->BeginPrimitive(kglLX_Lines, 4);
        display->VertexColor(world->curvaturePlotColor);
        tooth(first);
        tooth(first + count - 1);
        display->EndPrimitive();
        display->BeginPrimitive(kglLX_LineStrip, count);
        display->VertexColor(world->curvaturePlotColor);
        for (uint32_t i = first; i < first + count; i++)
            display->AddVertex(Tip(mshCombPoints[i], mshCombNormals[i], mshCombValues[i], scale));
        display->EndPrimitive();
        first += count;
    }
}
