// Shapes read from bytes that anybody may have written: the engine reads them only after they
// pass the scan, stops at the first value a cut stream lacks and within work bounded by the size
// of the bytes, and what it makes must be a shape every later walk can finish.
#include <BRepCheck_Analyzer.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <BinTools.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>

#include <cmath>
#include <deque>
#include <mutex>
#include <sstream>
#include <unordered_set>
#include <vector>

#include "kits/pk/pk_budget.h"
#include "kits/pk/pk_shape_scan.h"
#include "kits/pk/pk_stream.h"

namespace pk {
namespace {

// Steps of the engine's progress per byte of the shape beyond which its reading is taken for
// runaway: a shape this kernel writes needs far fewer.
constexpr size_t kStepsPerByte = 4, kSteps = 4096;

bool FinitePoint(const gp_Pnt& p) { return std::isfinite(p.X()) && std::isfinite(p.Y()) && std::isfinite(p.Z()); }

// What a shape's own record must hold for the kernel to work on it: finite tolerances and
// points, a surface (or a triangulation) on every face, a curve on every edge that is not
// degenerate.
bool SoundRecord(const TopoDS_Shape& s)
{
    switch (s.ShapeType()) {
    case TopAbs_VERTEX: {
        const TopoDS_Vertex& v = TopoDS::Vertex(s);
        return std::isfinite(BRep_Tool::Tolerance(v)) && BRep_Tool::Tolerance(v) >= 0 && FinitePoint(BRep_Tool::Pnt(v));
    }
    case TopAbs_EDGE: {
        const TopoDS_Edge& e = TopoDS::Edge(s);
        if (!std::isfinite(BRep_Tool::Tolerance(e)) || BRep_Tool::Tolerance(e) < 0)
            return false;
        TopLoc_Location at;
        return BRep_Tool::Degenerated(e) || BRep_Tool::IsGeometric(e) || !BRep_Tool::Polygon3D(e, at).IsNull();
    }
    case TopAbs_FACE: {
        const TopoDS_Face& f = TopoDS::Face(s);
        TopLoc_Location at;
        return std::isfinite(BRep_Tool::Tolerance(f)) && BRep_Tool::Tolerance(f) >= 0 &&
               (!BRep_Tool::Surface(f, at).IsNull() || !BRep_Tool::Triangulation(f, at).IsNull());
    }
    default:
        return true;
    }
}

// Every distinct sub-shape has a sound record; the scan bounded how many there are.
bool SoundRecords(const TopoDS_Shape& root)
{
    std::unordered_set<const TopoDS_TShape*> seen{root.TShape().get()};
    std::vector<TopoDS_Shape> stack{root};
    while (!stack.empty()) {
        const TopoDS_Shape s = stack.back();
        stack.pop_back();
        if (!SoundRecord(s))
            return false;
        for (TopoDS_Iterator it(s, false, false); it.More(); it.Next())
            if (seen.insert(it.Value().TShape().get()).second)
                stack.push_back(it.Value());
    }
    return true;
}

// The shape sections whose shapes passed the check lately, by their form and bytes: the same
// bytes make the same shape, whose check comes out the same, so a part received again (a model
// opened again, a part file read back) is not checked again. The newest are kept, within a
// bound on the bytes held.
struct CheckedSections {
    static constexpr size_t kHeld = size_t(64) << 20;
    std::mutex mutex;
    std::unordered_set<std::string> keys;
    std::deque<const std::string*> order;  // oldest first
    size_t held = 0;
};

// Never destroyed, as the kernel's session: receives may run until the process ends.
CheckedSections& Checked()
{
    static CheckedSections& checked = *new CheckedSections;
    return checked;
}

std::string SectionKey(const std::string& bytes, StreamForm form)
{
    return (form == StreamForm::binary ? 'b' : 't') + bytes;
}

bool PassedBefore(const std::string& key)
{
    CheckedSections& c = Checked();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.keys.count(key) != 0;
}

void RememberPassed(std::string key)
{
    CheckedSections& c = Checked();
    if (key.size() > c.kHeld)
        return;
    std::lock_guard<std::mutex> lock(c.mutex);
    while (!c.order.empty() && c.held + key.size() > c.kHeld) {
        c.held -= c.order.front()->size();
        c.keys.erase(*c.order.front());
        c.order.pop_front();
    }
    const auto [at, added] = c.keys.insert(std::move(key));
    if (added) {
        c.held += at->size();
        c.order.push_back(&*at);
    }
}

}  // namespace

TopoDS_Shape ReadShape(const std::string& bytes, StreamForm form)
{
    if (!ScanShape(bytes, form))
        return {};
    std::istringstream in(bytes);
    // A cut stream stops the engine at the first value it lacks, instead of letting it take the
    // last value read for every one that follows.
    in.exceptions(std::ios::failbit | std::ios::badbit);
    Handle(WorkBudget) budget = new WorkBudget(kStepsPerByte * bytes.size() + kSteps);
    TopoDS_Shape shape;
    try {
        if (form == StreamForm::binary)
            BinTools::Read(shape, in, budget->Start());
        else
            BRepTools::Read(shape, in, BRep_Builder(), budget->Start());
    } catch (const std::ios_base::failure&) {
        return {};
    }
    if (shape.IsNull() || budget->Spent() || !SoundRecords(shape))
        return {};
    return shape;
}

TopoDS_Shape ReadCheckedShape(const std::string& bytes, StreamForm form)
{
    TopoDS_Shape shape = ReadShape(bytes, form);
    std::string key = SectionKey(bytes, form);
    if (shape.IsNull() || PassedBefore(key))
        return shape;
    if (!CheckWithinBounds(shape) || !BRepCheck_Analyzer(shape, Standard_False).IsValid())
        return {};
    RememberPassed(std::move(key));
    return shape;
}

}  // namespace pk
