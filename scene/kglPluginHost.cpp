// The plug-in protocol, host side.
#include "scene/kglPluginHost.h"

#include "core/kglDebug.h"
#include "scene/history/kglToolRegistry.h"
#include "scene/kglFileFilter.h"
#include "scene/kglHostService.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglRenderer.h"

namespace {

// The list of supported hosts carries 32-bit values where the other lists carry pointers.
const int32_t* HostIds(const kglPluginList& list) { return reinterpret_cast<const int32_t*>(list.items); }

// Asks for a list; an empty list for a malformed reply, which is logged.
kglPluginList AskList(kglPluginProcFn proc, int message) {
    // Filled only by the plug-in; the procedure's return value is ignored.
    kglPluginList list;
    proc(message, reinterpret_cast<intptr_t>(&list), 0);
    // A null items pointer is valid only with count 0, which is an empty reply.
    if (list.count < 0 || (list.count > 0 && !list.items)) {
        kglDebugPrintf("[Plugins] list of message %d ignored: count %d, items %p\n", message,
                       list.count, list.items);
        return {};
    }
    return list;
}

template <class T>
T* Item(const kglPluginList& list, int i) {
    // Not bounds-checked; callers keep i below count.
    return static_cast<T*>(list.items[i]);
}

bool SupportsThisHost(const kglPluginList& hosts) {
    for (int i = 0; i < hosts.count; i++)
        if (HostIds(hosts)[i] == kglPluginHostId) return true;
    // An empty list supports every host. A malformed reply becomes empty in AskList, so it is
    // accepted too.
    return hosts.count == 0;
}

void Refused(const char* what) { kglDebugPrintf("[Plugins] %s refused: table full\n", what); }

void RegisterRenderers(const kglPluginList& list, kglRenderSettings* settings) {
    for (int i = 0; i < list.count; i++) {
        kglRenderer* renderer = Item<kglRenderer>(list, i);
        if (!renderer) continue;
        // A renderer answering 0 to RENDERER_MSG_ID is started with the settings before it is
        // registered.
        if (renderer->MessageProc(RENDERER_MSG_ID, 0, 0) == 0)
            renderer->MessageProc(RENDERER_MSG_START, reinterpret_cast<intptr_t>(settings), 0);
        // A refused renderer is only logged; it has already been started.
        if (!kglRendererRegister(renderer)) Refused("renderer");
    }
}

}  // namespace

void kglPluginHostLoad(kglPluginProcFn proc, int isBridge, kglRenderSettings* settings, kglString* about) {
    // Every plug-in, bridge or not, gets the host service first; a bridge stops here.
    proc(PLUGIN_MSG_ATTACH, reinterpret_cast<intptr_t>(&kglHostService), 0);
    if (isBridge) return;
    // A plug-in that does not support this host registers nothing.
    if (!SupportsThisHost(AskList(proc, PLUGIN_MSG_HOSTS))) return;

    kglPluginList kinds = AskList(proc, PLUGIN_MSG_LEAF_KINDS);
    for (int i = 0; i < kinds.count; i++)
        if (Item<kglLeafKernel>(kinds, i) && !kglRegisterLeafKernel(Item<kglLeafKernel>(kinds, i)))
            Refused("leaf kind");

    auto version = uint32_t(proc(PLUGIN_MSG_VERSION, 0, 0));
    // Only the low 16 bits are compared: version 0x000200C8 gives 200, and tools are asked for
    // only when 200 reaches kglPluginFirstToolBuild.
    if ((version & 0xFFFF) >= kglPluginFirstToolBuild) {
        kglPluginList tools = AskList(proc, PLUGIN_MSG_TOOLS);
        for (int i = 0; i < tools.count; i++)
            if (Item<kglModelingTool>(tools, i)) kglToolRegistryInsert(Item<kglModelingTool>(tools, i));
    }

    RegisterRenderers(AskList(proc, PLUGIN_MSG_RENDERERS), settings);

    kglPluginList filters = AskList(proc, PLUGIN_MSG_FILE_FILTERS);
    for (int i = 0; i < filters.count; i++)
        if (Item<kglFileFilter>(filters, i) && !kglFileFilterRegister(Item<kglFileFilter>(filters, i)))
            Refused("file filter");

    auto* text = reinterpret_cast<const char16_t*>(proc(PLUGIN_MSG_ABOUT, 0, 0));
    // The text is copied only when the caller passed a string and the plug-in answered non-null.
    if (about && text) about->Set(text);
}
