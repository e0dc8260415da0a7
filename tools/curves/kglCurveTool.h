// What every curve construction tool shares: its identity answers, the attach that makes, names,
// adds and places its result leaf, the recompute that rebuilds the leaf's curve and passes the
// change down the history, the handles drawn under the tool's pick names, the private data of
// the model file, and cloning. Each tool adds its parameters and its rebuild.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "core/kglFastMesh.h"
#include "core/kglVector.h"
#include "scene/history/kglMTMessage.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingTool.h"
#include "scene/history/kglToolInput.h"

// The built-in leaf kinds the curve tools make and read.
inline constexpr int32_t kglCurveToolCurveKind = 0, kglCurveToolSurfaceKind = 1;
// Edit tools start in their first mode; a point's weight stays within these.
inline constexpr int kglEditToolStart = 1;
inline constexpr double kglLightestWeight = 0.0001, kglHeaviestWeight = 10000;

class kglLKLD_NurbsCurveDesc;
class kglLeaf;
struct kglLeafFilter;
class kglLorix;
class kglModelingServer;
class kglNode;
class kglPointEditing;
class kglWorld;
struct kglMatrix44;
struct kglStream;

// Who a tool class is and how its attach brings a new leaf into the document.
struct kglCurveToolClass {
    uint32_t toolId;
    uint32_t nameText;
    uint32_t subgroupText;  // 0: none
    const char* icon;
    uint32_t leafNameText;   // the new leaf is "<text> #<n>"; 0: the tool's own name
    uint32_t counterToolId;  // whose naming counter numbers the new leaf
    int addFlags;            // kglModelingServer::AddNode flags; -1: 1 while Ctrl is held
    bool alwaysInView;       // else placed in the view frame only while view placement is on
    bool descAtAttach;       // the tool keeps the leaf's first description from attach on
    bool placesInView;       // MT_MSG_BOUNDING_BOX puts the leaf back into the view frame
    uint32_t descNameText;   // the entity name of a new leaf's curve; 0: none
    int32_t leafKind = kglCurveToolCurveKind;  // the kind of leaf attach makes
    int32_t kind = MT_KIND_CURVE;              // the MT_MSG_KIND answer
    uint32_t groupText = 8002;                 // the menu group
};

// The world's view placement: new leaves take the current view's frame only while a construction
// plane is in use as the work plane; otherwise they stay in the world frame, where the views give
// their points.
bool kglViewPlacementOn(const kglWorld* world);

// What a rebuild did: the recompute answers 1 for the first two and passes only a rebuilt
// curve down the history.
enum class kglRebuild { Rebuilt, Kept, Refused };

class kglCurveTool : public kglMTAction {
public:
    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) final;
    void Release() final { delete this; }

    kglModelingServer* server = nullptr;
    // The result leaf's curve while the tool holds one (from attach, or from each rebuild).
    kglLKLD_NurbsCurveDesc* desc = nullptr;

protected:
    kglCurveTool(const kglCurveToolClass& toolClass, kglMTParameter* params, int32_t paramCount);
    virtual ~kglCurveTool() = default;

    // The curve from the parameters; index is the changed parameter, -1 for all.
    virtual kglRebuild Rebuild(int index) = 0;
    virtual kglCurveTool* Clone() const = 0;
    // The position of the handle of a parameter's item; false when the parameter offers none.
    virtual bool HandlePosition(int param, int item, kglVector4& position) const { return false; }
    // Tools whose position question answers 1 for any hit, naming one of their handles or not.
    virtual bool AnswersEveryHit() const { return false; }
    virtual void AddSnapPoints(kglFastMesh<kglVector4>& list) const {}
    // Called inside the leaf's global frame with lighting off: the feedback first, without
    // names, then the handles under the names 1, tool and leaf.
    virtual void DrawFeedback(kglLorix& d, kglWorld& world) {}
    virtual void DrawHandles(kglLorix& d, kglWorld& world) {}
    // The messages a tool answers beyond the frame; the rest get the default answers.
    virtual intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) { return DefaultProc(message, a, b); }
    // Called once attach has named, added and placed a leaf the tool made itself.
    virtual void LeafMade() {}
    // Called when attach takes a leaf handed in (read from a file or edited again), before the
    // first rebuild.
    virtual void LeafGiven() {}
    // Called when the input ends (MT_MSG_END), after the tool stopped running.
    virtual void Ended() {}
    // The tool's point list, which the frame hands the point-editing messages; null without.
    virtual kglPointEditing* EditablePoints() { return nullptr; }
    // Whether the tool's result may be a leaf of the kind.
    virtual bool MakesLeafKind(int32_t kind) const { return kind == toolClass.leafKind; }
    // For a tool that keeps the leaf's first description from attach on: takes it, making one
    // when the leaf has none; false when the leaf cannot give one.
    virtual bool TakeFirstDesc(kglLeaf& leaf);

    // Empties the result leaf and gives it one new description, kept in desc; false when the
    // leaf cannot make one.
    bool FreshDesc();
    // Writes the curve into desc (point flags cleared); a list that cannot be sized empties desc.
    void WriteCurve(const kglVector4* points, uint32_t pointCount, const double* knots, uint32_t knotCount,
                    int32_t order, int32_t flags);
    // The result leaf's matrix: identity, then the current view frame.
    void PlaceInView();
    // The first click after attach made a new leaf (placed cleared) puts the leaf into the frame
    // of the view clicked, or with onlyWithViewPlacement only while view placement is on;
    // placed is set again.
    void PlaceInClickedView(int& placed, bool onlyWithViewPlacement);
    // The world's input matrix becomes the result leaf's global matrix; false without a world.
    bool CopyMatrixToWorld();
    // Sets an int parameter above 1000 back to 1000 and refreshes the page.
    void CapCount(int32_t& count);
    void RefreshPage();
    // Draws the snap points highlighted; answers how many there are.
    uint32_t DrawSnapPoints() const;
    // The world's view placement setting (on while a construction plane is in use).
    bool ViewPlacementOn() const;

    const kglCurveToolClass& toolClass;
    // While a rebuild runs: its message (MT_MSG_CHANGING while a value is being dragged), and
    // the recompute's second argument, which the page gives when an object was picked for an
    // object parameter (the point of the pick), else null.
    uint32_t changeMessage = MT_MSG_CHANGED;
    const kglVector4* pickedAt = nullptr;

private:
    intptr_t Attach(kglModelingServer* attachServer, kglLeaf* given);
    void Introduce(kglLeaf* leaf);
    intptr_t Changed(uint32_t message, int index, const kglVector4* picked);
    intptr_t GetHandle(const void* hit, kglVector4* out) const;
    intptr_t SnapPoints(kglFastMesh<kglVector4>* list) const;
    void Draw();

    kglMTParameter* params;
    int32_t paramCount;
};

// A tool's handle under the names of its parameter: the parameter index, then item 0.
class kglHandleName {
public:
    kglHandleName(kglLorix& d, int param);
    ~kglHandleName();
    kglHandleName(const kglHandleName&) = delete;
    kglHandleName& operator=(const kglHandleName&) = delete;

private:
    kglLorix& d;
};

// Drawing helpers of the handles.
void kglDrawHandlePoint(kglLorix& d, int param, const kglVector4& p);
// A point handle: the parameter it is picked and moved under, and its point.
struct kglPointHandle {
    int param;
    const kglVector4* point;
};
// The handles as points under their parameters, in order, in the world's handle colour.
void kglDrawHandlePoints(kglLorix& d, kglWorld& world, std::initializer_list<kglPointHandle> handles);
// The line a tool shows from one of its points to a handle, in the world's feedback colour.
void kglDrawGuideLine(kglLorix& d, kglWorld& world, const kglVector4& from, const kglVector4& to);
// The point of the parameter's handle among them; false when none is the parameter's.
bool kglHandlePoint(std::initializer_list<kglPointHandle> handles, int param, kglVector4& position);
void kglDrawHandleLine(kglLorix& d, int param, const kglVector4& a, const kglVector4& b);
// The line strip through the points (back to the first when closed) in the construction-line
// colour.
void kglDrawPolyline(kglLorix& d, kglWorld& world, const kglFastMesh<kglVector4>& points, bool closed);
// Each point a handle under the parameter and its index, coloured by its mark: its entry of
// marks (none past their end), or its w without marks.
void kglDrawPointHandles(kglLorix& d, kglWorld& world, int param, const kglFastMesh<kglVector4>& points,
                         const kglFastMesh<unsigned char>* marks);

// The vector made unit; one of length 1e-7 or less is left as it is.
inline kglVector4 kglUnitOrSame(kglVector4 a)
{
    a.Normalize();
    return a;
}

// Whether x, y and z are all finite.
inline bool kglFinite3(const kglVector4& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The leaf's first description, a curve or a surface by the leaf's kind, made when the leaf has
// none (made tells which); null when the leaf cannot make one.
void* kglFirstDesc(kglLeaf& leaf, bool* made = nullptr);

// One cleared mark per control point of the curve; false when the list cannot be sized.
bool kglClearPointFlags(kglLKLD_NurbsCurveDesc& curve);


// Whether the open chunk still holds that many bytes: a read past the chunk's end answers 1 and
// reads nothing, so private data checks before it reads.
bool kglChunkHolds(const kglStream* stream, uint64_t bytes);

// Private data of the model file ("ldat"): doubles written one by one; read back only when all
// of them arrive and are finite, else out is left as it was and 0 answered.
int kglWriteToolDoubles(kglStream* stream, const double* values, uint32_t count);
int kglReadToolDoubles(kglStream* stream, double* out, uint32_t count);


// The program-wide item texts of the two choices many tools offer: the representation of arcs
// (exact rational arcs, or a non-rational approximation) and the construction lines (drawn as
// feedback, or added to the result as straight curves). Records point at these arrays, so the
// texts loaded at the program's start reach every tool made before or after.
extern const char16_t* kglRepresentationTexts[2];
extern const char16_t* kglConstructionLineTexts[2];
// The program's start calls this once its texts can be loaded.
void kglLoadSharedChoiceTexts();

// The representation choice of arcs shared by the circle tools; new tools start on the second
// item.
void kglSetRepresentationParam(kglMTParameter& p, uint32_t labelText, int32_t* value);
