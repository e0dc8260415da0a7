// The void inside a closed sheet and its making solid, and sewing: sheets are sewn into shells
// (closed ones into solids) whose tags continue those of the sheets.
#include <algorithm>
#include <cmath>
#include <map>

#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepLib.hxx>
#include <BRep_Tool.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>

#include "kits/pk/pk_occt.h"

namespace pk {
namespace {

const int kRegion = KindOf(PK_CLASS_region);

// An edge that bounds a single face, seams and collapsed edges aside.
bool IsFreeEdge(const TopoDS_Edge& edge, const TopTools_ListOfShape& around)
{
    if (BRep_Tool::Degenerated(edge) || around.Extent() >= 2)
        return false;
    return !(around.Extent() == 1 && BRep_Tool::IsClosed(edge, TopoDS::Face(around.First())));
}

// No edge bounds a single face.
bool IsClosedShell(const TopoDS_Shape& shell)
{
    TopTools_IndexedDataMapOfShapeListOfShape faces;
    TopExp::MapShapesAndAncestors(shell, TopAbs_EDGE, TopAbs_FACE, faces);
    if (faces.IsEmpty())
        return false;
    for (int i = 1; i <= faces.Extent(); ++i)
        if (IsFreeEdge(TopoDS::Edge(faces.FindKey(i)), faces(i)))
            return false;
    return true;
}

// The single shell of a sheet body, or null.
TopoDS_Shell SheetShell(const BodyData& b)
{
    if (b.maps[kRegion].Extent() != 0)
        return TopoDS_Shell();
    TopTools_IndexedMapOfShape shells;
    TopExp::MapShapes(b.shape, TopAbs_SHELL, shells);
    return shells.Extent() == 1 ? TopoDS::Shell(shells(1)) : TopoDS_Shell();
}

TopoDS_Solid OutwardSolid(const TopoDS_Shell& shell)
{
    TopoDS_Solid solid = BRepBuilderAPI_MakeSolid(shell).Solid();
    BRepLib::OrientClosedSolid(solid);
    return solid;
}

// What sewing made of each face, edge and vertex of the bodies it changed. Each is asked of the
// engine once: an asking replays the engine's replacements below the shape.
Handle(BRepTools_History) SewingHistory(const BRepBuilderAPI_Sewing& sew, const std::vector<PK_BODY_t>& bodies)
{
    Handle(BRepTools_History) history = new BRepTools_History;
    for (PK_BODY_t body : bodies)
        AddModified(*Body(body), [&](const TopoDS_Shape& old) { return sew.ModifiedSubShape(old); }, *history);
    return history;
}

// The faces of a sewn body along the edges sewing found nothing to join to, in the body's face
// order; none when the body closes.
std::vector<PK_FACE_t> FacesLeftOpen(PK_BODY_t body)
{
    const BodyData* b = Body(body);
    TopTools_IndexedDataMapOfShapeListOfShape faces;
    TopExp::MapShapesAndAncestors(b->shape, TopAbs_EDGE, TopAbs_FACE, faces);
    std::vector<bool> open(b->tags[kFace].size(), false);
    for (int i = 1; i <= faces.Extent(); ++i)
        if (IsFreeEdge(TopoDS::Edge(faces.FindKey(i)), faces(i)))
            for (const TopoDS_Shape& face : faces(i))
                if (int at = b->maps[kFace].FindIndex(face))
                    open[size_t(at) - 1] = true;
    std::vector<PK_FACE_t> left;
    for (size_t f = 0; f < open.size(); ++f)
        if (open[f])
            left.push_back(b->tags[kFace][f]);
    return left;
}

// The problem groups of a sewing for its caller: a group of the faces left open for each sewn
// body that does not close. A group the memory entries cannot hold fails the whole list.
PK_ERROR_code_t HandProblems(const char* name, const std::vector<PK_BODY_t>& sewn, int* n_problems,
                             PK_BODY_problem_group_t** problems)
{
    std::vector<PK_BODY_problem_group_t> groups;
    bool full = false;
    for (PK_BODY_t body : sewn) {
        std::vector<PK_FACE_t> left = FacesLeftOpen(body);
        if (left.empty())
            continue;
        PK_BODY_problem_group_t group{PK_BODY_sew_problem_open_c, int(left.size()), CopyOut(left)};
        full = full || !group.entities;
        groups.push_back(group);
    }
    PK_ERROR_code_t code = full ? Fail(name, PK_ERROR_memory_full) : HandList(name, groups, n_problems, problems);
    if (code)
        for (PK_BODY_problem_group_t& group : groups)
            PK_MEMORY_free(group.entities);
    return code;
}

}  // namespace

PK_ENTITY_t VoidRegion(PK_BODY_t body)
{
    BodyData* b = Body(body);
    TopoDS_Shell shell = b ? SheetShell(*b) : TopoDS_Shell();
    if (shell.IsNull() || !IsClosedShell(shell))
        return 0;
    for (PK_ENTITY_t member : MembersOf(body)) {
        Entity* e = Find(member);
        if (e->cls == PK_CLASS_region && static_cast<TopolData*>(e->data.get())->shape.IsSame(shell))
            return member;
    }
    auto data = std::make_unique<TopolData>();
    data->shape = shell;
    return NewEntity(PK_CLASS_region, std::move(data), body);
}

}  // namespace pk

using namespace pk;

PK_ERROR_code_t PK_REGION_make_solid(PK_ENTITY_t region)
{
    const char* name = "PK_REGION_make_solid";
    PK_ENTRY(name);
    Entity* e = Find(region);
    if (!e || e->cls != PK_CLASS_region)
        return Fail(name, PK_ERROR_wrong_class, region);
    PK_BODY_t body = e->owner;
    BodyData* b = Body(body);
    if (b && b->maps[kRegion].FindIndex(static_cast<TopolData*>(e->data.get())->shape))
        return PK_ERROR_no_errors;  // already solid
    if (!b || VoidRegion(body) != region)
        return Fail(name, PK_ERROR_bad_value, region);
    return Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
        TopoDS_Solid solid = OutwardSolid(SheetShell(*b));
        std::vector<PK_TOPOL_track_record_t> records = RebuildBody(body, {}, solid, nullptr);
        HandOut(records, nullptr);
        // The void keeps its tag as the solid region.
        BodyData* rebuilt = Body(body);
        RemoveEntity(rebuilt->tags[kRegion][0], false);
        rebuilt->tags[kRegion][0] = region;
        static_cast<TopolData*>(Find(region)->data.get())->shape = rebuilt->maps[kRegion](1);
        return PK_ERROR_no_errors;
    });
}

PK_ERROR_code_t PK_BODY_sew_bodies(int n_bodies, const PK_BODY_t* bodies, double tolerance,
                                   const PK_BODY_sew_bodies_o_t* options, int* n_sewn, PK_BODY_t** sewn,
                                   int* n_unsewn, PK_BODY_t** unsewn, int* n_problems,
                                   PK_BODY_problem_group_t** problems)
{
    const char* name = "PK_BODY_sew_bodies";
    PK_ENTRY(name);
    *n_sewn = *n_unsewn = *n_problems = 0;
    *sewn = *unsewn = nullptr;
    *problems = nullptr;
    if (n_bodies < 1 || !bodies || !options || options->o_t_version != 7 || !(tolerance > 0) ||
        !std::isfinite(tolerance))
        return Fail(name, PK_ERROR_bad_value);
    std::vector<PK_BODY_t> inputs(bodies, bodies + n_bodies);
    for (PK_BODY_t body : inputs)
        if (!Body(body) || std::count(inputs.begin(), inputs.end(), body) > 1)
            return Fail(name, PK_ERROR_wrong_class, body);
    std::vector<PK_BODY_t> sewnBodies, unsewnBodies;
    PK_ERROR_code_t code = Guard(name, PK_ERROR_sew_failed, [&]() -> PK_ERROR_code_t {
        BRepBuilderAPI_Sewing sew(tolerance);
        for (PK_BODY_t body : inputs)
            sew.Add(Body(body)->shape);
        sew.Perform();
        TopoDS_Shape result = sew.SewedShape();
        if (result.IsNull())
            return Fail(name, PK_ERROR_sew_failed);
        // The pieces of the result (shells, and faces sewn to nothing) and the bodies whose
        // first face went into each.
        std::vector<TopoDS_Shape> pieces;
        for (TopExp_Explorer ex(result, TopAbs_SHELL); ex.More(); ex.Next())
            pieces.push_back(ex.Current());
        for (TopExp_Explorer ex(result, TopAbs_FACE, TopAbs_SHELL); ex.More(); ex.Next())
            pieces.push_back(ex.Current());
        std::vector<TopTools_IndexedMapOfShape> pieceFaces(pieces.size());
        for (size_t p = 0; p < pieces.size(); ++p)
            TopExp::MapShapes(pieces[p], TopAbs_FACE, pieceFaces[p]);
        std::map<size_t, std::vector<PK_BODY_t>> contributors;
        for (PK_BODY_t body : inputs) {
            TopExp_Explorer first(Body(body)->shape, TopAbs_FACE);
            if (!first.More()) {
                unsewnBodies.push_back(body);
                continue;
            }
            TopoDS_Shape face = sew.IsModifiedSubShape(first.Current()) ? sew.ModifiedSubShape(first.Current()) : first.Current();
            size_t p = 0;
            while (p < pieces.size() && !pieceFaces[p].Contains(face))
                ++p;
            if (p == pieces.size())
                unsewnBodies.push_back(body);
            else
                contributors[p].push_back(body);
        }
        Handle(BRepTools_History) history = SewingHistory(sew, inputs);
        for (auto& [p, group] : contributors) {
            if (group.size() < 2) {
                unsewnBodies.push_back(group[0]);
                continue;
            }
            TopoDS_Shape shape = pieces[p];
            if (options->make_solids && shape.ShapeType() == TopAbs_SHELL && IsClosedShell(shape))
                shape = OutwardSolid(TopoDS::Shell(shape));
            std::vector<PK_TOPOL_track_record_t> records =
                RebuildBody(group[0], std::vector<PK_BODY_t>(group.begin() + 1, group.end()), shape, history);
            HandOut(records, nullptr);
            sewnBodies.push_back(group[0]);
        }
        return PK_ERROR_no_errors;
    });
    if (code)
        return code;
    std::sort(unsewnBodies.begin(), unsewnBodies.end(), [&](PK_BODY_t a, PK_BODY_t b) {
        return std::find(inputs.begin(), inputs.end(), a) < std::find(inputs.begin(), inputs.end(), b);
    });
    PK_ERROR_code_t listed = HandList(name, sewnBodies, n_sewn, sewn);
    if (!listed)
        listed = HandList(name, unsewnBodies, n_unsewn, unsewn);
    if (!listed)
        listed = HandProblems(name, sewnBodies, n_problems, problems);
    if (listed) {
        // A failed call hands out nothing: the lists made before the failure go back.
        PK_MEMORY_free(*sewn);
        PK_MEMORY_free(*unsewn);
        *n_sewn = *n_unsewn = 0;
        *sewn = *unsewn = nullptr;
    }
    return listed;
}
