// The application's settings file "Ordalis_IOS.ini": its lifecycle (reset, seeding from the
// program's copy, the default dock layout of a first start) and the values the application reads
// from it once at start-up. Values the program changes later are written where they change.
#pragma once

#include <cstdint>
#include <vector>

#include "core/kglString.h"
#include "scene/kglTessInfo.h"

class kglSnap;
class kglWorld;

// Deletes the user's settings file when "Maintenance" asks for a reset ("ResetUI" 1, or
// "ForceUpdate" with a "WriteBuild" older than this build), creates its folder, and copies the
// files of the program's configuration folder that the user's folder lacks (the program's
// settings file becoming the user's settings file). Nothing the user has is overwritten.
void kglPrepareSettingsFile();

// Creates the projects, images, optimisation and log folders.
void kglCreateUserFolders();

// The first-start layout of the panels: eleven keys of section "Docks".
void kglWriteDefaultDocks(const char16_t* file);

inline constexpr int32_t kglMaxRecentFiles = 100;

struct kglRecentFile {
    kglString name;
    int32_t filterId = -1;
};

// What the application takes from the settings file at start; each field starts as the
// application's current value, which is also the default of its key.
struct kglAppSettings {
    int32_t bigMaterials = 0;
    int32_t bigLibraries = 0;
    int32_t bigToolbar = 1;
    kglTessInfo wireframe, shaded, lines;
    bool transparent = false;  // sets the world's transparency draw flag, never clears it
    int32_t rendererId = 0;
    bool snap3D = true;
    int32_t viewLayout = 0;
    int32_t maxRecentFiles = 4;
    std::vector<kglRecentFile> recentFiles;  // most recent first
    int32_t safeSave = 0;
    int32_t autosave = 0;
    int32_t autosaveMinutes = 30;
    int32_t undoBufferSize = 10000000;
    int32_t minFramesPerSecond = 5;
    int32_t maxRenderings = 25;
    int32_t maxShapes = 25;
    bool mouseNoLimit = true;
    bool arrowOnCurves = true;
    bool isoparamsInCombinedMode = true;
    bool preHighlighting = true;
    bool perfLog = false;
    int32_t textureSize = 256;
    uint32_t textureFlags = 0;  // 0x1 anti-aliased, 0x2 mip-mapped
    bool gridInOrtho = true;
    bool gridInPersp = true;
    int32_t pixelFormat = 2;
    int32_t curvatureType = 0;
    double curvatureMin = -0.1;
    double curvatureMax = 0.1;
    int32_t reflectionAxis = 0;
    int32_t reflectionBands = 50;
    kglString curvatureEnvironment;
    // The window background gradient's two colours, red green blue each.
    double gradientColors[6] = {252 / 256.0, 254 / 256.0, 253 / 256.0, 145 / 256.0, 181 / 256.0, 241 / 256.0};
    bool deleteWithoutAsking = false;
    bool dragAndTranslate = false;
    bool reverseMouseWheel = false;
};

// Creates the user folders, writes the default dock layout when the settings file does not
// exist, then reads every start-up value into settings and the snapping grids and steps into
// snap. A value that does not parse leaves the field as it was.
void kglReadAppSettings(kglAppSettings& settings, kglSnap& snap);

// The start-up values the document world keeps: its transparency flag (set, never cleared),
// frame rate, texture options and the three drawing switches.
void kglApplyAppSettings(const kglAppSettings& settings, kglWorld& world);
