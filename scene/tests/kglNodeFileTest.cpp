// The "grp " and "leaf" chunks: exact bytes, round trips, the rules for old files, layers found
// by name, selected-only and clipboard saves, pasting, load flags, and damaged chunks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/kglPropertyList.h"
#include "scene/kglGroup.h"
#include "scene/kglLayer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"
#include "scene/kglWorldServer.h"
#include "scene/testing/kglTestLeafKinds.h"
#include "scene/tests/ChunkBytes.h"

namespace {

// The OldFiles test keeps the high half of this word and replaces the low half with a build
// number.
constexpr uint32_t kCurrentVersion = 0x0E000F81;

// Collects what a load hands over for selection.
class CollectingServer final : public kglWorldServer {
public:
    // The server only records the nodes a load hands over. Clear empties that record, and its
    // other methods answer empty values.
    void Clear() override { nodes.clear(); }
    void CollectNode(kglNode* node) override { nodes.push_back(node); }
    int SelectListed() override { return 0; }
    kglNode* GetCurrentViewObject() override { return nullptr; }
    kglRenderSettings* GetRenderSettings(kglRenderSettings* out) override { return out; }
    void GetBackgroundColours(uintptr_t, kglVector4*, kglVector4*) override {}
    std::vector<kglNode*> nodes;
};

class NodeFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kglInitTestLeafKinds();
        world.fileVersion = kCurrentVersion;
    }

    kglLeaf* TestLeaf(int32_t payload = 0)
    {
        kglLeaf* leaf = kglNewLeafByIndex(kglTestKindIndex);
        static_cast<kglTestKernel*>(leaf->kernel)->payload = payload;
        return leaf;
    }
    static kglTestKernel* KernelOf(kglLeaf* leaf) { return static_cast<kglTestKernel*>(leaf->kernel); }

    Bytes Save(kglNode* node)
    {
        // The counter is zeroed so the first node written gets id 1, as the layout and group tests
        // check.
        world.saveCounter = 0;
        EXPECT_EQ(node->Send(NODE_MSG_SAVE, file.OpenWrite()), 1);
        return file.Contents();
    }

    // Loads the chunk at the start of the bytes into a new node of its type, bound to the world
    // (and, for a group, placed under the root first, as a model load does).
    kglNode* Load(const Bytes& bytes, int expected = 1)
    {
        // The chunk header decides the node type. A group goes under the root before it reads its
        // children, while a leaf is only bound to the world. NODE_MSG_LOAD gets the chunk size and
        // must answer expected.
        kglStream* s = file.OpenRead(bytes);
        kglChunk chunk;
        EXPECT_EQ(chunk.BeginRead(s), 1);
        kglNode* node = chunk.id == kglChunkId("leaf") ? static_cast<kglNode*>(new kglLeaf) : new kglGroup;
        if (node->IsGroup())
            world.root->AddChild(node);
        else
            node->SetWorld(&world);
        EXPECT_EQ(node->Send(NODE_MSG_LOAD, s, chunk.size), expected);
        chunk.EndRead(s);
        file.Close();
        return node;
    }

    // Loads a chunk as a paste does: from a file opened for reading and writing, so that its
    // "clip" counters are increased in place. Answers the node and leaves the file's bytes.
    kglNode* Paste(Bytes& bytes)
    {
        // The file lives in a fresh folder from mkdtemp, under ORDALIS_TEST_TMP or else /tmp, and
        // the folder is removed after the read.
        std::filesystem::path base = std::getenv("ORDALIS_TEST_TMP") ? std::getenv("ORDALIS_TEST_TMP") : "/tmp";
        std::filesystem::create_directories(base);
        std::string folder = (base / "paste-XXXXXX").string();
        EXPECT_NE(mkdtemp(folder.data()), nullptr);
        std::string path = folder + "/clip.ord";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        kglString wide;
        wide.SetUtf8(path.c_str());
        // Opened for reading and writing, so the load can increase the file's "clip" counters in
        // place.
        kglStream* s = kglStreamOpen(wide.GetBuffer(), KGL_GENERIC_READ | KGL_GENERIC_WRITE, KGL_OPEN_EXISTING, 0,
                                     KGL_FILE_ATTRIBUTE_NORMAL);
        kglChunk chunk;
        EXPECT_EQ(chunk.BeginRead(s), 1);
        kglNode* node = chunk.id == kglChunkId("leaf") ? static_cast<kglNode*>(new kglLeaf) : new kglGroup;
        world.root->AddChild(node);
        // The paste flag is set only for this one load and cleared right after, so the next Load
        // is a plain one.
        world.loadFlags = WORLD_LOAD_PASTE;
        EXPECT_EQ(node->Send(NODE_MSG_LOAD, s, chunk.size), 1);
        world.loadFlags = 0;
        chunk.EndRead(s);
        EXPECT_EQ(kglStreamClose(s), 1);
        std::ifstream in(path, std::ios::binary);
        // The caller's bytes are replaced with the file as the paste left it, counters included.
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        std::filesystem::remove_all(folder);
        return node;
    }

    kglWorld world;
    StreamFile file;
};

// The "leaf" chunk of a leaf named "abc" of the test kind holding payload 7 and the box
// (1,2,3)-(4,5,6), otherwise as made, saved as the first node.
Bytes AbcLeafChunk(const kglGuid& guid)
{
    // The kernel payload is a 4-byte payload and six doubles of the box, 4 + 48 = 52 bytes, which
    // is the "krnl" size used in the damaged-chunk test.
    Bytes kernel;
    Put32(kernel, 7);
    PutDoubles(kernel, {1, 2, 3, 4, 5, 6});

    // The "info" chunk sums to 320 bytes: 8 for the two words, 8 for the text "abc", 128 for the
    // matrix, 4 for the kind, 60 for "krnl", 16 for the four words, 48 for the pivot, 32 for the
    // colour and 16 for the GUID.
    Bytes info;
    Put32(info, 1);           // node id
    Put32(info, uint32_t(-1));  // edit tool
    PutText(info, "abc", true);
    PutDoubles(info, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    Put32(info, kglTestKind);
    PutBytes(info, Chunk("krnl", kernel));
    Put32(info, 0);             // renderer records
    Put32(info, uint32_t(-1));  // layer index
    Put32(info, 0);             // leaf flags
    Put32(info, 0);             // layer name
    PutDoubles(info, {0, 0, 0, 0, 0, 0});  // pivot and its angles
    PutDoubles(info, {0, 0, 0, 0});        // colour
    // The GUID's 16 bytes, in the order they lie in memory.
    const auto* g = reinterpret_cast<const uint8_t*>(&guid);
    info.insert(info.end(), g, g + 16);

    // Seven doubles and one word, 7 × 8 + 4 = 60 bytes.
    Bytes material;
    PutDoubles(material, {0, 0, 0, 0, 1.0, 0, 0});
    Put32(material, 1);

    Bytes payload = Chunk("info", info);
    PutBytes(payload, Chunk("bmat", material));
    PutBytes(payload, Chunk("plst", {}));
    PutBytes(payload, NewAnimChunk());
    return Chunk("leaf", payload);
}

// An old leaf chunk (before build 190 or 213) of the test kind, with the three pairs of retired
// words or the flags word, a kernel payload written without its chunk when the build asks.
Bytes OldLeafChunk(uint32_t build, const int32_t pairs[6], uint32_t flags, int32_t layerIndex)
{
    // Builds below 190 carry three pairs of words: after the matrix, after the renderer count and
    // after the layer index. From 190 on, a single flags word replaces the last pair and the other
    // pairs are absent. The kernel payload is wrapped in "krnl" only from build 213.
    Bytes info;
    Put32(info, 3);
    Put32(info, 0);
    PutText(info, "old", true);
    PutDoubles(info, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    if (build < 190) {
        Put32(info, uint32_t(pairs[0]));
        Put32(info, uint32_t(pairs[1]));
    }
    Put32(info, kglTestKind);
    Bytes kernel;
    Put32(kernel, 5);
    PutDoubles(kernel, {0, 0, 0, 1, 1, 1});
    PutBytes(info, build >= 213 ? Chunk("krnl", kernel) : kernel);
    Put32(info, 0);
    if (build < 190) {
        Put32(info, uint32_t(pairs[2]));
        Put32(info, uint32_t(pairs[3]));
    }
    Put32(info, uint32_t(layerIndex));
    if (build < 190) {
        Put32(info, uint32_t(pairs[4]));
        Put32(info, uint32_t(pairs[5]));
    } else {
        Put32(info, flags);
    }
    PutDoubles(info, {0, 0, 0, 0, 0, 0});
    PutDoubles(info, {0.5, 0.5, 0.5, 1});
    // Every GUID byte is 0xAB, so finding 0xAB in Data4[7] shows the GUID was read from the end of
    // "info".
    info.insert(info.end(), 16, 0xAB);
    // The old chunk has no "bmat", "plst" or "anim" chunks after "info".
    return Chunk("leaf", Chunk("info", info));
}

}  // namespace

TEST_F(NodeFileTest, LeafChunkHasTheSpecifiedLayout)
{
    kglLeaf* leaf = TestLeaf(7);
    leaf->name = u"abc";
    KernelOf(leaf)->box.Set(kglVector4(1, 2, 3), kglVector4(4, 5, 6));
    leaf->SetWorld(&world);
    Bytes bytes = Save(leaf);
    Bytes expected = AbcLeafChunk(leaf->guid);
    EXPECT_EQ(bytes, expected);
    // "leaf" holds "info" (320), "bmat" (60), "plst" (0) and "anim" (454), with their headers.
    EXPECT_EQ(bytes.size(), 8u + (8 + 320) + (8 + 60) + (8 + 0) + (8 + 454));
    // Saving assigns the leaf its id, the first one after the counter was zeroed.
    EXPECT_EQ(leaf->nodeId, 1);
    delete leaf;
}

TEST_F(NodeFileTest, LeafRoundTripRestoresEveryField)
{
    auto* walls = new kglLayer;
    walls->name = u"Walls";
    world.layers.Append(new kglLayer);
    world.layers.Append(walls);

    kglLeaf* leaf = TestLeaf(-12);
    world.root->AddChild(leaf);
    // A name outside ASCII must survive the text encoding.
    leaf->name = u"Ünïcode name";
    leaf->matrix.RotateXYZDeg(kglVector4(10, 20, 30));
    leaf->matrix.Translate(kglVector4(1, -2, 3));
    leaf->editTool = 44;
    leaf->layer = walls;
    leaf->leafFlags = LEAF_FLAG_GHOSTED | LEAF_FLAG_BOX | LEAF_FLAG_LEGACY_4;
    leaf->pivot = kglVector4(-1, -2, -3, 1);
    leaf->pivotAngles = kglVector4(15, 25, 35, 1);
    leaf->color = kglVector4(0.1, 0.2, 0.3, 0.9);
    leaf->colorByLayer = 0;
    leaf->materialValue = 0.75;
    leaf->reflection = 0.5;
    leaf->transparency = 0.125;
    leaf->rendererData.SetCount(1, 0);
    leaf->rendererData[0].rendererId = 5;
    leaf->rendererData[0].materialName = u"Steel";
    KernelOf(leaf)->box.Set(kglVector4(-1, -1, -1), kglVector4(2, 2, 2));
    int32_t seven = 7;
    leaf->properties.Set(kglString(u"n"), &seven, 2, nullptr, nullptr, 0, 0);
    leaf->anim.FindTrack(u"Rotation\\Y", 0)->AddKeyDefault(12, 33.0);
    Bytes bytes = Save(leaf);

    // The leaf is bound to the same world, whose layer list has "Walls" at index 1, so the saved
    // index resolves to the same layer object.
    auto* read = static_cast<kglLeaf*>(Load(bytes));
    EXPECT_EQ(read->nodeId, leaf->nodeId);
    EXPECT_EQ(read->name, leaf->name);
    EXPECT_EQ(read->matrix, leaf->matrix);
    EXPECT_EQ(read->editTool, 44);
    EXPECT_EQ(read->kindId, kglTestKind);
    EXPECT_EQ(read->leafClass, LEAF_CLASS_GEOMETRY);
    EXPECT_EQ(read->layer, walls);
    EXPECT_EQ(read->leafFlags, leaf->leafFlags);
    EXPECT_EQ(read->pivot, leaf->pivot);
    EXPECT_EQ(read->pivotAngles, leaf->pivotAngles);
    EXPECT_EQ(read->color, leaf->color);
    EXPECT_EQ(read->colorByLayer, 0);
    EXPECT_EQ(read->materialValue, 0.75);
    EXPECT_EQ(read->reflection, 0.5);
    EXPECT_EQ(read->transparency, 0.125);
    // A plain load keeps the saved GUID rather than making a new one.
    EXPECT_TRUE(read->guid == leaf->guid);
    ASSERT_EQ(read->rendererData.GetCount(), 1u);
    EXPECT_EQ(read->rendererData[0].rendererId, 5);
    EXPECT_EQ(read->rendererData[0].materialName, kglString(u"Steel"));
    ASSERT_NE(read->kernel, nullptr);
    EXPECT_EQ(KernelOf(read)->payload, -12);
    EXPECT_EQ(KernelOf(read)->box.vMax, kglVector4(2, 2, 2));
    EXPECT_EQ(KernelOf(read)->leaf, read);
    ASSERT_NE(read->properties.Get(kglString(u"n")), nullptr);
    EXPECT_EQ(*static_cast<int32_t*>(read->properties.GetValue(kglString(u"n"))), 7);
    // The key added at frame 12 on the rotation track is read back through track 4 of the loaded
    // animation.
    EXPECT_EQ(read->anim.GetTrack(4)->Evaluate(12), 33.0);
    delete read;
}

TEST_F(NodeFileTest, TransientLeavesAreSavedShownAndUnghosted)
{
    struct Case {
        uint32_t flags, saved;
    };
    // When bit 0x800 is set, it is saved cleared together with the two low bits, while 0x1000
    // survives. Without 0x800, the low bits are kept as they are.
    const Case cases[] = {{0x803, 0}, {0x3, 0x3}, {0x1803, 0x1000}, {0x800, 0}};
    for (const Case& c : cases) {
        kglLeaf* leaf = TestLeaf();
        leaf->SetWorld(&world);
        leaf->leafFlags = c.flags;
        auto* read = static_cast<kglLeaf*>(Load(Save(leaf)));
        EXPECT_EQ(read->leafFlags, c.saved) << std::hex << c.flags;
        delete read;
        delete leaf;
    }
}

TEST_F(NodeFileTest, OldFilesMapTheirRetiredPairsToFlags)
{
    struct Case {
        uint32_t build;
        int32_t pairs[6];
        uint32_t flagsWord;
        uint32_t expected;
    };
    // For build 189 the flags are built from the six retired words, with the expected results
    // listed here. Builds 190 and 212 take their flags word unchanged.
    const Case cases[] = {
        {189, {1, 0, 1, 1, 0, 0}, 0, 0x2},
        {189, {0, 1, 0, 0, 1, 0}, 0, 0x1 | 0x4 | 0x8 | 0x10},
        {189, {1, 1, 1, 1, 1, 1}, 0, 0x1 | 0x2 | 0x10 | 0x20},
        {190, {}, 0x41, 0x41},
        {212, {}, 0x22, 0x22},
    };
    for (const Case& c : cases) {
        // Keeps the high half of the current version and puts the case's build in the low 16 bits.
        world.fileVersion = (kCurrentVersion & 0xFFFF0000) | c.build;
        auto* read = static_cast<kglLeaf*>(Load(OldLeafChunk(c.build, c.pairs, c.flagsWord, -1)));
        EXPECT_EQ(read->leafFlags, c.expected) << "build " << c.build;
        EXPECT_EQ(read->name, kglString(u"old"));
        // Payload 5 is read both from the bare kernel bytes of build 189 and from the "krnl" chunk
        // of later builds.
        EXPECT_EQ(KernelOf(read)->payload, 5) << "build " << c.build;
        EXPECT_EQ(read->guid.Data4[7], 0xAB);
        delete read;
    }
}

TEST_F(NodeFileTest, LayersAreTakenByIndexOrFoundByNameOnAMerge)
{
    // The loading world holds "Default", "WALLS" and "Roof", with "Roof" at index 2 as the current
    // layer.
    const char* names[] = {"Default", "WALLS", "Roof"};
    for (const char* n : names) {
        auto* layer = new kglLayer;
        layer->name.SetUtf8(n);
        world.layers.Append(layer);
    }
    world.currentLayer = world.layers[2];
    // Saves a leaf from a separate world whose layer list has a layer named layerName at position
    // index, so the chunk carries both that index and that name.
    auto leafOnLayer = [&](const char* layerName, int32_t index) {
        kglLeaf* leaf = TestLeaf();
        kglWorld other;  // the file's own layer list
        auto* layer = new kglLayer;
        layer->name.SetUtf8(layerName);
        for (int i = 0; i <= index; i++)
            other.layers.Append(i == index ? layer : new kglLayer);
        leaf->SetWorld(&other);
        leaf->layer = layer;
        other.saveCounter = 0;
        EXPECT_EQ(leaf->Send(NODE_MSG_SAVE, file.OpenWrite()), 1);
        Bytes bytes = file.Contents();
        delete leaf;
        return bytes;
    };
    struct Case {
        const char* layerName;
        int32_t index;
        uint32_t loadFlags;
        int expected;
    };
    const Case cases[] = {
        {"Walls", 1, 0, 1},                 // by index
        {"Walls", 7, 0, 0},                 // an index past the list: the first layer
        {"Walls", 0, 0x20, 1},              // a merge finds it by name, whatever the case
        {"Cellar", 0, 0x20, 2},             // not found: the current layer
        {"Walls", 0, 0x20 | 0x100, 2},      // names ignored
    };
    for (const Case& c : cases) {
        Bytes bytes = leafOnLayer(c.layerName, c.index);
        // The flags stay set for this case's load and are replaced by the next case.
        world.loadFlags = c.loadFlags;
        auto* read = static_cast<kglLeaf*>(Load(bytes));
        EXPECT_EQ(read->layer, world.layers[c.expected]) << c.layerName << " " << c.loadFlags;
        delete read;
    }
}

TEST_F(NodeFileTest, GroupsRoundTripWithTheirSubtree)
{
    auto* outer = new kglGroup;
    outer->name = u"Outer";
    outer->matrix.Translate(kglVector4(1, 2, 3));
    outer->pivotAngles = kglVector4(0, 90, 0, 1);
    world.root->AddChild(outer);
    auto* inner = new kglGroup;
    inner->name = u"Inner";
    outer->AddChild(inner);
    outer->AddChild(TestLeaf(1));
    inner->AddChild(TestLeaf(2));
    inner->AddChild(TestLeaf(3));
    outer->anim.FindTrack(u"Translation\\Z", 0)->AddKeyDefault(3, 4.0);
    // Ids are handed out in save order: outer 1, then inner 2.
    Bytes bytes = Save(outer);
    EXPECT_EQ(outer->nodeId, 1);
    EXPECT_EQ(inner->nodeId, 2);

    auto* read = static_cast<kglGroup*>(Load(bytes));
    EXPECT_EQ(read->name, kglString(u"Outer"));
    EXPECT_EQ(read->matrix, outer->matrix);
    EXPECT_EQ(read->pivotAngles, outer->pivotAngles);
    EXPECT_EQ(read->nodeId, 1);
    // The key on the translation track comes back as one key on track 2 of the loaded group.
    EXPECT_EQ(read->anim.GetTrack(2)->GetKeyCount(), 1);
    ASSERT_EQ(read->GetChildCount(), 2);
    auto* readInner = static_cast<kglGroup*>(read->GetChild(0));
    ASSERT_EQ(readInner->IsGroup(), 1);
    EXPECT_EQ(readInner->name, kglString(u"Inner"));
    ASSERT_EQ(readInner->GetChildCount(), 2);
    auto* third = static_cast<kglLeaf*>(readInner->GetChild(1));
    EXPECT_EQ(KernelOf(third)->payload, 3);
    EXPECT_EQ(third->world, &world);
    EXPECT_EQ(third->parent, readInner);
    EXPECT_EQ(third->leafFlags, uint32_t(LEAF_FLAG_CHANGED));  // loaded into a group
    // A leaf read into a group is sent LK_MSG_AFTER_INSERT exactly once.
    EXPECT_EQ(KernelOf(third)->Count(LK_MSG_AFTER_INSERT), 1);
}

TEST_F(NodeFileTest, SelectedOnlySavesWriteSelectedLeavesInTheirPlace)
{
    auto* a = new kglGroup;
    a->matrix.Translate(kglVector4(0, 10, 0));
    world.root->AddChild(a);
    // The root is moved by (1,0,0), group a by (0,10,0) and the leaf by (0,0,5). The leaf, saved
    // without its groups, carries all three as the translation (1,10,5) in m[12] to m[14].
    world.root->matrix.Translate(kglVector4(1, 0, 0));
    kglLeaf* selected = TestLeaf(8);
    selected->matrix.Translate(kglVector4(0, 0, 5));
    selected->flags = NODE_FLAG_SELECTED;
    a->AddChild(selected);
    a->AddChild(TestLeaf(9));  // not selected: left out
    world.saveFlags = WORLD_SAVE_SELECTED_ONLY;
    Bytes bytes = Save(world.root);
    world.saveFlags = 0;

    // The root is emptied first, and the loaded root chunk becomes a new group under it whose only
    // child is the selected leaf.
    world.root->Send(NODE_MSG_RESET);
    kglNode* read = Load(bytes);
    ASSERT_EQ(read->GetChildCount(), 1);
    auto* leaf = static_cast<kglLeaf*>(read->GetChild(0));
    EXPECT_EQ(leaf->IsGroup(), 0);
    EXPECT_EQ(KernelOf(leaf)->payload, 8);
    // Written without its groups, it carries their placement.
    EXPECT_EQ(leaf->matrix.m[12], 1);
    EXPECT_EQ(leaf->matrix.m[13], 10);
    EXPECT_EQ(leaf->matrix.m[14], 5);
}

TEST_F(NodeFileTest, SaveFlagsLeaveOutKindsOfLeaves)
{
    kglGroup* g = world.root;
    const int kinds[] = {6, 2, 11, 0};  // camera, light, dimension, curve
    for (int kind : kinds)
        g->AddChild(kglNewLeafByKind(kind));
    struct Case {
        uint32_t saveFlags;
        int kept;
    };
    // Each single flag leaves out one kind, keeping 3 of the 4 leaves. 0xE combines all three and
    // keeps 1.
    const Case cases[] = {{0, 4}, {0x2, 3}, {0x4, 3}, {0x8, 3}, {0xE, 1}};
    for (const Case& c : cases) {
        world.saveFlags = c.saveFlags;
        Bytes bytes = Save(g);
        world.saveFlags = 0;
        kglNode* read = Load(bytes);
        EXPECT_EQ(read->GetChildCount(), c.kept) << c.saveFlags;
        // The read group is taken back out of the root before the next case saves the root again.
        // Otherwise it would be saved along with the original leaves.
        read->Delete();
    }
}

TEST_F(NodeFileTest, LoadFlagsSelectNodesAndDropCameras)
{
    auto* g = new kglGroup;
    world.root->AddChild(g);
    auto* sub = new kglGroup;
    g->AddChild(sub);
    sub->AddChild(TestLeaf());
    g->AddChild(kglNewLeafByKind(6));
    g->AddChild(TestLeaf());
    Bytes bytes = Save(g);

    CollectingServer server;
    world.worldServer = &server;
    // Loading both selects what is read and drops camera leaves.
    world.loadFlags = WORLD_LOAD_SELECT | WORLD_LOAD_NO_CAMERAS;
    kglNode* read = Load(bytes);
    world.loadFlags = 0;
    // The camera is gone. A group read without a selected ancestor is marked selected and
    // handed over after its contents; what lies under it is not handed over again; a leaf
    // without a selected ancestor is handed over as it is.
    ASSERT_EQ(read->GetChildCount(), 2);
    EXPECT_EQ(read->flags, 0u);  // made by the test, not by the load
    kglNode* readSub = read->GetChild(0);
    EXPECT_EQ(readSub->flags, uint32_t(NODE_FLAG_SELECTED));
    EXPECT_EQ(readSub->GetChild(0)->flags, 0u);
    // The server gets the subgroup, then the last test leaf. The camera that stood between them
    // was dropped.
    EXPECT_EQ(server.nodes, (std::vector<kglNode*>{readSub, read->GetChild(1)}));
    world.worldServer = nullptr;
}

TEST_F(NodeFileTest, PastingTheSameClipboardTwiceNumbersTheCopies)
{
    auto* part = new kglGroup;
    part->name = u"Part";
    world.root->AddChild(part);
    kglLeaf* leaf = TestLeaf();
    leaf->name = u"Bolt";
    part->AddChild(leaf);
    world.saveFlags = WORLD_SAVE_CLIPBOARD;
    Bytes bytes = Save(part);
    world.saveFlags = 0;

    // The clipboard is a copy, so the original bytes stay available for comparing counters.
    Bytes clipboard = bytes;
    kglNode* first = Paste(clipboard);
    kglNode* second = Paste(clipboard);
    // Each paste increases the file's counter and appends "/" and its value to the names: "/1"
    // after the first paste, "/2" after the second, for the child as well.
    EXPECT_EQ(first->name, kglString(u"Part/1"));
    EXPECT_EQ(second->name, kglString(u"Part/2"));
    EXPECT_EQ(second->GetChild(0)->name, kglString(u"Bolt/2"));

    // The file now counts two pastes; the group's "clip" counter follows its "info" chunk.
    ASSERT_EQ(clipboard.size(), bytes.size());
    // The group's "info" size comes from the low two bytes of its little-endian size field, at
    // offset 12 after the 8-byte "grp " header and the 4-byte "info" id. "clip" starts after both
    // headers and that payload, and its counter is the first byte after the "clip" header.
    size_t infoSize = clipboard[12] | clipboard[13] << 8;
    size_t clip = 8 + 8 + infoSize;
    EXPECT_EQ(std::string(clipboard.begin() + clip, clipboard.begin() + clip + 4), "clip");
    EXPECT_EQ(clipboard[clip + 8], 2);
    EXPECT_EQ(bytes[clip + 8], 0);
}

TEST_F(NodeFileTest, PasteNamesStayWithin254Characters)
{
    kglLeaf* leaf = TestLeaf();
    leaf->SetWorld(&world);
    leaf->name.SetFill(300, u'n');
    world.saveFlags = WORLD_SAVE_CLIPBOARD;
    Bytes bytes = Save(leaf);
    world.saveFlags = 0;
    kglNode* read = Paste(bytes);
    // The pasted name keeps 252 'n' characters so that "/1" fits in 254.
    EXPECT_EQ(read->name.GetLength(), 254u);
    EXPECT_EQ(read->name.GetAt(251), u'n');
    EXPECT_EQ(read->name.GetAt(252), u'/');
    EXPECT_EQ(read->name.GetAt(253), u'1');
    delete read;
    delete leaf;
}

TEST_F(NodeFileTest, UnknownKindsLoseOnlyTheirKernelData)
{
    kglLeaf* leaf = kglNewLeafByKind(0);
    leaf->SetWorld(&world);
    leaf->name = u"Orphan";
    leaf->color = kglVector4(1, 0, 0, 1);
    Bytes bytes = Save(leaf);
    delete leaf;
    // The kind is no longer registered when the file comes back.
    kglInitLeafKernels({kglTestPrototype(0), kglTestPrototype(1), kglTestPrototype(0), kglTestPrototype(3),
                        kglTestPrototype(4), kglTestPrototype(5), kglTestPrototype(6), kglTestPrototype(7),
                        kglTestPrototype(8), kglTestPrototype(9), kglTestPrototype(10), kglTestPrototype(11),
                        kglTestPrototype(12), kglTestPrototype(13)});
    auto* read = static_cast<kglLeaf*>(Load(bytes));
    // Only the kernel is lost: the kind id falls to 0, while the name and colour read from the
    // file stay.
    EXPECT_EQ(read->kernel, nullptr);
    EXPECT_EQ(read->kindId, 0);
    EXPECT_EQ(read->name, kglString(u"Orphan"));
    EXPECT_EQ(read->color, kglVector4(1, 0, 0, 1));
    delete read;
}

TEST_F(NodeFileTest, DamagedChunksFailWithoutGrowingOrCrashing)
{
    kglLeaf* leaf = TestLeaf();
    leaf->SetWorld(&world);
    leaf->name.Empty();
    Bytes good = Save(leaf);
    delete leaf;
    // The renderer-record count sits after the "krnl" chunk of "info".
    size_t count = 8 + 8 + 4 + 4 + 4 + 128 + 4 + (8 + 52);
    ASSERT_EQ(good[count], 0);
    // Each count far beyond the chunk must make the load answer 0 rather than try to read or
    // allocate that many records.
    for (uint32_t bad : {0x7FFFFFFFu, 0xFFFFFFFFu, 0x00100000u}) {
        Bytes damaged = good;
        memcpy(&damaged[count], &bad, 4);
        // The partly read leaf is still a node the caller owns and deletes.
        delete Load(damaged, 0);
    }

    // A kernel that cannot read its data fails the leaf, and the group holding it.
    kglTestPrototype(kglTestKindIndex)->failLoad = true;
    delete Load(good, 0);
    auto* g = new kglGroup;
    g->SetWorld(&world);
    g->AddChild(TestLeaf());
    Bytes group = Save(g);
    delete g;
    // The group read fails with its leaf but is still under the root, so Delete removes it.
    Load(group, 0)->Delete();
    kglTestPrototype(kglTestKindIndex)->failLoad = false;

    // Groups nested far deeper than any model are refused rather than read on the stack.
    Bytes nested = Chunk("grp ", {});
    // With the innermost chunk, this makes 5001 nested groups. The load answers 0, yet the outer
    // group keeps the one child it had started reading.
    for (int i = 0; i < 5000; i++)
        nested = Chunk("grp ", nested);
    kglNode* deep = Load(nested, 0);
    EXPECT_EQ(deep->GetChildCount(), 1);
    deep->Delete();
}

// Leaves read inside a group take the file's GUID, even a nil one; a leaf chunk without its
// information chunk still gets a GUID of its own.
TEST_F(NodeFileTest, LeavesReadInAGroupKeepTheFilesGuid)
{
    auto* g = new kglGroup;
    g->SetWorld(&world);
    g->AddChild(TestLeaf(1));
    g->AddChild(TestLeaf(2));
    // The second leaf gets a nil GUID, to check that nil is kept too.
    static_cast<kglLeaf*>(g->GetChild(1))->guid = kglGuid{};
    kglGuid first = static_cast<kglLeaf*>(g->GetChild(0))->guid;
    Bytes saved = Save(g);
    delete g;
    kglNode* read = Load(saved);
    ASSERT_EQ(read->GetChildCount(), 2);
    EXPECT_TRUE(static_cast<kglLeaf*>(read->GetChild(0))->guid == first);
    EXPECT_TRUE(static_cast<kglLeaf*>(read->GetChild(1))->guid == kglGuid{});
    read->Delete();

    // A "leaf" chunk with no contents still yields a child with a GUID of its own.
    kglNode* bare = Load(Chunk("grp ", Chunk("leaf", {})));
    ASSERT_EQ(bare->GetChildCount(), 1);
    EXPECT_FALSE(static_cast<kglLeaf*>(bare->GetChild(0))->guid == kglGuid{});
    bare->Delete();
}
