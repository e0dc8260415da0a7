// The headless application and the defaults every application shares.
#include "scene/kglApplication.h"

#include "scene/kglNode.h"
#include "scene/kglRenderer.h"
#include "scene/kglTextTable.h"

namespace {

// Leaves every virtual at kglApplication's default, so each question gets the headless answer and
// no window action does anything.
class HeadlessApplication final : public kglApplication {};

kglApplication* installed = nullptr;

}  // namespace

kglApplication* kglGetApplication() {
    // Built on the first call; because kglSetApplication(nullptr) clears installed, this instance
    // is returned again afterwards.
    static HeadlessApplication headless;
    return installed ? installed : &headless;
}

void kglSetApplication(kglApplication* app) { installed = app; }

const char16_t* kglApplication::LoadStringCopy(uint32_t id) { return kglLoadString(id); }

void kglApplication::SetCurrentNode(kglNode* node, int flags) {
    // The selection is emptied first, so a null node leaves nothing selected and both the current
    // node and the current group null.
    selection.SetCount(0, 0);
    currentNode = node;
    currentGroup = nullptr;
    if (!node) return;
    selection.Append(node);
    currentGroup = node->IsGroup() ? node : node->GetParent();
}

int kglApplication::CurrentRendererId() const {
    // The renderer reports its own id through RENDERER_MSG_ID; -1 stands for no current renderer.
    return currentRenderer ? int(currentRenderer->MessageProc(RENDERER_MSG_ID, 0, 0)) : -1;
}

kglHitRecord* kglApplication::ChooseHit(kglHitRecord* hits, int count) {
    // Without a window to ask in, the nearest hit is taken.
    return count > 0 ? hits : nullptr;
}

intptr_t kglRendererDispatch(int rendererId, uint32_t message, intptr_t a, intptr_t b) {
    kglRenderer* current = kglGetApplication()->currentRenderer;
    // The current renderer is tried first and used only when its id matches; otherwise
    // kglFindRenderer looks the id up, and a miss on both gives 0.
    kglRenderer* renderer = current && current->MessageProc(RENDERER_MSG_ID, 0, 0) == rendererId
                                ? current
                                : kglFindRenderer(rendererId);
    return renderer ? renderer->MessageProc(message, a, b) : 0;
}
