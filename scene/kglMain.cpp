// The object factory: its constructor, its factories and its forwards to the application.
#include "scene/kglMain.h"

#include <new>

#include "KGL_Lorix/kglLorixDisplayList.h"
#include "core/kglFolders.h"
#include "core/kglSettings.h"
#include "scene/history/kglModelingTool.h"
#include "scene/history/kglToolRegistry.h"
#include "scene/kglApplication.h"
#include "scene/kglHostService.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglMainFactories.h"
#include "scene/kglRenderer.h"
#include "scene/kglTreeWalker.h"
#include "scene/kglWorld.h"

// The camera of the application's list that plug-ins ask for.
constexpr int kPluginCamera = 6;

kglMainFactories& kglGetMainFactories() {
    // constinit makes the table zero-filled during static initialization, so a library can set its
    // factories from its own initializer whatever the order.
    static constinit kglMainFactories factories{};
    return factories;
}

namespace {
template <class T>
T* Make(T* (*factory)()) {
    // An empty slot gives null instead of a call through a null pointer.
    return factory ? factory() : nullptr;
}
}  // namespace

kglMain::kglMain() {
    // Reads the flag from the settings file in the settings folder.
    legacy = kglGetPrivateProfileInt(u"Spp", u"LegacyUsage", 0, kglGetFolder(KGL_FOLDER_SETTINGS));
    psImport = Make(kglGetMainFactories().newPsImport);
    psExport = Make(kglGetMainFactories().newPsExport);
    // Without the factory, partition stays 0.
    if (kglGetMainFactories().newModelPartition)
        partition = kglGetMainFactories().newModelPartition();
}

kglMain::~kglMain() {
    // Both solid-kernel objects go together to the bridge's deleter, and only when it lent one.
    if (kglGetMainFactories().deletePs) kglGetMainFactories().deletePs(psImport, psExport);
}

kglLeaf* kglMain::NewLeaf(int kind) { return kglNewLeafByKind(kind); }

kglGroup* kglMain::NewGroup() { return kglNewGroup(); }

double kglMain::GetTolerance() { return tolerance; }

kglNCurve* kglMain::NewNCurve() { return Make(kglGetMainFactories().newNCurve); }

kglNURBS* kglMain::NewNURBS() { return Make(kglGetMainFactories().newNURBS); }

kglNURBS_Swung* kglMain::NewNURBSSwung() { return Make(kglGetMainFactories().newNURBSSwung); }

kglNSurface* kglMain::NewNSurface() { return Make(kglGetMainFactories().newNSurface); }

kglLKLD_PolyMesh* kglMain::NewPolyMeshData() { return Make(kglGetMainFactories().newPolyMeshData); }

kglLorix* kglMain::GetLorix() { return kglGetApplication()->GetLorix(); }

kglTess_Executive* kglMain::NewTessExecutive() { return Make(kglGetMainFactories().newTessExecutive); }

kglLeafTessImp* kglMain::NewLeafTess() { return Make(kglGetMainFactories().newLeafTess); }

kglLX_EnumDListCB_IndexedTriMesh* kglMain::NewIndexedTriMeshCollector(
    kglFastMesh<float>* positions, kglFastMesh<float>* normals, kglFastMesh<float>* texCoords,
    uint32_t* vertexCount, kglFastMesh<uint32_t>* indices) {
    // With std::nothrow, a failed allocation answers null instead of throwing; the caller owns the
    // collector.
    return new (std::nothrow)
        kglLX_EnumDListCB_IndexedTriMesh(positions, normals, texCoords, vertexCount, indices);
}

// The three pointer accessors let callers change the tolerances in place; GetTolerance then reads
// the changed value.
double* kglMain::TolerancePtr() { return &tolerance; }

double* kglMain::Tolerance2Ptr() { return &tolerance2; }

double* kglMain::Tolerance3Ptr() { return &tolerance3; }

kglRenderer* kglMain::GetCurrentRenderer() { return kglGetApplication()->currentRenderer; }

int kglMain::GetCurrentRendererId() { return kglGetApplication()->CurrentRendererId(); }

kglTexInverseMap* kglMain::NewTexInverseMap() { return Make(kglGetMainFactories().newTexInverseMap); }

kglRend_TexMapInfo* kglMain::NewTexMapInfo() { return Make(kglGetMainFactories().newTexMapInfo); }

kglTreeWalker* kglMain::NewTreeWalker() { return new (std::nothrow) kglTreeWalker; }

const char16_t* kglMain::GetPellarFolder() { return kglGetApplication()->GetPellarFolder(); }

const char16_t* kglMain::GetLanguageCode() { return kglGetApplication()->GetLanguageCode(); }

int kglMain::FindLanguageFile(const char16_t* name, kglString* path, int flag) {
    // The int flag becomes a bool, and the path moves to the last argument of the application's
    // call.
    return kglGetApplication()->FindLanguageFile(name, flag != 0, path);
}

int32_t* kglMain::SetOne(int32_t* p) {
    if (p) *p = 1;
    return p;
}

int kglMain::IsBatchMode() { return kglGetApplication()->mode == APP_MODE_BATCH; }

char16_t* kglMain::GetModelFileName() { return kglGetApplication()->modelFileName; }

intptr_t kglMain::ShowImportBrowser() { return kglGetApplication()->ShowImportBrowser(); }

const char16_t* kglMain::LoadString(uint32_t id) { return kglGetApplication()->LoadStringCopy(id); }

intptr_t kglMain::RendererMessage(int rendererId, uint32_t message, intptr_t a, intptr_t b) {
    return kglRendererDispatch(rendererId, message, a, b);
}

kglModelingTool* kglMain::NewTool(int toolId, kglLeaf* leaf) {
    kglApplication* app = kglGetApplication();
    // The active tool ends even when the id turns out to be unknown and no tool is made.
    app->EndActiveTool();
    kglModelingTool* tool = kglToolRegistryNewById(toolId);
    if (!tool) return nullptr;
    tool->Send(MT_MSG_ATTACH, app->GetModelingServer(), leaf);
    // The tool enters the world's history only when it produced a result leaf and a world exists;
    // otherwise the caller just gets the tool.
    if (tool->resultLeaf && app->world) app->world->history.Append(tool);
    return tool;
}

int kglMain::SetCurrentGroup(kglNode* node) {
    kglGetApplication()->currentGroup = node;
    return 1;
}

kglLeaf* kglMain::GetCamera() {
    kglFastMesh<kglLeaf*>& cameras = kglGetApplication()->cameras;
    // Place 6 of the application's cameras; with 6 or fewer cameras the answer is null.
    return kPluginCamera < int(cameras.GetCount()) ? cameras[kPluginCamera] : nullptr;
}

kglMain* kglGetMain() {
    // The object is built at the first call (C++ makes that initialization thread-safe) and
    // destroyed at program exit, which runs ~kglMain.
    static kglMain main;
    return &main;
}
