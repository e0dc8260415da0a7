// The bound of the engine's topology check: the pairs of edges its wire checks intersect,
// against the number of distinct sub-shapes of the shape.
#include "kits/pk/pk_budget.h"

#include <TopoDS_Iterator.hxx>

#include <unordered_set>
#include <vector>

namespace pk {
namespace {

// Edge pairs per distinct sub-shape, and beyond them, that the check may intersect: far more
// than the wires of bodies this kernel makes or reads from other modellers ever need.
constexpr size_t kPairsPerShape = 256, kPairs = size_t(4) << 20;

}  // namespace

bool CheckWithinBounds(const TopoDS_Shape& root)
{
    std::unordered_set<const TopoDS_TShape*> seen{root.TShape().get()};
    std::vector<TopoDS_Shape> stack{root};
    size_t pairs = 0;
    while (!stack.empty()) {
        const TopoDS_Shape s = stack.back();
        stack.pop_back();
        size_t edges = 0;
        for (TopoDS_Iterator it(s, false, false); it.More(); it.Next()) {
            edges += it.Value().ShapeType() == TopAbs_EDGE;
            if (seen.insert(it.Value().TShape().get()).second)
                stack.push_back(it.Value());
        }
        if (s.ShapeType() == TopAbs_WIRE)
            pairs += edges * edges;
    }
    return pairs <= kPairsPerShape * seen.size() + kPairs;
}

}  // namespace pk
