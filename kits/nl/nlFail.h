// How a numerics routine fails: it records the error against its own name and answers NL_FAIL.
#pragma once

#include "kits/nl/gwNLib.h"

inline short nlFail(const char* routine, int code = gwNLib::NL_ERR_OUT_OF_RANGE)
{
    E_seterr(code, routine);
    return gwNLib::NL_FAIL;
}
