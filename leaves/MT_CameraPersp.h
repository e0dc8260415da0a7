// The perspective camera tool: binds to an unowned perspective camera in the selection or to
// a new one, shows the camera's eye, target, up and lens as parameters, draws the camera's
// handles, and on every change recomputes the zoom from the lens, redraws the views that look
// through the camera and passes the change along the history.
#pragma once

#include <cstdint>

#include "core/kglVector.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingTool.h"

class kglHitRecord;
class kglLeaf;
class kglModelingServer;
struct kglCameraData;

inline constexpr uint32_t kglCameraPerspToolId = 17;

class MT_CameraPersp final : public kglModelingTool {
public:
    enum Param { EYE, TARGET, UP, ZOOM, LENS, RESET_VIEW, DUPLICATE, PARAM_COUNT };

    MT_CameraPersp();
    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override;
    void Release() override { delete this; }

    kglModelingServer* server = nullptr;
    kglLeaf* camera = nullptr;
    kglCameraData* data = nullptr;  // the camera's record
    kglVector4 upHandle{0, 0, 1, 1};
    // Each tool's own: the value pointers lead into the record of the camera it is attached to.
    kglMTParameter params[PARAM_COUNT];

private:
    intptr_t Attach(kglModelingServer* modelingServer);
    intptr_t Changed(uint32_t message, int index);
    intptr_t GetPoint(const kglHitRecord* hit, kglVector4* point) const;
    void Draw();
    void FitToScene();
    void ResetView();
    int Duplicate();
};

// The tool registry's factory of tool 17.
kglModelingTool* kglNewCameraPerspTool(uint32_t toolId, int argument);
