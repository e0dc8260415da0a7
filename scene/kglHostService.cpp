// The table behind the host-service resolver and the small factories it hands out.
#include "scene/kglHostService.h"

#include <new>

#include "core/kglVersion.h"
#include "kits/img/kglImage.h"
#include "scene/history/kglHistory.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingTool.h"
#include "scene/kglApplication.h"
#include "scene/kglGroup.h"
#include "scene/kglLayer.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglMain.h"
#include "scene/kglRendLightInfo.h"
#include "scene/kglRendShaderParam.h"

namespace {

// Casts any function pointer to the shared kglHostFunction type so one table can hold services of
// different signatures; a caller must cast the pointer back to the service's real signature before
// calling it.
template <class F>
constexpr kglHostFunction Fn(F f) {
    return reinterpret_cast<kglHostFunction>(f);
}

// The place of a service whose library has not filled it in: plug-ins get 0 from it.
intptr_t NotAvailable() { return 0; }

uintptr_t GetMainWindow() { return kglGetApplication()->GetMainWindow(); }

void EnableMainWindows(int enable) { kglGetApplication()->EnableMainWindows(enable); }

// The table is a function-local static, so it is filled on first use. Slot itself checks no range:
// kglHostService and kglHostServiceSet check the id before they call it.
kglHostFunction& Slot(int id) {
    // Entry i answers service id i, so the order must follow the KGL_HS_ ids in the header; for
    // example, index 11 is kglNewGroup for KGL_HS_NEW_GROUP. NotAvailable holds ids 9, 10, 12, 13,
    // 20, 22 and 23.
    static kglHostFunction table[KGL_HS_COUNT] = {
        Fn(&kglNewLeafByKind),             Fn(&kglPropagateUpdate),
        Fn(&kglGetFileVersion),            Fn(&kglModelingTool::DefaultProc),
        Fn(&kglModelingTool::MessageHook), Fn(&kglNewParameterArray),
        Fn(&kglLeafKernel::DefaultProc),   Fn(&kglDeleteParameterArray),
        Fn(&kglWalkToolParameters),        Fn(&NotAvailable),
        Fn(&NotAvailable),                 Fn(&kglNewGroup),
        Fn(&NotAvailable),                 Fn(&NotAvailable),
        Fn(&kglNewImage),                  Fn(&kglNewLightInfo),
        Fn(&GetMainWindow),                Fn(&kglNewLayer),
        Fn(&kglGetMain),                   Fn(&EnableMainWindows),
        Fn(&NotAvailable),                 Fn(&kglNewShaderParam),
        Fn(&NotAvailable),                 Fn(&NotAvailable),
    };
    return table[id];
}

}  // namespace

kglHostFunction kglHostService(int id) {
    return id >= 0 && id < KGL_HS_COUNT ? Slot(id) : nullptr;
}

int kglHostServiceSet(int id, kglHostFunction fn) {
    if (id < 0 || id >= KGL_HS_COUNT) return 0;
    Slot(id) = fn;
    return 1;
}

// False for an id out of range, for a slot set to null and for a slot still holding NotAvailable.
bool kglHostServiceFilled(int id) { return kglHostService(id) && kglHostService(id) != Fn(&NotAvailable); }

uint32_t kglGetFileVersion() { return KGL_VERSION_WORD; }

kglGroup* kglNewGroup() {
    // Counts for the whole run: the first group made gets 1 whatever the model holds.
    static int counter = 0;
    kglGroup* group;
    try {
        group = new kglGroup;  // nodes come from their own allocator, which throws
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    group->Send(NODE_MSG_RESET);
    // The counter is raised before it is used, so the first group of the run is "Group #1", the
    // next "Group #2".
    group->name.Set(kglFormatWide(u"Group #%d", ++counter));
    return group;
}

kglImage* kglNewImage() { return new (std::nothrow) kglImage; }

kglRend_LightInfo* kglNewLightInfo() { return new (std::nothrow) kglRend_LightInfo; }

kglLayer* kglNewLayer() {
    auto* layer = new (std::nothrow) kglLayer;
    // Init is only called once construction has succeeded; a failed allocation returns null
    // untouched.
    if (layer) layer->Init();
    return layer;
}

kglRend_ShaderParam* kglNewShaderParam() { return new (std::nothrow) kglRend_ShaderParam; }
