// The plane editing both mirror tools share: the object list and its history inputs, the three
// plane handles with their presets, the first placement facing the view, Shift snapping, the
// mirror matrix of each recompute and the drawing of the plane. Each tool builds its result
// from the mirror matrix in its own way.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "core/kglMatrix44.h"
#include "scene/history/kglMTParameter.h"
#include "scene/kglLeafFilter.h"
#include "tools/transform/kglMirrorPlane.h"

class kglLeaf;
class kglModelingServer;
class kglNode;

// Where a tool keeps its records: objects at 0, then the three points and the preset from
// origin on.
struct kglMirrorLayout {
    int32_t origin;         // index of the origin record; normal point and plane point follow
    double planeTolerance;  // shorter normals leave the plane undefined
};

template <class Base>
class kglMirrorTool : public Base {
public:
    static constexpr int32_t kAcceptedKinds[4] = {1, 0, 8, 16};

    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override;

    int32_t OriginParam() const { return layout.origin; }
    int32_t NormalParam() const { return layout.origin + 1; }
    int32_t PlanePointParam() const { return layout.origin + 2; }
    int32_t PresetParam() const { return layout.origin + 3; }
    int32_t ParamCount() const { return layout.origin + 4; }

    kglModelingServer* server = nullptr;
    // The leaves of parameter 0 and the copy of them the history follows.
    kglFastMesh<kglNode*> list, inputs;
    kglMirrorPlanePoints plane, previous;
    int32_t preset[4] = {0, 0, 0, 1};
    kglLeafFilter filters[4];
    kglMTParameter params[6];
    // The in-plane drawing axes, as long as the plane is drawn.
    kglVector4 u{0, 0, 0, 0}, v{0, 0, 0, 0};
    bool firstPlacement = true;
    bool presetApplied = false;

protected:
    explicit kglMirrorTool(const kglMirrorLayout& layout);
    virtual ~kglMirrorTool();

    // The records of objects, the three points and the preset, texts from label on in the
    // order objects (with its second text), origin, normal point, plane point, preset, then the
    // four preset option texts.
    void SetCommonParams(const uint32_t* texts, const uint32_t* presetTexts);

    // The result leaf placed for a recompute (the first input's placement, or the tool's own).
    virtual void PlaceResult() = 0;
    // Fills the placed, reset result from the inputs and the mirror in the result's frame.
    virtual intptr_t Build(uint32_t message, int index, const kglMatrix44& mirror) = 0;
    // Messages beyond the shared ones.
    virtual intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) = 0;
    // Attach is about to run the first recompute; existing when the result was handed in.
    virtual void Attaching(bool existing) {}
    // A plane record or the preset changed.
    virtual void PlaneEdited() {}
    // A new idle tool of the same class.
    virtual kglModelingTool* Clone() const = 0;

    intptr_t Attach(kglModelingServer* attachServer, kglLeaf* given);
    intptr_t Recompute(uint32_t message, int index);
    void Draw();
    // The first input, null when there is none.
    kglLeaf* FirstInput() const;
    bool Loading() const;

private:
    bool FollowInputs(int index);
    void RebuildFilters();
    void PlaneChanged(int index, intptr_t viewState);
    void PlaceFacingView();
    void SnapToOrigin(kglVector4& handle);
    void UpdatePrevious();
    double PlaneSize() const;
    intptr_t EmptyResult(uint32_t message);
    intptr_t HandlePoint(intptr_t pick, kglVector4* out) const;
    void InputDeleted(kglNode* node);
    void ForgetInputs();
    kglVector4* PointOf(int index);

    kglMirrorLayout layout;
};
