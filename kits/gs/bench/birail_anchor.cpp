// The engine's pipe shell along a spine and an auxiliary spine, run directly for the birail
// benchmark.
#include "kits/gs/bench/birail_anchor.h"
#include "kits/gs/bench/occt_curve.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepFill_TypeOfContact.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Wire.hxx>

namespace gs_birail_anchor {

// The three wires are built once in Make, so Sweep times only the pipe shell; the caller owns the
// object until Free.
struct Rails {
    TopoDS_Wire profile, spine, auxiliary;
};

namespace {

// The curve's whole B-spline becomes one edge, and that edge alone makes the wire.
TopoDS_Wire BirailWire(const Curve& c) {
    return BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gs_anchor::OcctCurve(c.xyzw, c.n, c.knots, c.order)).Edge())
        .Wire();
}

}  // namespace

Rails* Make(const Curve& profile, const Curve& rail1, const Curve& rail2) {
    return new Rails{BirailWire(profile), BirailWire(rail1), BirailWire(rail2)};
}

void Free(Rails* rails) {
    delete rails;
}

int Sweep(const Rails* rails, int reps) {
    int faces = 0;
    for (int r = 0; r < reps; r++) {
        // A new builder each rep, so no run reuses the previous one's result.
        BRepOffsetAPI_MakePipeShell pipe(rails->spine);
        // Standard_True asks for curvilinear equivalence between spine and auxiliary spine;
        // BRepFill_NoContact lets the profile stay clear of the auxiliary spine.
        pipe.SetMode(rails->auxiliary, Standard_True, BRepFill_NoContact);
        pipe.Add(rails->profile);
        pipe.Build();
        // A failed build adds no faces; the count runs over all reps.
        if (!pipe.IsDone()) continue;
        for (TopExp_Explorer it(pipe.Shape(), TopAbs_FACE); it.More(); it.Next()) faces++;
    }
    return faces;
}

}  // namespace gs_birail_anchor
