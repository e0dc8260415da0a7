// The world's interface to the application that owns it: the nodes a load selects, the current
// view's camera, the render settings and the window background colours. The application
// implements it; the world only calls it.
#pragma once

#include <cstdint>

class kglNode;
struct kglVector4;

// What kglWorldServer::GetRenderSettings fills in.
struct kglRenderSettings {
    int32_t preset;
    int32_t width;
    int32_t height;
    double scale;
};

class kglWorldServer {
public:
    // Forgets the nodes collected for selection; called when a load begins.
    virtual void Clear() = 0;
    // Collects a node read from a file to be selected when the load ends.
    virtual void CollectNode(kglNode* node) = 0;
    // Makes the collected nodes the selection; 0 when none was collected.
    virtual int SelectListed() = 0;
    virtual kglNode* GetCurrentViewObject() = 0;
    virtual kglRenderSettings* GetRenderSettings(kglRenderSettings* out) = 0;
    // The colours at the top and bottom of the window that owns the device context.
    virtual void GetBackgroundColours(uintptr_t deviceContext, kglVector4* top, kglVector4* bottom) = 0;

protected:
    ~kglWorldServer() = default;
};
