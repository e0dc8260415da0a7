// The tool registry: one prototype of every modelling tool in a fixed order. The order gives each
// tool its command id (11000 + index) and its place in the menus; files store tools by tool id,
// and each record keeps the counter that numbers the default names of the objects its tool makes.
#pragma once

#include <cstdint>

class kglModelingTool;

constexpr uint32_t KGL_TOOL_COMMAND_FIRST = 11000;

// Makes the built-in tool of a tool id; the argument is the constructor argument of classes that
// stand in the registry more than once, -1 for the others.
using kglToolFactory = kglModelingTool* (*)(uint32_t toolId, int argument);

// Each tool subsystem names the factory of its built-in tools, by tool id, before the registry is
// built; a null factory withdraws one. Built-in tools without a factory are left out.
void kglToolRegistrySetFactory(uint32_t toolId, kglToolFactory factory);

// The factory of a tool class that takes no argument.
template <class Tool>
kglModelingTool* kglNewTool(uint32_t, int)
{
    return new Tool;
}

// Builds the registry from the built-in table: the two solid-kernel inspectors only when the
// settings key "PSInspectorMTs" of section "PSTools" is not 0.
void kglToolRegistryInit();
// Releases the built-in prototypes (not plug-in tools) and empties the registry.
void kglToolRegistryFree();

int kglToolRegistryCount();
// A new instance (the prototype's MT_MSG_CLONE answer); 0 when the index is out of range.
kglModelingTool* kglToolRegistryCreate(int index);
// The record's sub-menu text, 0 when it has none or the index is out of range.
const char16_t* kglToolRegistryExtra(int index);
kglModelingTool* kglToolRegistryNewById(int toolId);
int kglToolRegistryIndexOf(int toolId);
int kglToolRegistryToolId(int index);
int kglToolRegistryGetCounter(int index);
void kglToolRegistrySetCounter(int index, int value);
void kglToolRegistryResetCounters();
// The prototype's answer; 0 for an index out of range.
intptr_t kglToolRegistrySend(int index, uint32_t message, intptr_t a = 0, intptr_t b = 0);
// Adds a plug-in tool, which stays the plug-in's: before the first tool of the group of text
// 8004 when its group is text 8013, else at the end. Answers 1.
int kglToolRegistryInsert(kglModelingTool* tool);
