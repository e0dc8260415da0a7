// The program's entry names the surface tools' factories beside the curve tools', before the
// registry is built.
#pragma once

// Names the factory of every surface construction tool that has a place in the registry.
void kglSetSurfaceToolFactories();
