// What the program's entry does with the built-in kinds and tools, in this order:
//   kglSetBuiltInToolFactories();
//   kglInitLeafKernels(kglBuiltInLeafKernels());
//   kglToolRegistryInit();
// The kinds name their places themselves when the program starts (kglSetBuiltInLeafKernel);
// the tools are named here, so the registry holds the tools built so far, in its table order.
#pragma once

#include "scene/history/kglToolRegistry.h"
#include "scene/kglLeafKernel.h"

// Names the factory of every built-in tool of the leaf library.
void kglSetBuiltInToolFactories();

// The built-in kinds' places, named when the program starts: non-zero once named. A program
// reads the constant to keep them (its start function does; so do tests).
extern "C" const int kglBuiltInLeavesNamed;
