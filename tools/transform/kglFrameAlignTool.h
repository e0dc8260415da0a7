// What the tools that put objects onto a frame share: the objects gathered at attach with their
// local matrices of that moment, and the step that moves and turns each of them onto a frame
// given by an origin and two directions. Every alignment starts again from the saved matrices,
// so results never accumulate while the frame is edited.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "core/kglMatrix44.h"
#include "scene/history/kglModelingTool.h"

class kglModelingServer;
class kglNode;

// An origin and two directions, world coordinates: objects take the first as their local x
// axis and keep the second in their local xy plane.
struct kglAlignFrame {
    kglVector4 origin{0, 0, 0, 1};
    kglVector4 xDir{1, 0, 0, 1};
    kglVector4 yDir{0, 1, 0, 1};
};

// What to do with each object: move its reference point onto the frame's origin, turn it about
// that point, and which point of it is the reference.
struct kglAlignWhat {
    bool move = true;
    bool turn = true;
    bool boxCentre = true;  // the centre of its tight box, else its origin
};

class kglFrameAlignTool : public kglModelingTool {
public:
    kglFastMesh<kglNode*> objects;
    kglSafeMesh<kglMatrix44> saved;  // each object's local matrix at attach

    // A deleted object leaves the objects with its saved matrix.
    void ForgetObject(kglNode* node);

protected:
    ~kglFrameAlignTool() = default;

    // Gathers the leaves to move for the selection and saves their matrices; 0 after the
    // message box of text 9501 (captioned with the tool id) when there is nothing to move.
    intptr_t AttachObjects(kglModelingServer* attachServer, int toolId);
    // The answers every frame-alignment tool gives alike (kind, end, group and subgroup, start
    // mode); anything else goes to the default procedure.
    intptr_t FrameAlignProc(uint32_t message, intptr_t a, intptr_t b);
    // Puts every object back at its saved matrix.
    void Restore();
    // Moves and turns every object (already restored) onto the frame.
    void AlignTo(const kglAlignFrame& frame, const kglAlignWhat& what);
    // The history downstream of the objects recomputes.
    void Propagate(uint32_t message);

    kglModelingServer* server = nullptr;
};

// What the tools' move and turn flags and their reference choice (object origin, centre of the
// tight box) ask for.
kglAlignWhat kglAlignChoices(const int32_t* moveAndTurn, const int32_t* reference);
// The frame carried through the matrix: its origin as a point, its directions as directions.
void kglCarryFrame(kglAlignFrame& frame, const kglMatrix44& matrix);
