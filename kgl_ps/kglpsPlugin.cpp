// The plug-in entry of the bridge and its host-service stubs.
#include "kgl_ps/kglpsPlugin.h"

namespace {

kglPluginResolverProc kglPluginResolver = nullptr;

// Each stub asks the resolver once for its service and keeps the answer.
template <int Service, class Fn>
Fn HostService()
{
    static Fn cached = nullptr;
    static bool asked = false;
    if (!asked && kglPluginResolver) {
        cached = reinterpret_cast<Fn>(kglPluginResolver(Service, 0, 0));
        asked = true;
    }
    return cached;
}

}  // namespace

unsigned kglPluginProc(int message, void* p1, void* p2)
{
    if (message == -3)
        return kglPluginVersion;
    if (message == -2) {
        kglPluginResolver = reinterpret_cast<kglPluginResolverProc>(p1);
        return 0;
    }
    if (message < 0)
        return 0;
    return kglpsPluginDispatch(unsigned(message), p1, p2);
}

unsigned kglpsPluginDispatch(unsigned message, void* p1, void* p2) { return 0; }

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

int kglHostBuildLoopSegments(int a, double b, double c, int d, int e)
{
    auto fn = HostService<20, int (*)(int, double, double, int, int)>();
    return fn ? fn(a, b, c, d, e) : 0;
}
