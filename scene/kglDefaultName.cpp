// Default names from the world's per-kind counters.
#include "scene/kglDefaultName.h"

#include <cstdio>

#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"

const char16_t* kglFormatDefaultName(kglLeaf* leaf, int32_t kind, const char* format, char16_t* buffer, size_t size)
{
    // A null leaf gives a null world, and so a null result.
    return kglFormatDefaultName(leaf ? leaf->GetWorld() : nullptr, kind, format, buffer, size);
}

const char16_t* kglFormatDefaultName(kglWorld* world, int32_t kind, const char* format, char16_t* buffer, size_t size)
{
    // These refusals return before the counter is touched.
    if (!world || kind < 0 || kind >= kglNameCounterKinds || !size)
        return nullptr;
    char text[128];
    // The counter is post-incremented, so a counter of 4 with the format "Cube%d" gives "Cube4",
    // and the next call gets 5.
    std::snprintf(text, sizeof text, format, world->nameCounters.kindCounters[kind]++);
    size_t i = 0;
    // Each byte is widened to char16_t; at most size - 1 characters are copied, and the result is
    // always terminated.
    for (; i + 1 < size && text[i]; i++)
        buffer[i] = char16_t(static_cast<unsigned char>(text[i]));
    buffer[i] = 0;
    return buffer;
}
