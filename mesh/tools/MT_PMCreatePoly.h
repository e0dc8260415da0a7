// The polygon creation tools: MT_PMCreatePoly keeps in the history a polygon-mesh object of one
// face through the points of its list; MT_PMFaceCreate adds faces to the current polygon mesh
// (or a new one) corner by corner, straight into the mesh.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "core/kglMatrix44.h"
#include "core/kglVector.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingTool.h"
#include "tools/curves/kglCurveTool.h"
#include "tools/curves/kglPointEditing.h"

class kglLKLD_PolyMesh;
class kglModelingServer;
struct kglStream;

class MT_PMCreatePoly final : public kglCurveTool, private kglPointEditing {
public:
    static constexpr uint32_t kToolId = 85;
    enum Param { POINTS, PARAM_COUNT };

    MT_PMCreatePoly();

    kglMTParameter params[PARAM_COUNT];
    kglLKLD_PolyMesh* mesh = nullptr;
    // The face's corners in order, and one selection byte (1 selected) per corner.
    kglFastMesh<kglVector4> points;
    kglFastMesh<unsigned char> selected;

private:
    kglCurveTool* Clone() const override { return new MT_PMCreatePoly; }
    // The result leaf's mesh stands where a curve tool keeps its first description.
    bool TakeFirstDesc(kglLeaf& leaf) override;
    kglRebuild Rebuild(int index) override;
    bool HandlePosition(int param, int item, kglVector4& position) const override;
    void DrawHandles(kglLorix& d, kglWorld& world) override;
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;

    // The selection bytes, as many as there are points; false when they cannot be sized.
    bool SyncSelection();
    intptr_t SaveSelection(kglStream* stream) const;
    intptr_t LoadSelection(kglStream* stream);

    kglPointEditing* EditablePoints() override { return this; }
    int PointParam() const override { return POINTS; }
    uint32_t EntryCount() const override { return points.GetCount(); }
    bool Marked(uint32_t entry) const override;
    void SetMark(uint32_t entry, bool mark) override;
    bool InsertPoint(uint32_t at) override;
    void DeletePoint(uint32_t entry) override;
    // The page deletes one point at a time; a request for the selected ones changes nothing.
    void DeleteMarked() override {}
    intptr_t DeletedAnswer() const override { return 0; }
    kglVector4* MovablePoint(uint32_t entry) override { return &points[entry]; }
};

class MT_PMFaceCreate final : public kglModelingTool {
public:
    static constexpr uint32_t kToolId = 248;
    enum Param { CORNERS, WELD, PARAM_COUNT };

    MT_PMFaceCreate();
    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override;
    void Release() override { delete this; }

    kglMTParameter params[PARAM_COUNT];
    kglLeaf* leaf = nullptr;
    kglLKLD_PolyMesh* mesh = nullptr;
    // The corners of every face of the mesh, face after face, then those entered for the face
    // under construction from firstEntered on; faceSizes holds each face's corner count.
    kglFastMesh<uint32_t> faceSizes;
    kglFastMesh<kglVector4> corners;
    // The mesh's vertex positions in ring order, and the vertex of each existing corner.
    kglFastMesh<kglVector4> vertexPoints;
    kglFastMesh<unsigned int> cornerVerts;
    uint32_t firstEntered = 0;
    double weldDistance = 0.01;
    // Corners entered at the last change.
    uint32_t entered = 0;
    // The world's snap flags from the start of a list input until it ends or is cancelled.
    int32_t savedSnapFlags = 0;
    bool snapSaved = false;
    kglMatrix44 leafMatrix;

private:
    ~MT_PMFaceCreate() = default;

    intptr_t Attach(kglModelingServer* attachServer);
    // The corners and sizes of the mesh's faces; the entered corners start after them.
    bool CollectFaces();
    // A click closer than the weld distance to the first entered corner closes the face.
    intptr_t CornerChanged();
    // The mesh rebuilt from every face with a last one of count entered corners, its coincident
    // corners welded and its faces oriented alike; false, with the mesh as it was, when the
    // build fails.
    bool CloseFace(uint32_t count);
    void BeginListInput();
    void EndListInput();
    void CancelInput();
    void RestoreSnapFlags();
    // The corners from the index on become candidates of the world's point snapping.
    void OfferForSnapping(uint32_t from, uint32_t count);
    intptr_t InsertCorner();
    intptr_t DeleteCorner();
    void Draw();

    kglModelingServer* server = nullptr;
};
