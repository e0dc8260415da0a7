// Small helpers over kernel calls shared by the bridge's sources: arrays the kernel hands out,
// freed on every path, and lookups of an entity's first attribute.
#pragma once

#include <memory>
#include <vector>

#include "kits/pk/pk.h"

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
