// Undo and redo over whole-model snapshots: each change writes the world into a new file of a
// folder that belongs to this running instance, and undo or redo reload the world from the
// previous or next file. The folders in use are listed in a shared settings file in the temporary
// folder, so that the next start after a crash can find the snapshots of a run that died.
#pragma once

#include "core/kglString.h"
#include "core/kglStringList.h"

#include <cstdint>

class kglWorld;
struct kglStream;

// Extra state a caller keeps beside the world in each snapshot. Each operation gets the open
// snapshot and answers non-zero for success.
class kglUndoCallback {
public:
    kglUndoCallback();
    kglUndoCallback(const kglUndoCallback&) = delete;
    kglUndoCallback& operator=(const kglUndoCallback&) = delete;

    // After the file header, before the world is written.
    virtual int BeforeWrite(kglStream* stream) { return 1; }
    // After the file header, before the world is read; 0 skips reading the world.
    virtual int BeforeRead(kglStream* stream) { return 1; }
    // After the world was written: writes the extra state.
    virtual int AfterWrite(kglStream* stream) { return 1; }
    // After the world was read: reads the extra state.
    virtual int AfterRead(kglStream* stream) { return 1; }
    virtual ~kglUndoCallback();

    // The 4 bytes a snapshot stores for this callback: a number unique in the process, never 0
    // and never reused, so a snapshot of a callback that is gone finds none rather than another.
    uint32_t Identity() const { return identity; }
    // The living callback of an identity, or null.
    static kglUndoCallback* FromIdentity(uint32_t identity);

private:
    uint32_t identity;
};

class kglUndoStore : public kglStringList {
public:
    kglUndoStore();
    ~kglUndoStore() override;

    // 1 when a snapshot was written or none was due (suspended, or a budget of 0), 0 on failure.
    int SaveSnapshot(kglUndoCallback* callback);
    // 1 when the world was reloaded from the previous (next) snapshot. A snapshot that cannot be
    // read leaves the world and the position as they were.
    int Undo();
    int Redo();
    int CanUndo() const { return position > 1; }
    int CanRedo() const { return position < int32_t(GetCount()); }
    // Reloads the world from any snapshot file, whatever callback wrote it; 1 or 0 (a file that
    // is missing, unreadable, short or damaged also leaves the error line in the debug log).
    int LoadSnapshot(const char16_t* path);
    // Crash recovery: reloads the world, as LoadSnapshot does, from the newest snapshot of an undo
    // folder that loads whole; its path, or empty when none does.
    kglString Recover(const char16_t* folder);

    // Flag 0 suspends snapshots one level deeper, non-zero lifts one level; the new level.
    int Step(int flag);
    int GetSuspendLevel() const { return suspendLevel; }
    void SetBudget(uint32_t bytes) { budget = bytes; }
    uint32_t GetBudget() const { return budget; }
    int Clear() override;

    // This instance's folder, ending with '/'; it exists once the first snapshot was written.
    const kglString& GetFolder() const { return folder; }
    static const char16_t* GetPrefix() { return u"qmu"; }
    int GetPosition() const { return position; }
    int64_t GetTotalSize() const { return totalSize; }

    kglWorld* world = nullptr;

private:
    void DiscardRedo();
    void Trim();
    void RemoveSnapshot(uint32_t index);
    // Reads snapshot index into the world; 1 when the world was read.
    int ReadSnapshot(uint32_t index);

    int32_t position = 0;
    int32_t suspendLevel = 0;
    int64_t totalSize = 0;
    uint32_t budget = 10000000;
    kglString folder;
};

// The shared settings file that lists the undo folders in use (section "Directory"), the same
// for every instance of this version.
kglString kglUndoListFile();
// True for a path of the form <temporary folder>ord<year>.<minor>-{<UUID>}[/] of this version.
bool kglIsUndoFolder(const char16_t* path);
// Deletes a file, or an undo folder with everything in it (no other folder is ever deleted), and
// removes the path's key from the shared list.
void kglDeleteFile(const char16_t* path);
// The undo folders listed in the shared file, as NUL-terminated texts ended by an empty text, in
// one buffer of 8192 characters that the next call overwrites. Keys that are not undo folders are
// left out, so crash recovery never offers to delete anything else.
const char16_t* kglReadDirectorySettings();
// Crash recovery: of the snapshots ("qmu*.tmp") in an undo folder, the newest by last-write time
// that loads whole; empty when none does.
kglString kglFindRecoverySnapshot(const char16_t* folder);
