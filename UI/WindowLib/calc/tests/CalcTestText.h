// Texts the calculator answers, narrowed to ASCII for comparisons in the tests.
#pragma once

#include <string>

inline std::string Narrow(const char16_t* s)
{
    std::string out;
    for (; *s; s++)
        out += char(*s);
    return out;
}
