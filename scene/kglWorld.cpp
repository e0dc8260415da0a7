// The world document: its root group, its scene event call-back, progress reports and the
// event handlers it broadcasts to.
#include "scene/kglWorld.h"

#include "scene/kglGroup.h"

intptr_t kglWorld_EventHandler::Notify(int32_t code, ...)
{
    va_list args;
    va_start(args, code);
    intptr_t result = Proc(code, args);
    va_end(args);
    return result;
}

kglWorld::kglWorld()
{
    root = new kglGroup;
    root->SetWorld(this);
}

kglWorld::~kglWorld()
{
    delete root;
}

kglGroup* kglWorld::GetRootGroup()
{
    return root;
}

int32_t kglWorld::NotifyEvent(int32_t a, int32_t b, int32_t c)
{
    return progressCallback ? progressCallback(a, b, c) : 0;
}

uint32_t kglWorld::GetLoadFlags()
{
    return loadFlags;
}

uint32_t kglWorld::GetSaveFlags()
{
    return saveFlags;
}

kglWorldServer* kglWorld::GetWorldServer()
{
    return worldServer;
}

kglLayer* kglWorld::GetLayer(uint32_t i)
{
    return i < layers.GetCount() ? layers[i] : nullptr;
}

int32_t kglWorld::GetLayerCount()
{
    return int32_t(layers.GetCount());
}

int32_t kglWorld::AddEventHandler(kglWorld_EventHandler* handler)
{
    return eventHandlers.Append(handler);
}

int32_t kglWorld::RemoveEventHandler(kglWorld_EventHandler* handler)
{
    int i = eventHandlers.IndexOf(handler, 0);
    if (i >= 0)
        eventHandlers.Remove(i, 1);
    return i;
}

void kglWorld::Broadcast(int32_t code, ...)
{
    va_list args;
    va_start(args, code);
    // By index: a handler may unregister itself while it is told.
    for (uint32_t i = 0; i < eventHandlers.GetCount(); i++) {
        va_list each;
        va_copy(each, args);
        eventHandlers[i]->Proc(code, each);
        va_end(each);
    }
    va_end(args);
}

int32_t kglWorld::GetCurrentFrame()
{
    return currentFrame;
}

int32_t kglWorld::GetAnimationMode()
{
    return animationMode;
}

void kglWorld::RaiseEvent(int32_t code, void* object, void* object2, int32_t index)
{
    if (!eventCallback)
        return;
    kglWorldEvent event{code, object, object2, index};
    eventCallback(&event);
}
