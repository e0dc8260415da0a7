// Small helpers over kernel calls shared by the bridge's sources: arrays the kernel hands out,
// freed on every path, lookups of an entity's first attribute, and parts turned about an axis.
#pragma once

#include <memory>
#include <vector>

#include "kits/pk/pk.h"
#include "kits/pk/pk_part.h"

struct kglpsKernelFree {
    void operator()(void* block) const { PK_MEMORY_free(block); }
};
template <class T>
using kglpsKernelArray = std::unique_ptr<T, kglpsKernelFree>;

// The tags of a list the kernel answers; empty on an error.
template <class Ask>
std::vector<int> kglpsAskList(Ask ask, int owner)
{
    int n = 0;
    int* items = nullptr;
    if (ask(owner, &n, &items) != PK_ERROR_no_errors)
        return {};
    kglpsKernelArray<int> hold(items);
    return std::vector<int>(items, items + n);
}

// The entity's first attribute of the definition, or 0.
inline int kglpsFirstAttrib(int entity, int attdef)
{
    PK_LOGICAL_t found = 0;
    int attrib = 0;
    if (!attdef || PK_ENTITY_ask_first_attrib(entity, attdef, &found, &attrib) != PK_ERROR_no_errors)
        return 0;
    return found ? attrib : 0;
}

// The first attribute, made when missing; 0 when it cannot be made.
inline int kglpsRealizeAttrib(int entity, int attdef)
{
    int attrib = kglpsFirstAttrib(entity, attdef);
    if (!attrib && PK_ATTRIB_create_empty(entity, attdef, &attrib) != PK_ERROR_no_errors)
        return 0;
    return attrib;
}

inline int kglpsFindAttdef(const char* name)
{
    int attdef = 0;
    PK_ATTDEF_find(name, &attdef);
    return attdef;
}

inline int kglpsClassOf(int entity)
{
    int cls = PK_CLASS_null;
    return PK_ENTITY_ask_class(entity, &cls) == PK_ERROR_no_errors ? cls : PK_CLASS_null;
}

inline constexpr double kglpsQuarterTurn = 1.5707963267948966;

// The parts, assemblies and bodies alike, turned by the angle about the x axis through the
// origin; 1 also for no parts, 0 when the kernel makes no turn.
inline int kglpsTurnPartsAboutX(const std::vector<int>& parts, double angle)
{
    if (parts.empty())
        return 1;
    const PK_VECTOR_t origin{{0, 0, 0}}, xAxis{{1, 0, 0}};
    int transf = 0;
    if (PK_TRANSF_create_rotation(&origin, &xAxis, angle, &transf) != PK_ERROR_no_errors)
        return 0;
    for (int part : parts) {
        if (kglpsClassOf(part) == PK_CLASS_assembly)
            PK_ASSEMBLY_transform(part, transf);
        else
            PK_BODY_transform(part, transf, 1e-6);
    }
    PK_ENTITY_delete(1, &transf);
    return 1;
}
