// The place of a virtual operation in its class's operation table, for tests that pin the
// order plug-ins rely on (the Itanium ABI keeps a virtual member pointer as 1 plus the slot's
// byte offset).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

template <class F>
size_t kglVtableSlot(F f)
{
    uintptr_t rep[2];
    static_assert(sizeof(F) == sizeof rep);
    std::memcpy(rep, &f, sizeof rep);
    return (rep[0] - 1) / sizeof(void*);
}
