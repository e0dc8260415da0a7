// The program's entry names the surface tools' factories with the curve tools', before the
// registry is built:
//   kglSetCurveToolFactories();
//   kglSetSurfaceToolFactories();
//   kglToolRegistryInit();
#pragma once

// Names the factory of every surface construction tool by its tool id.
void kglSetSurfaceToolFactories();
