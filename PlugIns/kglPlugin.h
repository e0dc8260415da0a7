// The entry every plug-in library carries: the exported message procedure, the library entry
// point, the plug-in's own module handle and the host's service resolver. Each deliverable
// links its own copy, so each plug-in keeps one state of its own.
#pragma once

#include <cstdint>

#include "scene/kglPluginHost.h"

// The plug-in protocol's version word; its low 16 bits are the build number.
inline constexpr uint32_t kglPluginVersion = 0x0E000F81;

// A library's module handle as the native side sees it (the Win32 side's HINSTANCE).
using kglPluginModuleHandle = void*;

// The host's resolver: the address of the host function of a service id, or null.
using kglPluginResolverProc = void* (*)(int service, int, int);

// The resolver handed over with message -2; null until then.
extern kglPluginResolverProc kglPluginResolver;

// -3: the version word; -2: keeps p1 as the resolver; other negatives: 0; 0 and above: what
// the plug-in's dispatcher answers.
extern "C" intptr_t kglPluginProc(int message, intptr_t p1, intptr_t p2);

// Supplied by each plug-in: its answers to the plug-in messages 0 and above.
intptr_t kglPluginDispatch(unsigned message, intptr_t p1, intptr_t p2);

// The entry point's work for every reason (1 attach, 0 detach, 2 and 3 threads): stores the
// module first; attaching succeeds (1) only when the plug-in answers message 5 with 0.
int kglPluginDllMain(kglPluginModuleHandle module, uint32_t reason, void* reserved);

// The handle the entry point stored last; the plug-in's resources and neighbouring files are
// found through it.
kglPluginModuleHandle kglPluginModule();
