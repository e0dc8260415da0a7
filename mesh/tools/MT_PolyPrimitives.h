// The polygon primitives drawn about the leaf's z axis or in its xy plane: disc or ring,
// sphere, subdivided plane, torus and cylinder (cone, frustum, with caps). Each keeps its sizes
// and their handles alike and builds its mesh anew from them on every change.
#pragma once

#include "mesh/tools/kglPolyPrimitive.h"

class MT_PolyDisc final : public kglPolyPrimitive {
public:
    static constexpr uint32_t kToolId = 126;
    enum Param { START, END, OUTER, INNER, SEGMENTS, RINGS, OUTER_HANDLE, INNER_HANDLE, PARAM_COUNT };

    MT_PolyDisc();

    kglMTParameter params[PARAM_COUNT];
    double startAngle = 0, endAngle = 360, outer = 1.0, inner = 0.0;
    int32_t segments = 16, rings = 1;
    kglVector4 outerHandle{1, 0, 0, 1}, innerHandle{0, 0, 0, 1};

private:
    kglPolyPrimitive* Clone() const override { return new MT_PolyDisc; }
    void FollowHandle(int index) override;
    bool BuildMesh() override;
    void DrawHandles(kglLorix& d, kglWorld& world) override;
};

class MT_PolySphere final : public kglPolyPrimitive {
public:
    static constexpr uint32_t kToolId = 124;
    enum Param { START, END, TOP, BOTTOM, RADIUS, LONGITUDES, LATITUDES, RADIUS_HANDLE, PARAM_COUNT };

    MT_PolySphere();

    kglMTParameter params[PARAM_COUNT];
    double startAngle = 0, endAngle = 360, top = 90, bottom = -90, radius = 1.0;
    int32_t longitudes = 16, latitudes = 16;
    kglVector4 radiusHandle{1, 0, 0, 1};

private:
    kglPolyPrimitive* Clone() const override { return new MT_PolySphere; }
    void FollowHandle(int index) override;
    bool BuildMesh() override;
    void DrawHandles(kglLorix& d, kglWorld& world) override;
};

class MT_PolyPlane final : public kglPolyPrimitive {
public:
    static constexpr uint32_t kToolId = 125;
    // Corners c0 .. c3 run counter-clockwise from the least one; each edge handle moves one edge.
    enum Param { WIDTH, HEIGHT, DIVISIONS_X, DIVISIONS_Y, C0, C1, C2, C3, EDGE_03, EDGE_12, EDGE_32, EDGE_01,
                 PARAM_COUNT };

    MT_PolyPlane();

    kglMTParameter params[PARAM_COUNT];
    double width = 1.0, height = 1.0;
    int32_t divisionsX = 1, divisionsY = 1;
    kglVector4 corners[4] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}};
    kglVector4 edgeHandles[4] = {{0, 0.5, 0, 1}, {1, 0.5, 0, 1}, {0.5, 1, 0, 1}, {0.5, 0, 0, 1}};

private:
    kglPolyPrimitive* Clone() const override { return new MT_PolyPlane; }
    void FollowHandle(int index) override;
    bool BuildMesh() override;
    void DrawHandles(kglLorix& d, kglWorld& world) override;
};

class MT_PolyTorus final : public kglPolyPrimitive {
public:
    static constexpr uint32_t kToolId = 127;
    enum Param { START, END, OUTER, WIDTH, HEIGHT, SEGMENTS, TUBE_SEGMENTS, OUTER_HANDLE, INNER_HANDLE,
                 HEIGHT_HANDLE, PARAM_COUNT };

    MT_PolyTorus();

    kglMTParameter params[PARAM_COUNT];
    // The outer radius, the tube's radial thickness (the inner radius is outer - width) and its
    // axial thickness.
    double startAngle = 0, endAngle = 360, outer = 1.0, width = 0.5, height = 0.5;
    int32_t segments = 16, tubeSegments = 16;
    kglVector4 outerHandle{1, 0, 0, 1}, innerHandle{0.5, 0, 0, 1}, heightHandle{0, 0, 0.25, 1};

private:
    kglPolyPrimitive* Clone() const override { return new MT_PolyTorus; }
    void FollowHandle(int index) override;
    bool BuildMesh() override;
    void DrawHandles(kglLorix& d, kglWorld& world) override;
};

class MT_PolyCylinder final : public kglPolyPrimitive {
public:
    static constexpr uint32_t kToolId = 128;
    enum Param { START, END, BOTTOM, TOP, HEIGHT, SEGMENTS, HEIGHT_SEGMENTS, CAP_RINGS, BOTTOM_HANDLE, TOP_HANDLE,
                 HEIGHT_HANDLE, CAPS, PARAM_COUNT };

    MT_PolyCylinder();

    kglMTParameter params[PARAM_COUNT];
    double startAngle = 0, endAngle = 360, bottom = 1.0, top = 1.0, height = 1.0;
    int32_t segments = 16, heightSegments = 1, capRings = 1;
    kglVector4 bottomHandle{1, 0, 0, 1}, topHandle{1, 0, 1, 1}, heightHandle{0, 0, 1, 1};
    int32_t caps[2] = {1, 1};  // top, bottom

private:
    kglPolyPrimitive* Clone() const override { return new MT_PolyCylinder; }
    void FollowHandle(int index) override;
    bool BuildMesh() override;
    void DrawHandles(kglLorix& d, kglWorld& world) override;
    // A cap of the radius into its own mesh at z, moved into the result; false when it fails.
    bool AddCap(double r, double z, bool reversed);

    const char16_t* capTexts[2] = {};
    int32_t capStates[2] = {1, 1};
};
