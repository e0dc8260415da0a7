// The machinery the move, rotate and scale tools share: the records of what they move taken
// from the selection at attach, the reference frame and the pivot, the axis lock, the restart
// after a drag, the write-back into nodes, points and the history, the end of every access
// opened at attach, and the common frame of the manipulator drawing with its per-view size.
#pragma once

#include <cstdint>
#include <map>

#include "core/kglFastMesh.h"
#include "core/kglMatrix44.h"
#include "core/kglVector.h"
#include "scene/history/kglModelingTool.h"
#include "tools/transform/kglTransformRecords.h"

class kglLorix;
struct kglLX_Font;
struct kglPickRay;
class kglMTParameter;
class kglModelingServer;
class kglWorld;

// Handle codes shared by the three tools: the centre is the pivot parameter's index; none
// means no handle is hot.
enum : int32_t {
    kglHandleCentre = 3,
    kglHandleNone = 20,
};

// Options of the shared choices, numbered as the panel shows them.
enum kglPivotMode : int32_t {
    PIVOT_AVERAGE = 1,
    PIVOT_BOX_CENTRE = 2,
    PIVOT_OBJECT_ORIGIN = 3,
    PIVOT_KEEP = 4,
};
enum kglTransformFrame : int32_t {
    FRAME_OBJECT = 1,
    FRAME_PARENT = 2,
    FRAME_WORLD = 3,
    FRAME_TOOL = 4,
    FRAME_REFERENCE = 5,
};
enum kglAxesOnlyMode : int32_t {
    AXES_MOVE_OBJECTS = 1,
    AXES_ONLY = 2,
};

// The selected option of a choice's values (one int per option, 1 on the selected one),
// counted from 1; 0 when none is selected.
int32_t kglChoiceOption(const int32_t* values, int32_t count);
void kglSelectChoiceOption(int32_t* values, int32_t count, int32_t option);

// The manipulator's size (100 pixels at its centre) and the screen axes in one view; the view
// direction also in reference-frame coordinates, for the visibility of the handles.
struct kglManipulatorView {
    double size = 0;
    kglVector4 up{0, 1, 0, 1}, right{1, 0, 0, 1}, normal{0, 0, 1, 1};
    kglVector4 frameNormal{0, 0, 1, 1};
};

// What each tool keeps of the shared choices and parameters: its statics and its records.
struct kglTransformSettings {
    int32_t* pivotMode;  // four options, kglPivotMode
    int32_t* frame;      // five options, kglTransformFrame
    int32_t* axesOnly;   // two options, kglAxesOnlyMode
    int32_t* frameItemStates;  // five enable flags of the frame choice's items
    kglMTParameter* params;
    int32_t pivotParam;      // index of the pivot (reference-frame coordinates)
    int32_t frameParam;      // index of the frame choice
    int32_t referenceParam;  // index of the reference-object parameter
};

class kglTransformTool : public kglModelingTool {
public:
    void Release() override { delete this; }

    // --- Shared by every instance of the three tools -------------------------------------
    // Set while a tool ends and restarts itself: Attach then keeps the remembered choices.
    static int32_t reattaching;
    // Set when a notified producing tool wants the transform messages 115 and 114.
    static int32_t notify;
    // Leaves whose producing tool was asked message 113.
    static kglFastMesh<kglLeaf*> notifiedLeaves;
    // The frame a producing tool built its object in (message 112).
    static kglMatrix44 toolFrame;
    // The value every hidden handle parameter points to.
    static kglVector4 handlePoint;
    // The world position a drag reached, kept for the restart.
    static kglVector4 dragPivot;
    // X, Y, Z, then yellow and grey; their alpha is set before every draw.
    static kglVector4 handleColors[5];
    static const kglVector4 axisVectors[3];
    // The font of the axis labels, made through the display library by the first draw and kept.
    static kglLX_Font* labelFont;

    // --- The records of what moves -------------------------------------------------------
    kglSafeMesh<MatrixInfo> mshSelected;  // the selected top-level nodes
    kglSafeMesh<MatrixInfo> mshMoved;     // the nodes actually moved
    kglSafeMesh<PointInfo> mshPointInfo;  // the leaves whose selected points move

    kglModelingServer* server = nullptr;
    int32_t pointMode = 0;   // the selection worked on points at attach
    int32_t multiEdit = 0;   // multi-object point editing at attach
    int32_t historyMet = 0;  // a selected leaf came from a history tool
    // The first selected object (point mode: the first leaf) and its local matrix at attach.
    kglNode* firstObject = nullptr;
    kglMatrix44 firstLocal;
    kglVector4 worldPivot{0, 0, 0, 1};
    int32_t dimmed = 0;
    int32_t dragMode = kglHandleNone;
    int32_t dragging = 0;
    int32_t applying = 1;  // cleared while Attach sends itself MT_MSG_CHANGED
    intptr_t attachArgument = 0;  // the second argument of the last Attach
    std::map<uintptr_t, kglManipulatorView> viewCache;  // by the display's current view id

    // The reference frame of the current coordinate-system choice (message 69).
    void ReferenceFrame(kglMatrix44& frame);
    // The axes the transform acts on: bit 0 X, 1 Y, 2 Z. All three while an axis or plane handle
    // is dragged; else the start mask, restricted to the first of the held keys X, Y, Z whose
    // axis it has.
    int32_t AxisMask(int32_t startMask) const;
    // The start mask restricted to the first of the held keys X, Y, Z whose axis it has.
    int32_t HeldAxis(int32_t startMask) const;
    // The manipulator size cached for the display's current view, 0 when none.
    double CachedSize() const;

protected:
    explicit kglTransformTool(const kglTransformSettings& settings) : settings(settings) {}
    virtual ~kglTransformTool() = default;

    // The messages every transform tool answers alike: 67 and 85 (1), 68, 69, INPUT_DELETED,
    // the identity the three share, and the views' drawing, pick and drag messages, which go to
    // the tool's own steps below. Sets handled to false for the others.
    intptr_t CommonMessage(uint32_t message, intptr_t a, intptr_t b, bool& handled);

    // --- The tool's own manipulator ---------------------------------------------------------
    virtual void Draw(intptr_t useCache, intptr_t b) = 0;
    virtual void Pick(intptr_t code) = 0;
    virtual void ButtonDown(const kglPickRay& ray) = 0;
    virtual void MouseMove(const kglPickRay& ray) = 0;
    virtual void ButtonUp() = 0;

    // --- Attach and End ------------------------------------------------------------------
    // The shared Attach: 1, or 0 with nothing left open.
    intptr_t Attach(kglModelingServer* server, intptr_t second);
    // The shared End: every access opened at Attach closed, the notified tools told; 1.
    intptr_t End();
    // A fresh Attach (not a restart) resets the tool's remembered choices.
    virtual void ResetChoices() = 0;
    // After the records are made, before the pivot is computed.
    virtual void Attached() {}
    // Object mode found nothing to move.
    virtual void NothingToMove() {}
    // Ends and attaches again with the re-attach flag set, so the current placement is the new
    // start; with a pivot given (world) the pivot stays there.
    void Restart(const kglVector4* keepPivot);

    // --- Pivot and frame ------------------------------------------------------------------
    // The world pivot by the pivot mode; the pivot parameter gets it in frame coordinates.
    void ComputePivot();
    // The pivot parameter from the world pivot, and the reverse.
    void PivotToParam();
    void PivotFromParam();
    kglVector4 ToWorld(const kglVector4& framePoint);
    kglVector4 ToFrame(const kglVector4& worldPoint);
    kglVector4* PivotValue() const;
    kglNode* ReferenceObject() const;
    // The value of the point parameter (of count) a hit record of this tool names; 0 otherwise.
    intptr_t HandlePoint(const void* hit, kglVector4* out, int32_t count) const;

    // --- Write-back --------------------------------------------------------------------------
    // The node's new matrix is change (node coordinates) applied before its start matrix; the
    // geometry held in place while the axes-only choice is on; the history told.
    void WriteObject(MatrixInfo& record, const kglMatrix44& change, uint32_t message);
    // Puts a leaf's points or a group's children back to their start (axes-only undone).
    void RestoreGeometry(MatrixInfo& record);
    // Holds the geometry in place under a change of the node's matrix.
    void HoldGeometry(MatrixInfo& record, const kglMatrix44& change);
    // A directly edited leaf's points are their start values under change (leaf coordinates);
    // the kernel told that all its points moved.
    void MoveLeafPoints(MatrixInfo& record, const kglMatrix44& change);
    // Every record of mshMoved written with the message: with leafPoints, a directly edited
    // leaf's points take leafWorld (a world transform) and the leaf's kernel and users are
    // told; every other node takes objectWorld through WriteObject. The kernels of leaves
    // written one after another are marked together, before their users are told.
    void WriteMoved(const kglMatrix44& leafWorld, const kglMatrix44& objectWorld, bool leafPoints,
                    uint32_t message);
    // The points of the record are their start values under change (leaf coordinates).
    void WritePoints(PointInfo& record, const kglMatrix44& change, uint32_t message);
    // One point of the record gets a new value (leaf coordinates).
    void SetPoint(PointInfo& record, uint32_t index, const kglVector4& value);
    // After the points of a record were set: the producing tool, the kernel and the users.
    void PointsWritten(PointInfo& record, uint32_t message);
    // Message 115 with the world-space transform to every notified producing tool.
    void NotifyTransform(const kglMatrix44& worldTransform);

    // --- Drawing ------------------------------------------------------------------------------
    // The display to draw the manipulator in; null without one, without a world, or while the
    // tool is not running interactively.
    kglLorix* ManipulatorDisplay();
    // Opens the common frame at the world centre: alphas, matrix, reference frame, services,
    // size and screen axes (cached by view), and the three pick names unless dimmed. False
    // when nothing may be drawn.
    bool BeginManipulator(kglLorix& display, intptr_t useCache, const kglVector4& worldCentre,
                          kglManipulatorView& view);
    void EndManipulator(kglLorix& display);
    // A handle's code as the last pick name, unless dimmed.
    void BeginHandle(kglLorix& display, uint32_t code);
    void EndHandle(kglLorix& display);
    // An axis handle shows unless the view looks along it (cos 10 degrees); a plane handle
    // unless it is seen edge-on (cos 80 degrees). Axes 0 X, 1 Y, 2 Z, in frame coordinates.
    static bool AxisVisible(const kglManipulatorView& view, int axis);
    static bool PlaneVisible(const kglManipulatorView& view, int normalAxis);
    // Point mode: the moved points at their current positions, then the producing tools'
    // handles.
    void DrawMovedPoints(kglLorix& display, intptr_t a, intptr_t b);

    kglTransformSettings settings;

private:
    // A record of mshMoved as the write loop reads it: for a directly edited leaf whose points
    // are one block, where its start values and points are, so that writing it touches no
    // record; start is null for every other record.
    struct MovedWrite {
        const kglVector4* start = nullptr;
        kglVector4* points = nullptr;
        kglLeaf* leaf = nullptr;
        uint32_t count = 0;
        // The leaf's start global matrix differs from that of the edited leaf before it.
        uint32_t newSpace = 0;
    };
    // One per record of mshMoved, made by the first write after the records changed.
    kglFastMesh<MovedWrite> mshMovedWrites;
    bool MakeMovedWrites();

    bool AttachPoints(const kglFastMesh<kglNode*>& selection);
    bool AttachObjects(const kglFastMesh<kglNode*>& selection);
    // Fills the record for the node (start matrices, a free leaf's points, a group's children);
    // false for a singular placement (nothing opened) or a failed append (the access closed).
    bool FillRecord(MatrixInfo& record, kglNode* node);
    // Asks the leaf's producing tool for notifications and, while the tool frame is not
    // chosen, for its frame.
    void MeetProducer(kglLeaf* leaf);
    // Closes every point access the records hold and empties them.
    void ReleaseRecords();
    // The notified tools get message 114; the list and the flag are cleared.
    void EndNotifications();
};
