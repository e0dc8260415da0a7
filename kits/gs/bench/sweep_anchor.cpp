// The engine's revolution and draft run directly for the sweep benchmarks.
#include "kits/gs/bench/sweep_anchor.h"
#include "kits/gs/bench/occt_curve.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepOffsetAPI_MakeDraft.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax1.hxx>

#include <cmath>

namespace gs_sweep_anchor {

// Both profile forms are held as one wire, so Revolve and Draft treat a curve edge and a polygon
// alike.
struct Profile {
    TopoDS_Wire wire;
};

namespace {

int Faces(const TopoDS_Shape& shape) {
    int n = 0;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) n++;
    return n;
}

}  // namespace

Profile* MakeCurve(const double* xyzw, int n, const double* knots, int order) {
    auto* p = new Profile;
    // The single B-spline edge becomes a one-edge wire; the caller owns the result and releases it
    // with Free.
    p->wire = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gs_anchor::OcctCurve(xyzw, n, knots, order)).Edge()).Wire();
    return p;
}

Profile* MakePolygon(const double* xyz, int n) {
    BRepBuilderAPI_MakePolygon polygon;
    for (int i = 0; i < n; i++) polygon.Add(gp_Pnt(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]));
    // Close adds the side from the last point back to the first, so n points give n edges.
    polygon.Close();
    return new Profile{polygon.Wire()};
}

void Free(Profile* profile) {
    delete profile;
}

int Revolve(const Profile* profile, int reps) {
    // Faces are summed over all repetitions, so the result grows with reps.
    int faces = 0;
    for (int r = 0; r < reps; r++) {
        BRepPrimAPI_MakeRevol revol(profile->wire, gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 2 * M_PI);
        faces += Faces(revol.Shape());
    }
    return faces;
}

int Draft(const Profile* profile, double length, double draftDeg, int reps) {
    int faces = 0;
    const double angle = draftDeg * M_PI / 180;
    for (int r = 0; r < reps; r++) {
        BRepOffsetAPI_MakeDraft draft(profile->wire, gp_Dir(0, 0, 1), angle);
        // The length is divided by the cosine of the draft angle: at 0 degrees the value passed is
        // the length itself, at 60 degrees twice the length.
        draft.Perform(length / std::cos(angle));
        // A failed draft adds nothing; only the shell of a finished draft is counted.
        if (draft.IsDone()) faces += Faces(draft.Shell());
    }
    return faces;
}

}  // namespace gs_sweep_anchor
