// Loading a whole model without ever leaving half of one; the world being read, and the timing of
// the tool recomputes a load runs.
#pragma once

#include <cstdint>

class kglWorld;
struct kglStream;

// Reads the "QMWD" chunk at the stream's position into the world with its load flags and leaves
// the stream after the chunk. With replace the model read takes the place of the document (undo,
// crash recovery); otherwise it is added to it as the load flags say. A file that cannot be read
// to its end gives 0, after the error line, and leaves the world exactly as it was: the model is
// read into a fresh world first.
int kglLoadWorld(kglWorld* world, kglStream* stream, int replace);

// Called with the world after each model read that succeeded, so that the layers above can bring
// what was read up to date (the mesh kinds turn old triangle meshes into polygon meshes there).
using kglWorldLoadedProc = void (*)(kglWorld* world);
void kglSetWorldLoadedProc(kglWorldLoadedProc proc);

// The world whose file is being read, or was read last; kind-data readers ask it the file version.
kglWorld* kglGetLoadingWorld();

// With logging on, each history tool's recompute during a load is timed into the performance log
// and summed; the application reads and resets the sum around a load.
void kglSetToolLoadLogging(int on);
double kglToolLoadTime();
void kglResetToolLoadTime();
