// The undo store: snapshot files under a byte budget, the undo and redo positions, the shared list
// of undo folders and the callbacks that carry extra state.
#include "scene/kglUndoStore.h"

#include "core/kglFile.h"
#include "core/kglFileHelpers.h"
#include "core/kglFolders.h"
#include "core/kglSettings.h"
#include "core/kglStream.h"
#include "core/kglUuid.h"
#include "core/kglVersion.h"
#include "scene/kglWorld.h"
#include "scene/kglWorldFile.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char16_t directorySection[] = u"Directory";
// Snapshots keep their node ids while they are read, for the callbacks.
constexpr uint32_t undoLoadFlags = 0x40;

std::map<uint32_t, kglUndoCallback*>& LivingCallbacks() {
    static std::map<uint32_t, kglUndoCallback*> callbacks;
    return callbacks;
}

kglString TemporaryFolder() {
    return kglGetEnvironment().tempFolder;
}

// "ord14.0" for this build.
kglString VersionTag() {
    return kglString(kglFormatWide(u"ord%d.%d", kglVersionYear(KGL_VERSION_WORD),
                                   kglVersionMinor(KGL_VERSION_WORD))
                         .c_str());
}

// Deletes a snapshot and answers the bytes it took (0 when it was gone already).
int64_t DeleteSnapshotFile(const char16_t* path) {
    std::string native = kglNativePath(path);
    struct stat st;
    int64_t length = stat(native.c_str(), &st) == 0 ? int64_t(st.st_size) : 0;
    unlink(native.c_str());
    return length;
}

bool IsHex(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The 36-character text form of a UUID.
bool IsUuidText(std::u16string_view text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (i == 8 || i == 13 || i == 18 || i == 23 ? text[i] != u'-' : !IsHex(text[i]))
            return false;
    return true;
}

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (kglCharLower(text[i]) != kglCharLower(prefix[i])) return false;
    return true;
}

}  // namespace

kglUndoCallback::kglUndoCallback() {
    static uint32_t lastIdentity = 0;
    identity = ++lastIdentity;
    LivingCallbacks()[identity] = this;
}

kglUndoCallback::~kglUndoCallback() {
    LivingCallbacks().erase(identity);
}

kglUndoCallback* kglUndoCallback::FromIdentity(uint32_t identity) {
    auto found = LivingCallbacks().find(identity);
    return found == LivingCallbacks().end() ? nullptr : found->second;
}

kglString kglUndoListFile() {
    return TemporaryFolder() + VersionTag() + u"-{undo}.ini";
}

bool kglIsUndoFolder(const char16_t* path) {
    if (!path) return false;
    std::u16string_view text(path);
    kglString prefix = TemporaryFolder() + VersionTag() + u"-{";
    if (!StartsWithNoCase(text, prefix.View())) return false;
    text.remove_prefix(prefix.GetLength());
    if (!text.empty() && text.back() == u'/') text.remove_suffix(1);
    return text.size() == 37 && text.back() == u'}' && IsUuidText(text.substr(0, 36));
}

void kglDeleteFile(const char16_t* path) {
    if (!path) return;
    std::filesystem::path native = kglNativePath(path);
    std::error_code ignored;
    auto status = std::filesystem::symlink_status(native, ignored);
    if (std::filesystem::is_directory(status)) {
        if (kglIsUndoFolder(path)) std::filesystem::remove_all(native, ignored);
    } else if (std::filesystem::exists(status)) {
        std::filesystem::remove(native, ignored);
    }
    kglWritePrivateProfileString(directorySection, path, nullptr, kglUndoListFile().GetBuffer());
}

const char16_t* kglReadDirectorySettings() {
    static char16_t listed[8192];
    char16_t keys[8192];
    uint32_t size = kglGetPrivateProfileString(directorySection, nullptr, u"", keys, 8192,
                                               kglUndoListFile().GetBuffer());
    keys[size] = keys[size + 1] = 0;
    char16_t* out = listed;
    for (const char16_t* key = keys; *key; key += kglWcsLen(key) + 1) {
        uint32_t n = kglWcsLen(key) + 1;
        if (kglIsUndoFolder(key) && out + n < listed + 8192) out = std::copy_n(key, n, out);
    }
    *out = 0;
    return listed;
}

kglUndoStore::kglUndoStore() {
    char16_t uuid[40];
    folder = TemporaryFolder() + VersionTag() + u"-{" + kglNewUuidString(uuid) + u"}/";
    Clear();
}

kglUndoStore::~kglUndoStore() {
    position = 0;
    while (GetCount()) RemoveSnapshot(GetCount() - 1);
    kglDeleteFile(folder.GetBuffer());
}

int kglUndoStore::Clear() {
    suspendLevel = 0;
    position = 0;
    totalSize = 0;
    for (uint32_t i = 0; i < GetCount(); ++i) DeleteSnapshotFile(GetAt(i));
    return kglStringList::Clear();
}

int kglUndoStore::Step(int flag) {
    if (flag == 0)
        ++suspendLevel;
    else if (suspendLevel > 0)
        --suspendLevel;
    return suspendLevel;
}

void kglUndoStore::RemoveSnapshot(uint32_t index) {
    totalSize -= DeleteSnapshotFile(GetAt(index));
    Remove(index);
}

void kglUndoStore::DiscardRedo() {
    while (int32_t(GetCount()) > position) RemoveSnapshot(GetCount() - 1);
    if (position == 0) totalSize = 0;
}

void kglUndoStore::Trim() {
    while (totalSize > int64_t(budget) && position > 2) {
        RemoveSnapshot(0);
        --position;
    }
}

int kglUndoStore::SaveSnapshot(kglUndoCallback* callback) {
    if (suspendLevel != 0 || budget == 0) return 1;
    DiscardRedo();
    if (!world || !kglCreateFolders(folder.GetBuffer(), false)) return 0;
    kglWritePrivateProfileString(directorySection, folder.GetBuffer(), u"1",
                                 kglUndoListFile().GetBuffer());

    std::string name = kglMakeTempFile(kglNativePath(folder), GetPrefix());
    if (name.empty()) return 0;
    kglString path;
    path.SetUtf8(name.c_str());
    kglStream* stream = kglStreamOpen(path.GetBuffer(), KGL_GENERIC_READ | KGL_GENERIC_WRITE,
                                      KGL_CREATE_ALWAYS, 0, KGL_FILE_ATTRIBUTE_NORMAL);
    if (!stream) {
        DeleteSnapshotFile(path.GetBuffer());
        return 0;
    }
    uint32_t identity = callback ? callback->Identity() : 0;
    bool written = kglStreamWrite(stream, &identity, 4) &&
                   (!callback || callback->BeforeWrite(stream)) && world->Write(stream) &&
                   (!callback || callback->AfterWrite(stream));
    uint32_t length = kglStreamTell(stream);
    // The close writes the last window back: a snapshot counts only when that succeeded too.
    bool closed = kglStreamClose(stream) != 0;
    if (!written || !closed || !Insert(path.GetBuffer(), GetCount())) {
        DeleteSnapshotFile(path.GetBuffer());
        return 0;
    }
    totalSize += length;
    ++position;
    Trim();
    return 1;
}

int kglUndoStore::ReadSnapshot(uint32_t index) {
    if (!world || index >= GetCount()) return 0;
    kglStream* stream = kglStreamOpen(GetAt(index), KGL_GENERIC_READ, KGL_OPEN_EXISTING,
                                      KGL_FILE_SHARE_READ, KGL_FILE_ATTRIBUTE_NORMAL);
    if (!stream) return 0;
    ++suspendLevel;
    uint32_t identity = 0;
    int ok = kglStreamRead(stream, &identity, 4);
    kglUndoCallback* callback = kglUndoCallback::FromIdentity(identity);
    int read = 0;
    if (ok && (!callback || callback->BeforeRead(stream))) {
        world->loadFlags = undoLoadFlags;
        ok = read = kglLoadWorld(world, stream, 1);
    }
    if (ok && callback) callback->AfterRead(stream);
    // The ids were kept through the read so that the callback could find nodes by them.
    if (read) world->ClearNodeIds();
    kglStreamClose(stream);
    Step(1);
    return read;
}

int kglUndoStore::Undo() {
    if (position <= 1 || !ReadSnapshot(uint32_t(position - 2))) return 0;
    --position;
    return 1;
}

int kglUndoStore::Redo() {
    if (position >= int32_t(GetCount()) || !ReadSnapshot(uint32_t(position))) return 0;
    ++position;
    return 1;
}

int kglUndoStore::LoadSnapshot(const char16_t* path) {
    if (!world || !path) return 0;
    kglStream* stream = kglStreamOpen(path, KGL_GENERIC_READ, KGL_OPEN_EXISTING,
                                      KGL_FILE_SHARE_READ, KGL_FILE_ATTRIBUTE_NORMAL);
    if (!stream) return 0;
    ++suspendLevel;
    uint32_t identity;
    int read = kglStreamRead(stream, &identity, 4) && kglLoadWorld(world, stream, 0);
    kglStreamClose(stream);
    Step(1);
    return read;
}
