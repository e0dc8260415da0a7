// Crash recovery: the snapshot it picks in an undo folder, the error line of a snapshot that
// cannot be read, and kills while snapshots are taken, each recovered to a whole snapshot.
#include "scene/kglUndoStore.h"

#include "core/kglFile.h"
#include "core/kglFolders.h"
#include "core/tests/kglTestFolder.h"
#include "scene/tests/KilledChildren.h"
#include "scene/tests/NativeFileFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

const char kErrorLine[] = "[FF_Native] *** Error ***\r\n";

class CrashRecoveryTest : public NativeFileTest {
protected:
    CrashRecoveryTest() : saved(kglGetEnvironment()) {
        kglEnvironment env = saved;
        env.tempFolder.SetUtf8(temp.Path().c_str());
        kglSetEnvironment(env);
    }
    ~CrashRecoveryTest() override { kglSetEnvironment(saved); }

    // The world as a model file writes it, to compare worlds by.
    static Bytes WorldBytes(kglWorld& w) {
        StreamFile file;
        EXPECT_EQ(w.Write(file.OpenWrite()), 1);
        return file.Contents();
    }

    kglTestFolder temp;
    kglEnvironment saved;
};

TEST_F(CrashRecoveryTest, SnapshotsThatCannotBeReadLeaveTheErrorLine) {
    kglUndoStore store;
    store.world = &world;
    kglTestFolder::Write(temp / "empty.tmp", "");
    kglTestFolder::Write(temp / "short.tmp", std::string("\0\0\0\0QMWD", 8));
    std::filesystem::create_directory(temp / "folder.tmp");
    for (const char* name : {"missing.tmp", "empty.tmp", "short.tmp", "folder.tmp"}) {
        SCOPED_TRACE(name);
        DebugLogCapture log;
        EXPECT_EQ(store.LoadSnapshot(kglWide(temp / name).c_str()), 0);
        EXPECT_EQ(log.Read(), kErrorLine);
        EXPECT_EQ(world.GetRootGroup()->GetChildCount(), 0);
        EXPECT_EQ(store.GetSuspendLevel(), 0);
    }
}

TEST_F(CrashRecoveryTest, RecoveryTakesTheNewestSnapshotThatLoadsWhole) {
    kglUndoStore store;
    store.world = &world;
    for (const char16_t* name : {u"first", u"second"}) {
        AddLeaf(world.GetRootGroup(), kglTestKind)->name = name;
        ASSERT_EQ(store.SaveSnapshot(nullptr), 1);
    }
    // Newer than both: a name taken by a snapshot that never got its contents, and a damaged one.
    std::string folder = kglUtf16ToUtf8(store.GetFolder().View());
    kglTestFolder::Write(folder + "qmu1.tmp", "");
    Bytes damaged = WorldBytes(world);
    damaged.resize(damaged.size() / 2);
    kglTestFolder::Write(folder + "qmuFFFF.TMP", "\0\0\0\0" + std::string(damaged.begin(), damaged.end()));
    kglTestFolder::Write(folder + "other.tmp", "");

    kglString chosen = kglFindRecoverySnapshot(store.GetFolder().GetBuffer());
    EXPECT_EQ(chosen.ToUtf8(), kglString(store.GetAt(1)).ToUtf8());
    kglWorld recovered;
    recovered.Reset();
    recovered.modelingServer = &server;
    store.world = &recovered;
    EXPECT_EQ(store.Recover(store.GetFolder().GetBuffer()).ToUtf8(), chosen.ToUtf8());
    EXPECT_EQ(WorldBytes(recovered), WorldBytes(world));
    recovered.Reset();
    EXPECT_TRUE(kglFindRecoverySnapshot(kglWide(temp / "nowhere/").c_str()).IsEmpty());
}

// Kills a child at 50 random moments (nightly; fewer in other builds) while it takes snapshots of a model of 1,000 leaves, the
// first leaf's name telling the snapshots apart. Every recovery of the folder the shared list
// names restores a model equal to a snapshot that completed: one the child reported, or the one
// it was taking when the kill came if that one had taken its place already.
TEST_F(CrashRecoveryTest, EveryKillDuringSnapshotsRecoversAWholeSnapshot) {
    for (int i = 0; i < 1000; i++) AddLeaf(world.GetRootGroup(), kglTestKind)->name = u"leaf";
    kglNode* marker = world.GetRootGroup()->children[0];
    auto version = [&](int k) {
        marker->name.SetUtf8(("version " + std::to_string(k)).c_str());
    };
    std::map<int, Bytes> expected;
    auto expectedBytes = [&](int k) -> const Bytes& {
        if (!expected.count(k)) {
            version(k);
            expected[k] = WorldBytes(world);
        }
        return expected[k];
    };
    kglWorld recovered;
    recovered.modelingServer = &server;
    KillChildrenAtRandom(
        50, 10, 40000,
        [&](int, int fd) {
            kglUndoStore store;
            store.world = &world;
            version(0);
            if (!store.SaveSnapshot(nullptr)) _exit(1);
            WriteLine(fd, "folder " + store.GetFolder().ToUtf8() + " taken 0");
            for (int k = 1;; k++) {
                version(k);
                if (store.SaveSnapshot(nullptr)) WriteLine(fd, "taken " + std::to_string(k));
            }
        },
        [&](int, const std::string& lines) {
            std::istringstream in(lines);
            std::string word, folder;
            in >> word >> folder;
            std::set<int> taken;
            for (int k; in >> word >> k;) taken.insert(k);
            std::u16string wide = kglUtf8ToUtf16(folder);
            bool listed = false;
            for (const char16_t* key = kglReadDirectorySettings(); *key; key += kglWcsLen(key) + 1)
                listed = listed || kglUtf16ToUtf8(key) == folder;
            EXPECT_TRUE(listed) << folder;
            recovered.Reset();
            kglUndoStore reader;
            reader.world = &recovered;
            kglString snapshot = reader.Recover(wide.c_str());
            ASSERT_FALSE(snapshot.IsEmpty()) << folder;
            ASSERT_EQ(recovered.GetRootGroup()->GetChildCount(), 1000);
            int k = -1;
            sscanf(kglString(recovered.GetRootGroup()->children[0]->name).ToUtf8().c_str(),
                   "version %d", &k);
            int last = taken.empty() ? -1 : *taken.rbegin();
            EXPECT_TRUE(taken.count(k) || k == last + 1) << "recovered " << k << ", last " << last;
            // What was read whole is that version's snapshot, byte for byte.
            std::string file = kglTestFolder::Read(snapshot.ToUtf8());
            EXPECT_TRUE(file.size() > 4 && Bytes(file.begin() + 4, file.end()) == expectedBytes(k));
            recovered.Reset();
            kglDeleteFile(wide.c_str());
        });
}

}  // namespace
