// The conversion of NURBS surface leaves into a polygon mesh: the answers and placement the three
// tools share, the list tools' inputs, and each tool's build.
#include "mesh/tools/MT_Nurbs2Poly.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "mesh/kglLKLD_PolyMesh.h"
#include "mesh/tools/kglMeshToolStart.h"
#include "mesh/tools/kglMeshTools.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/tess/kglTessExecutive.h"
#include "scene/history/kglModelingServer.h"
#include "scene/history/kglToolInput.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglMain.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"

namespace {

// The group text id and start-mode value that all three tools answer.
constexpr uint32_t kSurfaceMeshGroup = 8004;
constexpr int32_t kSurfaceMeshStartMode = 2;
// The surface kinds prepare their shaded display data on this kernel message.
constexpr uint32_t kPrepareShadedData = 98;
// Faces whose normals differ by less than this (radians) are merged when asked.
constexpr double kCoplanarAngle = 0.001;

// One record for each tool: the id, the name text and the icon that MessageProc answers with.
const kglSurfaceMeshToolClass nurbs2Poly{MT_Nurbs2Poly::kToolId, 16477, "icoNurbs2Poly"};
const kglSurfaceMeshToolClass cpNurbs2Poly{MT_CPNurbs2Poly::kToolId, 16462, "icoCPNurbs2Poly"};
const kglSurfaceMeshToolClass nurbs2PolyAdv{MT_Nurbs2PolyAdv::kToolId, 17379, "icoNurbs2PolyAdv"};

// An array input whose value is the tool's picked list; the filter limits what can be picked.
void SetSurfaceListParam(kglMTParameter& p, uint32_t text, uint32_t prompt, kglFastMesh<kglNode*>* list,
                         kglLeafFilter* filter)
{
    kglSetObjectParam(p, text, MTP_FLAG_INPUT, filter);
    p.prompt = kglLoadString(prompt);
    p.isArray = 1;
    p.value = list;
}

// A double with an enforced lower bound, and an upper one when given.
void SetConversionDouble(kglMTParameter& p, uint32_t text, double* value, double lower, double smallStep,
                     double largeStep, double upper = -1.0)
{
    kglSetDoubleParam(p, text, 0, value, smallStep, largeStep);
    // The upper bound is switched on only when it is at least the lower one; the default -1 keeps
    // it off. For example, weld distances pass 2.0 or 1.0, while smoothing passes none.
    kglSetBounds(p, true, lower, upper >= lower, upper);
}

void SetConversionSmoothing(kglMTParameter& p, uint32_t text, double* value)
{
    // The smoothing angle is in degrees, has no upper bound, and steps by 0.1 and 1.
    SetConversionDouble(p, text, value, 0.0, 0.1, 1.0);
}

void SetConversionFlag(kglMTParameter& p, uint32_t text, uint32_t itemText, int32_t* value, const char16_t** texts,
                     int32_t* states)
{
    texts[0] = kglLoadString(itemText);
    // A flags record with a single item.
    kglSetFlagsParam(p, text, value, texts, states, 1);
}

// The value a file or the page left, back inside its record's bounds; NaN goes to the lower one.
double ConversionBounded(kglMTParameter& p, double& value)
{
    // NaN is moved to the lower bound first, so clamping always gets a number; ClampDouble then
    // works through the record, which the constructors point at this field.
    if (std::isnan(value))
        value = p.lower;
    p.ClampDouble();
    return value;
}

int32_t ConversionBoundedInt(kglMTParameter& p, int32_t& value)
{
    // Worked case: COUNT_B is bounded from 3 to 20, so a stored 25 becomes 20 and a stored 0
    // becomes 3.
    value = std::clamp(value, p.lowerInt, p.upperInt);
    return value;
}

void EnableConversionParam(kglModelingServer* server, kglModelingTool* tool, kglMTParameter& p, int index, bool on)
{
    // Only the disabled bit changes, and the server is told only when there is one; during
    // construction the server is still null, so only the flag is set.
    p.flags = on ? p.flags & ~MTP_FLAG_DISABLED : p.flags | MTP_FLAG_DISABLED;
    if (server)
        server->SetParamState(tool, index, on);
}

}  // namespace

// ---- What the three tools share -----------------------------------------------------------

kglSurfaceMeshTool::kglSurfaceMeshTool(const kglSurfaceMeshToolClass& cls, kglMTParameter* records, int32_t count)
    : toolClass(cls), params(records), paramCount(count)
{
}

intptr_t kglSurfaceMeshTool::MessageProc(uint32_t message, intptr_t a, intptr_t b)
{
    MessageHook(this, message, a, b);
    switch (message) {
        case MT_MSG_KIND: return MT_KIND_POLYMESH;
        case MT_MSG_NAME: return kglMsgArg(kglLoadString(toolClass.nameText));
        case MT_MSG_ATTACH: return Attach(reinterpret_cast<kglModelingServer*>(a), reinterpret_cast<kglLeaf*>(b));
        case MT_MSG_END: running = 0; return 1;
        case MT_MSG_PARAMETERS: return kglAnswerParameters(a, params, paramCount);
        // Every parameter change runs the subclass's Convert with the changed record's index.
        case MT_MSG_CHANGED: return Convert(int(a));
        case MT_MSG_GROUP: return kglMsgArg(kglLoadString(kSurfaceMeshGroup));
        case MT_MSG_CLONE: return kglMsgArg(static_cast<kglModelingTool*>(Clone()));
        case MT_MSG_START_MODE: return kSurfaceMeshStartMode;
        case MT_MSG_COPY_MATRIX: kglCopyLeafMatrixToWorld(server, resultLeaf); return 0;
        case MT_MSG_INPUT_DELETED: InputDeleted(reinterpret_cast<kglNode*>(a)); return 0;
        case MT_MSG_TOOL_ID: return toolClass.toolId;
        case MT_MSG_ICON: return intptr_t(kglLoadToolBitmap(toolClass.icon));
        // Any other message goes to Answer, where the list tools handle inserting and deleting
        // items.
        default: return Answer(message, a, b);
    }
}

intptr_t kglSurfaceMeshTool::Attach(kglModelingServer* attachServer, kglLeaf* given)
{
    server = attachServer;
    if (!kglAdoptMeshResult(*this, server, given))
        return 0;
    // Only a tool made without a given leaf takes the current model tolerance.
    if (!given)
        TakeModelTolerance(kglGetMain()->GetTolerance());
    return StartRunning();
}

kglMatrix44 kglSurfaceMeshTool::Place(kglNode* first)
{
    kglMatrix44 global;
    // Only a given first input supplies a matrix; without one, global stays as its default
    // constructor left it.
    if (first)
        first->GetGlobalMatrix(&global, 0);
    kglPlaceAtGlobal(resultLeaf, global);
    kglMatrix44 toResult;
    resultLeaf->GetGlobalMatrix(&toResult, 0);
    // The inverse of the result leaf's own global matrix, which maps world points into the
    // result's frame for the builders.
    toResult.InvertInPlace();
    return toResult;
}

void kglSurfaceMeshTool::StartRebuild()
{
    // The result's kernel is reset before the mesh is rebuilt, and the world is told that the
    // named step is starting.
    resultLeaf->SendKernel(LK_MSG_RESET);
    if (kglWorld* world = server->GetWorld())
        world->NotifyEvent(0, kglMsgArg(kglLoadString(toolClass.nameText)), 0);
}

intptr_t kglSurfaceMeshTool::FinishRebuild(double degrees)
{
    kglFastMesh<kglLKLD_PM_WEdge*> edges;
    if (kglLKLD_PolyMesh* result = kglPolyMeshOf(resultLeaf); result && result->GetAllEdges(&edges)) {
        // Worked case: a smoothing of 30 degrees is stored as about 0.5236 radians, and each edge
        // is classified against that angle.
        result->dSmoothAngle = degrees * kglDegToRad;
        result->ClassifyEdgesByAngle(result->dSmoothAngle, &edges);
    }
    // The finish always invalidates the result, ends the world's event and notifies consumers, so
    // it returns 1 even when no mesh was found.
    resultLeaf->SendKernel(LK_MSG_INVALIDATE);
    if (kglWorld* world = server->GetWorld())
        world->NotifyEvent(2, 0, 0);
    NotifyChanged(resultLeaf, MT_MSG_CHANGED);
    return 1;
}

// ---- The list tools' inputs ---------------------------------------------------------------

kglSurfaceListMeshTool::~kglSurfaceListMeshTool()
{
    // Each input leaf drops this tool from its consumers, so that no leaf keeps a pointer to the
    // deleted tool.
    for (kglNode* node : inputs)
        if (auto* leaf = dynamic_cast<kglLeaf*>(node))
            leaf->consumers.RemoveEvery(this, 0);
}

intptr_t kglSurfaceListMeshTool::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    // The position that the page's list record has selected; the insert and delete below act
    // there.
    const int32_t at = params[0].currentIndex;
    switch (message) {
        // The insert position is clamped into [0, count]: -1 inserts at the front, and 7 in a list
        // of 3 appends.
        case MT_MSG_INSERT_ITEM: return picked.Insert(uint32_t(std::clamp<int32_t>(at, 0, picked.GetCount())), nullptr);
        case MT_MSG_DELETE_ITEM:
            // A delete outside the list is ignored.
            if (at >= 0 && uint32_t(at) < picked.GetCount())
                picked.Remove(uint32_t(at), 1);
            return 0;
        default: return DefaultProc(message, a, b);
    }
}

void kglSurfaceListMeshTool::InputDeleted(kglNode* node)
{
    if (!node)
        return;
    // Every copy of the deleted node is dropped from the pick, so the next TakeInputs sees a
    // changed list.
    picked.RemoveEvery(node, 0);
    // The leaf is going and drops its own list of users; the inputs only forget it.
    for (kglNode*& input : inputs)
        if (input == node)
            input = nullptr;
    // The change is sent as the list record's index, which rebuilds the inputs and the mesh.
    Send(MT_MSG_CHANGED, 0);
}

bool kglSurfaceListMeshTool::TakeInputs(int index)
{
    // Changes to other records keep the inputs and let Convert go on.
    if (index != 0 && index != -1)
        return true;
    // If the pick matches the current inputs, a list change (index 0) returns false and skips the
    // rebuild, while a full recompute (-1) goes on.
    if (picked.GetCount() == inputs.GetCount() && std::equal(picked.begin(), picked.end(), inputs.begin()))
        return index != 0;
    // The old inputs are released first: each leaf forgets this tool and loses its consumed marks
    // before the list is rebuilt.
    for (kglNode* node : inputs)
        if (auto* leaf = dynamic_cast<kglLeaf*>(node)) {
            leaf->consumers.RemoveEvery(this, 0);
            leaf->leafFlags &= ~(LEAF_FLAG_CONSUMED | LEAF_FLAG_SHOWN_CONSUMED);
        }
    inputs.Clear();
    for (kglNode* node : picked) {
        auto* leaf = dynamic_cast<kglLeaf*>(node);
        // The result, a leaf made from it and repeats are left out, so that the history never
        // runs in a circle.
        if (!leaf || resultLeaf->DependsOn(leaf) || inputs.IndexOf(node, 0) >= 0 || !inputs.Append(node))
            continue;
        leaf->consumers.Append(this);
        kglSetInputConsumed(*server, *this, leaf, true);
    }
    // The server's view of the inputs is refreshed after the list is rebuilt, so it reads the
    // current items and count.
    inputNodes = inputs.GetItems();
    inputCount = inputs.GetCount();
    server->RefreshBrowser(-1);
    return true;
}

kglLKLD_NurbsSurf* kglSurfaceListMeshTool::SurfaceOf(kglNode* node)
{
    // Only a leaf of surface kind gives data; anything else gives nullptr, and that input is
    // skipped.
    kglLeaf* leaf = kglLeafOfKind(node, MT_KIND_SURFACE);
    return leaf ? reinterpret_cast<kglLKLD_NurbsSurf*>(leaf->SendKernel(LK_MSG_GET_DATA)) : nullptr;
}

template <class Build>
void kglSurfaceListMeshTool::ForEachSurfaceCopy(const kglMatrix44& toResult, Build build)
{
    // Each surface is built from a copy, so the input's own data is not handed to the builders; a
    // missing or failed copy is skipped.
    for (kglNode* node : inputs) {
        kglLKLD_NurbsSurf* data = SurfaceOf(node);
        kglLKLD_NurbsSurf copy;
        if (!data || !copy.Copy(*data))
            continue;
        kglMatrix44 frame = toResult;
        kglMatrix44 global;
        node->GetGlobalMatrix(&global, 0);
        // frame combines the input's global matrix with toResult, so the builder places the
        // surface in the result's frame.
        frame.PreMultiply(global);
        // A build that returns false stops the whole loop, not just this surface.
        if (!build(copy, frame))
            return;
    }
}

// ---- MT_Nurbs2Poly ------------------------------------------------------------------------

MT_Nurbs2Poly::MT_Nurbs2Poly() : kglSurfaceListMeshTool(nurbs2Poly, records, PARAM_COUNT)
{
    SetSurfaceListParam(records[SURFACES], 16468, 16469, &picked, &surfacesOnly);
    methodTexts[0] = kglLoadString(16466);
    methodTexts[1] = kglLoadString(16467);
    methodTexts[2] = kglLoadString(19100);
    // Three method entries, read through Method() in a fixed order of preference.
    kglSetChoiceParam(records[METHOD], 16470, method, methodTexts, methodStates, 3);
    SetConversionDouble(records[TOLERANCE], 16471, &tolerance, 0.0001, 0.0001, 0.01);
    kglSetIntParam(records[COUNT_A], 16472, &countA, 1, 10);
    kglSetIntParam(records[COUNT_B], 16473, &countB, 3, 20);
    // Both counts get an upper bound and start disabled; EnableMethodParams enables them only for
    // the count method.
    for (int i : {COUNT_A, COUNT_B}) {
        records[i].upperOn = 1;
        records[i].flags |= MTP_FLAG_DISABLED;
    }
    optionTexts[0] = kglLoadString(16464);
    optionTexts[1] = kglLoadString(16465);
    // options[0] switched off merges flat faces after a build, and options[1] welds vertices.
    kglSetFlagsParam(records[OPTIONS], 16474, options, optionTexts, optionStates, 2);
    SetConversionDouble(records[WELD_DISTANCE], 16475, &weldDistance, 0.0, 0.001, 0.01, 2.0);
    SetConversionSmoothing(records[SMOOTHING], 16476, &smoothing);
}

intptr_t MT_Nurbs2Poly::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    // Reports that this tool uses tessellation; every other message falls through to the list
    // handling.
    if (message == MT_MSG_USES_TESSELLATION)
        return 1;
    return kglSurfaceListMeshTool::Answer(message, a, b);
}

int MT_Nurbs2Poly::Method() const
{
    // The tolerance entry wins over the counts entry; when neither is set, the mesh is taken from
    // the surfaces' display data.
    return method[BY_TOLERANCE] ? BY_TOLERANCE : method[BY_COUNTS] ? BY_COUNTS : FROM_DISPLAY;
}

void MT_Nurbs2Poly::EnableMethodParams()
{
    // Only the fields of the chosen method are enabled; the other ones are disabled on the page.
    const int m = Method();
    EnableConversionParam(server, this, records[TOLERANCE], TOLERANCE, m == BY_TOLERANCE);
    EnableConversionParam(server, this, records[COUNT_A], COUNT_A, m == BY_COUNTS);
    EnableConversionParam(server, this, records[COUNT_B], COUNT_B, m == BY_COUNTS);
}

intptr_t MT_Nurbs2Poly::Convert(int index)
{
    if (!server || !resultLeaf)
        return 0;
    // An unchanged pick returns here and leaves the mesh as it is.
    if (!TakeInputs(index))
        return 1;
    if (index == METHOD)
        EnableMethodParams();
    kglLKLD_PolyMesh* result = kglPolyMeshOf(resultLeaf);
    // Without a result mesh, only the finish runs, so the leaf is still invalidated and consumers
    // are notified.
    if (!result)
        return FinishRebuild(ConversionBounded(records[SMOOTHING], smoothing));
    // The smoothing angle redoes the merge, the weld and the smoothing on the mesh as it is; the
    // weld option switched on alone, only the smoothing.
    const bool weldOnly = index == OPTIONS && !options[0] && options[1];
    // A full rebuild runs for every change except the smoothing angle and the weld-only case.
    const bool full = index != SMOOTHING && !weldOnly;
    if (full) {
        const kglMatrix44 toResult = Place(inputs.GetCount() ? inputs[0] : nullptr);
        StartRebuild();
        // Build fails only when a mesh piece cannot be allocated; that returns 0 before any merge
        // or weld runs.
        if (!Build(*result, toResult))
            return 0;
    }
    // After a smoothing change, the merge and the weld still run on the existing mesh before the
    // new angle is applied.
    if (!weldOnly) {
        kglFastMesh<kglLKLD_PM_WEdge*> edges;
        if (!options[0] && result->GetAllEdges(&edges))
            result->MergeFlatFaces(kCoplanarAngle, &edges);
        if (options[1])
            result->WeldVerts(ConversionBounded(records[WELD_DISTANCE], weldDistance), 1, nullptr);
    }
    return FinishRebuild(ConversionBounded(records[SMOOTHING], smoothing));
}

intptr_t MT_Nurbs2Poly::Build(kglLKLD_PolyMesh& result, const kglMatrix44& toResult)
{
    const int m = Method();
    intptr_t answer = 1;
    if (m == FROM_DISPLAY) {
        for (kglNode* node : inputs) {
            kglLKLD_NurbsSurf* data = SurfaceOf(node);
            if (!data)
                continue;
            // Asks the surface leaf to prepare its shaded display lists before they are read.
            static_cast<kglLeaf*>(node)->SendKernel(kPrepareShadedData);
            kglLKLD_PolyMesh piece;
            auto add = [&](kglLX_DisplayList* list) {
                // A missing list or a failed conversion adds nothing; each successful piece is
                // merged into the result.
                if (list && piece.BuildFromDisplayList(list, nullptr))
                    result.Merge(&piece, 0, 1, nullptr);
            };
            for (kglLX_DisplayList* list : *data->GetFaceShadedLists())
                add(list);
            // Besides the face lists, each non-null surface description contributes its own shaded
            // list.
            for (kglLKLD_NurbsSurfDesc* desc : data->mshpSurfs)
                if (desc)
                    add(desc->GetShadedList());
        }
        // The display path always reports success, even when no input gave a list.
        return answer;
    }
    // The bounds are applied once, before the loop, so every surface uses the same values; the
    // count lower bounds of 1 and 3 keep the unsigned casts below non-negative.
    const double tol = ConversionBounded(records[TOLERANCE], tolerance);
    const uint32_t a = uint32_t(ConversionBoundedInt(records[COUNT_A], countA));
    const uint32_t b = uint32_t(ConversionBoundedInt(records[COUNT_B], countB));
    ForEachSurfaceCopy(toResult, [&](kglLKLD_NurbsSurf& copy, const kglMatrix44& frame) {
        // The allocation does not throw; a failure ends the world's event, makes Build answer 0,
        // and stops the remaining surfaces.
        std::unique_ptr<kglLKLD_PolyMesh> piece(new (std::nothrow) kglLKLD_PolyMesh);
        if (!piece) {
            if (kglWorld* world = server->GetWorld())
                world->NotifyEvent(2, 0, 0);
            answer = 0;
            return false;
        }
        // The surface is meshed either to the tolerance or with the counts a and b, then merged
        // into the result.
        if (m == BY_TOLERANCE)
            piece->BuildFromNurbsMesher(&copy, tol, &frame);
        else
            piece->BuildFromSurfaceCounts(&copy, a, b, &frame);
        result.Merge(piece.get(), 0, 1, nullptr);
        return true;
    });
    return answer;
}

// ---- MT_CPNurbs2Poly ----------------------------------------------------------------------

MT_CPNurbs2Poly::MT_CPNurbs2Poly() : kglSurfaceListMeshTool(cpNurbs2Poly, records, PARAM_COUNT)
{
    SetSurfaceListParam(records[SURFACES], 16457, 16458, &picked, &surfacesOnly);
    SetConversionFlag(records[WELD], 16459, 16456, &weld, weldText, weldState);
    // The weld distance is bounded from 0 to 1.
    SetConversionDouble(records[WELD_DISTANCE], 16460, &weldDistance, 0.0, 0.001, 0.1, 1.0);
    SetConversionSmoothing(records[SMOOTHING], 16461, &smoothing);
}

intptr_t MT_CPNurbs2Poly::Convert(int index)
{
    if (!server || !resultLeaf)
        return 0;
    if (!TakeInputs(index))
        return 1;
    kglLKLD_PolyMesh* result = kglPolyMeshOf(resultLeaf);
    // A change of the smoothing angle alone skips the rebuild and only reclassifies the edges.
    if (index != SMOOTHING && result) {
        const kglMatrix44 toResult = Place(inputs.GetCount() ? inputs[0] : nullptr);
        StartRebuild();
        intptr_t answer = 1;
        ForEachSurfaceCopy(toResult, [&](kglLKLD_NurbsSurf& copy, const kglMatrix44& frame) {
            std::unique_ptr<kglLKLD_PolyMesh> piece(new (std::nothrow) kglLKLD_PolyMesh);
            if (!piece) {
                answer = 0;
                return false;
            }
            // Each surface's control nets become polygons in the result's frame.
            piece->BuildFromControlNets(&copy, &frame);
            result->Merge(piece.get(), 0, 1, nullptr);
            return true;
        });
        // A failed allocation returns 0 here, before the weld and the finish.
        if (!answer)
            return 0;
        // The weld runs once, after every surface has been merged, so vertices from different
        // surfaces can join.
        if (weld)
            result->WeldVerts(ConversionBounded(records[WELD_DISTANCE], weldDistance), 1, nullptr);
    }
    return FinishRebuild(ConversionBounded(records[SMOOTHING], smoothing));
}

// ---- MT_Nurbs2PolyAdv ---------------------------------------------------------------------

MT_Nurbs2PolyAdv::MT_Nurbs2PolyAdv()
    : kglSurfaceMeshTool(nurbs2PolyAdv, records, PARAM_COUNT), executive(kglNewTessExecutive())
{
    // One input slot, read through the member that TakePick updates.
    inputNodes = &input;
    inputCount = 1;
    kglSetObjectParam(records[SURFACE], 16468, MTP_FLAG_INPUT, &surfacesOnly);
    records[SURFACE].prompt = kglLoadString(17505);
    for (int k = 0; k < kCriteria; k++)
        criteriaTexts[k] = kglLoadString(17359 + k);
    kglSetFlagsParam(records[CRITERIA_USED], 17366, criteriaUsed, criteriaTexts, criteriaStates, kCriteria);
    struct Bound {
        double lower, smallStep, largeStep;
    };
    // For each criterion: the lower bound and the two steps; none of them has an upper bound.
    static const Bound bounds[kCriteria] = {{0.0, 0.01, 0.1}, {3.0, 0.01, 0.1}, {0.0, 1.0, 1.0}, {0.0, 0.01, 0.1},
                                            {0.0, 0.01, 0.1}, {0.01, 0.01, 0.1}, {0.0, 0.01, 0.1}};
    for (int k = 0; k < kCriteria; k++)
        SetConversionDouble(records[CRITERION_0 + k], 17359 + k, &criteria[k], bounds[k].lower, bounds[k].smallStep,
                        bounds[k].largeStep);
    SetConversionFlag(records[KEEP_POLYGONS], 17374, 17358, &keepPolygons, keepText, keepState);
    SetConversionSmoothing(records[SMOOTHING], 17375, &smoothing);
    SetConversionDouble(records[WELD_DISTANCE], 17376, &weldDistance, 0.0, 0.1, 1.0);
    SetConversionDouble(records[MODEL_TOLERANCE], 17377, &modelTolerance, 1e-6, 0.0001, 0.01);
    SetConversionDouble(records[BREP_TOLERANCE], 17378, &brepTolerance, 1e-6, 0.0001, 0.01);
    // Both tolerances show six decimals, which matches their 1e-6 lower bound.
    records[MODEL_TOLERANCE].precision = records[BREP_TOLERANCE].precision = 6;
    // Runs while the server is still null, so only the disabled flags are set.
    EnableCriteria();
}

MT_Nurbs2PolyAdv::~MT_Nurbs2PolyAdv()
{
    if (auto* leaf = dynamic_cast<kglLeaf*>(input))
        leaf->consumers.RemoveEvery(this, 0);
}

void MT_Nurbs2PolyAdv::TakeModelTolerance(double tolerance)
{
    modelTolerance = tolerance;
    // The B-rep tolerance follows the model tolerance: a model tolerance of 0.001 gives 0.005.
    brepTolerance = 5 * tolerance;
}

void MT_Nurbs2PolyAdv::InputDeleted(kglNode* node)
{
    // Forgetting the deleted input also drops the prepared body, so a later input is loaded anew.
    if (kglForgetDeletedInput(records[SURFACE], input, kglMsgArg(node)))
        prepared = false;
    // A change is sent only when no input is left after the deletion.
    if (node && !input)
        Send(MT_MSG_CHANGED, SURFACE);
}

void MT_Nurbs2PolyAdv::EnableCriteria()
{
    // A criterion's field is enabled only while its flag in criteriaUsed is set.
    for (int k = 0; k < kCriteria; k++)
        EnableConversionParam(server, this, records[CRITERION_0 + k], CRITERION_0 + k, criteriaUsed[k] != 0);
}

void MT_Nurbs2PolyAdv::TakePick(int index)
{
    // An unchanged pick returns early; unlike the decimator, the prepared body is dropped by
    // Convert, not here.
    if (records[SURFACE].value == input)
        return;
    // A pick that is not a surface leaf is cleared, so the tool is left without input.
    if (!kglLeafOfKind(static_cast<kglNode*>(records[SURFACE].value), MT_KIND_SURFACE))
        records[SURFACE].value = nullptr;
    if (kglTakeToolInput(*server, *this, records[SURFACE], input) && input) {
        if (auto* leaf = dynamic_cast<kglLeaf*>(input); leaf && index == SURFACE)
            resultLeaf->rendererData.Assign(leaf->rendererData);
        kglSetInputConsumed(*server, *this, input, true);
    }
    server->RedrawViews();
}

intptr_t MT_Nurbs2PolyAdv::Convert(int index)
{
    if (!server || !resultLeaf)
        return 0;
    if (index == SURFACE || index == -1)
        TakePick(index);
    // A new pick or a tolerance change needs the body loaded again; changes to the criteria reuse
    // the prepared body.
    if (index == SURFACE || index == -1 || index == MODEL_TOLERANCE || index == BREP_TOLERANCE)
        prepared = false;
    if (index == CRITERIA_USED || index == -1)
        EnableCriteria();
    kglLKLD_PolyMesh* result = kglPolyMeshOf(resultLeaf);
    // With no input or no result mesh, the step ends here and the result is not reset.
    if (!input || !result)
        return 0;
    // Only the placement matters here; the executive reads the input leaf itself, so the returned
    // matrix is not used.
    Place(input);
    StartRebuild();
    // A failed executive allocation makes every Convert return 0.
    if (!executive)
        return 0;
    if (!prepared) {
        executive->Reset();
        preparations++;
        const double model = ConversionBounded(records[MODEL_TOLERANCE], modelTolerance);
        // If loading the body fails, prepared stays false, so the next Convert tries again.
        if (!executive->SetBodyFromLeaf(static_cast<kglLeaf*>(input), model,
                                        ConversionBounded(records[BREP_TOLERANCE], brepTolerance)))
            return 0;
        executive->SetOption(0, 0);
        prepared = true;
    }
    for (int k = 0; k < kCriteria; k++) {
        const double value = ConversionBounded(records[CRITERION_0 + k], criteria[k]);
        // A criterion that is not used is passed as 0.0, whatever value its field holds.
        executive->SetParameter(uint32_t(k), criteriaUsed[k] ? value : 0.0);
    }
    // keepPolygons passes 0 to keep polygons; otherwise 1 is passed.
    result->BuildFromTessellation(executive.get(), keepPolygons ? 0 : 1, nullptr);
    const double weldAt = ConversionBounded(records[WELD_DISTANCE], weldDistance);
    result->WeldVerts(weldAt, 1, nullptr);
    result->WeldVerts(weldAt, 1, nullptr);
    // The smoothing angle is applied last, to the welded mesh.
    return FinishRebuild(ConversionBounded(records[SMOOTHING], smoothing));
}
