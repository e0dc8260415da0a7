// The native model file filter: the 24-byte magic, then the world's "QMWD" chunk.
#pragma once

#include "scene/kglFileFilter.h"

class kglWorld;
class kglGroup;
struct kglStream;

// The magic that opens every model file, stored without a terminator.
inline constexpr char kglNativeMagic[] = "Varnoxilander model file";
inline constexpr uint32_t kglNativeMagicSize = 24;

class FF_Native : public kglFileFilter {
public:
    uintptr_t Do(uint32_t code, uintptr_t object, uintptr_t argument) override;
    static int Export(kglWorld* world, kglStream* stream);
    static int Import(kglGroup* root, kglStream* stream);
};
