// The tessellation library's operations lent to the layers below when the program starts:
// non-zero once lent. A program reads the constant to keep them (its start function does).
#pragma once

extern "C" const int kglTessNamed;
