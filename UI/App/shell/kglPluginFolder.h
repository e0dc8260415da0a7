// The shell's side of plug-in loading: the solid-kernel bridge by name, then every library of
// the plug-in folder through the host protocol, their About texts collected, and the renderer
// of the settings chosen among what they registered.
#pragma once

#include "core/kglString.h"
#include "scene/kglPluginHost.h"

class kglRenderer;
struct kglRenderSettings;

// Opens a library (a native path, or a bare name found through the loader's search order) and
// answers its kglPluginProc; null with the reason in why when the file is no loadable library
// or lacks the export. Libraries are never closed, skipped ones included.
using kglPluginOpener = kglPluginProcFn (*)(const char16_t* path, const char** why);

// Appends text to about, after an empty line when about is not empty; trailing line ends, tabs
// and blanks are dropped, and a null or blank text adds nothing.
void kglAddAboutText(kglString& about, const char16_t* text);

// Hands the bridge the host-service resolver; answers whether it was found.
bool kglLoadPsPlugin(kglPluginOpener open);

// Runs the protocol with each "*.dll" (or winelib "*.dll.so") file of folder, in the order the
// file system lists them; what cannot be opened is skipped and logged. Answers the number of
// libraries that took part.
int kglLoadPluginFolder(const char16_t* folder, kglPluginOpener open, kglRenderSettings* settings,
                        kglString& about);

// The renderer of rendererId when one is registered, started with the settings; one that
// refuses them gives way to renderer 0 and the id becomes 0. A missing renderer leaves the id.
kglRenderer* kglChooseRenderer(int& rendererId, kglRenderSettings* settings);
