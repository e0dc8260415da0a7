// The unite boolean: the engine's history becomes tag continuity, and a result that falls apart
// into pieces touching nowhere answers each piece as a body of its own.
#include <algorithm>
#include <cmath>
#include <numeric>

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRep_Builder.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_DataMapOfShapeInteger.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>

#include "kits/pk/pk_occt.h"

namespace pk {
namespace {

// The shapes a result holds, compounds opened.
void Members(const TopoDS_Shape& shape, std::vector<TopoDS_Shape>& out)
{
    if (shape.ShapeType() != TopAbs_COMPOUND) {
        out.push_back(shape);
        return;
    }
    for (TopoDS_Iterator it(shape); it.More(); it.Next())
        Members(it.Value(), out);
}

// The result as pieces that share no vertex with each other, in the order of their first
// member; a result of one piece stays as the engine gave it.
std::vector<TopoDS_Shape> ConnectedPieces(const TopoDS_Shape& result)
{
    std::vector<TopoDS_Shape> members;
    Members(result, members);
    std::vector<size_t> parent(members.size());
    std::iota(parent.begin(), parent.end(), size_t(0));
    auto root = [&](size_t i) {
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    };
    TopTools_DataMapOfShapeInteger firstHolder;
    for (size_t i = 0; i < members.size(); ++i)
        for (TopExp_Explorer ex(members[i], TopAbs_VERTEX); ex.More(); ex.Next()) {
            if (const int* j = firstHolder.Seek(ex.Current()))
                parent[root(i)] = root(size_t(*j));
            else
                firstHolder.Bind(ex.Current(), int(i));
        }
    std::vector<size_t> roots;
    for (size_t i = 0; i < members.size(); ++i)
        if (std::find(roots.begin(), roots.end(), root(i)) == roots.end())
            roots.push_back(root(i));
    if (roots.size() < 2)
        return {result};
    BRep_Builder builder;
    std::vector<TopoDS_Shape> pieces;
    for (size_t r : roots) {
        TopoDS_Compound piece;
        builder.MakeCompound(piece);
        for (size_t i = 0; i < members.size(); ++i)
            if (root(i) == r)
                builder.Add(piece, members[i]);
        pieces.push_back(piece);
    }
    return pieces;
}

// The first piece holding what became of one of the body's sub-shapes, or -1 when the
// result holds none of them (a body swallowed whole).
int PieceOf(const BodyData& body, const std::vector<TopTools_IndexedMapOfShape>& pieceShapes,
            const Handle(BRepTools_History)& history)
{
    for (TopAbs_ShapeEnum type : {TopAbs_FACE, TopAbs_EDGE, TopAbs_VERTEX})
        for (TopExp_Explorer ex(body.shape, type); ex.More(); ex.Next()) {
            TopTools_ListOfShape images = history->Modified(ex.Current());
            if (images.IsEmpty() && !history->IsRemoved(ex.Current()))
                images.Append(ex.Current());
            for (const TopoDS_Shape& image : images)
                for (size_t p = 0; p < pieceShapes.size(); ++p)
                    if (pieceShapes[p].Contains(image))
                        return int(p);
        }
    return -1;
}

// Each piece goes to the first input (the target, then the tools) that reaches it and takes
// the others that reach it with it; bodies swallowed whole go with the target. A piece that no
// input is left to carry becomes a new body. Answers the bodies, the target first.
std::vector<PK_BODY_t> RebuildPieces(const std::vector<PK_BODY_t>& inputs, const TopoDS_Shape& result,
                                     const Handle(BRepTools_History)& history,
                                     std::vector<PK_TOPOL_track_record_t>& records)
{
    std::vector<TopoDS_Shape> pieces = ConnectedPieces(result);
    std::vector<TopTools_IndexedMapOfShape> pieceShapes(pieces.size());
    for (size_t p = 0; p < pieces.size(); ++p)
        TopExp::MapShapes(pieces[p], pieceShapes[p]);
    std::vector<PK_BODY_t> carrier(pieces.size(), 0);
    std::vector<std::vector<PK_BODY_t>> joining(pieces.size());
    int targetPiece = 0;
    for (size_t i = 0; i < inputs.size(); ++i) {
        int p = PieceOf(*Body(inputs[i]), pieceShapes, history);
        if (p < 0)
            p = targetPiece;
        if (i == 0)
            targetPiece = p;
        if (carrier[size_t(p)])
            joining[size_t(p)].push_back(inputs[i]);
        else
            carrier[size_t(p)] = inputs[i];
    }
    std::vector<PK_BODY_t> answered;
    for (PK_BODY_t input : inputs) {
        size_t p = size_t(std::find(carrier.begin(), carrier.end(), input) - carrier.begin());
        if (p == carrier.size())
            continue;
        std::vector<PK_TOPOL_track_record_t> made = RebuildBody(input, joining[p], pieces[p], history);
        records.insert(records.end(), made.begin(), made.end());
        answered.push_back(input);
    }
    for (size_t p = 0; p < pieces.size(); ++p)
        if (!carrier[p])
            answered.push_back(RegisterBody(pieces[p]));
    return answered;
}

}  // namespace

}  // namespace pk

using namespace pk;

void PK_boolean_r_f(PK_boolean_r_t* results)
{
    if (!results)
        return;
    PK_MEMORY_free(results->bodies);
    *results = PK_boolean_r_t{};
}

PK_ERROR_code_t PK_BODY_boolean_2(PK_BODY_t target, int n_tools, const PK_BODY_t* tools,
                                  const PK_BODY_boolean_o_t* options, PK_TOPOL_track_r_t* tracking,
                                  PK_boolean_r_t* results)
{
    const char* name = "PK_BODY_boolean_2";
    PK_ENTRY(name);
    if (tracking)
        *tracking = PK_TOPOL_track_r_t{};
    if (results)
        *results = PK_boolean_r_t{};
    if (!options || (options->o_t_version != 1 && options->o_t_version != 17) || options->function != PK_boolean_unite_c ||
        n_tools < 1 || !tools || (options->o_t_version == 17 && !std::isfinite(options->tolerance)))
        return Fail(name, PK_ERROR_bad_value);
    BodyData* t = Body(target);
    if (!t)
        return Fail(name, PK_ERROR_wrong_class, target);
    TopTools_ListOfShape arguments, toolShapes;
    arguments.Append(t->shape);
    std::vector<PK_BODY_t> inputs{target};
    inputs.insert(inputs.end(), tools, tools + n_tools);
    for (PK_BODY_t tool : std::vector<PK_BODY_t>(tools, tools + n_tools)) {
        BodyData* b = Body(tool);
        if (!b || std::count(inputs.begin(), inputs.end(), tool) > 1)
            return Fail(name, PK_ERROR_wrong_class, tool);
        toolShapes.Append(b->shape);
    }
    std::vector<PK_BODY_t> answered;
    PK_ERROR_code_t code = Guard(name, PK_ERROR_boolean_failed, [&]() -> PK_ERROR_code_t {
        BRepAlgoAPI_Fuse fuse;
        fuse.SetArguments(arguments);
        fuse.SetTools(toolShapes);
        fuse.SetRunParallel(false);
        if (options->o_t_version == 17 && options->tolerance > 0)
            fuse.SetFuzzyValue(options->tolerance);
        fuse.Build();
        if (!fuse.IsDone() || fuse.HasErrors())
            return Fail(name, PK_ERROR_boolean_failed, target);
        std::vector<PK_TOPOL_track_record_t> records;
        answered = RebuildPieces(inputs, fuse.Shape(), fuse.History(), records);
        HandOut(records, tracking);
        return PK_ERROR_no_errors;
    });
    if (code || !results)
        return code;
    code = HandList(name, answered, &results->n_bodies, &results->bodies);
    if (code)
        PK_TOPOL_track_r_f(tracking);  // a failed call hands out nothing
    return code;
}
