// The host side of the plug-in protocol: what the host asks a plug-in library, in which order,
// and what it does with the answers (leaf kinds, tools, renderers and file filters registered,
// the about text collected). Finding and loading the libraries is the shell's.
#pragma once

#include <cstdint>

#include "core/kglString.h"
#include "scene/kglLeafKernel.h"

struct kglRenderSettings;

// Every plug-in library exports this entry: a message and two arguments, all pointer-sized.
using kglPluginProcFn = intptr_t (*)(int message, intptr_t p1, intptr_t p2);

// The messages of the plug-in protocol.
enum kglPluginMsg : int {
    PLUGIN_MSG_TOOLS = 0,
    PLUGIN_MSG_RENDERERS = 1,
    PLUGIN_MSG_ABOUT = 2,
    PLUGIN_MSG_FILE_FILTERS = 3,
    PLUGIN_MSG_HOSTS = 4,
    PLUGIN_MSG_PROCESS_ATTACH = 5,  // sent by the library's own entry point when it is loaded
    PLUGIN_MSG_PROCESS_DETACH = 6,  // and when the process ends
    PLUGIN_MSG_LEAF_KINDS = 7,
    PLUGIN_MSG_ATTACH = -2,  // p1: the host-service resolver
    PLUGIN_MSG_VERSION = -3,
};

// This host's id in a plug-in's list of supported hosts.
inline constexpr int32_t kglPluginHostId = 3;
// Tools are taken only from plug-ins whose version word has a build above this.
inline constexpr uint32_t kglPluginFirstToolBuild = 298;

// Runs the protocol with one library. The solid-kernel bridge only gets the resolver; every
// other plug-in is asked for its hosts, leaf kinds, version, tools, renderers (a renderer that
// answers id 0 is started with the settings before it is registered), file filters and about
// text, which goes into about (when not null). A list with a negative count, or no items for a count, is
// ignored and logged; so is what a full table refuses.
void kglPluginHostLoad(kglPluginProcFn proc, int isBridge, kglRenderSettings* settings, kglString* about);
