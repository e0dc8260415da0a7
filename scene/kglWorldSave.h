// Saving whole-model files: a saved model, an undo snapshot and the clipboard exchange file are
// all written into a temporary file of the target's folder, flushed, closed and only then put in
// the target's place, so a save that fails or is killed leaves the older file whole.
#pragma once

#include <cstdint>
#include <functional>

class kglWorld;
struct kglStream;

// Writes the file at path through a temporary file of its folder: write gets the temporary open
// for reading and writing at its start and answers 1 when it wrote everything; the temporary is
// flushed to disk unless the file need only outlive the program (undo snapshots, which are taken
// after every change). 1 when the file took path's place; 0 (and the file at path as it was)
// otherwise.
int kglSaveWholeFile(const char16_t* path, const std::function<int(kglStream*)>& write,
                     bool toDisk = true);

// Saves the world as a native model file (magic, then "QMWD") at path, with saveFlags as the
// world's save flags for this save; 1 or 0.
int kglSaveWorldFile(kglWorld* world, const char16_t* path, uint32_t saveFlags);

// Copies the selection to the clipboard exchange file (folder 22) for a later paste; 1 or 0.
int kglSaveClipboardFile(kglWorld* world);
