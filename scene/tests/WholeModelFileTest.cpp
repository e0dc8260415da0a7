// Whole-model files: the top-level "QMWD" size a reader trusts, trees as deep as the reader reads,
// and saves through a temporary file that a kill at any moment cannot turn into a broken file.
#include "scene/kglWorldSave.h"

#include "core/kglFile.h"
#include "core/kglFolders.h"
#include "core/tests/kglTestFolder.h"
#include "scene/tests/KilledChildren.h"
#include "scene/tests/NativeFileFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char kErrorLine[] = "[FF_Native] *** Error ***\r\n";

void Put32At(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) b.at(at + size_t(i)) = uint8_t(v >> (8 * i));
}

class WholeModelFileTest : public NativeFileTest {
protected:
    // A chain of nested groups under the root, depth of them, a leaf in the deepest. The groups
    // are linked directly: adding each through its parent would look up the whole chain.
    void NestGroups(int depth) {
        kglGroup* deepest = world.GetRootGroup();
        for (int i = 0; i < depth; i++) {
            auto* group = new kglGroup;
            group->parent = deepest;
            group->world = &world;
            deepest->children.Append(group);
            deepest = group;
        }
        AddLeaf(deepest, kglTestKind);
    }
    static int Depth(kglWorld& w) {
        int depth = 0;
        for (kglNode* node = w.GetRootGroup(); node->IsGroup() && node->GetChildCount();
             node = node->GetChild(0))
            depth++;
        return depth;
    }
    static Bytes FileBytes(const std::string& path) {
        std::string bytes = kglTestFolder::Read(path);
        return Bytes(bytes.begin(), bytes.end());
    }
    std::u16string Target(const char* name) const { return kglWide(folder / name); }

    kglTestFolder folder;
};

TEST_F(WholeModelFileTest, TheModelChunkSizeMustCoverItsBody) {
    Bytes emptyModel = Save(empty);
    BuildModel(world);
    Bytes model = Save(world);
    ASSERT_GT(model.size(), 32u);
    Bytes sizeNeverWritten = model;  // as a writer killed before it patched the size leaves it
    Put32At(sizeNeverWritten, 28, 0);
    Bytes pastTheEnd = model;
    Put32At(pastTheEnd, 28, Le32(model, 28) + 1);
    for (const Bytes* refused : {&sizeNeverWritten, &pastTheEnd}) {
        kglWorld target;
        target.Reset();
        target.modelingServer = &server;
        DebugLogCapture log;
        EXPECT_EQ(Load(target, *refused), 0);
        EXPECT_EQ(log.Read(), kErrorLine);
        EXPECT_EQ(target.GetRootGroup()->GetChildCount(), 0);
        EXPECT_EQ(target.layers.GetCount(), 0u);
    }
    // An empty model holds "VNFO" and the rest, and loads as saved.
    EXPECT_GT(Le32(emptyModel, 28), 0u);
    kglWorld target;
    target.Reset();
    EXPECT_EQ(Load(target, emptyModel), 1);
}

// The reader reads groups nested kglMaxGroupDepth deep, the root's own "grp " included; the
// writer refuses anything deeper with the error line, and never recurses.
TEST_F(WholeModelFileTest, NestedGroupsSaveOnlyAsDeepAsTheyLoad) {
    struct Case {
        int depth;  // groups below the root
        bool saves;
    } cases[] = {{kglMaxGroupDepth - 1, true}, {2100, false}, {20000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        world.Reset();
        NestGroups(c.depth);
        StreamFile file;
        DebugLogCapture log;
        EXPECT_EQ(FF_Native::Export(&world, file.OpenWrite()), c.saves ? 1 : 0);
        if (!c.saves) {
            EXPECT_NE(log.Read().find(kErrorLine), std::string::npos);
            continue;
        }
        kglWorld loaded;
        loaded.Reset();
        ASSERT_EQ(Load(loaded, file.Contents()), 1);
        EXPECT_EQ(Depth(loaded), c.depth + 1);
        loaded.Reset();
    }
    // A refused save leaves the file it would have replaced.
    world.Reset();
    ASSERT_EQ(kglSaveWorldFile(&world, Target("deep.ord").c_str(), 0), 1);
    Bytes before = FileBytes(folder / "deep.ord");
    NestGroups(2100);
    EXPECT_EQ(kglSaveWorldFile(&world, Target("deep.ord").c_str(), 0), 0);
    EXPECT_EQ(FileBytes(folder / "deep.ord"), before);
    world.Reset();
}

TEST_F(WholeModelFileTest, SavesWriteTheNativeFileThroughATemporary) {
    BuildModel(world);
    Bytes expected = Save(world, 0x10);
    kglTestFolder::Write(folder / "model.ord", "old");
    chmod((folder / "model.ord").c_str(), 0644);
    ASSERT_EQ(kglSaveWorldFile(&world, Target("model.ord").c_str(), 0x10), 1);
    EXPECT_EQ(FileBytes(folder / "model.ord"), expected);
    EXPECT_EQ(world.saveFlags, 0u);
    EXPECT_EQ(std::filesystem::status(folder / "model.ord").permissions(),
              std::filesystem::perms(0644));

    // A writer that fails leaves the file as it was and no temporary.
    EXPECT_EQ(kglSaveWholeFile(Target("model.ord").c_str(), [](kglStream* s) {
                  return kglStreamWrite(s, "partial", 7) && false;
              }),
              0);
    EXPECT_EQ(FileBytes(folder / "model.ord"), expected);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
    DebugLogCapture log;
    EXPECT_EQ(kglSaveWorldFile(&world, Target("no/such/folder/model.ord").c_str(), 0), 0);
    EXPECT_EQ(log.Read(), kErrorLine);
}

TEST_F(WholeModelFileTest, TheClipboardFileHoldsTheSelectionWithItsCounters) {
    Model model = BuildModel(world);
    model.box->flags |= NODE_FLAG_SELECTED;
    kglEnvironment saved = kglGetEnvironment();
    kglEnvironment env = saved;
    env.tempFolder.SetUtf8(folder.Path().c_str());
    kglSetEnvironment(env);
    ASSERT_EQ(kglSaveClipboardFile(&world), 1);
    Bytes clip = FileBytes(kglUtf16ToUtf8(kglGetFolder(KGL_FOLDER_CLIPBOARD)));
    kglSetEnvironment(saved);
    EXPECT_EQ(clip, Save(world, 0x41));
    EXPECT_EQ(world.saveFlags, 0u);
}

// Kills a child process at 50 random moments while it saves two models in turn over one file:
// the file is always one of the two, whole, and the next save leaves no temporary behind.
TEST_F(WholeModelFileTest, AKilledSaveLeavesTheOldFileOrTheNew) {
    for (int i = 0; i < 1000; i++) AddLeaf(world.GetRootGroup(), kglTestKind)->name = u"leaf";
    kglNode* marker = world.GetRootGroup()->children[0];
    constexpr int kParallel = 10;
    auto target = [&](int slot) { return Target(("model" + std::to_string(slot) + ".ord").c_str()); };
    Bytes models[2];
    for (int m = 0; m < 2; m++) {
        marker->name = m ? u"B" : u"A";
        for (int slot = 0; slot < kParallel; slot++)
            ASSERT_EQ(kglSaveWorldFile(&world, target(slot).c_str(), 0), 1);
        models[m] = FileBytes(kglUtf16ToUtf8(target(0)));
    }
    KillChildrenAtRandom(
        50, kParallel, 30000,
        [&](int slot, int fd) {
            for (int m = 0;; m ^= 1) {
                marker->name = m ? u"A" : u"B";
                kglSaveWorldFile(&world, target(slot).c_str(), 0);
                WriteLine(fd, "saved");
            }
        },
        [&](int slot, const std::string&) {
            Bytes now = FileBytes(kglUtf16ToUtf8(target(slot)));
            EXPECT_TRUE(now == models[0] || now == models[1]) << "slot " << slot;
        });
    for (int slot = 0; slot < kParallel; slot++)
        ASSERT_EQ(kglSaveWorldFile(&world, target(slot).c_str(), 0), 1);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), kParallel);
}

}  // namespace
