// Planar offsets of a composite: the chain becomes a wire of the engine, offset on each side
// in the plane across the given normal with arcs round the outer corners and its
// self-crossings cut away, and each offset wire is read back as one kit curve.
#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepOffsetAPI_MakeOffset.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GeomConvert.hxx>
#include <GeomConvert_CompCurveToBSplineCurve.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pln.hxx>

#include <cmath>

#include "kits/gs/IwEngineCurve.h"

namespace {

// The pieces as one wire, their ends bridged across gaps of up to tol.
bool ChainWire(const IwTA<IwBSplineCurve*>& pieces, double tol, TopoDS_Wire& wire) {
    BRepBuilderAPI_MakeWire made;
    BRep_Builder builder;
    for (ULONG i = 0; i < pieces.GetSize(); i++) {
        IwBSplineCurve::Engine* e = pieces[i]->GetEngine();
        if (!e || e->c3.IsNull()) return false;
        BRepBuilderAPI_MakeEdge edge(e->c3);
        if (!edge.IsDone()) return false;
        TopoDS_Vertex first, last;
        TopExp::Vertices(edge.Edge(), first, last);
        builder.UpdateVertex(first, tol);
        builder.UpdateVertex(last, tol);
        made.Add(edge.Edge());
        if (!made.IsDone()) return false;
    }
    wire = made.Wire();
    return true;
}

// The wire's edges in walking order joined into one curve.
Handle(Geom_BSplineCurve) WireCurve(const TopoDS_Wire& wire, double tol) {
    Handle(Geom_BSplineCurve) whole;
    GeomConvert_CompCurveToBSplineCurve joined;
    for (BRepTools_WireExplorer it(wire); it.More(); it.Next()) {
        double a = 0, b = 0;
        Handle(Geom_Curve) c = BRep_Tool::Curve(it.Current(), a, b);
        if (c.IsNull() || !(b > a)) continue;
        Handle(Geom_BSplineCurve) piece = GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(c, a, b));
        if (it.Current().Orientation() == TopAbs_REVERSED) piece->Reverse();
        if (!joined.Add(piece, tol)) return nullptr;
    }
    return joined.BSplineCurve();
}

}  // namespace

IwStatus IwCompositeCurve::CreateTrimmedOffsets(IwContext& ctx, double tol, const IwVector3d& normal, double distance,
                                                IwTA<IwBSplineCurve*>& out) const {
    IwVector3d n = normal;
    if (pieces.GetSize() == 0 || !(tol > 0) || !std::isfinite(tol) || !std::isfinite(distance) || !(distance > 0) ||
        n.Unitize() != IW_SUCCESS)
        return IW_ERR_BAD_DATA;
    IwTA<IwBSplineCurve*> made;
    IwStatus status = Guarded([&] {
        TopoDS_Wire wire;
        if (!ChainWire(pieces, std::max(tol, joinTolerance), wire)) return IW_ERR_KERNEL;
        IwPoint3d o;
        pieces[0]->EvaluatePoint(pieces[0]->GetNaturalInterval().min, o);
        // The engine offsets an open wire to one side only, chosen by the plane's facing; a
        // closed one inwards or outwards by the sign of the distance.
        for (int side : {1, -1}) {
            const double facing = closed ? 1 : side, offset = closed ? side * distance : distance;
            BRepOffsetAPI_MakeOffset offsetter(
                BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(o.x, o.y, o.z), gp_Dir(facing * n.x, facing * n.y, facing * n.z))),
                GeomAbs_Arc, !closed);
            offsetter.AddWire(wire);
            offsetter.Perform(offset);
            // An inner offset that vanishes (a circle smaller than the distance) gives nothing.
            if (!offsetter.IsDone()) continue;
            for (TopExp_Explorer it(offsetter.Shape(), TopAbs_WIRE); it.More(); it.Next()) {
                Handle(Geom_BSplineCurve) c = WireCurve(TopoDS::Wire(it.Current()), std::max(tol, 1e-7));
                IwBSplineCurve* curve = nullptr;
                if (c.IsNull()) return IW_ERR_KERNEL;
                if (IwStatus st = NewCurveFrom(ctx, c, curve); st != IW_SUCCESS) return st;
                made.Add(curve);
            }
        }
        return IW_SUCCESS;
    });
    if (status != IW_SUCCESS) {
        for (ULONG i = 0; i < made.GetSize(); i++) delete made[i];
        return status;
    }
    for (ULONG i = 0; i < made.GetSize(); i++) out.Add(made[i]);
    return IW_SUCCESS;
}
