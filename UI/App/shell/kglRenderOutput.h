// What a render command settles before it renders: an images folder it can write to (asking the
// user while it cannot), the renders kept in that folder, and an output name that leaves the
// images rendered before in place.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// Why the images folder cannot take a render, as the folder dialog's mode names it.
enum kglImageFolderState : int {
    IMAGE_FOLDER_ACCESS_DENIED = 0,
    IMAGE_FOLDER_MISSING = 1,
    IMAGE_FOLDER_NOT_WRITABLE = 2,
    IMAGE_FOLDER_OK = 3,
};

// The folder dialog's end that asks for another look at the folder.
inline constexpr int kglImageFolderRetry = 1347;

// The longest name part of an output name, the number suffix included.
inline constexpr size_t kglRenderNameMax = 252;

// Whether a render can be written into the folder (a native path ending in '/'): it exists and
// a temporary file "_qm..." can be made in it (and is deleted at once).
kglImageFolderState kglProbeImageFolder(const std::u16string& folder);

// Asks (with the state as its mode) for as long as the folder cannot take a render and the
// answer is kglImageFolderRetry; true once it can, false at any other answer.
bool kglEnsureImageFolder(const std::u16string& folder, const std::function<int(int mode)>& ask);

// 1 when a file of the path (a native path without extension) exists, either as it stands or
// followed by an extension; names compare without case, as Windows names do.
bool kglFileExistsAnyExtension(const std::u16string& path);

// Deletes the oldest files of the folder (the first listed among equal times) until at most
// keep remain; sub-folders stay.
void kglTrimImageFolder(const std::u16string& folder, int keep);

// The output path without extension: folder + name, the name cut to kglRenderNameMax; while
// exists answers true, the name followed by "~1" to "~9999" in turn, the suffix overwriting the
// name's last characters where both together would pass kglRenderNameMax.
std::u16string kglRenderOutputName(const std::u16string& folder, std::u16string_view name,
                                   const std::function<bool(const std::u16string&)>& exists);
