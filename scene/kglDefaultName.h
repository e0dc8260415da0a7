// The default names of new leaves: a printf format with one number, the next value of the
// world's name counter of the kind.
#pragma once

#include <cstddef>
#include <cstdint>

class kglLeaf;
class kglWorld;

// The format filled with the kind's counter, which then counts up, in the caller's buffer;
// null when the leaf has no world (a leaf is named again when it joins one).
const char16_t* kglFormatDefaultName(kglLeaf* leaf, int32_t kind, const char* format, char16_t* buffer, size_t size);
// The same, counted in the given world (some kinds count in the application's world).
const char16_t* kglFormatDefaultName(kglWorld* world, int32_t kind, const char* format, char16_t* buffer, size_t size);
