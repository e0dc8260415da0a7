// Filling and drawing the selection lists of surface edges and faces.
#include "nurbs/kglFeatSelList.h"

#include <memory>
#include <new>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglString.h"
#include "kits/gs/IwBrep.h"
#include "kits/gs/IwCurve.h"
#include "kits/gs/IwFace.h"
#include "kits/gs/IwSurface.h"
#include "nurbs/kglFaceCurves.h"
#include "nurbs/kglIwCurveList.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNCurve.h"
#include "nurbs/kglNURBS.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglMain.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"

namespace {

// Both AddFromLeaf versions refuse, with 0, a leaf whose kindId differs from this.
constexpr int kSurfaceKind = 1;
// The words of the labels.
constexpr uint32_t kTextSurface = 17873, kTextBoundary = 17874, kTextEdge = 17875;
// The surface kind's message that builds its faces into a kit B-rep (matrix or null, B-rep).
constexpr uint32_t kBuildBrepMessage = 79;
// Face entries are drawn from this many iso-curves per direction and the boundary.
constexpr int kWiresPerDirection = 5;
constexpr int32_t kOverlayKind = 4;

// Edge entries are cut into chords within a tenth of the third model tolerance, angle 10.
double EdgeChordTolerance()
{
    // The tolerance is read on every call, so it follows the current model setting.
    return 0.1 * kglGetMain()->tolerance3;
}
constexpr double kEdgeAngleTolerance = 10;

// Which boundaries an untrimmed description gives: the row or column of its net at one end.
struct Boundary {
    const char16_t* name;
    bool alongV;  // u fixed: runs through the v direction
    bool atEnd;   // u = 1 or v = 1
};
// A boundary through v (at u = 0 or 1) is a column of the net; one through u is a row.
constexpr Boundary kBoundaries[] = {
    {u"u=0", true, false}, {u"u=1", true, true}, {u"v=0", false, false}, {u"v=1", false, true}};

bool Periodic(const kglLKLD_NurbsSurfDesc& s, int32_t flag)
{
    return (s.nFlags & flag) != 0;
}

// The boundary's curve record, or null when it cannot be built.
kglEdgeSelList::CurveData* BoundaryCurve(kglLKLD_NurbsSurfDesc& s, const Boundary& b)
{
    // The allocation is nothrow and held by unique_ptr, so each early return frees the record.
    std::unique_ptr<kglEdgeSelList::CurveData> curve(new (std::nothrow) kglEdgeSelList::CurveData);
    if (!curve)
        return nullptr;
    const uint32_t nu = s.nPointsU, nv = s.nPointsV;
    const uint32_t count = b.alongV ? nv : nu;
    for (uint32_t k = 0; k < count; k++) {
        // The net is stored with u varying fastest, point (i, j) at j * nu + i. With nu 4 and nv
        // 3, the u=1 boundary takes indices 3, 7 and 11, and the v=0 boundary takes 0 to 3.
        const uint32_t i = b.alongV ? (b.atEnd ? nu - 1 : 0) : k;
        const uint32_t j = b.alongV ? k : (b.atEnd ? nv - 1 : 0);
        if (!curve->points.Append(s.mshPoints[j * nu + i]))
            return nullptr;
    }
    // Knots, order and periodic flag are taken from the direction the boundary runs through.
    const kglFastMesh<double>& knots = b.alongV ? s.mshKnotsV : s.mshKnotsU;
    if (!curve->knots.SetFrom(knots.GetItems(), knots.GetCount()))
        return nullptr;
    curve->order = b.alongV ? s.nOrderV : s.nOrderU;
    curve->periodic = Periodic(s, b.alongV ? NURBS_DESC_PERIODIC_V : NURBS_DESC_PERIODIC_U);
    return curve.release();
}

kglEdgeSelList::CurveData* TrimEdgeCurve(kglLKLD_NurbsCurveDesc& trim)
{
    std::unique_ptr<kglEdgeSelList::CurveData> curve(new (std::nothrow) kglEdgeSelList::CurveData);
    if (!curve || !trim.ncCurve.GetArrays(&curve->points, &curve->knots, &curve->order))
        return nullptr;
    return curve.release();
}

// Draws every entry, unselected first, each under its index as pick name.
template <class DrawEntry>
int DrawEntries(const kglStringList& list, kglModelingServer* server, DrawEntry drawEntry)
{
    // Without a world or display, nothing is drawn and 0 is answered.
    kglWorld* world = server ? server->GetWorld() : nullptr;
    kglLorix* display = kglGetLorix();
    if (!world || !display)
        return 0;
    world->PushDepthOffset(1);
    world->BeginHighlight(kOverlayKind);
    // Pass 0 draws the unselected entries in colour 11 and pass 1 the selected ones in colour 12,
    // so selected entries are drawn last.
    for (int selected = 0; selected < 2; selected++) {
        display->VertexColor3v(&(selected ? world->GetColor12() : world->GetColor11())->x);
        for (uint32_t i = 0; i < list.GetCount(); i++) {
            // Both sides are turned into booleans, so any non-zero selection mark counts as
            // selected.
            if ((list.IsSelected(i) != 0) != (selected != 0))
                continue;
            // The pick name is the entry's index, which is also its index in the geometry.
            display->LoadName(i);
            drawEntry(*display, i);
        }
    }
    world->EndHighlight();
    return world->PushDepthOffset(0);
}

}  // namespace

void kglFeatSelList::Reset()
{
    Clear();
    ClearItems();
}

// Edge lists.

kglEdgeSelList::~kglEdgeSelList()
{
    // Reset calls ClearItems virtually, but inside a destructor the call resolves to the class
    // being destroyed, so each destructor in the chain clears its own items.
    Reset();
}

void kglEdgeSelList::ClearItems()
{
    curves.Clear();
}

int kglEdgeSelList::AppendEntry(CurveData* curve, const char16_t* label)
{
    // A record that cannot be stored is deleted here, so callers never free what they pass in.
    if (!curve || !curves.Append(curve)) {
        delete curve;
        return 0;
    }
    // The curve goes in first and the label after it, at the end of the list. Removing the curve
    // again on a failed label keeps labels and records paired by index.
    if (!Insert(label, GetCount())) {
        curves.Remove(curves.GetCount() - 1, 1);
        return -1;
    }
    return 1;
}

int kglEdgeSelList::AddFromLeaf(kglLeaf* leaf)
{
    if (!leaf)
        return 1;
    if (leaf->kindId != kSurfaceKind)
        return 0;
    // A leaf without data, or whose data cannot be copied, adds nothing and still answers 1.
    auto* source = reinterpret_cast<kglLKLD_NurbsSurf*>(leaf->SendKernel(LK_MSG_GET_DATA));
    if (!source)
        return 1;
    // Entries are built from a copy, so the trim update below changes nothing in the leaf.
    kglLKLD_NurbsSurf data;
    if (!data.Copy(*source))
        return 1;
    const char16_t* surfaceWord = kglLoadString(kTextSurface);
    for (uint32_t n = 0; n < data.mshpSurfs.GetCount(); n++) {
        kglLKLD_NurbsSurfDesc* s = data.mshpSurfs[n];
        if (!s)
            continue;
        // A description with trims lists its trim edges; one without trims lists its boundaries
        // instead.
        if (s->lkldTrims.mshpCurves.GetCount()) {
            // A failed entry ends this description only.
            s->UpdateTrimCurves(kglGetMain()->GetTolerance());
            for (uint32_t m = 0; m < s->lkldTrims.mshpCurves.GetCount(); m++) {
                kglLKLD_NurbsCurveDesc* trim = s->lkldTrims.mshpCurves[m];
                if (!trim)
                    continue;
                // Numbers are 1-based, so the third trim of the second description gets #2 and #3.
                // A trim without a name shows empty quotes.
                std::u16string label = kglFormatWide(u"%s #%d, %s #%d, '%s'", surfaceWord, int(n + 1),
                                                     kglLoadString(kTextEdge), int(m + 1), trim->strName.GetBuffer() ? trim->strName.GetBuffer() : u"");
                if (AppendEntry(TrimEdgeCurve(*trim), label.c_str()) != 1)
                    break;
            }
            continue;
        }
        // A failed boundary ends the whole filling.
        for (const Boundary& b : kBoundaries) {
            // A boundary at fixed u is left out when the surface is periodic in u, and one at
            // fixed v when it is periodic in v.
            if (Periodic(*s, b.alongV ? NURBS_DESC_PERIODIC_U : NURBS_DESC_PERIODIC_V))
                continue;
            std::u16string label =
                kglFormatWide(u"%s #%d, %s %s", surfaceWord, int(n + 1), kglLoadString(kTextBoundary), b.name);
            if (AppendEntry(BoundaryCurve(*s, b), label.c_str()) != 1)
                return 1;
        }
    }
    return 1;
}

void kglEdgeSelList::DrawEntry(kglLorix& display, uint32_t i)
{
    CurveData* data = curves[i];
    kglNCurve curve;
    kglFastMesh<kglVector4> strip;
    // The record is rebuilt as a curve and tessellated on every draw. A missing record or a failed
    // build draws nothing for that entry.
    if (!data || !curve.SetFromArrays(&data->points, &data->knots, uint32_t(data->order), data->periodic) ||
        !curve.Tessellate(EdgeChordTolerance(), kEdgeAngleTolerance, 0, nullptr, &strip))
        return;
    display.BeginPrimitive(kglLX_LineStrip, strip.GetCount());
    for (const kglVector4& p : strip)
        display.AddVertex(p);
    display.EndPrimitive();
}

int kglEdgeSelList::Draw(kglModelingServer* server)
{
    return DrawEntries(*this, server, [this](kglLorix& display, uint32_t i) { DrawEntry(display, i); });
}

// Face lists.

kglFaceSelList::~kglFaceSelList()
{
    Reset();
}

void kglFaceSelList::ClearItems()
{
    faceCount = 0;
    polylinesPerFace.Clear();
    pointsPerPolylineList.Clear();
    points.Clear();
}

int kglFaceSelList::Draw(kglModelingServer* server)
{
    // Where each face's polylines and points begin; faces not drawn are passed over all the same.
    kglFastMesh<uint32_t> firstPolyline, firstPoint;
    uint32_t polyline = 0, point = 0;
    // Prefix sums over the counts: with polylinesPerFace {2, 1} and 64 points per polyline,
    // firstPolyline is {0, 2} and firstPoint is {0, 128}.
    for (uint32_t f = 0; f < polylinesPerFace.GetCount(); f++) {
        firstPolyline.Append(polyline);
        firstPoint.Append(point);
        for (uint32_t k = 0; k < polylinesPerFace[f]; k++)
            point += pointsPerPolylineList[polyline + k];
        polyline += polylinesPerFace[f];
    }
    return DrawEntries(*this, server, [&](kglLorix& display, uint32_t i) {
        // Labels beyond the recorded faces have no geometry and draw nothing.
        if (i >= firstPolyline.GetCount())
            return;
        uint32_t at = firstPoint[i];
        for (uint32_t k = 0; k < polylinesPerFace[i]; k++) {
            const uint32_t n = pointsPerPolylineList[firstPolyline[i] + k];
            display.BeginPrimitive(kglLX_LineStrip, n);
            for (uint32_t p = 0; p < n; p++)
                display.AddVertex(points[at + p]);
            display.EndPrimitive();
            at += n;
        }
    });
}

// B-rep face lists.

kglFaceSelListBrepSpp::~kglFaceSelListBrepSpp()
{
    // The listed faces come from the B-rep, so the list is cleared before the B-rep is deleted.
    Reset();
    delete brep;
}

void kglFaceSelListBrepSpp::ClearItems()
{
    kglFaceSelList::ClearItems();
    faces.RemoveAll();
}

int kglFaceSelListBrepSpp::AddFace(IwFace* face, int index)
{
    // A face not on a B-spline surface gets no label and no geometry; the answer is 1 either way.
    const IwSurface* surface = face->GetSurface();
    if (!surface || !surface->IsKindOf(IwBSplineSurface_TYPE))
        return 1;
    if (!Insert(kglFormatWide(u"F#%d", index).c_str(), GetCount()))
        return 1;
    // The label, faceCount and faces grow together here, while polylinesPerFace grows only once
    // the wires are done.
    faceCount++;
    faces.Add(face);
    kglIwCurveList wires;
    // The answer is not checked, so a face whose wires fail gets an entry with fewer polylines or
    // none.
    kglFaceWireCurves(face, kWiresPerDirection, wires);
    // Wires the kit makes as other than B-spline curves have no conversion: they are left out.
    uint32_t drawn = 0;
    for (ULONG w = 0; w < wires.GetSize(); w++) {
        if (!wires[w] || !wires[w]->IsKindOf(IwBSplineCurve_TYPE))
            continue;
        kglNCurve curve;
        kglNURBS nurbs;
        if (!curve.SetFromNLibCurve(*static_cast<IwBSplineCurve*>(wires[w])->GetGwNurbPointer()) ||
            !curve.ToNURBS(&nurbs))
            continue;
        nurbs.SetDrawFlags(1);
        nurbs.SetCurveSteps(pointsPerPolyline);
        nurbs.Prepare();
        double start = 0, end = 0;
        nurbs.GetUDomain(&start, &end);
        // With 64 points over a domain [0, 1], the step is 1/63, so the last point falls on the
        // domain's end.
        const double step = (end - start) / (pointsPerPolyline - 1);
        for (uint32_t k = 0; k < pointsPerPolyline; k++) {
            kglVector4 p{0, 0, 0, 1};
            nurbs.EvaluateCurvePoint(start + k * step, &p);
            points.Append(p);
        }
        nurbs.Unprepare();
        // Each kept wire adds one polyline of pointsPerPolyline points, which Draw's prefix sums
        // rely on.
        pointsPerPolylineList.Append(pointsPerPolyline);
        drawn++;
    }
    // This is zero when no wire could be converted; the face keeps its place among the entries.
    polylinesPerFace.Append(drawn);
    return 1;
}

int kglFaceSelListBrepSpp::AddFromLeaf(kglLeaf* leaf)
{
    // The previous B-rep goes at the start of every filling, also for a null leaf or a leaf of
    // another kind.
    delete brep;
    brep = nullptr;
    if (!leaf)
        return 1;
    if (leaf->kindId != kSurfaceKind)
        return 0;
    brep = new (std::nothrow) IwBrep(iwContext());
    // When the leaf cannot build the B-rep, the empty B-rep is kept and the answer is still 1.
    if (!brep || !leaf->SendKernel(kBuildBrepMessage, 0, brep))
        return 1;
    IwTA<IwFace*> all;
    brep->GetAll(all);
    for (ULONG i = 0; i < all.GetSize(); i++)
        AddFace(all[i], int(i));
    return 1;
}

// Solid-kernel edge lists.

PSSurfacingEdgeList::~PSSurfacingEdgeList()
{
    Reset();
}

void PSSurfacingEdgeList::ClearItems()
{
    kglEdgeSelList::ClearItems();
    pkEdges.Clear();
}
