// The line-and-arc chain tool: straight segments and circular arcs through picked vertices,
// each arc leaving its start along the direction the chain arrives with, so that the chain
// flows on without corners where arcs follow. Ending on the first vertex closes the chain.
#pragma once

#include "tools/curves/kglCurveTool.h"
#include "tools/curves/kglPointEditing.h"

class MT_ArcMixed final : public kglCurveTool, private kglPointEditing {
public:
    static constexpr uint32_t kToolId = 75;
    enum Param { POINTS, CLOSED, NEW_KIND, DELETED_KIND, SNAP, REPRESENTATION, COUNT, PARAM_COUNT };
    // Segment kinds.
    static constexpr unsigned char LINE = 0, ARC = 1;

    MT_ArcMixed();

    kglMTParameter params[PARAM_COUNT];
    kglFastMesh<kglVector4> vertices;
    // Index-aligned with the vertices: 1 selected.
    kglFastMesh<unsigned char> marks;
    // Segment k joins vertices k and k + 1.
    kglFastMesh<unsigned char> kinds;
    // Set while the last vertex is the copy of the first that closes the chain.
    int32_t closing = 0;
    int32_t closed[2] = {1, 0};
    // A new segment: the opposite of the one before, a line, an arc.
    int32_t newKind[3] = {1, 0, 0};
    // A deleted selected vertex takes the segment starting at it, or the one after that.
    int32_t deletedKind[2] = {1, 0};
    int32_t snap[1] = {1};
    int32_t representation[2] = {1, 0};
    int32_t count = 8;

private:
    kglRebuild Rebuild(int index) override;
    kglCurveTool* Clone() const override { return new MT_ArcMixed; }
    bool HandlePosition(int param, int item, kglVector4& position) const override;
    void DrawFeedback(kglLorix& d, kglWorld& world) override;
    void DrawHandles(kglLorix& d, kglWorld& world) override;
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;
    void LeafMade() override;

    // The closing copy of the first vertex follows the open-or-closed choice, or the choice
    // follows where the last vertex lies.
    void FollowClosing(int index);
    // The kind of a segment added by the tool after the last one.
    unsigned char KindAfterLast() const;
    // The direction the chain arrives at vertex k with, from the curves built before it.
    kglVector4 Incoming(uint32_t k) const;
    // Segment k into a new description of the leaf; false when the leaf gives none.
    bool BuildSegment(uint32_t k);
    // Moves the end of line segment k onto the incoming direction when it lies close to it.
    void SnapToTangent(uint32_t k, const kglVector4& incoming);
    intptr_t SaveKinds(kglStream* stream) const;
    intptr_t LoadKinds(kglStream* stream);
    void RemoveKind(uint32_t at);

    kglPointEditing* EditablePoints() override { return this; }
    int PointParam() const override { return POINTS; }
    uint32_t EntryCount() const override { return vertices.GetCount(); }
    bool Marked(uint32_t entry) const override { return entry < marks.GetCount() && marks[entry]; }
    void SetMark(uint32_t entry, bool mark) override;
    bool InsertPoint(uint32_t at) override;
    void DeletePoint(uint32_t entry) override;
    void DeleteMarked() override;
    intptr_t DeletedAnswer() const override { return 0; }
    kglVector4* MovablePoint(uint32_t entry) override { return &vertices[entry]; }
};
