// The object mirror: one history object that is the mirror image of the picked curves,
// surfaces or polygon meshes (all of one kind) across a plane placed by three handles.
#pragma once

#include "scene/history/kglModelingTool.h"
#include "tools/transform/kglMirrorTool.h"

class MT_ObjMirror final : public kglMirrorTool<kglMTAction> {
public:
    static constexpr uint32_t kToolId = 34;
    enum Param { OBJECTS, UNUSED_CHOICE, ORIGIN, NORMAL_POINT, PLANE_POINT, PRESET, PARAM_COUNT };

    MT_ObjMirror();
    void Release() override { delete this; }

    // Kept only so that saved records keep their places.
    int32_t unusedChoice[5] = {0, 0, 0, 0, 1};

private:
    ~MT_ObjMirror() override = default;
    void PlaceResult() override;
    intptr_t Build(uint32_t message, int index, const kglMatrix44& mirror) override;
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;
    kglModelingTool* Clone() const override { return new MT_ObjMirror; }
};
