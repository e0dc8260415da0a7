// Message procedures take pointer-sized arguments: integers and pointers alike are widened to
// intptr_t before they are passed, so a procedure reads every argument the same way.
#pragma once

#include <cstdint>
#include <type_traits>

template <class T>
intptr_t kglMsgArg(T value)
{
    if constexpr (std::is_pointer_v<T> || std::is_null_pointer_v<T>)
        return reinterpret_cast<intptr_t>(value);
    else
        return static_cast<intptr_t>(value);
}
