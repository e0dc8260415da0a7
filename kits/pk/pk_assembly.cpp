// Assemblies and their instances, and the transforms that place them.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gp_Ax1.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include "kits/pk/pk_occt.h"
#include "kits/pk/pk_part.h"

namespace pk {
namespace {

bool Finite(const PK_VECTOR_t& v)
{
    return std::isfinite(v.coord[0]) && std::isfinite(v.coord[1]) && std::isfinite(v.coord[2]);
}

PK_TRANSF_t NewTransf(const gp_Trsf& trsf, PK_ENTITY_t owner)
{
    auto data = std::make_unique<TransfData>();
    data->trsf = trsf;
    return NewEntity(PK_CLASS_transf, std::move(data), owner);
}

gp_Trsf TrsfOf(PK_TRANSF_t transf)
{
    auto* t = FindData<TransfData>(transf, PK_CLASS_transf);
    return t ? t->trsf : gp_Trsf();
}

}  // namespace
}  // namespace pk

using namespace pk;

// Checks every input before touching *transf, so a failure here leaves *transf as the caller had
// it. The angle goes straight to gp_Trsf::SetRotation, which takes radians.
PK_ERROR_code_t PK_TRANSF_create_rotation(const PK_VECTOR_t* position, const PK_VECTOR_t* axis, double angle,
                                          PK_TRANSF_t* transf)
{
    const char* name = "PK_TRANSF_create_rotation";
    PK_ENTRY(name);
    if (!transf || !position || !axis || !Finite(*position) || !Finite(*axis) || !std::isfinite(angle))
        return Fail(name, PK_ERROR_bad_value);
    *transf = 0;
    const double* d = axis->coord;
    // gp_Dir normalises the axis, so only its direction matters: (0,0,2) and (0,0,1) give the same
    // rotation. A near-zero axis has no direction and is rejected with bad_value.
    if (std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) < 1e-12)
        return Fail(name, PK_ERROR_bad_value);
    const double* p = position->coord;
    gp_Trsf trsf;
    trsf.SetRotation(gp_Ax1(gp_Pnt(p[0], p[1], p[2]), gp_Dir(d[0], d[1], d[2])), angle);
    *transf = NewTransf(trsf, 0);
    return PK_ERROR_no_errors;
}

// Reports wrong_class when transf isn't a transf entity, and bad_value when it is one but point or
// image is null.
PK_ERROR_code_t PK_TRANSF_apply(PK_TRANSF_t transf, const PK_VECTOR_t* point, PK_VECTOR_t* image)
{
    const char* name = "PK_TRANSF_apply";
    PK_ENTRY(name);
    auto* t = FindData<TransfData>(transf, PK_CLASS_transf);
    if (!t || !point || !image)
        return Fail(name, t ? PK_ERROR_bad_value : PK_ERROR_wrong_class, transf);
    // Transformed applies both the rotation and the translation part of the stored transform to
    // the point.
    gp_Pnt moved = gp_Pnt(point->coord[0], point->coord[1], point->coord[2]).Transformed(t->trsf);
    *image = PK_VECTOR_t{{moved.X(), moved.Y(), moved.Z()}};
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_ASSEMBLY_create_empty(PK_ASSEMBLY_t* assembly)
{
    PK_ENTRY("PK_ASSEMBLY_create_empty");
    *assembly = NewEntity(PK_CLASS_assembly, std::make_unique<AssemblyData>());
    return PK_ERROR_no_errors;
}

// The part may be a body or another assembly. The error names the assembly when the assembly is
// bad, and otherwise the part.
PK_ERROR_code_t PK_INSTANCE_create(PK_ASSEMBLY_t assembly, PK_PART_t part, PK_INSTANCE_t* instance)
{
    const char* name = "PK_INSTANCE_create";
    PK_ENTRY(name);
    *instance = 0;
    auto* a = FindData<AssemblyData>(assembly, PK_CLASS_assembly);
    Entity* p = Find(part);
    if (!a || !p || (p->cls != PK_CLASS_body && p->cls != PK_CLASS_assembly))
        return Fail(name, PK_ERROR_wrong_class, a ? part : assembly);
    auto data = std::make_unique<InstanceData>();
    data->assembly = assembly;
    data->part = part;
    *instance = NewEntity(PK_CLASS_instance, std::move(data), assembly);
    a->instances.push_back(*instance);
    return PK_ERROR_no_errors;
}

// Lists each distinct part once, in the order of its first instance. Instances whose part no
// longer resolves are skipped. For example, instances of A, B, A give [A, B].
PK_ERROR_code_t PK_ASSEMBLY_ask_parts(PK_ASSEMBLY_t assembly, int* n_parts, PK_PART_t** parts)
{
    const char* name = "PK_ASSEMBLY_ask_parts";
    PK_ENTRY(name);
    *n_parts = 0;
    if (parts)
        *parts = nullptr;
    auto* a = FindData<AssemblyData>(assembly, PK_CLASS_assembly);
    if (!a)
        return Fail(name, PK_ERROR_wrong_class, assembly);
    std::vector<PK_PART_t> list;
    for (PK_INSTANCE_t i : a->instances) {
        auto* inst = FindData<InstanceData>(i, PK_CLASS_instance);
        if (inst && Find(inst->part) && std::find(list.begin(), list.end(), inst->part) == list.end())
            list.push_back(inst->part);
    }
    return HandList(name, list, n_parts, parts);
}

PK_ERROR_code_t PK_INSTANCE_ask(PK_INSTANCE_t instance, PK_INSTANCE_sf_t* sf)
{
    const char* name = "PK_INSTANCE_ask";
    PK_ENTRY(name);
    auto* i = FindData<InstanceData>(instance, PK_CLASS_instance);
    if (!i || !sf)
        return Fail(name, i ? PK_ERROR_bad_value : PK_ERROR_wrong_class, instance);
    *sf = PK_INSTANCE_sf_t{i->assembly, i->part, i->transf};
    return PK_ERROR_no_errors;
}

// Hands out every instance tag in creation order through HandList, including repeats of the same
// part.
PK_ERROR_code_t PK_ASSEMBLY_ask_instances(PK_ASSEMBLY_t assembly, int* n_instances, PK_INSTANCE_t** instances)
{
    const char* name = "PK_ASSEMBLY_ask_instances";
    PK_ENTRY(name);
    if (!n_instances)
        return Fail(name, PK_ERROR_bad_value);
    *n_instances = 0;
    if (instances)
        *instances = nullptr;
    auto* a = FindData<AssemblyData>(assembly, PK_CLASS_assembly);
    if (!a)
        return Fail(name, PK_ERROR_wrong_class, assembly);
    return HandList(name, a->instances, n_instances, instances);
}

// Pre-multiplies each instance's placement by t, so t acts after the existing placement. With old
// = translate (1,0,0) and t = 90° about z through the origin, the origin goes to (1,0,0) and then
// to (0,1,0). An instance without a transf starts from identity through TrsfOf.
PK_ERROR_code_t PK_ASSEMBLY_transform(PK_ASSEMBLY_t assembly, PK_TRANSF_t transf)
{
    const char* name = "PK_ASSEMBLY_transform";
    PK_ENTRY(name);
    auto* a = FindData<AssemblyData>(assembly, PK_CLASS_assembly);
    auto* t = FindData<TransfData>(transf, PK_CLASS_transf);
    if (!a || !t)
        return Fail(name, PK_ERROR_wrong_class, a ? transf : assembly);
    for (PK_INSTANCE_t i : a->instances) {
        auto* instance = FindData<InstanceData>(i, PK_CLASS_instance);
        const PK_TRANSF_t old = instance->transf;
        // The old matrix is read before the new entity replaces it, and only then is the old tag
        // removed. Each call therefore gives every instance a new transf tag owned by the
        // assembly.
        instance->transf = NewTransf(t->trsf.Multiplied(TrsfOf(old)), assembly);
        if (old)
            RemoveEntity(old);
    }
    return PK_ERROR_no_errors;
}

// Fills a 4x4 homogeneous matrix. gp_Trsf::Value is 1-based and covers only the 3x4
// linear-plus-translation part, so the last row is written as 0 0 0 1.
PK_ERROR_code_t PK_TRANSF_ask(PK_TRANSF_t transf, PK_TRANSF_sf_t* sf)
{
    const char* name = "PK_TRANSF_ask";
    PK_ENTRY(name);
    auto* t = FindData<TransfData>(transf, PK_CLASS_transf);
    if (!t || !sf)
        return Fail(name, t ? PK_ERROR_bad_value : PK_ERROR_wrong_class, transf);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            sf->matrix[row][col] = t->trsf.Value(row + 1, col + 1);
    sf->matrix[3][0] = sf->matrix[3][1] = sf->matrix[3][2] = 0.0;
    sf->matrix[3][3] = 1.0;
    return PK_ERROR_no_errors;
}

// Returns parallel arrays with one entry per instance, so a part placed twice appears twice, each
// time beside that instance's own transf tag.
PK_ERROR_code_t PK_ASSEMBLY_ask_parts_transfs(PK_ASSEMBLY_t assembly, int* n_parts, PK_PART_t** parts,
                                              PK_TRANSF_t** transfs)
{
    const char* name = "PK_ASSEMBLY_ask_parts_transfs";
    PK_ENTRY(name);
    if (!n_parts || !parts || !transfs)
        return Fail(name, PK_ERROR_bad_value);
    *n_parts = 0;
    *parts = *transfs = nullptr;
    auto* a = FindData<AssemblyData>(assembly, PK_CLASS_assembly);
    if (!a)
        return Fail(name, PK_ERROR_wrong_class, assembly);
    std::vector<PK_PART_t> partList;
    std::vector<PK_TRANSF_t> transfList;
    for (PK_INSTANCE_t i : a->instances) {
        auto* instance = FindData<InstanceData>(i, PK_CLASS_instance);
        partList.push_back(instance->part);
        transfList.push_back(instance->transf);
    }
    // An empty assembly leaves both arrays null with a count of 0.
    if (!partList.empty()) {
        *parts = CopyOut(partList);
        *transfs = CopyOut(transfList);
        // Either both arrays are handed out or neither is. A half-done allocation is freed and
        // reported as memory_full.
        if (!*parts || !*transfs) {
            PK_MEMORY_free(*parts);
            PK_MEMORY_free(*transfs);
            *parts = *transfs = nullptr;
            return Fail(name, PK_ERROR_memory_full);
        }
    }
    *n_parts = int(partList.size());
    return PK_ERROR_no_errors;
}
