// Plug-in libraries loaded through Wine: the solid-kernel bridge, then the plug-in folder.
#pragma once

#include "core/kglString.h"

class kglRenderer;
struct kglRenderSettings;

// Loads the bridge and every plug-in of the plug-in folder, appending their About texts to
// about, then answers the renderer of rendererId (see kglChooseRenderer), which may change the
// id to 0. The caller hands both to the world.
kglRenderer* AppLoadPlugins(kglRenderSettings* settings, int& rendererId, kglString& about);
