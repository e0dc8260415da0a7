// The process environment the host configures at start, the numbered folder table (0-24) built
// from it, and the path helpers that go with the table. Folders end with '/'.
#pragma once

#include "core/kglString.h"

// What the host tells the foundation at start. Empty fields take the defaults: the program from
// /proc/self/exe, documents from the XDG documents folder, local data from $XDG_DATA_HOME (or
// ~/.local/share), the temporary folder from $TMPDIR (or /tmp/), the debugger from the tracer
// of the process.
struct kglEnvironment {
    kglString programPath;
    kglString documents;
    kglString localData;
    kglString tempFolder;
    bool debuggerAttached = false;
};

// Replaces the environment and forgets the folder table, which is built again on next use.
void kglSetEnvironment(const kglEnvironment& environment);
// The environment with the defaults filled in.
kglEnvironment kglGetEnvironment();

enum kglFolderId {
    KGL_FOLDER_PLUGINS = 0,
    KGL_FOLDER_MATERIALS = 1,
    KGL_FOLDER_TEXTURES = 2,
    KGL_FOLDER_MODELS = 3,
    KGL_FOLDER_ENVMAPS = 4,
    KGL_FOLDER_PROJECTS = 5,
    KGL_FOLDER_IMAGES = 6,
    KGL_FOLDER_OPTIMIZATION = 8,
    KGL_FOLDER_LOGS = 9,
    KGL_FOLDER_COLORS = 10,
    KGL_FOLDER_SECURITY_1 = 11,
    KGL_FOLDER_SECURITY_2 = 12,
    KGL_FOLDER_PROGRAM = 13,
    KGL_FOLDER_CONFIG = 14,
    KGL_FOLDER_INSTALLED_SETTINGS = 15,
    KGL_FOLDER_USER_CONFIG = 16,
    KGL_FOLDER_SETTINGS = 17,
    KGL_FOLDER_RESOURCES = 18,
    KGL_FOLDER_DOCS = 19,
    KGL_FOLDER_INSTALL_ROOT = 20,
    KGL_FOLDER_PROGRAM_2 = 21,
    KGL_FOLDER_CLIPBOARD = 22,
    KGL_FOLDER_PERFLOG = 23,
    KGL_FOLDER_INSTALL_ROOT_2 = 24,
    KGL_FOLDER_COUNT = 25
};

// The table entry (valid for the life of the process; empty for an unknown id).
const char16_t* kglGetFolder(int id);
void kglSetFolder(int id, const char16_t* path);
// The default of an entry, in one buffer that the next call overwrites.
const char16_t* kglGetDefaultFolder(int id);
// name itself when absolute (leading '/' or '\\', or a drive colon), else base + name; in one
// buffer that the next call overwrites.
const char16_t* kglMakeAbsolutePath(const char16_t* name, const char16_t* base);
const char16_t* kglMakeRelativePath(const char16_t* path, const char16_t* prefix);
void kglSplitPath(const char16_t* path, kglString& folder, kglString& name);
