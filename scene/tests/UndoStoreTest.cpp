// The undo store: snapshots within the budget, undo and redo positions, suspension, callbacks,
// and the folder and shared key that live as long as the store has snapshots.
#include "scene/kglUndoStore.h"

#include "core/kglFolders.h"
#include "core/kglSettings.h"
#include "core/tests/kglTestFolder.h"
#include "scene/tests/NativeFileFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Redirects the temporary folder and then builds a store bound to the fixture's world. The
// destructor drops the store first, because the store's folder and key live under the redirected
// folder.
class UndoStoreTest : public NativeFileTest {
protected:
    UndoStoreTest() : saved(kglGetEnvironment()) {
        kglEnvironment env = saved;
        env.tempFolder.SetUtf8(temp.Path().c_str());
        kglSetEnvironment(env);
        store = std::make_unique<kglUndoStore>();
        store->world = &world;
    }
    ~UndoStoreTest() override {
        store.reset();
        kglSetEnvironment(saved);
    }

    std::string Folder() const { return kglUtf16ToUtf8(store->GetFolder().View()); }
    std::vector<std::string> Snapshots() const {
        std::vector<std::string> files;
        for (uint32_t i = 0; i < store->GetCount(); i++)
            files.push_back(kglUtf16ToUtf8(store->GetAt(i)));
        return files;
    }
    // The error code makes a missing folder count as 0 files instead of throwing.
    size_t FilesInFolder() const {
        std::error_code ignored;
        size_t n = 0;
        for (auto it = std::filesystem::directory_iterator(Folder(), ignored);
             it != std::filesystem::directory_iterator(); ++it)
            n++;
        return n;
    }
    // Same presence test as the shared list check, using the store's own folder as the key.
    bool HasKey() const {
        char16_t value[8];
        return kglGetPrivateProfileString(u"Directory", store->GetFolder().GetBuffer(), u"", value,
                                          8, kglUndoListFile().GetBuffer()) > 0;
    }
    // The world as a snapshot stores it, after the 4 bytes of the callback's identity.
    Bytes WorldBytes() {
        StreamFile file;
        EXPECT_EQ(world.Write(file.OpenWrite()), 1);
        return file.Contents();
    }
    // A file shorter than the 4 identity bytes yields no bytes.
    static Bytes SnapshotWorld(const std::string& path) {
        std::string bytes = kglTestFolder::Read(path);
        return bytes.size() < 4 ? Bytes() : Bytes(bytes.begin() + 4, bytes.end());
    }
    // Each step adds one named leaf at the root.
    void Change(const char16_t* name) { AddLeaf(world.GetRootGroup(), kglTestKind)->name = name; }

    kglTestFolder temp;
    kglEnvironment saved;
    std::unique_ptr<kglUndoStore> store;
};

// Extra state: a number written after the world and read back.
class CountingCallback : public kglUndoCallback {
public:
    // Counts writes and returns 1 so the snapshot goes on.
    int BeforeWrite(kglStream*) override { return ++beforeWrite, 1; }
    // Writes value after the world. Its result is the callback's answer.
    int AfterWrite(kglStream* stream) override { return kglStreamWriteInt32(stream, value); }
    // Returns readWorld: 0 tells the store to skip loading the world.
    int BeforeRead(kglStream*) override { return ++beforeRead, readWorld; }
    // A callback that skipped the world stands before it and reads nothing more here.
    int AfterRead(kglStream* stream) override {
        return !readWorld || kglStreamReadInt32(stream, &readBack);
    }

    int32_t value = 0;
    // Starts at -1 so a test can tell whether anything was read back.
    int32_t readBack = -1;
    int beforeWrite = 0;
    int beforeRead = 0;
    int readWorld = 1;
};

}  // namespace

// With a budget of 0, saving still reports success but writes no file and creates no folder, so
// there is nothing to undo.
TEST_F(UndoStoreTest, BudgetZeroWritesNothing) {
    store->SetBudget(0);
    EXPECT_EQ(store->SaveSnapshot(nullptr), 1);
    EXPECT_EQ(store->GetCount(), 0u);
    EXPECT_FALSE(std::filesystem::exists(Folder()));
    EXPECT_FALSE(store->CanUndo());
    EXPECT_EQ(store->Undo(), 0);
}

// A 1-byte budget is smaller than any snapshot, yet after three saves the store keeps two files.
// GetTotalSize equals their summed sizes.
TEST_F(UndoStoreTest, TinyBudgetKeepsTheLastTwo) {
    store->SetBudget(1);
    for (const char16_t* name : {u"a", u"b", u"c"}) {
        Change(name);
        ASSERT_EQ(store->SaveSnapshot(nullptr), 1);
    }
    EXPECT_EQ(store->GetPosition(), 2);
    EXPECT_EQ(FilesInFolder(), 2u);
    EXPECT_EQ(store->GetTotalSize(), int64_t(std::filesystem::file_size(Snapshots()[0]) +
                                             std::filesystem::file_size(Snapshots()[1])));
}

// Each snapshot is the 4 identity bytes followed by the world. The position counts the snapshots
// up to the current one: undo from 2 loads snapshot 0 and gives 1, and at 1 undo fails. A save at
// position 1 deletes the second file, so the count and position both return to 2.
TEST_F(UndoStoreTest, UndoAndRedoReloadTheSnapshots) {
    Change(u"first");
    ASSERT_EQ(store->SaveSnapshot(nullptr), 1);
    Bytes first = WorldBytes();
    Change(u"second");
    ASSERT_EQ(store->SaveSnapshot(nullptr), 1);
    Bytes second = WorldBytes();
    std::vector<std::string> files = Snapshots();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(SnapshotWorld(files[0]), first);
    EXPECT_EQ(SnapshotWorld(files[1]), second);

    EXPECT_TRUE(store->CanUndo());
    EXPECT_FALSE(store->CanRedo());
    ASSERT_EQ(store->Undo(), 1);
    EXPECT_EQ(store->GetPosition(), 1);
    ASSERT_EQ(world.GetRootGroup()->children.GetCount(), 1u);
    EXPECT_EQ(world.GetRootGroup()->children[0]->nodeId, 0);  // ids do not outlive the step
    EXPECT_EQ(WorldBytes(), first);
    EXPECT_FALSE(store->CanUndo());
    EXPECT_EQ(store->Undo(), 0);

    ASSERT_EQ(store->Redo(), 1);
    EXPECT_EQ(store->GetPosition(), 2);
    EXPECT_EQ(WorldBytes(), second);
    EXPECT_EQ(store->Redo(), 0);

    // A new step after an undo drops the snapshot that could have been redone.
    ASSERT_EQ(store->Undo(), 1);
    Change(u"third");
    ASSERT_EQ(store->SaveSnapshot(nullptr), 1);
    EXPECT_FALSE(std::filesystem::exists(files[1]));
    EXPECT_EQ(store->GetCount(), 2u);
    EXPECT_EQ(store->GetPosition(), 2);
    EXPECT_EQ(FilesInFolder(), 2u);
}

// A snapshot cut in half and a missing snapshot both make Undo return 0, and the position and the
// world stay as they were. The suspend level goes back to 0 afterwards.
TEST_F(UndoStoreTest, AFailedUndoKeepsThePositionAndTheWorld) {
    Change(u"first");
    ASSERT_EQ(store->SaveSnapshot(nullptr), 1);
    Change(u"second");
    ASSERT_EQ(store->SaveSnapshot(nullptr), 1);
    Bytes now = WorldBytes();
    std::string first = Snapshots()[0];

    // A damaged snapshot: cut in the middle of the tree.
    std::string bytes = kglTestFolder::Read(first);
    kglTestFolder::Write(first, bytes.substr(0, bytes.size() / 2));
    EXPECT_EQ(store->Undo(), 0);
    EXPECT_EQ(store->GetPosition(), 2);
    EXPECT_EQ(WorldBytes(), now);

    // A snapshot that is gone.
    std::filesystem::remove(first);
    EXPECT_EQ(store->Undo(), 0);
    EXPECT_EQ(store->GetPosition(), 2);
    EXPECT_EQ(WorldBytes(), now);
    EXPECT_EQ(store->GetSuspendLevel(), 0);
}

// Step(0) raises the suspend level and returns the new level. Step(1) lowers it and never goes
// below 0. While suspended, SaveSnapshot returns 1 but stores nothing.
TEST_F(UndoStoreTest, SuspendedStoresWriteNothing) {
    EXPECT_EQ(store->Step(0), 1);
    EXPECT_EQ(store->Step(0), 2);
    EXPECT_EQ(store->SaveSnapshot(nullptr), 1);
    EXPECT_EQ(store->GetCount(), 0u);
    EXPECT_EQ(store->Step(1), 1);
    EXPECT_EQ(store->Step(1), 0);
    EXPECT_EQ(store->Step(1), 0);
    EXPECT_EQ(store->SaveSnapshot(nullptr), 1);
    EXPECT_EQ(store->GetCount(), 1u);
}

// The folder and its key appear only with the first snapshot, and destroying the store removes
// both, leaving the listing empty. Snapshot files take the prefix qmu and end in .tmp.
TEST_F(UndoStoreTest, FolderAndKeyLiveWithTheSnapshots) {
    EXPECT_TRUE(kglIsUndoFolder(store->GetFolder().GetBuffer()));
    EXPECT_EQ(kglUtf16ToUtf8(kglUndoListFile().View()), temp.Path() + "ord14.0-{undo}.ini");
    EXPECT_EQ(std::u16string_view(store->GetPrefix()), u"qmu");
    EXPECT_FALSE(std::filesystem::exists(Folder()));
    EXPECT_FALSE(HasKey());
    ASSERT_EQ(store->SaveSnapshot(nullptr), 1);
    EXPECT_TRUE(std::filesystem::is_directory(Folder()));
    EXPECT_TRUE(HasKey());
    std::string name = std::filesystem::path(Snapshots()[0]).filename().string();
    EXPECT_EQ(name.substr(0, 3), "qmu");
    EXPECT_EQ(name.substr(name.size() - 4), ".tmp");

    std::string folder = Folder();
    kglString key = store->GetFolder();
    store.reset();
    EXPECT_FALSE(std::filesystem::exists(folder));
    char16_t value[8];
    EXPECT_EQ(kglGetPrivateProfileString(u"Directory", key.GetBuffer(), u"", value, 8,
                                         kglUndoListFile().GetBuffer()),
              0u);
    EXPECT_EQ(*kglReadDirectorySettings(), 0);
}

// Undo from position 2 reads snapshot 0, which was written while value was 11. With readWorld at
// 0, Redo returns 0 after calling BeforeRead, and the position and the world stay unchanged.
TEST_F(UndoStoreTest, CallbacksCarryExtraState) {
    CountingCallback callback;
    callback.value = 11;
    Change(u"first");
    ASSERT_EQ(store->SaveSnapshot(&callback), 1);
    callback.value = 22;
    Change(u"second");
    ASSERT_EQ(store->SaveSnapshot(&callback), 1);
    EXPECT_EQ(callback.beforeWrite, 2);

    ASSERT_EQ(store->Undo(), 1);
    EXPECT_EQ(callback.beforeRead, 1);
    EXPECT_EQ(callback.readBack, 11);

    // A callback that skips the world: the world and the position stay, and the answer says so.
    callback.readWorld = 0;
    Bytes before = WorldBytes();
    EXPECT_EQ(store->Redo(), 0);
    EXPECT_EQ(callback.beforeRead, 2);
    EXPECT_EQ(store->GetPosition(), 1);
    EXPECT_EQ(WorldBytes(), before);
}

// The snapshot's first 4 bytes name a callback that no longer exists, yet another store loads it
// into a second world. That world uses the fixture's modeling server and is reset before it goes
// out of scope. A path that does not exist returns 0.
TEST_F(UndoStoreTest, SnapshotsOfAnotherStoreLoad) {
    auto callback = std::make_unique<CountingCallback>();
    Change(u"kept");
    ASSERT_EQ(store->SaveSnapshot(callback.get()), 1);
    std::string path = Snapshots()[0];
    Bytes expected = WorldBytes();
    callback.reset();  // the writer is gone, as after a crash

    kglUndoStore other;
    kglWorld recovered;
    recovered.Reset();
    recovered.modelingServer = &server;
    other.world = &recovered;
    ASSERT_EQ(other.LoadSnapshot(kglWide(path).c_str()), 1);
    ASSERT_EQ(recovered.GetRootGroup()->children.GetCount(), 1u);
    EXPECT_EQ(recovered.GetRootGroup()->children[0]->name, kglString(u"kept"));
    EXPECT_EQ(other.LoadSnapshot(u"/nonexistent/qmu1.tmp"), 0);
    recovered.Reset();
}
