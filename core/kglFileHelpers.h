// Small file-system services: whole-file reads and writes, existence tests, folder chains,
// deletion by wildcard, folder walks, an INI reader for 8-bit files and integer INI writes.
// None of them changes the process's current folder.
#pragma once

#include "core/kglString.h"

#include <cstdint>
#include <cstdio>

// Called for every file of a folder walk: the root, the file's folder relative to the root
// (no trailing separator, empty at the root), its name without and its extension with the dot.
class TraverseFunctor {
public:
    virtual ~TraverseFunctor() = default;
    virtual void operator()(const kglString& root, const kglString& folder, const kglString& name,
                            const kglString& extension) = 0;
};

// *bytes becomes a new[] buffer the caller deletes (null on failure); terminate adds a zero byte.
bool kglReadWholeFile(const kglString& path, uint8_t** bytes, uint32_t* size, bool terminate);
bool kglWriteWholeFile(const kglString& path, const void* bytes, uint32_t count);
bool kglFolderExists(const kglString& path);
bool kglFileExists(const char16_t* path);
// The last-write time in 100 ns units since 1601 (the Windows file time), 0 when unknown.
uint64_t kglGetFileWriteTime(const char16_t* path);
// folder is a writable buffer holding a folder path with room for the longest name.
int kglFindExistingFile(char16_t* folder, const char16_t* const* names, int count);
bool kglCreateFolders(const char16_t* path, bool lastIsFile);
int kglDeleteFiles(const char16_t* pattern);
void kglTraverseFolder(const kglString& root, TraverseFunctor& functor);

// An INI reader with case-sensitive matching for 8-bit text (see the settings layer for the
// program's own settings). Relative file names are taken from the current folder.
uint32_t kglReadProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                              uint32_t size, const char* file);
int kglWriteProfileInt(const char* section, const char* key, int value, const char* file);
int kglWriteProfileIntW(const char16_t* section, const char16_t* key, int value, const char16_t* file);

FILE* kglFOpen(const char* utf8Name, const char* utf8Mode);
int kglExploreFolder(const char16_t* folder);
