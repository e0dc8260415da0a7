// The plug-in entry of the bridge and its host-service stubs.
#include "kgl_ps/kglpsPlugin.h"

namespace {

kglPluginResolverProc kglPluginResolver = nullptr;
// Counts the resolvers handed over: what one resolver answered is no answer of the next.
unsigned resolverGeneration = 0;

// Each stub asks each resolver once for its service and keeps the answer.
template <int Service, class Fn>
Fn HostService()
{
    static Fn cached = nullptr;
    static unsigned askedOf = ~0u;
    if (askedOf != resolverGeneration) {
        cached = kglPluginResolver ? reinterpret_cast<Fn>(kglPluginResolver(Service, 0, 0)) : nullptr;
        askedOf = kglPluginResolver ? resolverGeneration : ~0u;
    }
    return cached;
}

}  // namespace

intptr_t kglPluginProc(int message, intptr_t p1, intptr_t p2)
{
    if (message == -3)
        return kglPluginVersion;
    if (message == -2) {
        kglPluginResolver = reinterpret_cast<kglPluginResolverProc>(p1);
        resolverGeneration++;
        return 0;
    }
    if (message < 0)
        return 0;
    return kglpsPluginDispatch(unsigned(message), p1, p2);
}

intptr_t kglpsPluginDispatch(unsigned message, intptr_t p1, intptr_t p2) { return 0; }

kglLeaf* kglHostNewLeafByKind(int kind)
{
    auto fn = HostService<0, kglLeaf* (*)(int)>();
    return fn ? fn(kind) : nullptr;
}

kglGroup* kglHostNewGroup()
{
    auto fn = HostService<11, kglGroup* (*)()>();
    return fn ? fn() : nullptr;
}

kglMain* kglHostGetMain()
{
    auto fn = HostService<18, kglMain* (*)()>();
    return fn ? fn() : nullptr;
}

int kglHostBuildLoopSegments(kglCurveLoops* loops, double du, double dv, kglLeaf* leaf, kglLKLD_NurbsSurfDesc* desc)
{
    auto fn = HostService<20, decltype(&kglBuildLoopSegments)>();
    return fn ? fn(loops, du, dv, leaf, desc) : 0;
}
