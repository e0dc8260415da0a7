// The draft sweep on the engine: the profile becomes wires, the engine's draft maker sweeps
// each along the direction with the draft angle, and the swept faces join the B-rep.
#include "kits/gs/IwPrimitiveCreation.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepOffsetAPI_MakeDraft.hxx>
#include <Precision.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Wire.hxx>
#include <Geom_BSplineCurve.hxx>
#include <gp_Dir.hxx>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "kits/gs/IwEngineCurve.h"

namespace {

// The profile's curves as wires: a curve that does not start where the one before it ends, or
// that follows a wire already closed, begins the next wire (an outer boundary and its holes).
IwStatus ProfileWires(const IwTA<IwCurve*>& profile, double tol, std::vector<TopoDS_Wire>& wires) {
    std::unique_ptr<BRepBuilderAPI_MakeWire> wire;
    gp_Pnt first, last;
    auto close = [&] {
        if (!wire) return true;
        if (!wire->IsDone()) return false;
        wires.push_back(wire->Wire());
        wire.reset();
        return true;
    };
    for (ULONG i = 0; i < profile.GetSize(); i++) {
        auto* c = dynamic_cast<IwBSplineCurve*>(profile[i]);
        IwBSplineCurve::Engine* e = c ? c->GetEngine() : nullptr;
        if (!e || e->c3.IsNull()) return IW_ERR_NOT_SUPPORTED;
        const gp_Pnt start = e->c3->StartPoint();
        if (wire && (start.Distance(last) > tol || last.Distance(first) <= tol) && !close()) return IW_ERR_BAD_DATA;
        if (!wire) {
            wire = std::make_unique<BRepBuilderAPI_MakeWire>();
            first = start;
        }
        // The draft maker wants smooth edges: a curve is cut where it is only C0.
        const Handle(Geom_BSplineCurve)& c3 = e->c3;
        double from = c3->FirstParameter();
        for (int k = c3->FirstUKnotIndex() + 1; k <= c3->LastUKnotIndex(); k++) {
            if (k < c3->LastUKnotIndex() && c3->Multiplicity(k) < c3->Degree()) continue;
            wire->Add(BRepBuilderAPI_MakeEdge(c3, from, c3->Knot(k)).Edge());
            if (!wire->IsDone()) return IW_ERR_BAD_DATA;
            from = c3->Knot(k);
        }
        last = c3->EndPoint();
    }
    return close() ? IW_SUCCESS : IW_ERR_BAD_DATA;
}

// The wire's area seen along the direction, positive where it runs counter-clockwise about it,
// from points sampled along its edges in their order of travel.
double SignedArea(const TopoDS_Wire& wire, const gp_Dir& along) {
    constexpr int kSamples = 16;
    gp_XYZ sum(0, 0, 0);
    bool first = true;
    gp_XYZ start, previous;
    for (BRepTools_WireExplorer it(wire); it.More(); it.Next()) {
        BRepAdaptor_Curve edge(it.Current());
        const bool reversed = it.Current().Orientation() == TopAbs_REVERSED;
        for (int k = 0; k < kSamples; k++) {
            double t = edge.FirstParameter() + (edge.LastParameter() - edge.FirstParameter()) * k / kSamples;
            if (reversed) t = edge.LastParameter() - (t - edge.FirstParameter());
            const gp_XYZ p = edge.Value(t).XYZ();
            if (first) start = p, first = false;
            else sum += previous.Crossed(p);
            previous = p;
        }
    }
    if (!first) sum += previous.Crossed(start);
    return 0.5 * sum.Dot(along.XYZ());
}

}  // namespace

IwStatus IwPrimitiveCreation::CreateDraftSweep(const IwTA<IwCurve*>& profile, const IwVector3d& direction,
                                               double length, double draftDeg, int, IwTA<IwFace*>& faces) {
    IwVector3d along = direction;
    if (!brep || profile.GetSize() == 0 || along.Unitize() != IW_SUCCESS || !std::isfinite(length) || !(length > 0) ||
        !std::isfinite(draftDeg) || !(std::fabs(draftDeg) < 90))
        return IW_ERR_BAD_DATA;
    TopoDS_Shape swept;
    IwStatus status = Guarded([&] {
        std::vector<TopoDS_Wire> wires;
        if (IwStatus st = ProfileWires(profile, std::max(brep->GetTolerance(), Precision::Confusion()), wires);
            st != IW_SUCCESS)
            return st;
        BRep_Builder builder;
        TopoDS_Compound walls;
        builder.MakeCompound(walls);
        // The engine leans a wire outwards, or inwards when asked (a negative draft); a hole,
        // running against the largest wire, leans the other way so that the profile widens.
        const gp_Dir dir(along.x, along.y, along.z);
        std::vector<double> areas;
        for (const TopoDS_Wire& wire : wires) areas.push_back(SignedArea(wire, dir));
        const double outer = *std::max_element(areas.begin(), areas.end(),
                                               [](double a, double b) { return std::fabs(a) < std::fabs(b); });
        for (size_t w = 0; w < wires.size(); w++) {
            const TopoDS_Wire& wire = wires[w];
            const double angle = std::fabs(draftDeg) * M_PI / 180;
            BRepOffsetAPI_MakeDraft draft(wire, dir, angle);
            draft.SetDraft((draftDeg < 0) != (areas[w] * outer < 0));
            // The engine measures along the leaning wall; the length is along the direction.
            draft.Perform(length / std::cos(angle));
            if (!draft.IsDone()) return IW_ERR_KERNEL;
            builder.Add(walls, draft.Shell());
        }
        // The walls come on planes and ruled surfaces; the kit's faces are B-spline faces.
        BRepBuilderAPI_NurbsConvert convert(walls, Standard_True);
        if (!convert.IsDone()) return IW_ERR_KERNEL;
        swept = convert.Shape();
        return IW_SUCCESS;
    });
    if (status != IW_SUCCESS) return status;
    return brep->AdoptEngineFaces(swept, faces);
}
