// The program's start of the libraries below the shell.
#include "UI/App/wiring/AppWiring.h"

#include "kgl_ps/factory/kglpsEntityLookup.h"
#include "kgl_ps/factory/kglpsMainFactories.h"
#include "kgl_ps/kglpsPlugin.h"
#include "leaves/kglBuiltInLeaves.h"
#include "mesh/kinds/kglBuiltInMeshKinds.h"
#include "mesh/tools/kglMeshTools.h"
#include "nurbs/kglNurbsData.h"
#include "nurbs/kglNurbsFactories.h"
#include "nurbs/tess/kglTessNamed.h"
#include "render/factory/kglRenderFactories.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/history/kglToolRegistry.h"
#include "scene/kglApplication.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglMain.h"
#include "scene/kglPluginHost.h"
#include "scene/kglWorld.h"
#include "tools/curves/kglCurveTool.h"
#include "tools/curves/kglCurveTools.h"
#include "tools/surfaces/MT_Text.h"
#include "tools/surfaces/kglSurfaceTools.h"
#include "tools/transform/kglTransformTools.h"

namespace {

// The editing tools of the leaf kinds (curves 0, surfaces 1, lights 17, polygon meshes 83 with the
// edge and face tools 98 and 100 a double click cycles, and the rest), the point editor of
// several objects (81), the key-frame tool of the animation mode (213) and the move tool a drag
// of the selection starts (10).
constexpr int kStandingToolIds[] = {0, 1, 17, 81, 83, 98, 100, 109, 150, 153, 176, 177, 213, 251, 10};

void MakeStandingTools(kglFastMesh<kglModelingTool*>& tools, kglWorld* world)
{
    for (int id : kStandingToolIds)
        if (kglModelingTool* tool = kglToolRegistryNewById(id))
            tools.Append(tool);
    if (world) {
        world->standingTools = &tools;
        world->editingTools = tools;
    }
}

}  // namespace

int AppStartLibraries(const AppServices& services)
{
    // Each library names its built-in kinds, its entries of the object factory and its host
    // services in a constant initialiser of a file nothing else refers to; reading the constants
    // here is what keeps those files in the program.
    for (int named : {kglBuiltInLeavesNamed, kglBuiltInMeshKindsNamed, kglPsFactoriesNamed, kglNurbsFactoriesNamed,
                      kglNurbsDataServicesFilled, kglTessNamed, kglRenderFactoriesNamed})
        if (!named)
            return 0;
    kglSetApplication(services.application);
    kglSetLorix(services.display);
    if (services.texts)
        kglSetTextLoader(services.texts);
    if (services.bitmaps)
        kglSetToolBitmapLoader(services.bitmaps);
    if (services.world) {
        services.world->modelingServer = services.modelingServer;
        services.world->worldServer = services.worldServer;
    }

    kglSetBuiltInToolFactories();
    kglSetCurveToolFactories();
    kglSetSurfaceToolFactories();
    kglSetMeshToolFactories();
    kglSetTransformToolFactories();
    kglSetChooseFontHook(services.chooseFont);
    kglLoadSharedChoiceTexts();
    kglInitBuiltInLeafKernels();
    kglToolRegistryInit();
    if (services.standingTools)
        MakeStandingTools(*services.standingTools, services.world);

    // The bridge is linked into the program: it gets the host services as a loaded bridge
    // would, and the object factory's constructor then starts its session.
    kglPluginHostLoad(kglpsPluginProc, 1, nullptr, nullptr);
    kglpsSetEntityLookup();
    kglMain* main = kglGetMain();
    return main->psImport && main->psExport && main->partition != 0;
}
