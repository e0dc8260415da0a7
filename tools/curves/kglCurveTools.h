// The program's entry names the curve tools' factories with the leaf library's, before the
// registry is built:
//   kglSetBuiltInToolFactories();
//   kglSetCurveToolFactories();
//   kglInitLeafKernels(kglBuiltInLeafKernels());
//   kglToolRegistryInit();
#pragma once

// Names the factory of every curve construction tool by its tool id.
void kglSetCurveToolFactories();
