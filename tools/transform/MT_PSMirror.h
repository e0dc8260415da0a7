// The solid mirror: the object mirror's plane and handles, with curve and surface results built
// from mirrored kernel bodies, the mirror kept relative to a reference placement and saved with
// the tool, and a result that follows the move and rotate tools while they drag it.
#pragma once

#include "nurbs/kglMTActionPS.h"
#include "tools/transform/kglMirrorTool.h"

struct kglStream;

class MT_PSMirror final : public kglMirrorTool<kglMTActionPS> {
public:
    static constexpr uint32_t kToolId = 312;
    enum Param { OBJECTS, ORIGIN, NORMAL_POINT, PLANE_POINT, PRESET, PARAM_COUNT };
    // The private data: eleven four-double records.
    static constexpr uint32_t kDataRecords = 11;

    MT_PSMirror();

    // The plane in reference terms.
    kglVector4 referenceOrigin{0, 0, 0, 1}, referencePlanePoint{0, 0, 0, 1}, referenceNormal{0, 0, 0, 0};
    // The world mirror last used, kept while valid.
    kglMatrix44 stored;
    bool storedValid = false;
    // The placement the plane is relative to.
    kglMatrix44 reference, referenceInverse;
    bool referenceUpdate = true;
    // A move or rotate tool dragging the result: its transform so far, and the reference when
    // the drag began.
    bool liveActive = false, liveMoved = false;
    kglMatrix44 live, referenceAtStart;

private:
    ~MT_PSMirror() override = default;
    void PlaceResult() override;
    intptr_t Build(uint32_t message, int index, const kglMatrix44& mirror) override;
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;
    void PlaneEdited() override;
    kglModelingTool* Clone() const override { return new MT_PSMirror; }

    void Attaching(bool existing) override;
    intptr_t BeginLiveMove();
    void LiveMatrix(const kglMatrix44* matrix);
    void EndLiveMove();
    void SetReference(const kglMatrix44& matrix);
    kglMatrix44 Mirror(uint32_t message, int index, const kglMatrix44& mirror);
    // Mirrored copies of the input's bodies, appended to the tags; false when it gave none.
    bool CollectBodies(kglLeaf* input, const kglMatrix44& transform, kglFastMesh<int32_t>& tags);
    intptr_t Save(kglStream* stream) const;
    intptr_t Load(kglStream* stream);
};
