// What the model-file fuzz targets share, whichever leaf kinds and tools they run on: a
// document kept in the input's folder, and one read of the input into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/fuzz/FuzzInputFile.h"
#include "core/kglFile.h"
#include "core/kglFolders.h"
#include "core/kglStream.h"
#include "scene/FF_Native.h"
#include "scene/history/kglMTMessage.h"
#include "scene/history/kglModelingServer.h"
#include "scene/history/kglModelingTool.h"
#include "scene/kglGroup.h"
#include "scene/kglLayer.h"
#include "scene/kglWorld.h"

// The temporary and documents folders become the input's, so that whatever a read writes
// beside the file goes with it; the world starts empty, served by the given server.
inline void OpenNativeFuzzDocument(kglWorld& world, kglModelingServer& server,
                                   const FuzzInputFile& input)
{
    kglEnvironment env = kglGetEnvironment();
    env.tempFolder.SetUtf8(input.folder.c_str());
    env.documents.SetUtf8(input.folder.c_str());
    kglSetEnvironment(env);
    world.Reset();
    world.modelingServer = &server;
}

// Reads the input into the world and empties it again; a target that works on what was read
// does so in between. The size picks the load flags and whether the document already holds a
// layer (the two ways a read goes).
inline void ReadNativeFuzzInput(kglWorld& world, const FuzzInputFile& input, size_t size,
                                void (*useRead)(kglWorld&) = nullptr)
{
    static const uint32_t loadFlags[] = {0, 0x2c, 0x40, 0x140};
    world.loadFlags = loadFlags[size % 4];
    if (size & 4) {
        auto* layer = new kglLayer;
        layer->name = u"WALLS";
        world.AddLayer(layer);
    }
    kglStream* stream = kglStreamOpen(input.wide.c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING,
                                      KGL_FILE_SHARE_READ, KGL_FILE_ATTRIBUTE_NORMAL);
    if (!stream)
        abort();
    FF_Native::Import(world.GetRootGroup(), stream);
    kglStreamClose(stream);
    if (useRead)
        useRead(world);
    world.Reset();
}

// Pokes every tool the read put into the history with item indices out of range and with a
// change and a draw, so that their records are used, not just read.
inline void UseHistoryTools(kglWorld& world)
{
    for (kglModelingTool* tool : world.history) {
        for (uint32_t message : {MT_MSG_SELECT_ITEM, MT_MSG_TOGGLE_ITEM, MT_MSG_SELECT_ALL_ITEMS, MT_MSG_TOGGLE_ALL_ITEMS,
                                 MT_MSG_SELECT_ITEM_RANGE, MT_MSG_IS_ITEM_SELECTED, MT_MSG_DESELECT_ITEM})
            for (intptr_t index : {intptr_t(-1), intptr_t(3), intptr_t(1) << 40})
                tool->Send(message, 0, index);
        tool->Send(MT_MSG_CHANGED, -1);
        tool->Send(MT_MSG_DRAW, 1);
    }
}
