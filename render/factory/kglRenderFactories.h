// The texture records of the object factory, lent when the program starts: non-zero once lent.
// A program reads the constant to keep them (its start function does; so do tests).
#pragma once

extern "C" const int kglRenderFactoriesNamed;
