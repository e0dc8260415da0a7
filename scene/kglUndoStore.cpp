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
#include "scene/kglFFError.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglWorld.h"
#include "scene/kglWorldFile.h"
#include "scene/kglWorldSave.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Keys of this section in the shared list file are undo folder paths; only the keys are read back.
constexpr char16_t directorySection[] = u"Directory";
// Snapshots keep their node ids while they are read, for the callbacks.
constexpr uint32_t undoLoadFlags = 0x40;

// Maps each living callback's identity to the callback. It is a function-local static so that it
// exists before any callback is built.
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
    // The size is taken before unlinking so the caller can subtract it from the running total; a
    // failed unlink is not reported.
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
    // Hyphens must sit at 8, 13, 18 and 23, with hex digits of either case everywhere else.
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

// Opens a snapshot and reads the identity of the callback that wrote it; null, after the error
// line, when the file is missing, cannot be read or is shorter than that.
kglStream* OpenSnapshot(const char16_t* path, uint32_t* identity) {
    kglStream* stream = kglStreamOpen(path, KGL_GENERIC_READ, KGL_OPEN_EXISTING,
                                      KGL_FILE_SHARE_READ, KGL_FILE_ATTRIBUTE_NORMAL);
    // The 4 identity bytes are read straight into the integer, which leaves the stream at the
    // start of the callback's data or the world.
    if (stream && kglStreamRead(stream, identity, 4)) return stream;
    kglStreamClose(stream);
    kglFFErrorReport();
    return nullptr;
}

// Reads the world of any snapshot, whatever callback wrote it; 1 when it was read to its end.
int ReadSnapshotFile(kglWorld* world, const char16_t* path, int replace) {
    uint32_t identity = 0;
    kglStream* stream = OpenSnapshot(path, &identity);
    if (!stream) return 0;
    // The identity was read and dropped, so no callback hook runs and the world load starts right
    // after it.
    int read = kglLoadWorld(world, stream, replace);
    kglStreamClose(stream);
    return read;
}

// The snapshots ("qmu*.tmp") of an undo folder, newest first by last-write time.
std::vector<kglString> SnapshotsNewestFirst(const char16_t* folder) {
    struct Snapshot {
        timespec written;
        std::string path;
    };
    std::vector<Snapshot> found;
    std::string native = folder ? kglNativePath(folder) : std::string();
    if (!native.empty() && native.back() != '/') native += '/';
    std::error_code ignored;
    // A null or unreadable folder yields no entries rather than an exception, since errors go to
    // the ignored code.
    for (const auto& entry : std::filesystem::directory_iterator(native, ignored)) {
        struct stat st;
        // lstat with S_ISREG keeps only regular files, so links and folders that match the pattern
        // are passed over.
        if (kglWildcardMatch("qmu*.tmp", entry.path().filename().string()) &&
            lstat(entry.path().c_str(), &st) == 0 && S_ISREG(st.st_mode))
            found.push_back({st.st_mtim, entry.path().string()});
    }
    std::sort(found.begin(), found.end(), [](const Snapshot& a, const Snapshot& b) {
        return a.written.tv_sec != b.written.tv_sec ? a.written.tv_sec > b.written.tv_sec
                                                    : a.written.tv_nsec > b.written.tv_nsec;
    });
    std::vector<kglString> paths(found.size());
    for (size_t i = 0; i < found.size(); i++) paths[i].SetUtf8(found[i].path.c_str());
    return paths;
}

}  // namespace

kglUndoCallback::kglUndoCallback() {
    static uint32_t lastIdentity = 0;
    // Identities count up from 1, so the 0 that a snapshot written without a callback stores never
    // finds one.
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
    // The prefix is compared without case. After it must come exactly a 36-character UUID and '}',
    // with one trailing '/' allowed.
    if (!StartsWithNoCase(text, prefix.View())) return false;
    text.remove_prefix(prefix.GetLength());
    if (!text.empty() && text.back() == u'/') text.remove_suffix(1);
    return text.size() == 37 && text.back() == u'}' && IsUuidText(text.substr(0, 36));
}

void kglDeleteFile(const char16_t* path) {
    if (!path) return;
    std::filesystem::path native = kglNativePath(path);
    std::error_code ignored;
    // symlink_status does not follow links, so a link to a folder is removed as a link and never
    // recursed into. Real folders are deleted only when they are undo folders.
    auto status = std::filesystem::symlink_status(native, ignored);
    if (std::filesystem::is_directory(status)) {
        if (kglIsUndoFolder(path)) std::filesystem::remove_all(native, ignored);
    } else if (std::filesystem::exists(status)) {
        std::filesystem::remove(native, ignored);
    }
    // The key is dropped from the shared list whether or not anything was deleted.
    kglWritePrivateProfileString(directorySection, path, nullptr, kglUndoListFile().GetBuffer());
}

const char16_t* kglReadDirectorySettings() {
    static char16_t listed[8192];
    char16_t keys[8192];
    uint32_t size = kglGetPrivateProfileString(directorySection, nullptr, u"", keys, 8192,
                                               kglUndoListFile().GetBuffer());
    // Ends the key list with two NULs whatever the call returned, so the loop below stops.
    keys[size] = keys[size + 1] = 0;
    char16_t* out = listed;
    for (const char16_t* key = keys; *key; key += kglWcsLen(key) + 1) {
        uint32_t n = kglWcsLen(key) + 1;
        // A key is copied only while it and the final NUL still fit; keys that do not fit are left
        // out.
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

// Every snapshot file is deleted before the list is emptied, and the suspend level is lifted as
// well.
int kglUndoStore::Clear() {
    suspendLevel = 0;
    position = 0;
    totalSize = 0;
    for (uint32_t i = 0; i < GetCount(); ++i) DeleteSnapshotFile(GetAt(i));
    return kglStringList::Clear();
}

// The level never drops below 0, so extra lifts do nothing.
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

// Entries at and after the position are redo snapshots. With 5 snapshots at position 3, indexes 4
// and 3 are deleted. At position 0 the total is reset outright.
void kglUndoStore::DiscardRedo() {
    while (int32_t(GetCount()) > position) RemoveSnapshot(GetCount() - 1);
    if (position == 0) totalSize = 0;
}

void kglUndoStore::Trim() {
    // Removes the oldest snapshot first, but never goes below position 2, so the current snapshot
    // and the one before it stay and one undo remains possible. The budget can therefore stay
    // exceeded.
    while (totalSize > int64_t(budget) && position > 2) {
        RemoveSnapshot(0);
        --position;
    }
}

int kglUndoStore::SaveSnapshot(kglUndoCallback* callback) {
    if (suspendLevel != 0 || budget == 0) return 1;
    // A new change drops the redo snapshots before the new one is appended.
    DiscardRedo();
    if (!world || !kglCreateFolders(folder.GetBuffer(), false)) return 0;
    // The folder is listed in the shared file before any snapshot is written, so a crash during
    // the first write still leaves it findable.
    kglWritePrivateProfileString(directorySection, folder.GetBuffer(), u"1",
                                 kglUndoListFile().GetBuffer());

    // The snapshot's name is taken first; its contents arrive whole or not at all. A snapshot
    // serves a restart after the program died, so it is not flushed to disk after every change.
    std::string name = kglMakeTempFile(kglNativePath(folder), GetPrefix());
    if (name.empty()) return 0;
    kglString path;
    path.SetUtf8(name.c_str());
    uint32_t identity = callback ? callback->Identity() : 0;
    uint32_t length = 0;
    int saved = kglSaveWholeFile(path.GetBuffer(), [&](kglStream* stream) {
        // File layout: 4 identity bytes, the callback's leading data, the world, then the
        // callback's trailing data. Evaluation stops at the first step that fails.
        bool written = kglStreamWrite(stream, &identity, 4) &&
                       (!callback || callback->BeforeWrite(stream)) && world->Write(stream) &&
                       (!callback || callback->AfterWrite(stream));
        // The stream position after writing is the snapshot's size in bytes, counted against the
        // budget.
        length = kglStreamTell(stream);
        return written ? 1 : 0;
    }, false);
    // A failed write or insert removes the file, so no snapshot stays on disk that the list does
    // not know.
    if (!saved || !Insert(path.GetBuffer(), GetCount())) {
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
    uint32_t identity = 0;
    kglStream* stream = OpenSnapshot(GetAt(index), &identity);
    if (!stream) return 0;
    // Snapshots are suspended while the world is loaded, and Step(1) lifts that level again at the
    // end.
    ++suspendLevel;
    kglUndoCallback* callback = kglUndoCallback::FromIdentity(identity);
    int ok = 1;
    int read = 0;
    // When BeforeRead answers 0, the world is not read, yet AfterRead still runs and the result is
    // 0, so Undo and Redo keep their position.
    if (!callback || callback->BeforeRead(stream)) {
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
    // Snapshot position - 1 is the current state, so undo reads the one before it. For example, at
    // position 3 it reads index 1 and moves to position 2.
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
    ++suspendLevel;
    int read = ReadSnapshotFile(world, path, 0);
    Step(1);
    return read;
}

kglString kglUndoStore::Recover(const char16_t* folder) {
    // Each candidate is loaded straight into this store's world, newest first, until one reads
    // whole.
    for (const kglString& path : SnapshotsNewestFirst(folder))
        if (LoadSnapshot(path.GetBuffer())) return path;
    return kglString();
}

kglString kglFindRecoverySnapshot(const char16_t* folder) {
    // Each candidate is read into a world nobody sees; its history tools recompute there without
    // reaching the user interface.
    static MyFakeModelingServer quietServer;
    // The probe is reset before and after each read, so no candidate's contents carry over to the
    // next or outlast the search.
    kglWorld probe;
    probe.modelingServer = &quietServer;
    for (const kglString& path : SnapshotsNewestFirst(folder)) {
        probe.Reset();
        int whole = ReadSnapshotFile(&probe, path.GetBuffer(), 1);
        probe.Reset();
        if (whole) return path;
    }
    return kglString();
}
