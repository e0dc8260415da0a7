// The point mesh tools: MT_PointMesh edits the points of a point mesh as the items of its point
// list and splits the selected points off into a new point mesh; MT_PointMeshFromSurf keeps in
// the history a point mesh sampled from a surface, a curve, a polygon mesh or a point source.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "core/kglVector.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingTool.h"
#include "scene/kglLeafFilter.h"

class kglLKLD_PointMesh;
class kglModelingServer;

// The kind of leaf whose data lends its points to the sampling through these two interfaces:
// the data answers a source, the source fills a point array (1, or 0 when it cannot).
inline constexpr int32_t kglPointSourceKind = 16;
class kglPointSource {
public:
    virtual int FillPoints(kglFastMesh<kglVector4>* out) = 0;

protected:
    ~kglPointSource() = default;
};
class kglPointSourceData {
public:
    virtual kglPointSource* GetPointSource() = 0;

protected:
    ~kglPointSourceData() = default;
};

class MT_PointMesh final : public kglModelingTool {
public:
    static constexpr uint32_t kToolId = 109;
    enum { POINTS, SPLIT, PARAM_COUNT };

    MT_PointMesh();
    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override;
    void Release() override { delete this; }

    kglMTParameter params[PARAM_COUNT];
    kglLeaf* leaf = nullptr;
    kglLKLD_PointMesh* data = nullptr;

private:
    ~MT_PointMesh() = default;
    intptr_t Attach(kglModelingServer* attachServer);
    intptr_t Changed(uint32_t message, int index);
    // Moves the selected points into a new point mesh beside the edited one; false when the new
    // mesh cannot be made.
    bool Split();
    void InsertPoint();
    intptr_t ItemMessage(uint32_t message, intptr_t index);
    void Draw(intptr_t flags);

    kglModelingServer* server = nullptr;
};

class MT_PointMeshFromSurf final : public kglMTAction {
public:
    static constexpr uint32_t kToolId = 114;
    enum { OBJECT, TOLERANCE, PARAM_COUNT };

    MT_PointMeshFromSurf();
    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override;
    void Release() override { delete this; }

    kglMTParameter params[PARAM_COUNT];
    double tolerance = 0.001;

private:
    ~MT_PointMeshFromSurf();
    intptr_t Attach(kglModelingServer* attachServer, kglLeaf* given);
    intptr_t Changed(uint32_t message, int index);
    // The points of the picked leaf by its kind, in the leaf's own frame; false when it cannot
    // be sampled.
    bool Sample(kglLeaf& picked, kglFastMesh<kglVector4>& points);
    void EnableTolerance(bool on);
    bool CopyMatrixToWorld();

    kglModelingServer* server = nullptr;
    kglNode* input = nullptr;
    kglLeafFilter kinds[4] = {{0, 1, 0}, {0, 0, 0}, {0, 8, 0}, {0, kglPointSourceKind, 0}};
};
