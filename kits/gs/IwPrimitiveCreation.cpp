// The draft sweep on the engine: the profile becomes a wire, the engine's draft maker sweeps
// it along the direction with the draft angle, and the swept faces join the B-rep.
#include "kits/gs/IwPrimitiveCreation.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepOffsetAPI_MakeDraft.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Dir.hxx>

#include <cmath>

#include "kits/gs/IwEngineCurve.h"

IwStatus IwPrimitiveCreation::CreateDraftSweep(const IwTA<IwCurve*>& profile, const IwVector3d& direction,
                                               double length, double draftDeg, int, IwTA<IwFace*>& faces) {
    IwVector3d along = direction;
    if (!brep || profile.GetSize() == 0 || along.Unitize() != IW_SUCCESS || !std::isfinite(length) || !(length > 0) ||
        !std::isfinite(draftDeg) || !(std::fabs(draftDeg) < 90))
        return IW_ERR_BAD_DATA;
    TopoDS_Shell swept;
    IwStatus status = Guarded([&] {
        BRepBuilderAPI_MakeWire wire;
        for (ULONG i = 0; i < profile.GetSize(); i++) {
            auto* c = dynamic_cast<IwBSplineCurve*>(profile[i]);
            IwBSplineCurve::Engine* e = c ? c->GetEngine() : nullptr;
            if (!e || e->c3.IsNull()) return IW_ERR_NOT_SUPPORTED;
            wire.Add(BRepBuilderAPI_MakeEdge(e->c3).Edge());
            if (!wire.IsDone()) return IW_ERR_BAD_DATA;
        }
        BRepOffsetAPI_MakeDraft draft(wire.Wire(), gp_Dir(along.x, along.y, along.z), draftDeg * M_PI / 180);
        draft.Perform(length);
        if (!draft.IsDone()) return IW_ERR_KERNEL;
        swept = draft.Shell();
        return IW_SUCCESS;
    });
    if (status != IW_SUCCESS) return status;
    return brep->AdoptEngineFaces(swept, faces);
}
