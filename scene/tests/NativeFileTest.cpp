// The native model file: the exact bytes of an empty model, a full round trip, the save and load
// flags, damaged and older files.
#include "scene/FF_Native.h"

#include "core/kglStream.h"
#include "core/kglVersion.h"
#include "core/tests/DebugLogCapture.h"
#include "core/tests/kglTestFolder.h"
#include "scene/kglGroup.h"
#include "scene/kglLayer.h"
#include "scene/kglLeaf.h"
#include "scene/history/kglModelingServer.h"
#include "scene/history/kglToolRegistry.h"
#include "scene/kglWorld.h"
#include "scene/testing/kglTestLeafKinds.h"
#include "scene/testing/kglTestTool.h"
#include "scene/tests/NativeFileFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Ids = std::vector<std::string>;

// Collects the four-letter ids of the top-level children of "QMWD" in file order, with duplicates
// kept, so the three "act " chunks of a full history show up as three entries.
Ids TopIds(const Bytes& file) {
    Ids ids;
    for (const ChunkSpan& c : TopChunks(file)) ids.push_back(c.id);
    return ids;
}

}  // namespace

// Pins the layout of a fresh world's save. The magic fills bytes 0 to 23, "QMWD" and its payload
// size follow at 24 and 28, and every child chunk is an 8-byte header (id, little-endian size)
// followed by its payload.
TEST_F(NativeFileTest, EmptyModelBytes) {
    Bytes file = Save(world);
    // Le32 indexes without a bounds check, so this guard has to come first. 176 is 168, where "grp
    // " starts, plus its 8-byte header.
    ASSERT_GE(file.size(), 176u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 24), "Varnoxilander model file");
    EXPECT_EQ(Slice(file, 24, 4), Bytes({'Q', 'M', 'W', 'D'}));
    // The root chunk's size counts everything after its own header: 24 bytes of magic plus 8 of
    // header, hence size minus 32.
    EXPECT_EQ(Le32(file, 28), file.size() - 32);
    // The first child is a 12-byte chunk (a header with size 4 and a 4-byte payload), so the next
    // chunk starts at 32 + 12 = 44.
    EXPECT_EQ(Slice(file, 32, 12),
              Bytes({0x56, 0x4E, 0x46, 0x4F, 0x04, 0, 0, 0, 0x81, 0x0F, 0x00, 0x0E}));

    // Same layout as the hand-made "unit" chunks in SingleChunks: a unit kind word, an 8-byte
    // scale, and a name length of 0 with no name bytes. The payload is 16 bytes, so the chunk ends
    // at 44 + 24 = 68.
    Bytes unit = {'u', 'n', 'i', 't', 16, 0, 0,    0,    1, 0, 0, 0,
                  0,   0,   0,   0,   0,  0, 0xF0, 0x3F, 0, 0, 0, 0};
    EXPECT_EQ(Slice(file, 44, 24), unit);
    // "info" carries one zero word (12 bytes, ending at 80). "lyrs" is empty because a fresh world
    // has no layers.
    EXPECT_EQ(Slice(file, 68, 12), Bytes({'i', 'n', 'f', 'o', 4, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Slice(file, 80, 8), Bytes({'l', 'y', 'r', 's', 0, 0, 0, 0}));
    // The "oord" payload of 72 bytes is the layer counter (4), the count word (4) and sixteen
    // per-kind counters (16 × 4 = 64). The next chunk therefore starts at 88 + 8 + 72 = 168, where
    // "grp " is checked.
    EXPECT_EQ(Slice(file, 88, 8), Bytes({'o', 'o', 'r', 'd', 72, 0, 0, 0}));
    EXPECT_EQ(Le32(file, 96), 1u);    // layer counter
    EXPECT_EQ(Le32(file, 100), 16u);  // per-kind counters that follow
    for (int i = 0; i < 16; i++) EXPECT_EQ(Le32(file, 104 + 4 * i), 1u) << i;
    EXPECT_EQ(Slice(file, 168, 4), Bytes({'g', 'r', 'p', ' '}));

    // The full order of the fourteen top-level chunks. No "act " appears because the history is
    // empty.
    EXPECT_EQ(TopIds(file), (Ids{"VNFO", "unit", "info", "lyrs", "oord", "grp ", "cpln", "rndi",
                                 "rndp", "rndo", "rndg", "tdwv", "wani", "pnfo"}));
    for (const ChunkSpan& c : TopChunks(file)) {
        if (c.id == "cpln" || c.id == "pnfo") {
            EXPECT_EQ(Slice(file, c.offset, 12),
                      Bytes({uint8_t(c.id[0]), uint8_t(c.id[1]), uint8_t(c.id[2]), uint8_t(c.id[3]),
                             4, 0, 0, 0, 0, 0, 0, 0}));
        }
        if (c.id.substr(0, 3) == "rnd") {
            EXPECT_EQ(c.size, 0u) << c.id;
        }
        // A 28-byte slice is the header plus five words. In SingleChunks a two-word "wani" sets
        // lastFrame and renderFrameStart, so the 100 here is the last frame.
        if (c.id == "wani") {
            EXPECT_EQ(Slice(file, c.offset, 28), Chunk("wani", Int32s({100, 0, 0, 25, 0})));
        }
    }
}

// BuildModel fills the fixture's world. The loaded copy gets a headless modeling server of its
// own, and the journal is cleared so it holds only what the load sends.
TEST_F(NativeFileTest, RoundTripKeepsEveryField) {
    Model model = BuildModel(world);
    Bytes first = Save(world);

    kglWorld loaded;
    loaded.Reset();
    kglHeadlessModelingServer loadedServer(&loaded);
    loaded.modelingServer = &loadedServer;
    journal.clear();
    ASSERT_EQ(Load(loaded, first), 1);

    std::vector<std::vector<uint32_t>> received;
    // MT_MSG_CHANGED messages that do not propagate are dropped from each tool's list, so the
    // comparison below sees only the framework's fixed sequence.
    for (kglModelingTool* tool : loaded.history) {
        received.emplace_back();
        for (const kglTestTool::Message& m : static_cast<kglTestTool*>(tool)->log)
            if (m.code != MT_MSG_CHANGED || m.propagate) received.back().push_back(m.code);
        EXPECT_EQ(static_cast<kglTestTool*>(tool)->log.back().a, -1);
    }
    // Saving what was read writes the same bytes: every field the writer knows came back.
    EXPECT_EQ(Save(loaded), first);

    ASSERT_EQ(loaded.GetLayerCount(), 2);
    EXPECT_EQ(loaded.GetLayer(0)->name, kglString(u"Walls"));
    EXPECT_EQ(loaded.GetLayer(1)->name, kglString(u"Roof"));
    EXPECT_EQ(loaded.currentLayer, loaded.GetLayer(1));
    EXPECT_EQ(loaded.unit, 3);
    EXPECT_EQ(loaded.nameCounters.kindCounters[0], 4);
    EXPECT_EQ(loaded.lastFrame, 250);
    EXPECT_EQ(loaded.frameRate, 30);
    ASSERT_EQ(loaded.rndp.GetCount(), 1u);
    EXPECT_EQ(loaded.rndp[0].rendererId, 3);

    kglGroup* root = loaded.GetRootGroup();
    ASSERT_EQ(root->children.GetCount(), 2u);
    auto* part = dynamic_cast<kglGroup*>(root->children[0]);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->name, kglString(u"Part"));
    ASSERT_EQ(part->children.GetCount(), 2u);
    auto* box = dynamic_cast<kglLeaf*>(part->children[0]);
    ASSERT_NE(box, nullptr);
    // The guid is read back rather than regenerated, so it matches the saved box.
    EXPECT_EQ(box->guid, model.box->guid);
    EXPECT_EQ(box->layer, loaded.GetLayer(0));
    EXPECT_EQ(static_cast<kglTestKernel*>(box->kernel)->payload, 7);
    auto* light = dynamic_cast<kglLeaf*>(part->children[1]);
    ASSERT_NE(light, nullptr);
    ASSERT_EQ(light->rendererData.GetCount(), 1u);
    EXPECT_EQ(light->rendererData[0].rendererId, 5);

    // The tools come back in history order, each attached to its saved result, and are told in
    // the order of the framework.
    ASSERT_EQ(loaded.history.GetCount(), 3u);
    const int ids[] = {10, 11, 12};
    for (uint32_t i = 0; i < 3; i++) {
        auto* tool = static_cast<kglTestTool*>(loaded.history[i]);
        EXPECT_EQ(tool->toolId, ids[i]);
        // Sequence numbers come back as 6, 7, 8 in history order.
        EXPECT_EQ(tool->sequenceNumber, int32_t(6 + i));
        EXPECT_EQ(tool->resultLeaf->producer, tool);
        EXPECT_EQ(privateData[tool], 100 + ids[i]);
        EXPECT_EQ(tool->intValue, 40 + int32_t(i));
        EXPECT_EQ(tool->text, kglString(u"text"));
        // The object parameter must point at the loaded curve, which is the second root child
        // after "Part", not at the original world's node.
        EXPECT_EQ(tool->params[MTP_OBJECT].value, root->children[1]);
        EXPECT_EQ(received[i],
                  (std::vector<uint32_t>{MT_MSG_ATTACH, MT_MSG_PARAMETERS, MT_MSG_LOAD_DATA,
                                         MT_MSG_AFTER_LOAD, MT_MSG_CHANGED}))
            << i;
    }
    // Each tool is recomputed when its chunk ends, after every tool written before it.
    std::vector<kglTestTool*> order;
    // The journal is shared by all tools, so the order of MT_MSG_AFTER_LOAD across it shows each
    // tool being recomputed in history order.
    for (const kglTestTool::Message& m : journal)
        if (m.code == MT_MSG_AFTER_LOAD) order.push_back(m.tool);
    EXPECT_EQ(order, (std::vector<kglTestTool*>{static_cast<kglTestTool*>(loaded.history[0]),
                                                static_cast<kglTestTool*>(loaded.history[1]),
                                                static_cast<kglTestTool*>(loaded.history[2])}));
    loaded.Reset();
}

// Flag 0x1 drops "lyrs", "cpln", "tdwv" and "wani", and with nothing selected writes no "act ".
// Flag 0x10 drops the four "rnd" chunks but keeps all three tools.
TEST_F(NativeFileTest, SaveFlagsLeaveOutWhatTheySay) {
    BuildModel(world);
    EXPECT_EQ(TopIds(Save(world, 0x1)), (Ids{"VNFO", "unit", "info", "oord", "grp ", "rndi", "rndp",
                                             "rndo", "rndg", "pnfo"}));
    EXPECT_EQ(TopIds(Save(world, 0x10)),
              (Ids{"VNFO", "unit", "info", "lyrs", "oord", "grp ", "cpln", "act ", "act ", "act ",
                   "tdwv", "wani", "pnfo"}));
    // Save writes the flags into the world only for the export and resets them to 0 afterwards.
    EXPECT_EQ(world.saveFlags, 0u);
}

// With only the box selected, one of the three "act " chunks is written.
TEST_F(NativeFileTest, SelectedOnlySaveKeepsToolsWhoseResultAndInputsAreSelected) {
    Model model = BuildModel(world);
    model.box->flags |= NODE_FLAG_SELECTED;
    Ids ids = TopIds(Save(world, 0x1));
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "act "), 1);
}

// The curve is given nodeId 2 by hand. If its stale id were written, the loaded tool's object
// parameter would resolve to whichever saved node received id 2, instead of staying null.
TEST_F(NativeFileTest, StaleIdsOfUnsavedNodesAreNotWritten) {
    Model model = BuildModel(world);
    // Only the box and its tool are saved; the tool's object parameter names the curve, which
    // is not, and which still carries the id the second saved node gets.
    model.box->flags |= NODE_FLAG_SELECTED;
    // 2 is the id the second node written in this selected-only save receives.
    model.curve->nodeId = 2;
    Bytes file = Save(world, 0x1);
    kglWorld loaded;
    loaded.Reset();
    loaded.modelingServer = &server;
    ASSERT_EQ(Load(loaded, file), 1);
    ASSERT_EQ(loaded.history.GetCount(), 1u);
    EXPECT_EQ(static_cast<kglTestTool*>(loaded.history[0])->params[MTP_OBJECT].value, nullptr);
    loaded.Reset();
}

// Setting attachAnswer on the registry's prototype affects the tools the load clones from it, so
// tool 11 refuses MT_MSG_ATTACH during the load.
TEST_F(NativeFileTest, AToolRefusingItsResultIsDropped) {
    BuildModel(world);
    Bytes file = Save(world);
    for (kglTestTool* prototype : registry.prototypes)
        if (prototype->toolId == 11) prototype->attachAnswer = -1;
    kglWorld loaded;
    loaded.Reset();
    loaded.modelingServer = &server;
    DebugLogCapture log;
    ASSERT_EQ(Load(loaded, file), 1);
    // The refused tool is removed while its neighbours 10 and 12 stay in order. The light, which
    // was its result, is left with no producer.
    ASSERT_EQ(loaded.history.GetCount(), 2u);
    EXPECT_EQ(loaded.history[0]->Send(MT_MSG_TOOL_ID), 10);
    EXPECT_EQ(loaded.history[1]->Send(MT_MSG_TOOL_ID), 12);
    auto* part = static_cast<kglGroup*>(loaded.GetRootGroup()->children[0]);
    EXPECT_EQ(static_cast<kglLeaf*>(part->children[1])->producer, nullptr);
    EXPECT_NE(log.Read().find("tool 11 refused"), std::string::npos);
    loaded.Reset();
}

// A stream whose file takes no bytes (one opened for reading): the export of a model larger
// than what the stream holds back fails with the error line, and the close reports the failure
// of any model, so no save built on them can succeed.
TEST_F(NativeFileTest, AFailedWriteFailsTheExport) {
    // The empty file is opened for reading only, so no write to it can succeed. The small model's
    // export result is not checked; only the close must report failure.
    BuildModel(world);
    kglTestFolder folder;
    kglTestFolder::Write(folder / "model.ord", "");
    auto open = [&] {
        return kglStreamOpen(kglWide(folder / "model.ord").c_str(), KGL_GENERIC_READ,
                             KGL_OPEN_EXISTING, 0, KGL_FILE_ATTRIBUTE_NORMAL);
    };
    kglStream* stream = open();
    ASSERT_NE(stream, nullptr);
    FF_Native().Do(FF_OP_EXPORT, uintptr_t(&world), uintptr_t(stream));
    EXPECT_EQ(kglStreamClose(stream), 0);

    // 1500 extra leaves make the export exceed what the stream holds back, so the failure surfaces
    // during the export itself and not only at the close.
    for (int i = 0; i < 1500; i++) AddLeaf(world.GetRootGroup(), kglTestKind);
    stream = open();
    DebugLogCapture log;
    EXPECT_EQ(FF_Native().Do(FF_OP_EXPORT, uintptr_t(&world), uintptr_t(stream)), 0u);
    // The stream position still advances past 1 MiB although nothing reached the file.
    EXPECT_GE(kglStreamTell(stream), 1u << 20);
    EXPECT_EQ(kglStreamClose(stream), 0);
    EXPECT_NE(log.Read().find("[FF_Native] *** Error ***"), std::string::npos);
    // A null world or stream fails both operations.
    EXPECT_EQ(FF_Native().Do(FF_OP_EXPORT, 0, 0), 0u);
    EXPECT_EQ(FF_Native().Do(FF_OP_IMPORT, 0, 0), 0u);
}

// Flag 0x2 skips the history chunks but still reads the two root nodes.
TEST_F(NativeFileTest, LoadFlags) {
    BuildModel(world);
    Bytes file = Save(world);

    kglWorld noHistory;
    noHistory.Reset();
    ASSERT_EQ(Load(noHistory, file, 0x2), 1);
    EXPECT_EQ(noHistory.history.GetCount(), 0u);
    EXPECT_EQ(noHistory.GetRootGroup()->children.GetCount(), 2u);

    // Merging into a model that has "WALLS" reuses it for the file's "Walls".
    kglWorld target;
    target.Reset();
    auto* walls = new kglLayer;
    walls->name = u"WALLS";
    target.AddLayer(walls);
    target.SetCurrentLayer(walls);
    target.unit = 2;
    // 0x22 merges without history. The file's "Walls" is matched to the existing "WALLS"
    // regardless of letter case, so only "Roof" is added, and the target keeps its own unit 2.
    ASSERT_EQ(Load(target, file, 0x22), 1);
    ASSERT_EQ(target.GetLayerCount(), 2);
    EXPECT_EQ(target.GetLayer(0), walls);
    EXPECT_EQ(target.GetLayer(1)->name, kglString(u"Roof"));
    EXPECT_EQ(target.unit, 2);
    auto* part = static_cast<kglGroup*>(target.GetRootGroup()->children[0]);
    EXPECT_EQ(static_cast<kglLeaf*>(part->children[0])->layer, walls);

    // A paste ignores the file's layers and current layer and keeps the ids it read.
    target.SetCurrentLayer(walls);
    // The 0x140 load adds the file's two root nodes to the two already there, giving 4. The layer
    // list and current layer stay as they were, and the pasted nodes keep non-zero ids.
    ASSERT_EQ(Load(target, file, 0x140), 1);
    EXPECT_EQ(target.GetLayerCount(), 2);
    EXPECT_EQ(target.currentLayer, walls);
    EXPECT_EQ(target.GetRootGroup()->children.GetCount(), 4u);
    EXPECT_NE(target.GetRootGroup()->children[2]->nodeId, 0);
    target.Reset();
    noHistory.Reset();
}

// XOR with 0x20 at byte 3 changes one byte inside the magic. Byte 24 is the first letter of
// "QMWD". Each file is refused on its own check.
TEST_F(NativeFileTest, RefusedFilesLeaveTheWorldAsItWas) {
    BuildModel(world);
    Bytes good = Save(world);
    Bytes wrongMagic = good;
    wrongMagic[3] ^= 0x20;
    Bytes wrongChunk = good;
    wrongChunk[24] = 'X';

    kglWorld target;
    target.Reset();
    BuildModel(target);
    Bytes before = Save(target);
    for (const Bytes* file : {&wrongMagic, &wrongChunk}) {
        DebugLogCapture capture;
        EXPECT_EQ(Load(target, *file), 0);
        EXPECT_NE(capture.Read().find("[FF_Native] *** Error ***\r\n"), std::string::npos);
        // Comparing a fresh save to the one taken before the load proves the refused load changed
        // nothing the writer can see.
        EXPECT_EQ(Save(target), before);
    }
    target.Reset();
}

TEST_F(NativeFileTest, TruncatedOrDamagedFilesNeverHalfLoad) {
    BuildModel(world);
    Bytes good = Save(world);
    Bytes emptyBefore = Save(empty);

    kglWorld target;
    target.Reset();
    BuildModel(target);
    Bytes fullBefore = Save(target);
    // Cut at every chunk boundary and inside chunks; damage sizes.
    std::vector<Bytes> damaged;
    // Cuts every 37 bytes from 25 upwards, which lands both on chunk boundaries and inside chunks.
    for (size_t cut = 25; cut < good.size(); cut += 37)
        damaged.emplace_back(good.begin(), good.begin() + cut);
    for (const ChunkSpan& c : TopChunks(good)) {
        Bytes b = good;
        // Offset + 7 is the top byte of the little-endian size word, so 0x7F makes the size at
        // least 0x7F000000.
        b[c.offset + 7] = 0x7F;  // a size far beyond the file
        damaged.push_back(b);
    }
    for (const Bytes& file : damaged) {
        EXPECT_EQ(Load(empty, file), 0) << file.size();
        EXPECT_EQ(Save(empty), emptyBefore) << file.size();
        // The populated target is loaded with 0x20, so a merge that fails must also leave its
        // existing nodes and layers untouched.
        EXPECT_EQ(Load(target, file, 0x20), 0) << file.size();
        EXPECT_EQ(Save(target), fullBefore) << file.size();
    }
    target.Reset();
}

TEST_F(NativeFileTest, FilesWithoutVersionDropTheRetiredTools) {
    // Without "VNFO" the build is 0: every tool of the drop table is left out unread.
    Bytes actions;
    // Each action's info names a tool id, the result node 99 and a third word, followed by an
    // empty "ldat". The first seven ids are on the drop table.
    for (int32_t id : {37, 59, 134, 29, 6, 150, 177, 10})
        actions = actions + Chunk("act ", Chunk("info", Int32s({id, 99, 1})) + Chunk("ldat", {}));
    Bytes file = ModelFile(Chunk("grp ", OldGroupInfo(1, "")) + actions);
    ASSERT_EQ(Load(world, file), 1);
    // droppedTools is expected to read 1 after the retired ids are skipped.
    EXPECT_EQ(world.droppedTools, 1);
    EXPECT_EQ(world.fileVersion, 0u);
    std::vector<int32_t> made;
    for (const kglTestTool::Message& m : journal)
        if (m.code == MT_MSG_CLONE) made.push_back(m.tool->toolId);
    // Tool 10 is made and, finding no result, not kept.
    EXPECT_EQ(made, std::vector<int32_t>{10});
    EXPECT_EQ(world.history.GetCount(), 0u);
}

// The VNFO word marks an old build whose strings are read as Windows-1252, so the single byte 0xE9
// becomes é.
TEST_F(NativeFileTest, OldStringsAreWindows1252) {
    Bytes file =
        ModelFile(Chunk("VNFO", Int32s({0x09000000})) +
                  Chunk("grp ", OldGroupInfo(1, "") + Chunk("grp ", OldGroupInfo(2, "Caf\xE9"))));
    ASSERT_EQ(Load(world, file), 1);
    // The file's outer "grp " is read into the root group itself, so the nested group is its only
    // child.
    ASSERT_EQ(world.GetRootGroup()->children.GetCount(), 1u);
    EXPECT_EQ(world.GetRootGroup()->children[0]->name, kglString(u"Caf\u00e9"));
    // The next file starts as UTF-8 again.
    Bytes modern = ModelFile(
        Chunk("grp ", OldGroupInfo(1, "") + Chunk("grp ", OldGroupInfo(2, "Caf\xC3\xA9"))));
    kglWorld other;
    other.Reset();
    ASSERT_EQ(Load(other, modern), 1);
    EXPECT_EQ(other.GetRootGroup()->children[0]->name, kglString(u"Caf\u00e9"));
}

// The fix-ups of older builds write into parameters by index: each write checks that the
// parameter exists and holds that kind of value.
TEST_F(NativeFileTest, VersionFixUpsCheckTheParametersTheyChange) {
    Model model = BuildModel(world);
    // Every tool id is first set to 0 so that only the three ids below match a fix-up.
    for (kglTestTool* tool : model.tools) tool->toolId = 0;
    model.tools[0]->toolId = 234;  // parameters 2 and 5 divided by 0.4: 2 is a double, 5 flags
    model.tools[1]->toolId = 179;  // third value of parameter 3: an integer holds one
    model.tools[2]->toolId = 2;    // parameter 11 set to 1: a list of point references
    Bytes file = Save(world);
    ASSERT_EQ(Slice(file, 32, 8), Bytes({'V', 'N', 'F', 'O', 4, 0, 0, 0}));
    // Offset 40 is the payload of the 4-byte "VNFO" chunk. Bytes 0x58 and 0x02 give 0x0258 = 2 ×
    // 256 + 88 = 600 in its low half.
    file[40] = 0x58;  // build 600
    file[41] = 0x02;

    kglWorld loaded;
    loaded.Reset();
    loaded.modelingServer = &server;
    ASSERT_EQ(Load(loaded, file), 1);
    ASSERT_EQ(loaded.history.GetCount(), 3u);
    auto* t234 = static_cast<kglTestTool*>(loaded.history[0]);
    auto* t179 = static_cast<kglTestTool*>(loaded.history[1]);
    auto* t2 = static_cast<kglTestTool*>(loaded.history[2]);
    // The double in parameter 2 is divided by 0.4. The flags of parameter 5 are expected to be 1,
    // 0, 1.
    EXPECT_DOUBLE_EQ(t234->doubleValue, 2.5 / 0.4);
    EXPECT_EQ(std::vector<int32_t>(t234->flags, t234->flags + 3), (std::vector<int32_t>{1, 0, 1}));
    // 41 is the value BuildModel gave the second tool. An integer has no third value to change, so
    // it survives untouched.
    EXPECT_EQ(t179->intValue, 41);
    // Parameter 11 is a list of point references, so setting it to 1 is skipped and the list stays
    // empty.
    EXPECT_EQ(t2->pointRefs.GetCount(), 0u);
    loaded.Reset();
}

namespace {

// Writes the doubles in host byte order. This matches the little-endian file only on a
// little-endian host.
Bytes Doubles(std::initializer_list<double> values) {
    Bytes b;
    for (double v : values) {
        uint8_t raw[8];
        memcpy(raw, &v, 8);
        b.insert(b.end(), raw, raw + 8);
    }
    return b;
}

// Prefixing the current version word makes the reader treat the following chunks as written by
// this build.
Bytes Current(const Bytes& children) {
    return ModelFile(Chunk("VNFO", Int32s({int32_t(KGL_VERSION_WORD)})) + children);
}

}  // namespace

// Small files of one chunk each, read into a document holding nothing yet.
TEST_F(NativeFileTest, SingleChunks) {
    // Each case gives a file, the result Load must return, and an optional check run on the world
    // afterwards.
    struct Case {
        const char* what;
        Bytes file;
        int read;
        std::function<void(kglWorld&)> check;
    } cases[] = {
        {"empty model", ModelFile({}), 1,
         [](kglWorld& w) {
             EXPECT_EQ(w.fileVersion, 0u);
             EXPECT_EQ(w.unit, 1);
             EXPECT_EQ(w.GetLayerCount(), 0);
         }},
        {"custom unit keeps its scale",
         Current(Chunk("unit",
                       Int32s({0}) + Doubles({0.5}) + Int32s({4}) + Bytes{'h', 'a', 'n', 'd', 0})),
         1,
         [](kglWorld& w) {
             EXPECT_EQ(w.unit, 0);
             EXPECT_EQ(w.customUnitFactor, 0.5);
             EXPECT_EQ(w.customUnitName, kglString(u"hand"));
             EXPECT_EQ(w.fileUnitFactor, 0.5);
         }},
        {"fixed unit takes the table's scale",
         Current(Chunk("unit", Int32s({2}) + Doubles({7}) + Int32s({0}))), 1,
         [](kglWorld& w) {
             EXPECT_EQ(w.unit, 2);
             EXPECT_EQ(w.customUnitFactor, 0.0254);
         }},
        {"unknown unit", Current(Chunk("unit", Int32s({11}) + Doubles({1}) + Int32s({0}))), 0,
         nullptr},
        {"custom unit without a scale",
         Current(Chunk("unit", Int32s({0}) + Doubles({0}) + Int32s({0}))), 0, nullptr},
        {"short animation chunk", Current(Chunk("wani", Int32s({50, 3}))), 1,
         [](kglWorld& w) {
             EXPECT_EQ(w.lastFrame, 50);
             EXPECT_EQ(w.renderFrameStart, 3);
             EXPECT_EQ(w.renderFrameEnd, 0);
             EXPECT_EQ(w.frameRate, 25);
             EXPECT_EQ(w.keepFrameImages, 0);
         }},
        {"current layer past the list",
         Current(Chunk("lyrs", Chunk("layr", Int32s({1}) + Bytes{'a', 0} + Doubles({0, 0, 0, 1}) +
                                                 Int32s({0})) +
                                   Chunk("layr", Int32s({1}) + Bytes{'b', 0} +
                                                     Doubles({0, 0, 0, 1}) + Int32s({0}))) +
                 Chunk("pnfo", Int32s({5}))),
         1, [](kglWorld& w) { EXPECT_EQ(w.currentLayer, w.GetLayer(0)); }},
        {"construction plane that is no plane", Current(Chunk("cpln", Int32s({1}))), 1,
         [](kglWorld& w) { EXPECT_EQ(w.currentCPlane, nullptr); }},
        {"chunk past its parent",
         Current(Chunk("info", Int32s({0})) + Bytes{'w', 'a', 'n', 'i', 0xFF, 0, 0, 0}), 0,
         nullptr},
    };
    for (const Case& c : cases) {
        world.Reset();
        // Setting frameRate to 30 before each load acts as a marker. A failed load must leave it
        // at 30, whereas a "wani" that is read would overwrite it.
        world.frameRate = 30;
        EXPECT_EQ(Load(world, c.file), c.read) << c.what;
        if (c.check) c.check(world);
        if (!c.read) {
            EXPECT_EQ(world.frameRate, 30) << c.what;
        }
    }
}

// Each mode is tried against a target that already holds a renderer-3 record with shader 7.
TEST_F(NativeFileTest, RendererReadModes) {
    // The file: two records of renderer 3 (shaders 3 and 4) and an empty record of renderer 5.
    auto record = [](int32_t key, std::initializer_list<int32_t> shaders) {
        kglLeaf_RendererData r;
        r.rendererId = key;
        for (int32_t id : shaders) r.shaders.GetOrAdd(id);
        return r;
    };
    world.rndp.Append(record(3, {3}));
    world.rndp.Append(record(3, {4}));
    world.rndp.Append(record(5, {}));
    Bytes file = Save(world);

    auto shaders = [](const kglLeaf_RendererData& r) {
        std::vector<int32_t> ids;
        for (kglShaderInfo* info : r.shaders.infos) ids.push_back(info->id);
        return ids;
    };
    struct Case {
        int32_t mode;
        std::vector<std::vector<int32_t>> lists;  // the shaders of each record of renderer 3
    } cases[] = {
        {RENDERER_READ_SKIP, {{7}}},
        {RENDERER_READ_MERGE, {{7, 3, 4}}},
        {RENDERER_READ_REPLACE, {{4}}},
    };
    for (const Case& c : cases) {
        kglWorld target;
        target.Reset();
        target.rndp.Append(record(3, {7}));
        target.rendererReadMode = c.mode;
        ASSERT_EQ(Load(target, file), 1) << c.mode;
        std::vector<std::vector<int32_t>> lists;
        for (const kglLeaf_RendererData& r : target.rndp) lists.push_back(shaders(r));
        EXPECT_EQ(lists, c.lists) << c.mode;
        // After every load the mode resets to replace, while GetLastReadMode still reports the
        // mode that was used.
        EXPECT_EQ(target.rendererReadMode, RENDERER_READ_REPLACE);
        EXPECT_EQ(target.GetLastReadMode(), c.mode);
    }

    // A question left open fails the load at the first record that has shaders.
    kglWorld::SetRendererDataChooser([](kglWorld*) { return int32_t(7); });
    kglWorld target;
    target.Reset();
    target.rndp.Append(record(3, {7}));
    target.rendererReadMode = RENDERER_READ_ASK;
    EXPECT_EQ(Load(target, file), 0);
    ASSERT_EQ(target.rndp.GetCount(), 1u);
    EXPECT_EQ(shaders(target.rndp[0]), std::vector<int32_t>{7});
    // The chooser is shared by every world, so it is cleared before other tests run.
    kglWorld::SetRendererDataChooser(nullptr);
}

// A file may name any node as a tool's result: a group goes only to tools that make no object.
TEST_F(NativeFileTest, AGroupIsNoToolsResultLeaf) {
    // A current group "info" is the id, a zero name length and a 16-double identity matrix,
    // without the trailing words of OldGroupInfo.
    Bytes group = Chunk(
        "grp ",
        Chunk("info", Int32s({1, 0}) + Doubles({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})));
    Bytes file =
        Current(Chunk("grp ", Chunk("info", Int32s({7, 0}) + Doubles({1, 0, 0, 0, 0, 1, 0, 0, 0, 0,
                                                                      1, 0, 0, 0, 0, 1})) +
                                  group) +
                Chunk("act ", Chunk("info", Int32s({10, 1, 1}))) +
                Chunk("act ", Chunk("info", Int32s({10, 7, 2}))));
    DebugLogCapture log;
    ASSERT_EQ(Load(world, file), 1);
    EXPECT_EQ(world.history.GetCount(), 0u);
    EXPECT_NE(log.Read().find("tool 10 names a group as its result"), std::string::npos);
}

TEST_F(NativeFileTest, ProgressReportsOpenWithTheirTextAndClose) {
    // A captureless lambda can use a static local, so the callback can be passed in without
    // capturing anything.
    static std::vector<std::string> reports;
    reports.clear();
    world.SetCallback([](int32_t event, intptr_t b, intptr_t c) -> int32_t {
        // Event 0 opens a report, with b pointing to UTF-16 text and c carrying a number; event 2
        // closes it. Any other event is ignored.
        if (event == 0) {
            reports.push_back(kglString(reinterpret_cast<const char16_t*>(b)).ToUtf8() + " " +
                              std::to_string(c));
        } else if (event == 2) {
            reports.push_back("closed");
        }
        return 0;
    });
    Bytes file = Save(world);
    EXPECT_EQ(reports, (std::vector<std::string>{"Saving file... 24", "closed"}));
    world.SetCallback(nullptr);
}
