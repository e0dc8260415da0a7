// Choosing the edge use for a fillet: the side of the edge that the fillet's material lies on,
// found from the faces' normals and binormals a third of the way along the edge.
#include "nurbs/kglIwRadialEdgeuse.h"

#include <cmath>

#include "kits/gs/IwBrep.h"

namespace {

// Where along the edge the faces are compared, and the step into each face for the side test.
constexpr double kEdgePosition = 0.34;
constexpr double kStepOff = 0.001;
// Faces whose normals and binormals are nearer perpendicular than 88 degrees meet too tangent.
const double kTangentLimit = std::cos(1.53588974175501);

double Dot(const IwVector3d& a, const IwVector3d& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A kit failure is reported and the work goes on with the values as they stand.
void Report(IwStatus status) {
    if (status != IW_SUCCESS) iwos_ErrorMessage(status, nullptr, 0, nullptr);
}

struct Frame {
    IwPoint3d point;
    IwVector3d normal, binormal;
};

Frame OnEdge(const IwEdgeuse* use, double t) {
    Frame f;
    Report(use->EvaluateBinormal(t, 0, f.point, f.normal, nullptr, f.binormal, nullptr));
    f.normal.Unitize();
    f.binormal.Unitize();
    return f;
}

Frame SteppedOff(const IwEdgeuse* use, double t) {
    Frame f;
    Report(use->EvaluateBinormalStepOff(t, kStepOff, f.point, f.normal, nullptr, f.binormal,
                                        nullptr, nullptr));
    f.binormal.Unitize();
    return f;
}

bool InInfiniteRegion(const IwEdgeuse* use) {
    return use->GetShell()->GetRegion() == use->GetShell()->GetBrep()->GetInfiniteRegion();
}

}  // namespace

IwEdgeuse* kglIwFindRadialEdgeuse(IwEdge* edge) {
    if (edge->IsLamina()) return nullptr;
    IwEdgeuse* e = edge->GetPrimaryEdgeuse();
    IwEdgeuse* m = e->GetMate();
    if (!m) return nullptr;
    bool sideTest = e->GetShell()->GetRegion() == m->GetShell()->GetRegion();
    if (sideTest) {
        // Both sides bound one region, as on a sheet: take the side that runs with the edge.
        if (e->GetOrientation() == IW_OT_OPPOSITE) e = m;
    } else {
        // A solid: the side inside, running with the edge.
        if (InInfiniteRegion(e)) e = e->GetMate();
        if (e->GetOrientation() == IW_OT_OPPOSITE) e = e->GetRadial();
        if (InInfiniteRegion(e) || e->GetOrientation() == IW_OT_OPPOSITE) return nullptr;
    }
    IwEdgeuse* r = e->GetRadial();
    double t = edge->GetInterval().Evaluate(kEdgePosition);
    Frame fe = OnEdge(e, t), fr = OnEdge(r, t);
    if (std::fabs(Dot(fe.binormal, fr.normal)) < kTangentLimit ||
        std::fabs(Dot(fe.normal, fr.binormal)) < kTangentLimit)
        return nullptr;
    if (!sideTest) return e;

    // On a sheet the fillet goes on the side where the two faces turn away from each other.
    Frame pe = SteppedOff(e, t), pr = SteppedOff(r, t);
    IwVector3d v{pr.point.x - pe.point.x, pr.point.y - pe.point.y, pr.point.z - pe.point.z};
    v.Unitize();
    double d1 = Dot(v, pe.binormal);
    double d2 = -Dot(v, pr.binormal);
    if (d1 < 0 && d2 < 0) {
        IwEdgeuse* mate = e->GetMate();
        return mate->GetOrientation() == IW_OT_OPPOSITE ? mate->GetRadial() : mate;
    }
    return e;
}
