// Shaders onto objects and the world: each shader goes where the current renderer's class for
// it says (the leaves of a class, or one of the world's four renderer lists).
#pragma once

#include <cstdint>

class kglApplication;
class kglNode;
class kglShaderList;

enum AppShaderFlag : uint32_t {
    SHADERS_LEAVES_0 = 0x1,  // update leaves of class 0 even without shaders for them
    SHADERS_LEAVES_1 = 0x2,
    SHADERS_WORLD_I = 0x4,   // the same for the world's "rndi", "rndp", "rndo" and "rndg"
    SHADERS_WORLD_P = 0x8,
    SHADERS_WORLD_O = 0x10,
    SHADERS_WORLD_G = 0x20,
    SHADERS_APPEND = 0x10000000,  // add to the shaders already there instead of replacing them
};

// The shader class the renderer answers this message with, for the shader's id and name.
inline constexpr uint32_t kRendererMsgShaderClass = 12;

// Applies the shaders to the node (null: every selected node) and the world, for the current
// renderer; name and second are the records' two texts. The renderer is asked through the
// installed application (kglRendererDispatch), which app is in the program. 0 when a record could not be made.
int AppApplyShaders(kglApplication& app, const kglShaderList& shaders, const char16_t* name, const char16_t* second,
                    uint32_t flags, kglNode* node);
