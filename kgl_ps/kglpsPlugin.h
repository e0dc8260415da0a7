// The plug-in entry every plug-in carries, here for the bridge: the version word, the host's
// service resolver, and stubs that reach the host services the importer uses.
#pragma once

#include <cstdint>

#include "kgl_ps/kglpsExport.h"
#include "nurbs/kglLoopSegments.h"

class kglLeaf;
class kglGroup;
class kglMain;

// The plug-in protocol's version word.
inline constexpr unsigned kglPluginVersion = 0x0E000F81;

// The host's resolver: the address of the host function of a service id, or null.
using kglPluginResolverProc = void* (*)(int service, int, int);

// Arguments and answer are pointer-sized, as the host's plug-in procedure type says.
extern "C" KGLPS_API intptr_t kglPluginProc(int message, intptr_t p1, intptr_t p2);
// The bridge's own messages (0 and up): it offers no tools, renderers, filters, kernels, host
// ids or about text, and attaching always succeeds.
KGLPS_API intptr_t kglpsPluginDispatch(unsigned message, intptr_t p1, intptr_t p2);

// Host services 0, 11, 18 and 20, resolved on first use; 0 or null without a resolver.
KGLPS_API kglLeaf* kglHostNewLeafByKind(int kind);
KGLPS_API kglGroup* kglHostNewGroup();
KGLPS_API kglMain* kglHostGetMain();
KGLPS_API int kglHostBuildLoopSegments(kglCurveLoops* loops, double du, double dv, kglLeaf* leaf,
                                       kglLKLD_NurbsSurfDesc* desc);
