// The renderer table: it only grows, and lives for the whole run.
#include "scene/kglRenderer.h"

namespace {

// Entries fill from index 0; the first count are valid and none is ever removed.
struct RendererTable {
    kglRenderer* items[kglMaxRenderers] = {};
    int count = 0;
};

// A function-local static, so the table exists on first use whatever the order of static
// initialisation.
RendererTable& Table() {
    static RendererTable table;
    return table;
}

}  // namespace

int kglRendererRegister(kglRenderer* renderer) {
    RendererTable& t = Table();
    if (!renderer || t.count >= kglMaxRenderers) return 0;
    t.items[t.count++] = renderer;
    return 1;
}

// Every call asks each renderer for its id with message 7; no id is cached.
kglRenderer* kglFindRenderer(int id) {
    RendererTable& t = Table();
    for (int i = 0; i < t.count; i++)
        if (t.items[i]->MessageProc(RENDERER_MSG_ID, 0, 0) == id) return t.items[i];
    return nullptr;
}

kglRenderer* kglGetRenderer(int i) {
    RendererTable& t = Table();
    return i >= 0 && i < t.count ? t.items[i] : nullptr;
}

int kglRendererCount() { return Table().count; }
