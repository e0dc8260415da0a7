// The rounded polyline tool: a polyline through picked vertices, kept in the history, whose
// corners carry fillet radii. Each rebuild makes the leaf again as a chain of straight curves and
// circular arcs, each arc tangent to both edges of its corner, joined end to end.
#pragma once

#include "tools/curves/kglCurveTool.h"
#include "tools/curves/kglPointEditing.h"


class MT_PolyRacc final : public kglCurveTool, private kglPointEditing {
public:
    static constexpr uint32_t kToolId = 173;
    enum Param { POINTS, RADIUS, CLOSED, REPRESENTATION, COUNT, PARAM_COUNT };

    MT_PolyRacc();

    kglMTParameter params[PARAM_COUNT];
    // x, y, z of each vertex; w is its mark (1 selected).
    kglFastMesh<kglVector4> vertices;
    // The fillet radius of each vertex; the tool's private data.
    kglFastMesh<double> radii;
    // Per vertex: the fillet centre of an inner corner, else the vertex. Snap points.
    kglFastMesh<kglVector4> centres;
    double radius = 0.0;
    int32_t closed[1] = {0};
    // The first item approximates each arc with `count` points, the second builds it exactly.
    int32_t representation[2] = {1, 0};
    int32_t count = 8;

    bool IsClosed() const { return closed[0] != 0; }

private:
    // One corner's rounding: setback along both edges, arc sweep in degrees, edge length to the
    // next vertex, and whether it is rounded at all (an end, or straight, is not).
    struct Corner {
        double setback = 0, sweep = 0, edge = 0;
        bool inner = false;
    };

    kglRebuild Rebuild(int index) override;
    kglCurveTool* Clone() const override { return new MT_PolyRacc; }
    bool HandlePosition(int param, int item, kglVector4& position) const override;
    void AddSnapPoints(kglFastMesh<kglVector4>& list) const override;
    void DrawFeedback(kglLorix& d, kglWorld& world) override;
    void DrawHandles(kglLorix& d, kglWorld& world) override;
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;

    bool Selected(uint32_t i) const { return vertices[i].w != 0; }
    void GiveSelectedTheRadius();
    // The corners and centres for the present radii.
    void MeasureCorners();
    // Lowers the radius parameter until the selected corners' roundings fit their edges.
    void LimitRadius();
    // How building the leaf's curves ended: done, the leaf took no more curves, or an arc could
    // not be built.
    enum class Built { Done, NoRoom, Failed };
    Built BuildCurves();
    // The fillet arc of an inner corner; a degenerate one is left out.
    Built AppendArc(uint32_t k);
    Built AppendLine(const kglVector4& a, const kglVector4& b);
    kglVector4 At(uint32_t i) const { return {vertices[i].x, vertices[i].y, vertices[i].z, 1}; }
    intptr_t SaveRadii(kglStream* stream) const;
    intptr_t LoadRadii(kglStream* stream);

    kglPointEditing* EditablePoints() override { return this; }
    int PointParam() const override { return POINTS; }
    uint32_t EntryCount() const override { return vertices.GetCount(); }
    bool Marked(uint32_t entry) const override { return Selected(entry); }
    void SetMark(uint32_t entry, bool mark) override;
    bool InsertPoint(uint32_t at) override;
    void DeletePoint(uint32_t entry) override;
    void DeleteMarked() override;
    kglVector4* MovablePoint(uint32_t entry) override { return &vertices[entry]; }
    void MarksChanged() override;

    kglFastMesh<Corner> corners;
    // The first vertex selected by the present point-editing message, -1 none.
    int32_t firstSelected = -1;
};
