// Separating a body into its disjoint lumps, each a new body of its own.
#include <vector>

#include <BRepBuilderAPI_Copy.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include "kits/pk/pk_occt.h"

using namespace pk;

namespace {

// The solids, then the shells no solid holds, then the faces no shell holds, in exploration
// order.
std::vector<TopoDS_Shape> Lumps(const TopoDS_Shape& shape)
{
    std::vector<TopoDS_Shape> lumps;
    TopTools_IndexedMapOfShape held;
    for (TopAbs_ShapeEnum type : {TopAbs_SOLID, TopAbs_SHELL, TopAbs_FACE}) {
        for (TopExp_Explorer part(shape, type); part.More(); part.Next()) {
            if (held.Contains(part.Current()))
                continue;
            lumps.push_back(part.Current());
            TopExp::MapShapes(part.Current(), TopAbs_SHELL, held);
            TopExp::MapShapes(part.Current(), TopAbs_FACE, held);
        }
    }
    return lumps;
}

void DeleteBodies(const std::vector<PK_BODY_t>& bodies)
{
    if (!bodies.empty())
        PK_ENTITY_delete(int(bodies.size()), bodies.data());
}

}  // namespace

PK_ERROR_code_t PK_BODY_disjoin(PK_BODY_t body, int* n_bodies, PK_BODY_t** bodies)
{
    const char* name = "PK_BODY_disjoin";
    PK_ENTRY(name);
    *n_bodies = 0;
    *bodies = nullptr;
    BodyData* b = Body(body);
    if (!b)
        return Fail(name, PK_ERROR_wrong_class, body);
    std::vector<PK_BODY_t> made;
    const PK_ERROR_code_t code = Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
        // Each lump is copied so that no two bodies share the engine's topology.
        for (const TopoDS_Shape& lump : Lumps(b->shape))
            made.push_back(RegisterBody(BRepBuilderAPI_Copy(lump, true, false).Shape()));
        return PK_ERROR_no_errors;
    });
    if (code == PK_ERROR_no_errors && HandList(name, made, n_bodies, bodies) == PK_ERROR_no_errors)
        return PK_ERROR_no_errors;
    DeleteBodies(made);
    return code ? code : PK_ERROR_memory_full;
}
