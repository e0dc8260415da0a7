// The settings file's lifecycle and the start-up read of the application's values.
#include "UI/App/shell/kglAppSettings.h"

#include <algorithm>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/kglDebug.h"
#include "core/kglFile.h"
#include "core/kglFileHelpers.h"
#include "core/kglFolders.h"
#include "core/kglSettings.h"
#include "core/kglVersion.h"
#include "scene/draw/kglSnap.h"
#include "scene/kglWorld.h"
#include "UI/App/shell/kglSettingsValues.h"

namespace {

bool ResetRequested(const char16_t* file) {
    int resetUI = kglReadSettingInt(u"Maintenance", u"ResetUI", 0, file);
    // ResetUI 1 resets. ResetUI 0 resets only when ForceUpdate is nonzero and WriteBuild is below
    // kglVersionBuild(0). Any other value, e.g. 2, never resets.
    return resetUI == 1 || (resetUI == 0 && kglReadSettingInt(u"Maintenance", u"ForceUpdate", 0, file) != 0 &&
                            kglReadSettingInt(u"Maintenance", u"WriteBuild", 0, file) < kglVersionBuild(0));
}

bool IsFolder(const std::string& path) {
    struct stat st;
    // A path that stat cannot reach counts as no folder.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Copies the files the user's folder lacks (folder paths end with '/'); the copies are new
// files, so they are writable whatever the originals were.
void SeedUserFolder(const std::string& from, const std::string& to) {
    DIR* dir = opendir(from.c_str());
    if (!dir) return;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        // Skips names starting with '.', subfolders and files the user already has, so an existing
        // user file is never replaced.
        if (name.empty() || name[0] == '.' || IsFolder(from + name) || access((to + name).c_str(), F_OK) == 0)
            continue;
        kglString source;
        source.SetUtf8((from + name).c_str());
        uint8_t* bytes = nullptr;
        uint32_t size = 0;
        // A failed read or write is only logged, and the loop goes on with the next file.
        if (!kglReadWholeFile(source, &bytes, &size, false) || !kglWriteFileAtomic(to + name, bytes, size))
            kglDebugPrintf("[Settings] %s not copied to the user's folder\n", name.c_str());
        // Freed whether or not the copy worked; delete[] of null does nothing.
        delete[] bytes;
    }
    closedir(dir);
}

void ReadTess(const char16_t* prefix, kglTessInfo& tess, const char16_t* file) {
    // Example: prefix u"Shaded" and name u"MinRes" give the key ShadedMinRes.
    auto key = [prefix](const char16_t* name) { return kglString(prefix) + name; };
    tess.mode = kglReadSettingInt(u"Tesselation", key(u"Method").GetBuffer(), tess.mode, file);
    for (auto [name, field] : {std::pair{u"Res", &tess.resolution}, {u"MinRes", &tess.minimum}, {u"MaxRes", &tess.maximum}})
        *field = uint32_t(kglReadSettingInt(u"Tesselation", key(name).GetBuffer(), int32_t(*field), file));
}

bool ReadFlag(const char16_t* section, const char16_t* key, bool current, const char16_t* file) {
    // Any nonzero value reads as true.
    return kglReadSettingInt(section, key, current ? 1 : 0, file) != 0;
}

void ReadSnaps(kglSnap& snap, bool& snap3D, const char16_t* file) {
    for (int i = 0; i < kglSnap::kglGridLevels; i++) {
        kglGridLevel& level = snap.levels[i];
        // Alpha is set before the copy, so a parsed grid's colour is opaque.
        level.color.w = 1.0;
        kglGridLevel grid = level;
        std::string text = kglReadSettingText(u"Snaps", kglFormatWide(u"%s#%d", u"Grid", i).c_str(), file);
        // The parsed grid replaces the level only when kglParseNumbers succeeds; otherwise the
        // level keeps its values.
        if (kglParseNumbers(text, "%lf %lf %lf %lf %lf %lf %d %d %lf %lf %lf", &grid.spacing.x, &grid.spacing.y,
                            &grid.spacing.z, &grid.origin.x, &grid.origin.y, &grid.origin.z, &grid.style,
                            &grid.flags, &grid.color.x, &grid.color.y, &grid.color.z))
            level = grid;
    }
    kglTryReadSettingInt(u"Snaps", u"Active", snap.currentLevel, file);
    kglTryReadSettingDouble(u"Snaps", u"Angle", snap.stepA, file);
    kglTryReadSettingDouble(u"Snaps", u"Scale", snap.stepB, file);
    kglTryReadSettingDouble(u"Snaps", u"Translate", snap.stepC, file);
    kglTryReadSettingInt(u"Snaps", u"Enabled", snap.flags, file);
    // 3D snapping defaults to on.
    snap3D = ReadFlag(u"Snaps", u"3D", true, file);
}

// Oldest last in the file's numbering: File1 is the most recent. Empty names are left out. Each
// entry is a read of the file, so a length that could stall the start is cut.
void ReadRecentFiles(kglAppSettings& settings, const char16_t* file) {
    // A count outside 0 to kglMaxRecentFiles is clamped; e.g. -3 gives 0, and no entry is read.
    settings.maxRecentFiles =
        std::clamp(kglReadSettingInt(u"RecentFiles", u"MaxRFL", settings.maxRecentFiles, file), 0, kglMaxRecentFiles);
    settings.recentFiles.clear();
    for (int n = 1; n <= settings.maxRecentFiles; n++) {
        kglRecentFile recent;
        recent.name = kglReadSettingString(u"RecentFiles", kglFormatWide(u"%s%d", u"File", n).c_str(), u"", file);
        // A gap in the numbering stops nothing: later entries still load.
        if (recent.name.IsEmpty()) continue;
        // -1 when the entry has no Id key.
        recent.filterId = kglReadSettingInt(u"RecentFiles", kglFormatWide(u"%s%d", u"Id", n).c_str(), -1, file);
        settings.recentFiles.push_back(recent);
    }
}

void ReadMisc(kglAppSettings& s, const char16_t* file) {
    // Each field's current value is the default for its key.
    for (auto [key, field] : {std::pair{u"Safesave", &s.safeSave}, {u"Autosave", &s.autosave},
                              {u"AutosaveMins", &s.autosaveMinutes}, {u"UndoBufferSize", &s.undoBufferSize},
                              {u"MinFramesSec", &s.minFramesPerSecond}, {u"MaxRends", &s.maxRenderings},
                              {u"MaxShapes", &s.maxShapes}})
        *field = kglReadSettingInt(u"Misc", key, *field, file);
    for (auto [key, field] : {std::pair{u"MouseNoLimit", &s.mouseNoLimit}, {u"ArrowOnCurves", &s.arrowOnCurves},
                              {u"IsoparamsInCombinedMode", &s.isoparamsInCombinedMode},
                              {u"PreHighlighting", &s.preHighlighting}, {u"PerfLog", &s.perfLog}})
        *field = ReadFlag(u"Misc", key, *field, file);
}

void ReadTextures(kglAppSettings& s, const char16_t* file) {
    s.textureSize = kglReadSettingInt(u"TexOpt", u"Size", s.textureSize, file);
    // The flags are rebuilt from nothing: 0x1 for anti-aliasing and 0x2 for mip-maps.
    s.textureFlags = 0;
    if (ReadFlag(u"TexOpt", u"AntiAlias", false, file)) s.textureFlags |= 0x1;
    if (ReadFlag(u"TexOpt", u"MipMaps", false, file)) s.textureFlags |= 0x2;
    // The grid keys are in section Misc, not TexOpt.
    s.gridInOrtho = ReadFlag(u"Misc", u"GridInOrtho", true, file);
    s.gridInPersp = ReadFlag(u"Misc", u"GridInPersp", true, file);
    s.pixelFormat = kglReadSettingInt(u"TexOpt", u"PixelFormat", 2, file);
}

void ReadCurvature(kglAppSettings& s, const char16_t* file) {
    const char16_t* section = u"Curvature display";
    s.curvatureType = kglReadSettingInt(section, u"Type", 0, file);
    s.curvatureMin = kglReadSettingDouble(section, u"Min", -0.1, file);
    s.curvatureMax = kglReadSettingDouble(section, u"Max", 0.1, file);
    s.reflectionAxis = kglReadSettingInt(section, u"RLAxis", 0, file);
    s.reflectionBands = kglReadSettingInt(section, u"RLBands", 50, file);
    s.curvatureEnvironment = kglReadSettingString(section, u"Environment", u"", file);
}

// Sixths of 256, not of 255: 256 itself gives exactly 1.
void ReadGradient(kglAppSettings& s, const char16_t* file) {
    int c[6];
    std::string text = kglReadSettingText(u"Misc", u"GradientColors", file);
    // Nothing changes unless the six integers parse.
    if (!kglParseNumbers(text, "%d %d %d %d %d %d", &c[0], &c[1], &c[2], &c[3], &c[4], &c[5])) return;
    // Example: 128 gives 0.5, 256 gives 1.0 and 255 about 0.996.
    for (int i = 0; i < 6; i++) s.gradientColors[i] = c[i] / 256.0;
}

}  // namespace

void kglPrepareSettingsFile() {
    const char16_t* file = kglGetFolder(KGL_FOLDER_SETTINGS);
    // The file is deleted before anything reads it, so a later kglReadAppSettings finds no file
    // and writes the default dock layout.
    if (ResetRequested(file)) unlink(kglNativePath(file).c_str());
    kglCreateFolders(file, true);
    std::string userFolder = kglNativePath(kglGetFolder(KGL_FOLDER_USER_CONFIG));
    // Seeds only a user folder that already exists; this call does not create it.
    if (IsFolder(userFolder)) SeedUserFolder(kglNativePath(kglGetFolder(KGL_FOLDER_CONFIG)), userFolder);
}

void kglCreateUserFolders() {
    for (int id : {KGL_FOLDER_PROJECTS, KGL_FOLDER_IMAGES, KGL_FOLDER_OPTIMIZATION, KGL_FOLDER_LOGS})
        kglCreateFolders(kglGetFolder(id), false);
}

void kglWriteDefaultDocks(const char16_t* file) {
    // Key and value pairs of section Docks.
    static const char16_t* const lines[][2] = {
        {u"DocksInSide_0", u"1"},          {u"ViewsInDock_0_0", u"1"},        {u"Dock_0_0_0", u"3 1.000 82 170"},
        {u"DocksInSide_1", u"1"},          {u"ViewsInDock_1_0", u"1"},        {u"Dock_1_0_0", u"4 1.000 90 33"},
        {u"DocksInSide_2", u"1"},          {u"ViewsInDock_2_0", u"2"},        {u"Dock_2_0_0", u"2 0.500 227 170"},
        {u"Dock_2_0_1", u"0 0.500 227 170"}, {u"DocksInSide_3", u"0"},
    };
    for (const auto& line : lines)
        if (!kglWritePrivateProfileString(u"Docks", line[0], line[1], file)) {
            kglDebugPrintf("[Settings] default layout not written\n");
            return;
        }
}

void kglReadAppSettings(kglAppSettings& s, kglSnap& snap) {
    const char16_t* file = kglGetFolder(KGL_FOLDER_SETTINGS);
    kglCreateUserFolders();
    // Only a missing settings file gets the default layout, so an existing layout is kept.
    if (!kglFileExists(file)) kglWriteDefaultDocks(file);

    s.bigMaterials = kglReadSettingInt(u"Big buttons", u"Materials", s.bigMaterials, file);
    s.bigLibraries = kglReadSettingInt(u"Big buttons", u"Libraries", s.bigLibraries, file);
    s.bigToolbar = kglReadSettingInt(u"Big buttons", u"Toolbar", s.bigToolbar, file);

    ReadTess(u"Wireframe", s.wireframe, file);
    ReadTess(u"Shaded", s.shaded, file);
    // A tolerance is read for the shaded and line settings only, each defaulting to 0.01.
    s.shaded.tolerance = kglReadSettingDouble(u"Tesselation", u"Tolerance", 0.01, file);
    ReadTess(u"Lines", s.lines, file);
    s.lines.tolerance = kglReadSettingDouble(u"Tesselation", u"LinesTol", 0.01, file);
    s.transparent = ReadFlag(u"Tesselation", u"Transparent", false, file);

    s.rendererId = kglReadSettingInt(u"OEMID", u"Renderer", 0, file);
    // Fills the snap passed in, together with the 3D flag in s.
    ReadSnaps(snap, s.snap3D, file);
    s.viewLayout = kglReadSettingInt(u"Windows", u"Layout", 0, file);
    ReadRecentFiles(s, file);
    ReadMisc(s, file);
    ReadTextures(s, file);
    ReadCurvature(s, file);
    ReadGradient(s, file);
    s.deleteWithoutAsking = ReadFlag(u"Misc", u"Delete_DoNotShowThisNextTime", false, file);
    s.dragAndTranslate = ReadFlag(u"Misc", u"DragAndTranslate", false, file);
    s.reverseMouseWheel = ReadFlag(u"Misc", u"ReverseMouseWheel", false, file);
}

void kglApplyAppSettings(const kglAppSettings& s, kglWorld& world)
{
    // Only sets bit 0x80; a false setting leaves a bit that is already set.
    if (s.transparent)
        world.displayFlags |= 0x80;
    world.minFramesPerSecond = s.minFramesPerSecond;
    world.textureSize = s.textureSize;
    world.textureOptions = s.textureFlags;
    world.arrowsOnCurves = s.arrowOnCurves;
    world.isoparamsInCombinedMode = s.isoparamsInCombinedMode;
    world.preHighlighting = s.preHighlighting;
}
