// NURBS curves as SPLINE entities, or tessellated into 3D polylines or single lines.
#include <cmath>

#include "PlugIns/Dxf/DxfWriter.h"
#include "PlugIns/kglPluginServices.h"
#include "leaves/kglNurbsKernel.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglNCurve.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglMain.h"

namespace {

// Curves whose control points all lie this close to the first have no shape to write.
constexpr double kDegenerate = 1e-6;

// w is checked too, because rational splines write it as a weight.
bool Finite(const kglFastMesh<kglVector4>& points)
{
    for (const kglVector4& p : points)
        if (!DxfFinite(p) || !std::isfinite(p.w))
            return false;
    return true;
}

bool Finite(const kglFastMesh<double>& values)
{
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

// The curve's tessellation in world space; empty when it cannot be made.
kglFastMesh<kglVector4> Tessellate(kglLeaf* leaf, kglLKLD_NurbsCurveDesc* desc, int index, const kglMatrix44& matrix,
                                   double tolerance)
{
    kglFastMesh<kglVector4> points;
    kglMain* main = kglHostGetMain();
    kglNCurve* curve = main ? main->NewNCurve() : nullptr;
    if (!curve)
        return points;
    // The offsets, fetched by curve index, are used only to set up the curve and are released
    // right after, before tessellation.
    auto* offsets = reinterpret_cast<kglFastMesh<kglVector4>*>(leaf->SendKernel(LK_MSG_GET_DESC_OFFSETS, index));
    const int set = curve->SetFromCurveDescEx(desc, offsets);
    leaf->SendKernel(LK_MSG_RELEASE_DESC_OFFSETS);
    // A curve that fails to set up or to tessellate yields no points; the scratch curve is deleted
    // either way.
    if (!set || !curve->Tessellate(tolerance, 0.0, 0, nullptr, &points))
        points.Clear();
    delete curve;
    matrix.TransformPointsInPlace(points.begin(), points.GetCount());
    // A single non-finite point drops the whole curve rather than writing part of it.
    if (!Finite(points))
        points.Clear();
    return points;
}

}  // namespace

int DxfWriter::Write3dPolylineHeader(const std::string& layer, const char* colour, int closed)
{
    WriteEntityStart("POLYLINE", layer, colour, "AcDb3dPolyline");
    // 66 = 1 says vertices follow, ended by SEQEND; flag 8 marks a 3D polyline, and adding 1
    // (giving 9) closes it.
    WritePair(66, "1");
    WritePair(70, closed ? "9" : "8");
    WritePair(10, "0");
    WritePair(20, "0");
    return WritePair(30, "0");
}

int DxfWriter::WriteSplineHeader(int pointCount, int degree, int closed, int rational, const std::string& layer,
                                 const char* colour)
{
    WriteEntityStart("SPLINE", layer, colour, "AcDbSpline");
    // Flag 1 (closed) plus 2 (periodic) gives 3, and 4 marks weights. The knot count is points
    // plus order, so 4 points of degree 3 need 8 knots.
    WriteInt(70, (closed ? 3 : 0) + (rational ? 4 : 0));
    WriteInt(71, degree);
    WriteInt(72, pointCount + degree + 1);
    return WriteInt(73, pointCount);
}

int DxfWriter::WriteCurveTessellated(kglLeaf* leaf, int index, const kglMatrix44& matrix, double tolerance, int asLines,
                                     const std::string& layer, const char* colour)
{
    auto* data = reinterpret_cast<kglLKLD_NurbsCurve*>(leaf->SendKernel(LK_MSG_GET_DATA));
    kglLKLD_NurbsCurveDesc* desc = data->GetDesc(index);
    const kglFastMesh<kglVector4> points = Tessellate(leaf, desc, index, matrix, tolerance);
    if (asLines) {
        // Each neighbouring pair of points becomes a LINE; fewer than two points write nothing and
        // still return 1.
        for (uint32_t k = 0; k + 1 < points.GetCount(); k++)
            WriteLine(points[k], points[k + 1], layer, colour);
        return 1;
    }
    if (!points.GetCount())
        return 1;
    Write3dPolylineHeader(layer, colour, desc->nFlags & 1);
    for (const kglVector4& p : points) {
        WriteEntityStart("VERTEX", layer, colour, "AcDbVertex", "AcDb3dPolylineVertex");
        WritePoint(10, p);
        // 32 marks a vertex of a 3D polyline.
        WritePair(70, "32");
    }
    return WriteSeqEnd(layer, colour);
}

int DxfWriter::WriteCurveSpline(kglLeaf* leaf, int index, const kglMatrix44& matrix, const std::string& layer,
                                const char* colour)
{
    auto* data = reinterpret_cast<kglLKLD_NurbsCurve*>(leaf->SendKernel(LK_MSG_GET_DATA));
    kglLKLD_NurbsCurveDesc* desc = data->GetDesc(index);
    kglFastMesh<kglVector4> points;
    kglFastMesh<double> knots;
    // If either local mesh cannot be filled from the description, the curve is skipped with 0.
    if (!points.Assign(desc->mshPoints) || !knots.Assign(desc->mshKnots))
        return 0;
    matrix.TransformPointsInPlace(points.begin(), points.GetCount());
    const int order = desc->nOrder;
    const int closed = desc->nFlags & 1;
    if (closed) {
        // A closed curve is first brought to canonical form over its parameter range; if either
        // host step fails, nothing is written.
        double u0 = 0, u1 = 0;
        if (!kglHostNurbsDataURange(&points, &knots, order, &u0, &u1) ||
            !kglHostNurbsDataCanonical(&points, &knots, order, u0, u1))
            return 0;
    }
    // Also rejects meshes that disagree in size: 5 points of order 4 must come with exactly 9
    // knots.
    if (!Finite(points) || !Finite(knots) || knots.GetCount() != points.GetCount() + uint32_t(order))
        return 0;
    bool rational = false;
    for (const kglVector4& p : points)
        rational |= p.w != 1.0;
    WriteSplineHeader(int(points.GetCount()), order - 1, closed, rational, layer, colour);
    // All knots come first under 40, then each point with its weight under 41 directly after it.
    for (double k : knots)
        WriteReal(40, k);
    for (const kglVector4& p : points) {
        WritePoint(10, p);
        if (rational)
            WriteReal(41, p.w);
    }
    // Write errors are not read here; WriteCurves reports them.
    return 1;
}

int DxfWriter::WriteCurves(kglLeaf* leaf, int tessellate, double tolerance, int asLines)
{
    auto* data = reinterpret_cast<kglLKLD_NurbsCurve*>(leaf->SendKernel(LK_MSG_GET_DATA));
    if (!data)
        return 0;
    kglMatrix44 matrix;
    // The world matrix, layer and colour are taken once and used for every curve of the leaf.
    leaf->GetGlobalMatrix(&matrix, 0);
    const std::string layer = EntityLayer(leaf), colour = LeafColour(leaf);
    const int count = int(data->GetList()->GetCount());
    for (int i = 0; i < count; i++) {
        kglLKLD_NurbsCurveDesc* desc = data->GetDesc(i);
        // Degenerate or invalid descriptions are skipped without writing anything.
        if (!desc || desc->IsDegenerate(kDegenerate) || !desc->IsValid(0))
            continue;
        if (tessellate)
            WriteCurveTessellated(leaf, i, matrix, tolerance, asLines, layer, colour.c_str());
        else
            WriteCurveSpline(leaf, i, matrix, layer, colour.c_str());
    }
    // The per-curve results are ignored. The result is 1 only when no write failed for any curve,
    // and the error flag is cleared.
    return EntityDone();
}
