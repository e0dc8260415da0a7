// The tools that turn NURBS surface leaves into a polygon mesh kept in the history:
// MT_Nurbs2Poly (by tolerance, by step counts or from the shaded display data), MT_CPNurbs2Poly
// (the control nets) and MT_Nurbs2PolyAdv (one surface through the kit tessellation executive,
// whose prepared body it keeps between rebuilds). The result lies where the first surface lies.
#pragma once

#include <cstdint>
#include <memory>

#include "core/kglFastMesh.h"
#include "core/kglMatrix44.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingTool.h"
#include "scene/kglLeafFilter.h"

class kglLKLD_NurbsSurf;
class kglLKLD_PolyMesh;
class kglModelingServer;
class kglTess_Executive;

// Who a conversion tool is.
struct kglSurfaceMeshToolClass {
    uint32_t toolId;
    uint32_t nameText;
    const char* icon;
};

// What the three tools share: their answers, the result leaf and its placement.
class kglSurfaceMeshTool : public kglMTAction {
public:
    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override;
    void Release() override { delete this; }

protected:
    kglSurfaceMeshTool(const kglSurfaceMeshToolClass& toolClass, kglMTParameter* params, int32_t paramCount);
    virtual ~kglSurfaceMeshTool() = default;

    virtual intptr_t Convert(int index) = 0;
    virtual kglSurfaceMeshTool* Clone() const = 0;
    // A new result leaf's defaults taken from the model tolerance.
    virtual void TakeModelTolerance(double tolerance) {}
    virtual void InputDeleted(kglNode* node) = 0;
    virtual intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) { return DefaultProc(message, a, b); }

    // The result placed at the leaf's global frame (the identity without one), and its points'
    // frame: the inverse of the result's global matrix.
    kglMatrix44 Place(kglNode* first);
    // The result emptied, with world event 0.
    void StartRebuild();
    // The smoothing by the angle in degrees, the display data dropped, world event 2 and the
    // change passed on; answers 1.
    intptr_t FinishRebuild(double degrees);

    kglModelingServer* server = nullptr;
    const kglSurfaceMeshToolClass& toolClass;
    kglMTParameter* params;
    const int32_t paramCount;
    kglLeafFilter surfacesOnly = {0, MT_KIND_SURFACE, 0};

private:
    intptr_t Attach(kglModelingServer* attachServer, kglLeaf* given);
};

// The two tools on a list of surface leaves: the list parameter 0 edits, and the copy the
// history follows.
class kglSurfaceListMeshTool : public kglSurfaceMeshTool {
public:
    kglFastMesh<kglNode*> picked, inputs;

protected:
    using kglSurfaceMeshTool::kglSurfaceMeshTool;
    ~kglSurfaceListMeshTool() override;

    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;
    void InputDeleted(kglNode* node) override;
    // Follows a changed list (index 0 or -1): the old inputs shown again, the new ones hidden as
    // used by the tool. False when index 0 brings an unchanged list, which ends the rebuild.
    bool TakeInputs(int index);
    // The surface data of an input that is a surface leaf; null otherwise.
    static kglLKLD_NurbsSurf* SurfaceOf(kglNode* node);
    // Each input's surface copied and its frame in the result's frame, for the builders.
    template <class Build>
    void ForEachSurfaceCopy(const kglMatrix44& toResult, Build build);
};

class MT_Nurbs2Poly final : public kglSurfaceListMeshTool {
public:
    static constexpr uint32_t kToolId = 108;
    enum { SURFACES, METHOD, TOLERANCE, COUNT_A, COUNT_B, OPTIONS, WELD_DISTANCE, SMOOTHING, PARAM_COUNT };
    enum { BY_TOLERANCE, BY_COUNTS, FROM_DISPLAY };

    MT_Nurbs2Poly();

    kglMTParameter records[PARAM_COUNT];
    int32_t method[3] = {0, 0, 1};
    double tolerance = 0.1;
    int32_t countA = 1, countB = 8;
    int32_t options[2] = {1, 1};  // keep the faces as built, weld
    double weldDistance = 0.001;
    double smoothing = 90.0;

private:
    intptr_t Convert(int index) override;
    kglSurfaceMeshTool* Clone() const override { return new MT_Nurbs2Poly; }
    void TakeModelTolerance(double modelTolerance) override { weldDistance = modelTolerance; }
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;
    int Method() const;
    void EnableMethodParams();
    // Builds every input into the result; 0 when a temporary mesh cannot be made.
    intptr_t Build(kglLKLD_PolyMesh& result, const kglMatrix44& toResult);

    const char16_t* methodTexts[3] = {};
    int32_t methodStates[3] = {1, 1, 1};
    const char16_t* optionTexts[2] = {};
    int32_t optionStates[2] = {1, 1};
};

class MT_CPNurbs2Poly final : public kglSurfaceListMeshTool {
public:
    static constexpr uint32_t kToolId = 99;
    enum { SURFACES, WELD, WELD_DISTANCE, SMOOTHING, PARAM_COUNT };

    MT_CPNurbs2Poly();

    kglMTParameter records[PARAM_COUNT];
    int32_t weld = 0;
    double weldDistance = 0.001;
    double smoothing = 90.0;

private:
    intptr_t Convert(int index) override;
    kglSurfaceMeshTool* Clone() const override { return new MT_CPNurbs2Poly; }

    const char16_t* weldText[1] = {};
    int32_t weldState[1] = {1};
};

class MT_Nurbs2PolyAdv final : public kglSurfaceMeshTool {
public:
    static constexpr uint32_t kToolId = 178;
    enum {
        SURFACE, CRITERIA_USED, CRITERION_0, CRITERION_6 = CRITERION_0 + 6, KEEP_POLYGONS, SMOOTHING, WELD_DISTANCE,
        MODEL_TOLERANCE, BREP_TOLERANCE, PARAM_COUNT
    };
    static constexpr int kCriteria = 7;

    MT_Nurbs2PolyAdv();

    kglMTParameter records[PARAM_COUNT];
    int32_t criteriaUsed[kCriteria] = {1, 0, 0, 0, 0, 0, 0};
    double criteria[kCriteria] = {0.1, 5.0, 3.0, 2.0, 1.0, 4.0, 0.001};
    int32_t keepPolygons = 1;
    double smoothing = 50.0;
    double weldDistance = 0.001;
    double modelTolerance = 0.0001;
    double brepTolerance = 0.0005;
    // How often the kit body of the input was made.
    uint32_t preparations = 0;

private:
    ~MT_Nurbs2PolyAdv() override;
    intptr_t Convert(int index) override;
    kglSurfaceMeshTool* Clone() const override { return new MT_Nurbs2PolyAdv; }
    void TakeModelTolerance(double tolerance) override;
    void InputDeleted(kglNode* node) override;
    void TakePick(int index);
    void EnableCriteria();

    kglNode* input = nullptr;
    std::unique_ptr<kglTess_Executive> executive;
    bool prepared = false;
    const char16_t* criteriaTexts[kCriteria] = {};
    int32_t criteriaStates[kCriteria] = {1, 1, 1, 1, 1, 1, 1};
    const char16_t* keepText[1] = {};
    int32_t keepState[1] = {1};
};
