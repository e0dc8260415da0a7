// The application's chunks behind the world's chunk tree in a native model file: render
// settings, the standard cameras, the tolerances, each view's camera, the dimension style and
// the tools' name counters. Each is read within its own size, so a damaged one never reads into
// the next.
#pragma once

#include <cstdint>

#include "core/kglString.h"

class kglApplication;
struct kglStream;

// The render settings a model file keeps ("RNDO").
struct AppRenderOptions {
    int32_t valueA = 0;
    int32_t preset = -3;
    kglString text;  // the output name, at most 255 characters
    int32_t width = 640;
    int32_t height = 480;
    double scale = 1.0;
    int32_t dpi = 72;
    int32_t valueB = 0;
};

// What a new document starts with.
AppRenderOptions AppNewRenderOptions();

inline constexpr uint32_t kAppFirstWithScale = 594, kAppFirstWithDpi = 3120, kAppFirstViewCameraSeven = 647;
// Files below this version word had their render preset numbered by the renderer of the day.
inline constexpr uint32_t kAppRenumberedPresets = 0x0E000F81;
inline constexpr int kAppStandardCameras = 7;

// Appends the chunks after the world's tree; 0 as soon as a write fails.
int AppWriteChunks(kglStream* stream, const kglApplication& app, const AppRenderOptions& render);

// Reads the chunks that follow the world's tree to the end of the file. A merge takes only the
// render preset. 0 when a chunk header could not be read (what was read before stays).
int AppReadChunks(kglStream* stream, kglApplication& app, AppRenderOptions& render, uint32_t versionWord, bool merge);

// The model tolerances of a native file's "TOLS" chunk into the object factory, read before the
// world itself so that it loads under them; 1 when the file had one.
int AppReadTolerances(const char16_t* path);
