// What the primitive solids share: a new surface leaf placed in the view frame (again on
// MT_MSG_BOUNDING_BOX), and for the solids of rotation a tool frame kept as private data, the
// start and end angles with their handles, the exact or approximated arcs and the profile turned
// about the frame's z axis. Handles are class-wide points that every recompute rewrites.
#pragma once

#include "core/kglMatrix44.h"
#include "nurbs/kglNURBS.h"
#include "tools/surfaces/kglSurfaceTool.h"

// Who a primitive is: it answers its kind, sits in the surfaces' primitives sub-menu, makes a
// surface leaf that becomes the current object in the view frame, and keeps the leaf's first
// surface from attach on when it asks to.
constexpr kglCurveToolClass kglPrimitiveClass(uint32_t toolId, uint32_t nameText, const char* icon, bool descAtAttach,
                                              int32_t kind = MT_KIND_SURFACE)
{
    constexpr int becomesCurrent = 1;
    return {toolId, nameText, kglPrimitivesSubgroupText, icon, 0, toolId, becomesCurrent, true,
            descAtAttach, true, 0, kglCurveToolSurfaceKind, kind, kglSurfacesGroupText};
}

// The point size of the primitives' handles.
inline constexpr float kglPrimitivePointSize = 5.0f;

// The line along which the views pick the parameter's point: through its value along the axis.
void kglSetPickAxis(kglMTParameter& p, const kglVector4& axis);

// The world's input matrix becomes the leaf's local matrix, as a primitive's recompute starts.
void kglCopyLocalMatrixToWorld(kglModelingServer& server, const kglLeaf& leaf);

// A new empty surface appended to the leaf; null when the leaf cannot make one.
kglLKLD_NurbsSurfDesc* kglNewSurface(kglLeaf& leaf);

// A surface patch of two by two points, order 2 both ways, knots 0, 0, 1, 1: p00, p10 along u,
// p01, p11 the next row; false when a list cannot be sized.
bool kglSetBilinearPatch(kglLKLD_NurbsSurfDesc& s, const kglVector4& p00, const kglVector4& p10, const kglVector4& p01,
                         const kglVector4& p11);

class kglSolidPrimitive : public kglSurfaceTool {
public:
    // The parameters every solid of rotation has in these places; 2 to 4 and 7 to 9 are its own
    // shape values and their handles.
    enum SharedParam { START, END, START_HANDLE = 5, END_HANDLE, REPRESENTATION = 10, U_SEGMENTS };
    static constexpr int kHandleCount = 5;  // parameters 5 to 9

    double start = 0, end = 360;  // degrees
    // Where the primitive lies in its leaf; the tool never changes it, a model file brings it.
    kglMatrix44 frame;
    int32_t representation[2];
    int32_t uSegments = 8;

protected:
    // handles: the class's points of parameters 5 to 9.
    kglSolidPrimitive(const kglCurveToolClass& toolClass, kglMTParameter* params, int32_t paramCount,
                      kglVector4* handles);

    // Parameters 0, 1, 5 to 9 and 10, 11 labelled firstText + index; handles 7 to 9 are asked
    // for when their bit (1 << index) is set in asked.
    void SetSharedParams(kglMTParameter* params, uint32_t firstText, uint32_t asked);
    // The world's input matrix and the capped segment count, as every recompute starts.
    void BeginRecompute(int index);
    // A handle in primitive coordinates (the tool frame undone), and a handle placed from them.
    kglVector4 Local(int param) const;
    void Place(int param, const kglVector4& local);
    // Reads a dragged angle handle, then puts both angle handles on their angles.
    void FollowAngleHandles(int index);
    bool FullTurn() const;
    // 0 for exact arcs, else the count held between 3 and the most a net takes.
    uint32_t Segments(int32_t count) const;
    // The profile turned from the start to the end angle into the surface, the tool frame
    // applied; periodic in u for a full turn, plus extraFlags. False when the net cannot be made.
    bool SpinInto(kglLKLD_NurbsSurfDesc& s, const kglNURBS& profile, int32_t extraFlags) const;
    // The leaf's display and solid bodies brought up to date.
    void Finish();
    // Draws the handles in the tool frame in the world's unselected colour.
    virtual void DrawShapeHandles(kglLorix& d) = 0;

    kglVector4* handles;

private:
    bool HandlePosition(int param, int, kglVector4& position) const override;
    void DrawHandles(kglLorix& d, kglWorld& world) final;
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;
};

// The circle about the z axis at the height, under the parameter's name.
void kglDrawPrimitiveCircle(kglLorix& d, int param, double radius, double z);
// The arc about the z axis in z = 0 from a0 to a1 degrees.
void kglDrawPrimitiveArc(kglLorix& d, double a0, double a1, double radius);

// Draws under the parameter's name, rotated by the angle about z first.
class kglTurnedHandle {
public:
    kglTurnedHandle(kglLorix& d, int param, double degrees);
    ~kglTurnedHandle();
    kglTurnedHandle(const kglTurnedHandle&) = delete;
    kglTurnedHandle& operator=(const kglTurnedHandle&) = delete;

private:
    kglLorix& d;
    kglHandleName name;
};
