// The straight segments between points and picked segments: between two points (MT_Segm), from
// a point to its foot on a picked segment's line (MT_SegmPtNormSegm), a picked segment moved so
// that its line passes through a point (MT_SegmPtParallSegm), and the chamfer cutting the corner
// of two picked segments (MT_SegmSmu). Each writes one segment into its leaf; their leaves share
// one naming counter, and the picking tools follow their segments through the history.
#pragma once

#include "tools/curves/kglCurveInputs.h"
#include "tools/curves/kglCurveTool.h"

// What the four tools share: the segment written into the leaf, and its midpoint as snap point.
class kglSegmentTool : public kglCurveTool {
protected:
    using kglCurveTool::kglCurveTool;

    // The two end points the midpoint lies between.
    virtual void Ends(kglVector4& a, kglVector4& b) const = 0;
    void AddSnapPoints(kglFastMesh<kglVector4>& list) const override;
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;
    // Writes the segment from a to b; false, with the curve left empty, when it cannot be
    // written.
    bool Write(const kglVector4& a, const kglVector4& b);
};

class MT_Segm final : public kglSegmentTool {
public:
    static constexpr uint32_t kToolId = 23;
    enum Param { P1, P2, PARAM_COUNT };

    MT_Segm();

    kglMTParameter params[PARAM_COUNT];
    kglVector4 p1{0, 0, 0, 1}, p2{0, 0, 0, 1};
    // Set once the second end has been given; until then the segment is the point P1.
    int32_t secondGiven = 0;

private:
    ~MT_Segm() override = default;
    kglRebuild Rebuild(int index) override;
    kglCurveTool* Clone() const override { return new MT_Segm; }
    void LeafGiven() override { secondGiven = 1; }
    bool HandlePosition(int param, int, kglVector4& position) const override;
    void DrawHandles(kglLorix& d, kglWorld& world) override;
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;
    void Ends(kglVector4& a, kglVector4& b) const override { a = p1, b = p2; }
};

// The two tools that read a picked segment: the line through its first two control points,
// with the result leaf placed like the segment's leaf.
class kglPickedSegmentTool : public kglSegmentTool {
public:
    enum Param { SEGMENT, POINT };

    kglVector4 p{0, 0, 0, 1};
    // The foot of P on the picked line; P while there is none.
    kglVector4 foot{0, 0, 0, 1};

protected:
    kglPickedSegmentTool(const kglCurveToolClass& toolClass, kglMTParameter* params, int32_t paramCount);
    // The segment and point parameters, once the tool's records exist.
    void SetPickParams(kglMTParameter* params, uint32_t segmentText, uint32_t pointText);

    // Writes the result from the picked line through q1 and q2, the foot already found.
    virtual void Place(const kglVector4& q1, const kglVector4& q2) = 0;

private:
    kglRebuild Rebuild(int index) final;
    void LeafMade() final;
    bool HandlePosition(int param, int, kglVector4& position) const final;
    void DrawHandles(kglLorix& d, kglWorld& world) final;
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) final;

    kglCurveInputs inputs;
};

class MT_SegmPtNormSegm final : public kglPickedSegmentTool {
public:
    static constexpr uint32_t kToolId = 24;
    enum { PARAM_COUNT = 2 };

    MT_SegmPtNormSegm();

    kglMTParameter params[PARAM_COUNT];

private:
    ~MT_SegmPtNormSegm() override = default;
    kglCurveTool* Clone() const override { return new MT_SegmPtNormSegm; }
    void Place(const kglVector4& q1, const kglVector4& q2) override;
    void Ends(kglVector4& a, kglVector4& b) const override { a = p, b = foot; }
};

class MT_SegmPtParallSegm final : public kglPickedSegmentTool {
public:
    static constexpr uint32_t kToolId = 25;
    enum { A = 2, B, PARAM_COUNT };

    MT_SegmPtParallSegm();

    kglMTParameter params[PARAM_COUNT];
    kglVector4 a{0, 0, 0, 1}, b{0, 0, 0, 1};

private:
    ~MT_SegmPtParallSegm() override = default;
    kglCurveTool* Clone() const override { return new MT_SegmPtParallSegm; }
    void Place(const kglVector4& q1, const kglVector4& q2) override;
    void Ends(kglVector4& from, kglVector4& to) const override { from = a, to = b; }
};

// The chamfer: the segment across the corner where the lines of two picked segments meet, at
// distance d from the corner along each, on the side where each segment was picked.
class MT_SegmSmu final : public kglSegmentTool {
public:
    static constexpr uint32_t kToolId = 26;
    enum Param { FIRST, Q1, SECOND, Q2, DISTANCE, A, B, PARAM_COUNT };

    MT_SegmSmu();

    kglMTParameter params[PARAM_COUNT];
    kglVector4 q1{0, 0, 0, 1}, q2{0, 0, 0, 1};
    kglVector4 a{0, 0, 0, 1}, b{0, 0, 0, 1};
    double distance;
    // The distance the last chamfer found its segments with; a new chamfer starts with it.
    static double rememberedDistance;

private:
    ~MT_SegmSmu() override = default;
    kglRebuild Rebuild(int index) override;
    kglCurveTool* Clone() const override { return new MT_SegmSmu; }
    void LeafMade() override;
    bool HandlePosition(int param, int, kglVector4& position) const override;
    void DrawHandles(kglLorix& d, kglWorld& world) override;
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;
    void Ends(kglVector4& from, kglVector4& to) const override { from = a, to = b; }
    // The chamfer's ends in world coordinates; false when the lines are parallel or no end
    // lies off the corner.
    bool Corner(const kglVector4 (&first)[2], const kglVector4 (&second)[2]);

    kglCurveInputs inputs;
};
