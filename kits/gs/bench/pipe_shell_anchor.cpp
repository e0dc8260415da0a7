// The engine's pipe shell run directly for the rail sweep benchmark.
#include "kits/gs/bench/pipe_shell_anchor.h"
#include "kits/gs/bench/occt_curve.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Wire.hxx>

namespace gs_pipe_shell_anchor {

// Holds the two wires that Make builds once, so each Sweep repetition times only the pipe shell
// and not the curve or wire construction.
struct Pipe {
    TopoDS_Wire profile, spine;
};

namespace {

// Wraps the single edge on the curve from gs_anchor::OcctCurve into a one-edge wire, the form the
// pipe shell takes for both spine and profile.
TopoDS_Wire WireOn(const double* xyzw, int n, const double* knots, int order) {
    return BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gs_anchor::OcctCurve(xyzw, n, knots, order)).Edge()).Wire();
}

}  // namespace

Pipe* Make(const double* profileXyzw, int profileCount, const double* profileKnots, int profileOrder,
           const double* spineXyzw, int spineCount, const double* spineKnots, int spineOrder) {
    // The caller owns the returned pipe and releases it with Free.
    return new Pipe{WireOn(profileXyzw, profileCount, profileKnots, profileOrder),
                    WireOn(spineXyzw, spineCount, spineKnots, spineOrder)};
}

void Free(Pipe* pipe) {
    delete pipe;
}

int Sweep(const Pipe* pipe, int reps) {
    int faces = 0;
    for (int r = 0; r < reps; r++) {
        BRepOffsetAPI_MakePipeShell shell(pipe->spine);
        // False selects the corrected Frenet trihedron rather than the plain Frenet one.
        shell.SetMode(Standard_False);
        // Without contact and without correction the profile is swept where it lies, neither moved
        // onto the spine nor turned square to it.
        shell.Add(pipe->profile, Standard_False, Standard_False);
        shell.Build();
        // A failed build adds nothing, and the count is not reset per repetition, so the result is
        // the faces summed over the successful builds.
        if (!shell.IsDone()) continue;
        for (TopExp_Explorer it(shell.Shape(), TopAbs_FACE); it.More(); it.Next()) faces++;
    }
    return faces;
}

}  // namespace gs_pipe_shell_anchor
