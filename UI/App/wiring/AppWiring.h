// The program's one start of the libraries below the shell: the built-in leaf kinds and tools,
// the solid-kernel bridge and the object factory's entries, and the services the shell lends
// the model (application, display object, modelling and world servers, text and bitmap
// loaders). The entry calls it once; tests of a whole program call it as the entry does.
#pragma once

#include "core/kglFastMesh.h"
#include "scene/kglTextTable.h"

class kglApplication;
class kglLorix;
class kglModelingServer;
class kglModelingTool;
class kglWorld;
class kglWorldServer;
struct kglLogFont;

struct AppServices {
    kglApplication* application = nullptr;
    kglLorix* display = nullptr;
    kglWorld* world = nullptr;
    kglModelingServer* modelingServer = nullptr;
    kglWorldServer* worldServer = nullptr;
    // Null keeps the loader installed with the resource module.
    kglTextLoader texts = nullptr;
    kglBitmapLoader bitmaps = nullptr;
    // The font dialog of the text tool; null (headless) leaves its font button without effect.
    int (*chooseFont)(kglLogFont& font) = nullptr;
    // Filled with the application's standing tools, the editing tools the selection starts,
    // which the world's tool list then follows; the caller releases them.
    kglFastMesh<kglModelingTool*>* standingTools = nullptr;
};

// 1 when the object factory holds the bridge's importer, exporter and model partition.
int AppStartLibraries(const AppServices& services);
