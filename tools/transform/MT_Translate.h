// The move tool: moves the selected objects, or the selected control points, with an arrow
// manipulator (three axis arrows, three plane squares and the centre), by the arrow keys, or
// by a typed translation; objects may move with their geometry held in place (only their axes
// move), points with a soft falloff about their centroid.
#pragma once

#include "scene/history/kglMTParameter.h"
#include "tools/transform/kglTransformTool.h"

struct kglPickRay;
class kglSnap;
class kglWorld;

class MT_Translate final : public kglTransformTool {
public:
    static constexpr uint32_t kToolId = 10;
    enum Param {
        GRAB,
        TRANSLATION,
        PIVOT_MODE,
        PIVOT,
        FRAME,
        REFERENCE,
        DISTANCE,
        FALLOFF,
        RADIUS,
        NUDGE_MODE,
        NUDGE_STEP,
        AXES_MODE,
        RECENTRE,
        FIRST_HANDLE_PARAM,
        PARAM_COUNT = 20
    };
    // Handle codes: the axis arrows and the plane squares (by their normal: Z, X, Y).
    enum Handle { HANDLE_X = 13, HANDLE_Y, HANDLE_Z, HANDLE_XY, HANDLE_YZ, HANDLE_XZ };
    enum Falloff { FALLOFF_NONE = 1, FALLOFF_CONSTANT, FALLOFF_LINEAR, FALLOFF_GAUSSIAN };
    enum NudgeMode { NUDGE_PIXEL = 1, NUDGE_STEP_LENGTH };

    MT_Translate();

    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override;

    // The choices' selections, kept for the next run of the tool.
    static int32_t pivotChoice[4];
    static int32_t frameChoice[5];
    static int32_t falloffChoice[4];
    static int32_t nudgeChoice[2];
    static int32_t axesChoice[2];

    kglMTParameter params[PARAM_COUNT];
    kglVector4 grab{0, 0, 0, 1};         // where the drag started, frame coordinates
    kglVector4 translation{0, 0, 0, 1};  // frame coordinates
    kglVector4 pivot{0, 0, 0, 1};        // frame coordinates
    double distance = 0;                 // moved since the reference start
    double radius = 5.0;
    double nudgeStep = 0.5;

    // The drag: its direction (an axis, or a plane's normal), line or plane, the mouse pixel.
    kglVector4 dragDirection{0, 0, 0, 1};
    kglVector4 previousDirection{0, 0, 0, 1};
    int32_t lineDrag = 1;
    int32_t lastX = 0, lastY = 0;
    kglVector4 grabToPivot{0, 0, 0, 1};
    // The distance display counts from here; reset at attach and when the direction changes.
    kglVector4 startPosition{0, 0, 0, 1};
    int32_t startReset = 1;
    int32_t axesApplied = AXES_MOVE_OBJECTS;  // the axes-only option applied last
    kglLeaf* lastSnapped = nullptr;  // the object under the spot at the last snap of a drag

private:
    ~MT_Translate() override = default;
    void ResetChoices() override;
    void Attached() override;
    void NothingToMove() override;

    intptr_t AttachTranslate(kglModelingServer* server, intptr_t second);
    intptr_t Changed(uint32_t message, int index);
    // False, with the value put back, when a typed value is not a finite number in range.
    bool AcceptTyped(int index);
    void ShowParam(int index, bool shown);
    void EnableParam(int index, bool enabled);

    // Applying the translation to the records (MT_MSG_CHANGING or MT_MSG_CHANGED).
    void Apply(uint32_t message);
    int32_t Mask() const;
    kglVector4 Target() const;
    // The distance display for a move from the world grab point to the world target.
    void MeasureDistance(const kglVector4& worldGrab, const kglVector4& worldTarget);
    // The world move in the node's (leaf's) own coordinates, its length snapped to the distance
    // step of the world's snapping engine when there is one.
    static kglVector4 LocalMove(const kglMatrix44& globalInverse, const kglVector4& worldMove, kglSnap* snap);
    void MovePoints(PointInfo& record, const kglVector4& move, uint32_t message);
    void Recentre(uint32_t message);

    void Pick(intptr_t code) override;
    void ButtonDown(const kglPickRay& ray) override;
    void MouseMove(const kglPickRay& ray) override;
    void ButtonUp() override;
    void Nudge(intptr_t key, intptr_t state);
    // The point of the drag line or plane under the ray, frame coordinates; false when the ray
    // runs parallel to the plane.
    bool PointUnderMouse(const kglPickRay& ray, kglVector4& point);
    // The dragged pivot r (frame coordinates) snapped, unless the frame's switch suppresses it:
    // onto an object along the line of sight through its spot on the screen, else onto a
    // candidate point near the spot or the grid; the handle keeps the unsnapped coordinates it
    // does not move along.
    kglVector4 Snap(const kglVector4& r, const kglPickRay& ray);
    // In a parallel or perspective view: the engine's snap onto a segment along the line of
    // sight through the spot (world), else the kernel's object snap of the object under the
    // spot's pixel, which becomes the last snapped object. Never onto what the tool moves.
    bool SnapOnObject(kglWorld& world, const kglVector4& spot, const kglVector4& pixel, const kglPickRay& ray,
                      kglVector4& found);
    // The node is, or lies under, a node or point leaf the tool moves.
    bool Moves(const kglNode* node) const;
    void NotifyTranslation();

    void Draw(intptr_t useCache, intptr_t b) override;

    // Accepted values, put back when a typed one is refused.
    kglVector4 goodTranslation{0, 0, 0, 1}, goodPivot{0, 0, 0, 1};
    double goodRadius = 5.0, goodStep = 0.5;
    int32_t pivotStates[4] = {1, 1, 1, 1};
    int32_t frameStates[5] = {1, 1, 1, 0, 1};
    int32_t falloffStates[4] = {1, 1, 1, 1};
    int32_t nudgeStates[2] = {1, 1};
    int32_t axesStates[2] = {1, 1};
    const char16_t* pivotTexts[4];
    const char16_t* frameTexts[5];
    const char16_t* falloffTexts[4];
    const char16_t* nudgeTexts[2];
    const char16_t* axesTexts[2];
};
