// What the mesh tools' fuzz targets share: the leaf kinds and tool registry as the program's start
// sets them, the display library's recording stand-in, and a document whose server counts every
// tool as the page's, so that handles and feedback are drawn.
#pragma once

#include <cstdlib>

#include "KGL_Lorix/kglRecordingLorix.h"
#include "mesh/kinds/kglBuiltInMeshKinds.h"
#include "mesh/tools/kglMeshTools.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/history/kglModelingServer.h"
#include "scene/history/kglToolRegistry.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"

class MeshToolFuzzServer final : public kglHeadlessModelingServer {
public:
    using kglHeadlessModelingServer::kglHeadlessModelingServer;
    int IsToolInteractive(kglModelingTool*) override { return 1; }
};

struct MeshToolFuzzWorld {
    MeshToolFuzzWorld()
    {
        // Read as the program's start reads it, which keeps the kinds' places in the target.
        if (!kglBuiltInMeshKindsNamed)
            abort();
        kglInitLeafKernels(kglBuiltInLeafKernels());
        kglSetMeshToolFactories();
        kglToolRegistryInit();
        kglSetLorix(&display);
        world.modelingServer = &server;
    }
    ~MeshToolFuzzWorld()
    {
        world.Reset();
        kglSetLorix(nullptr);
        kglToolRegistryFree();
    }
    MeshToolFuzzWorld(const MeshToolFuzzWorld&) = delete;
    MeshToolFuzzWorld& operator=(const MeshToolFuzzWorld&) = delete;

    kglRecordingLorix display;
    kglWorld world;
    MeshToolFuzzServer server{&world};
};
