// The dispatcher of a plug-in that brings file filters: the answers every such plug-in gives
// (about text, filter list, host list), from the tables and hooks it hands in.
#pragma once

#include <cstdint>

struct kglFilterPlugin {
    void** filters;
    int filterCount;
    // The Win32 side's string-table reader, null in a native build (the about text stays empty).
    void (*const* loadString)(uint32_t id, char16_t* buffer, int size);
    // Messages 5 and 6: make and delete the plug-in's options.
    void (*attach)();
    void (*detach)();
};

// What the plug-in answers to the messages 0 and above; 0 for those it has no answer to.
intptr_t kglFilterPluginDispatch(const kglFilterPlugin& plugin, unsigned message, intptr_t p1);
