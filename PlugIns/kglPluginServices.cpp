// The host-service stubs: each asks the resolver for its service on first use and keeps the
// address for the life of the plug-in. A null answer is not kept, so a service the host fills
// in later is still found.
#include "PlugIns/kglPluginServices.h"

#include <type_traits>

#include "PlugIns/kglPlugin.h"
#include "nurbs/kglNurbsData.h"
#include "scene/history/kglHistory.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingTool.h"
#include "scene/kglHostService.h"
#include "scene/kglMain.h"

namespace {

// The message both default procedures answer by themselves.
constexpr uint32_t kAlwaysTrueMessage = 39;

// Each pair of service number and function type gets its own static cache, so the two default
// procedures, which share a type, still resolve separately. The resolver check comes before the
// cache: while no resolver is installed the stub answers null even if it found an address earlier.
// Once an address is cached, later resolvers are never asked for that service.
template <int Service, class Fn>
Fn Resolve()
{
    // Starts null and is written only with a non-null answer. A null answer leaves it empty, so
    // the next call asks the resolver again.
    static Fn cached = nullptr;
    if (!kglPluginResolver)
        return nullptr;
    if (!cached)
        cached = reinterpret_cast<Fn>(kglPluginResolver(Service, 0, 0));
    return cached;
}

// Calls the host function of a service, which has the stub's own type; without it the stub
// answers its result type's zero.
template <int Service, auto Stub, class... A>
auto Forward(A... args)
{
    // Stub is the address of the calling stub, so decltype(Stub) is a pointer to a function with
    // its parameters and result.
    auto fn = Resolve<Service, decltype(Stub)>();
    using Result = decltype(Stub(args...));
    if (!fn)
        return Result();
    // The arguments are passed on in the order and at the width the stub received them. For
    // example, a pointer with high bits 0x12345678 reaches the host whole.
    return fn(args...);
}

// The stubs keep the host functions' types, checked here for the services of the libraries
// below the bridge (the mesh conversion lives above it).
template <auto Stub, auto Host>
constexpr bool kSameType = std::is_same_v<decltype(Stub), decltype(Host)>;
// If a stub's signature drifts from the in-process function it mirrors, the build fails here
// rather than the host receiving mismatched arguments through the cast in Resolve.
static_assert(kSameType<&kglHostKernelDefaultProc, &kglLeafKernel::DefaultProc>);
static_assert(kSameType<&kglHostToolDefaultProc, &kglModelingTool::DefaultProc>);
static_assert(kSameType<&kglHostPropagateUpdate, &kglPropagateUpdate>);
static_assert(kSameType<&kglHostNewLeafByKind, &kglNewLeafByKind>);
static_assert(kSameType<&kglHostToolMessageHook, &kglModelingTool::MessageHook>);
static_assert(kSameType<&kglHostNewParameterArray, &kglNewParameterArray>);
static_assert(kSameType<&kglHostDeleteParameterArray, &kglDeleteParameterArray>);
static_assert(kSameType<&kglHostWalkToolParameters, &kglWalkToolParameters>);
static_assert(kSameType<&kglHostNurbsDataRange, &kglNurbsDataRange>);
static_assert(kSameType<&kglHostNurbsDataURange, &kglNurbsDataURange>);
static_assert(kSameType<&kglHostNewGroup, &kglNewGroup>);
static_assert(kSameType<&kglHostNurbsDataCanonical, &kglNurbsDataCanonical>);
static_assert(kSameType<&kglHostNurbsDataReparam, &kglNurbsDataReparam>);
static_assert(kSameType<&kglHostNewImage, &kglNewImage>);
static_assert(kSameType<&kglHostNewShaderParam, &kglNewShaderParam>);
static_assert(kSameType<&kglHostNewLightInfo, &kglNewLightInfo>);
static_assert(kSameType<&kglHostBuildLoopSegments, &kglBuildLoopSegments>);
static_assert(kSameType<&kglHostNewLayer, &kglNewLayer>);
static_assert(kSameType<&kglHostGetMain, &kglGetMain>);
static_assert(kSameType<&kglHostGetFileVersion, &kglGetFileVersion>);

}  // namespace

// Message 39 is answered before any lookup, so it needs neither a resolver nor a host service. Any
// other message without a host gives 0; for example, (40, 1, 2) with no resolver gives 0.
intptr_t kglHostKernelDefaultProc(uint32_t message, intptr_t a, intptr_t b)
{
    if (message == kAlwaysTrueMessage)
        return 1;
    return Forward<KGL_HS_KERNEL_DEFAULT_PROC, &kglHostKernelDefaultProc>(message, a, b);
}

// This mirrors the kernel default but uses its own service number, so it has a separate cache and
// can resolve to a different host function.
intptr_t kglHostToolDefaultProc(uint32_t message, intptr_t a, intptr_t b)
{
    if (message == kAlwaysTrueMessage)
        return 1;
    return Forward<KGL_HS_TOOL_DEFAULT_PROC, &kglHostToolDefaultProc>(message, a, b);
}

// Without a host service the call does nothing and the node gets no update.
void kglHostPropagateUpdate(kglNode* node, uint32_t message)
{
    Forward<KGL_HS_PROPAGATE_UPDATE, &kglHostPropagateUpdate>(node, message);
}

// Without a host service this answers null, so callers must check for null before using the leaf.
kglLeaf* kglHostNewLeafByKind(int kind) { return Forward<KGL_HS_NEW_LEAF_BY_KIND, &kglHostNewLeafByKind>(kind); }

intptr_t kglHostToolMessageHook(kglModelingTool* tool, uint32_t message, intptr_t a, intptr_t b)
{
    return Forward<KGL_HS_TOOL_MESSAGE_HOOK, &kglHostToolMessageHook>(tool, message, a, b);
}

// Without a host this answers null. Arrays from here are paired with kglHostDeleteParameterArray
// below, which is likewise a no-op without a host.
kglMTParameter* kglHostNewParameterArray(uint32_t n)
{
    return Forward<KGL_HS_NEW_PARAMETER_ARRAY, &kglHostNewParameterArray>(n);
}

void kglHostDeleteParameterArray(kglMTParameter* array)
{
    Forward<KGL_HS_DELETE_PARAMETER_ARRAY, &kglHostDeleteParameterArray>(array);
}

intptr_t kglHostWalkToolParameters(kglModelingTool* tool)
{
    return Forward<KGL_HS_WALK_TOOL_PARAMETERS, &kglHostWalkToolParameters>(tool);
}

// The pointer out-parameters are written only by the host function. Without one the stub returns 0
// and leaves uMin, uMax, vMin and vMax as the caller set them.
int kglHostNurbsDataRange(kglFastMesh<kglVector4>* points, kglFastMesh<double>* uKnots, int uOrder, int* vCount,
                          kglFastMesh<double>* vKnots, int vOrder, int inU, double* uMin, double* uMax,
                          double* vMin, double* vMax)
{
    return Forward<KGL_HS_NURBS_DATA_RANGE, &kglHostNurbsDataRange>(points, uKnots, uOrder, vCount, vKnots, vOrder,
                                                                    inU, uMin, uMax, vMin, vMax);
}

// Like the two-direction range: without a host, 0 is returned and uMin and uMax are not written.
int kglHostNurbsDataURange(kglFastMesh<kglVector4>* points, kglFastMesh<double>* knots, int order, double* uMin,
                           double* uMax)
{
    return Forward<KGL_HS_NURBS_DATA_URANGE, &kglHostNurbsDataURange>(points, knots, order, uMin, uMax);
}

kglGroup* kglHostNewGroup() { return Forward<KGL_HS_NEW_GROUP, &kglHostNewGroup>(); }

int kglHostNurbsDataCanonical(kglFastMesh<kglVector4>* points, kglFastMesh<double>* knots, int order, double a,
                              double b)
{
    return Forward<KGL_HS_NURBS_DATA_CANONICAL, &kglHostNurbsDataCanonical>(points, knots, order, a, b);
}

int kglHostNurbsDataReparam(kglFastMesh<kglVector4>* points, kglFastMesh<double>* uKnots, int uOrder,
                            int* vCount, kglFastMesh<double>* vKnots, int vOrder, double uMin, double uMax,
                            double vMin, double vMax)
{
    return Forward<KGL_HS_NURBS_DATA_REPARAM, &kglHostNurbsDataReparam>(points, uKnots, uOrder, vCount, vKnots,
                                                                        vOrder, uMin, uMax, vMin, vMax);
}

kglImage* kglHostNewImage() { return Forward<KGL_HS_NEW_IMAGE, &kglHostNewImage>(); }

kglRend_ShaderParam* kglHostNewShaderParam() { return Forward<KGL_HS_NEW_SHADER_PARAM, &kglHostNewShaderParam>(); }

kglRend_LightInfo* kglHostNewLightInfo() { return Forward<KGL_HS_NEW_LIGHT_INFO, &kglHostNewLightInfo>(); }

// Answers 0, not a window, until the host supplies this service.
uintptr_t kglHostGetMainWindow() { return Forward<KGL_HS_GET_MAIN_WINDOW, &kglHostGetMainWindow>(); }

void kglHostEnableMainWindows(int enable)
{
    Forward<KGL_HS_ENABLE_MAIN_WINDOWS, &kglHostEnableMainWindows>(enable);
}

// The two steps are doubles and the three pointers go through at full width. For example, pointers
// ending 1, 4 and 5 with steps 2 and 3 arrive unchanged at the host.
int kglHostBuildLoopSegments(kglCurveLoops* loops, double du, double dv, kglLeaf* leaf,
                             kglLKLD_NurbsSurfDesc* desc)
{
    return Forward<KGL_HS_BUILD_LOOP_SEGMENTS, &kglHostBuildLoopSegments>(loops, du, dv, leaf, desc);
}

kglLayer* kglHostNewLayer() { return Forward<KGL_HS_NEW_LAYER, &kglHostNewLayer>(); }

kglMain* kglHostGetMain() { return Forward<KGL_HS_GET_MAIN, &kglHostGetMain>(); }

uint32_t kglHostGetFileVersion() { return Forward<KGL_HS_GET_FILE_VERSION, &kglHostGetFileVersion>(); }

// Without a host service this answers null and no mesh is produced.
kglLeaf* kglHostLeafToPolyMesh(kglLeaf* leaf, int32_t surfaceMethod, double tolerance, uint32_t triangulate,
                               int32_t global, double weldDistance, double smoothingAngle)
{
    return Forward<KGL_HS_LEAF_TO_POLY_MESH, &kglHostLeafToPolyMesh>(leaf, surfaceMethod, tolerance, triangulate,
                                                                    global, weldDistance, smoothingAngle);
}
