// The document's file operations on the native filter and on test filters: the application's
// chunks and their version rules, damaged chunks, the save's temporary file, merge and the
// filter choice.
#include "UI/App/document/AppModelFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>

#include "core/kglStream.h"
#include "core/tests/kglTestFolder.h"
#include "core/kglVersion.h"
#include "leaves/kglDimensionStyle.h"
#include "scene/FF_Native.h"
#include "scene/history/kglModelingServer.h"
#include "scene/history/kglToolRegistry.h"
#include "scene/kglApplication.h"
#include "scene/kglFileFilter.h"
#include "scene/kglGroup.h"
#include "scene/kglLayer.h"
#include "scene/kglMain.h"
#include "scene/kglWorld.h"
#include "scene/testing/kglTestLeafKinds.h"
#include "scene/testing/kglTestTool.h"
#include "scene/tests/StreamFile.h"

namespace {

class TestApplication : public kglApplication {};

// Unchecked cast: it suits only leaves made by the test leaf kinds the fixture registers, whose
// kernels carry the payload and the message counts the tests read.
kglTestKernel* Kernel(kglLeaf* leaf) { return static_cast<kglTestKernel*>(leaf->kernel); }

// Reads the whole file in binary; for a missing file the stream yields nothing and the result is
// empty.
Bytes ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Little-endian word at offset at; the bytes 24 00 00 00 give 36. The caller keeps at + 3 inside
// b.
uint32_t Le32(const Bytes& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// The application chunks behind the world's tree: id and offset of the payload.
std::vector<std::pair<std::string, size_t>> AppChunkList(const Bytes& file)
{
    std::vector<std::pair<std::string, size_t>> chunks;
    // The chunks start 32 bytes in plus the word stored at offset 28, past the world's tree; each
    // is a 4-byte id, a 4-byte little-endian size and the payload, so the next id lies 8 + size
    // on. E.g. a word of 100 puts the first id at 132, its payload at 140 and, for a 36-byte
    // payload, the next id at 176. The loop ends once fewer than 8 bytes remain.
    for (size_t at = 32 + Le32(file, 28); at + 8 <= file.size(); at += 8 + Le32(file, at + 4))
        chunks.push_back({std::string(file.begin() + long(at), file.begin() + long(at) + 4), at + 8});
    return chunks;
}

// A filter for tests: writes and reads one line of text by path or stream as its mode says.
class LineFilter : public kglFileFilter {
public:
    // mode is what the filter reports as its file mode: 0 means export gets a kglStream, any other
    // value a UTF-16 path (see Write); id and claims answer the filter-id and claims-extension
    // queries.
    LineFilter(const char16_t* extensions, uintptr_t mode, int id = 0, bool claims = false)
        : extensions(extensions), mode(mode), id(id), claims(claims) {}
    // Answers the filter protocol by code and gives 0 for any other code. With fail set, export
    // returns 0 without writing and import reports failure, while imports still counts every
    // import call.
    uintptr_t Do(uint32_t code, uintptr_t object, uintptr_t argument) override
    {
        switch (code) {
        case FF_OP_EXPORT:
            return fail ? 0 : Write(argument);
        case FF_OP_IMPORT:
            ++imports;
            return !fail;
        case FF_OP_DESCRIPTION:
            return uintptr_t(u"Lines");
        case FF_OP_EXTENSIONS:
            return uintptr_t(extensions);
        case FF_OP_FILE_MODE:
            return mode;
        case FF_OP_ERROR_TEXT:
            return uintptr_t(u"line filter failed");
        case FF_OP_FILTER_ID:
            return uintptr_t(id);
        case FF_OP_CLAIMS_EXTENSION:
            return claims;
        }
        return 0;
    }
    uintptr_t Write(uintptr_t argument)
    {
        // In mode 0 the result is whatever kglStreamWrite returns for the four bytes; in the path
        // modes the text goes straight to the named file and 1 is returned.
        if (mode == 0)
            return kglStreamWrite(reinterpret_cast<kglStream*>(argument), "line", 4);
        std::ofstream(kglNativePath(reinterpret_cast<const char16_t*>(argument))) << "line";
        return 1;
    }
    const char16_t* extensions;
    uintptr_t mode;
    int id;
    bool claims;
    bool fail = false;
    int imports = 0;
};

// Each test gets a reset world on the fake modeling server, seven cameras, four views and a
// temporary folder of its own; the process-wide tolerances and dimension style are saved first so
// the destructor can put them back.
class AppModelFileTest : public ::testing::Test {
protected:
    AppModelFileTest()
    {
        kglInitTestLeafKinds();
        world.Reset();
        world.modelingServer = &server;
        app.world = &world;
        for (int i = 0; i < 7; ++i) {
            // Six cameras of kind 5 and a seventh of kind 6; payloads 50 to 56 show after a load
            // which camera's data came back where.
            app.cameras.Append(kglNewLeafByKind(i < 6 ? 5 : 6));
            Kernel(app.cameras[uint32_t(i)])->payload = 50 + i;
        }
        for (kglAppView& view : views)
            app.views.Append(&view);
        file.tempFolder.SetUtf8(folder.Path().c_str());
        const kglMain* main = kglGetMain();
        tolerances = {main->tolerance, main->tolerance2, main->tolerance3};
        dims = kglDimStyle();
    }
    ~AppModelFileTest() override
    {
        world.Reset();
        for (kglLeaf* camera : app.cameras)
            camera->Delete();
        // Tolerances and dimension style are process-wide, so a test that changes them must not
        // leak into the next.
        SetTolerances(tolerances);
        kglDimStyle() = dims;
    }
    static void SetTolerances(const std::array<double, 3>& values)
    {
        kglGetMain()->tolerance = values[0];
        kglGetMain()->tolerance2 = values[1];
        kglGetMain()->tolerance3 = values[2];
    }
    static std::array<double, 3> Tolerances()
    {
        return {kglGetMain()->tolerance, kglGetMain()->tolerance2, kglGetMain()->tolerance3};
    }
    std::u16string Wide(const char* name) const { return kglWide(folder / name); }
    std::string Native(const char* name) const { return folder / name; }
    std::vector<std::string> FolderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    kglTestToolRegistry registry;
    MyFakeModelingServer server;
    kglWorld world;
    TestApplication app;
    kglAppView views[4];
    AppRenderOptions render = AppNewRenderOptions();
    // Members are built in declaration order, so app and render exist before file is constructed
    // from them.
    AppModelFile file{app, render};
    kglTestFolder folder;
    std::array<double, 3> tolerances;
    kglDimensionStyle dims;
};

}  // namespace

TEST_F(AppModelFileTest, NewDocumentWritesTheTabledChunks)
{
    // Views 0 to 2 show cameras 0 to 2 and view 3 the seventh camera, the one of the other kind.
    for (int i = 0; i < 4; ++i)
        views[i].viewObject = app.cameras[uint32_t(i < 3 ? i : 6)];
    ASSERT_TRUE(file.Save(Wide("a.ord").c_str(), 0));
    const Bytes bytes = ReadAll(Native("a.ord"));
    const auto chunks = AppChunkList(bytes);
    std::vector<std::string> ids;
    for (const auto& chunk : chunks)
        ids.push_back(chunk.first);
    // The six application chunks follow the tree in this order; the chunk indices used below refer
    // to this list.
    EXPECT_EQ(ids, (std::vector<std::string>{"RNDO", "DCAM", "TOLS", "VCAM", "DIMS", "MTSR"}));

    const size_t rndo = chunks[0].second;
    // RNDO of a new document is 36 bytes: valueA -2, preset -4, a text-length word of 0 for the
    // empty text, 640 by 480, the double scale 1.0 at offset 20, 72 dpi at 28 and valueB 0 at 32;
    // 5 × 4 + 8 + 4 + 4 = 36.
    ASSERT_EQ(Le32(bytes, rndo - 4), 36u);
    EXPECT_EQ(int32_t(Le32(bytes, rndo)), -2);
    EXPECT_EQ(int32_t(Le32(bytes, rndo + 4)), -4);
    EXPECT_EQ(Le32(bytes, rndo + 8), 0u);
    EXPECT_EQ(Le32(bytes, rndo + 12), 640u);
    EXPECT_EQ(Le32(bytes, rndo + 16), 480u);
    double scale = 0;
    memcpy(&scale, &bytes[rndo + 20], 8);
    EXPECT_EQ(scale, 1.0);
    EXPECT_EQ(Le32(bytes, rndo + 28), 72u);
    EXPECT_EQ(Le32(bytes, rndo + 32), 0u);

    // TOLS holds the three tolerances as doubles: 3 × 8 = 24 bytes.
    EXPECT_EQ(Le32(bytes, chunks[2].second - 4), 24u);
    const size_t vcam = chunks[3].second;
    // VCAM holds one int32 camera index per view, 4 × 4 = 16 bytes; the fourth is 6 for the
    // seventh camera.
    ASSERT_EQ(Le32(bytes, vcam - 4), 16u);
    EXPECT_EQ(Le32(bytes, vcam + 12), 6u);
    const size_t mtsr = chunks[5].second;
    const uint32_t size = Le32(bytes, mtsr - 4);
    // MTSR holds a tool id and a counter, 8 bytes, for each registered tool, then the -1 that ends
    // the list.
    EXPECT_EQ(size, uint32_t(8 * kglToolRegistryCount() + 4));
    EXPECT_EQ(int32_t(Le32(bytes, mtsr + size - 4)), -1);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"a.ord"});
}

TEST_F(AppModelFileTest, RoundTripRestoresEveryApplicationSetting)
{
    render = {3, 5, kglString(u"shot"), 800, 600, 2.5, 300, 9};
    views[0].viewObject = app.cameras[4];
    views[3].viewObject = app.cameras[2];
    SetTolerances({0.02, 2.0, 0.3});
    kglDimStyle().nDecimalDigits = 4;
    kglDimStyle().dArrowLength = 99.5;
    kglToolRegistrySetCounter(3, 17);
    ASSERT_TRUE(file.Save(Wide("round.ord").c_str(), 0));

    render = AppNewRenderOptions();
    for (kglAppView& view : views)
        view.viewObject = nullptr;
    for (kglLeaf* camera : app.cameras)
        Kernel(camera)->payload = 0;
    SetTolerances({1.0, 1.0, 1.0});
    kglDimStyle() = dims;
    kglToolRegistryResetCounters();
    world.Reset();

    ASSERT_EQ(file.Load(Wide("round.ord").c_str(), 0, 0), 1);
    EXPECT_EQ(render.valueA, 3);
    EXPECT_EQ(render.preset, 5);
    EXPECT_EQ(render.text, kglString(u"shot"));
    EXPECT_EQ(render.width, 800);
    EXPECT_EQ(render.height, 600);
    EXPECT_EQ(render.scale, 2.5);
    EXPECT_EQ(render.dpi, 300);
    EXPECT_EQ(render.valueB, 9);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(Kernel(app.cameras[uint32_t(i)])->payload, 50 + i);
    EXPECT_EQ(views[0].viewObject, app.cameras[4]);
    EXPECT_EQ(views[1].viewObject, app.cameras[2]);  // the second view written
    EXPECT_EQ(Tolerances(), (std::array<double, 3>{0.02, 2.0, 0.3}));
    EXPECT_EQ(kglDimStyle().nDecimalDigits, 4);
    EXPECT_EQ(kglDimStyle().dArrowLength, 99.5);
    EXPECT_EQ(kglToolRegistryGetCounter(3), 17);
    EXPECT_EQ(world.GetLayerCount(), 1);
    EXPECT_NE(world.currentLayer, nullptr);
}

// Files of older builds: the version word's build number decides which render fields exist and
// how view camera indices above 5 count.
TEST_F(AppModelFileTest, OlderBuildsReadTheirOwnLayouts)
{
    // storedIndex is what VCAM holds and camera the index into app.cameras that view 0 must end
    // on.
    struct Case {
        uint32_t build;
        double scale;
        int32_t dpi;
        int32_t storedIndex;
        int32_t camera;
    };
    // Traced: build 593 stores neither scale nor dpi, so 1.0 and 72 stay; 3119 stores the scale
    // only; 3120 stores both and reads index 6 as camera 6; build 600 stores the scale but no dpi
    // and reads index 6 as camera 7.
    const Case cases[] = {{593, 1.0, 72, 5, 5}, {3119, 2.5, 72, 5, 5}, {3120, 2.5, 150, 6, 6}, {600, 2.5, 72, 6, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.build);
        StreamFile out;
        kglStream* stream = out.OpenWrite();
        kglChunk rndo(kglChunkId("RNDO"));
        rndo.BeginWrite(stream);
        // valueA 1, preset 2, a text length of 0, width 800 and height 600, written in every case.
        for (int32_t v : {1, 2, 0, 800, 600})
            kglStreamWriteInt32(stream, v);
        if (c.build >= kAppFirstWithScale)
            kglStreamWriteDouble(stream, 2.5);
        if (c.build >= kAppFirstWithDpi)
            kglStreamWriteInt32(stream, 150);
        // valueB follows last in every case; reading it as 4 shows the optional fields were
        // neither skipped nor overread.
        kglStreamWriteInt32(stream, 4);
        rndo.EndWrite(stream);
        kglChunk vcam(kglChunkId("VCAM"));
        vcam.BeginWrite(stream);
        kglStreamWriteInt32(stream, c.storedIndex);
        vcam.EndWrite(stream);
        const Bytes bytes = out.Contents();

        app.cameras.Append(kglNewLeafByKind(5));  // an eighth camera, as models with more have
        render = AppNewRenderOptions();
        kglStream* in = out.OpenRead(bytes);
        AppReadChunks(in, app, render, 0x0E000000u | c.build, false);
        EXPECT_EQ(render.scale, c.scale);
        EXPECT_EQ(render.dpi, c.dpi);
        EXPECT_EQ(render.width, 800);
        EXPECT_EQ(render.valueB, 4);
        EXPECT_EQ(views[0].viewObject, app.cameras[uint32_t(c.camera)]);
        // Taking the eighth camera off again leaves seven cameras for the next case and for the
        // destructor.
        app.cameras[7]->Delete();
        app.cameras.RemoveLast();
        out.Close();
    }
}

// Damaged chunks behind the tree are read within their sizes: nothing runs past a chunk's end,
// an index past the cameras is ignored and a counter list without its end stops at the chunk's.
TEST_F(AppModelFileTest, DamagedChunksStayWithinTheirSizes)
{
    // Builds a chunk as the reader sees it: the 4-byte id, the payload size as 4 little-endian
    // bytes, then the payload.
    auto chunk = [](const char* id, const Bytes& payload) {
        Bytes b(id, id + 4);
        const uint32_t n = uint32_t(payload.size());
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(n >> (8 * i)));
        b.insert(b.end(), payload.begin(), payload.end());
        return b;
    };
    // Each value as 4 little-endian bytes, the int32 layout of the chunks.
    auto ints = [](std::initializer_list<int32_t> values) {
        Bytes b;
        for (int32_t v : values)
            for (int i = 0; i < 4; ++i)
                b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
        return b;
    };
    const int toolId = kglToolRegistryToolId(2);
    Bytes file;
    // Traced: preset ends at 8 from the second RNDO, whose width never follows, so 640 stays; VCAM
    // puts camera 3 on view 0 while 99 leaves view 1; MTSR sets tool 2's counter to 23 and stops
    // at the chunk's end inside the cut pair.
    for (const Bytes& part : {chunk("RNDO", ints({1, 7, 1000000})),      // text longer than the chunk
                              chunk("VCAM", ints({3, 99, -4})),            // indices past the cameras
                              chunk("MTSR", ints({toolId, 23, 424242})),  // no -1, a pair cut short
                              chunk("RNDO", ints({1, 8, 2}))})             // truncated after its text size
        file.insert(file.end(), part.begin(), part.end());
    StreamFile out;
    kglStream* in = out.OpenRead(file);
    // Set first so the check below shows that the 99, past the seven cameras, leaves view 1 as it
    // was.
    views[1].viewObject = app.cameras[0];
    EXPECT_EQ(AppReadChunks(in, app, render, KGL_VERSION_WORD, false), 1);
    EXPECT_EQ(render.preset, 8);
    EXPECT_EQ(render.width, 640);
    EXPECT_EQ(views[0].viewObject, app.cameras[3]);
    EXPECT_EQ(views[1].viewObject, app.cameras[0]);
    EXPECT_EQ(kglToolRegistryGetCounter(2), 23);

    // A chunk claiming more than the file holds ends the reading there.
    Bytes oversized = chunk("RNDO", ints({1, 9}));
    // Byte 4 is the low byte of the size word, so the chunk now claims 255 bytes while only 8
    // follow.
    oversized[4] = 0xFF;
    in = out.OpenRead(oversized);
    // The read fails with 0 and, as preset stays 8, none of the chunk's fields were applied.
    EXPECT_EQ(AppReadChunks(in, app, render, KGL_VERSION_WORD, false), 0);
    EXPECT_EQ(render.preset, 8);
}

// A render text of 255 characters outside ASCII is longer than the reader's buffer in UTF-8:
// it comes back whole and the fields behind it still read.
TEST_F(AppModelFileTest, LongRenderTextComesBackWithinItsLimit)
{
    // 300 é characters take 600 bytes in UTF-8; the save keeps 255 of them, and width, written
    // after the text, must still come back.
    render.text.Set(std::u16string(300, u'\u00e9'));
    render.width = 1234;
    ASSERT_TRUE(file.Save(Wide("long.ord").c_str(), 0));
    render = AppNewRenderOptions();
    world.Reset();
    ASSERT_EQ(file.Load(Wide("long.ord").c_str(), 0, 0), 1);
    EXPECT_EQ(render.text, kglString(std::u16string(255, u'\u00e9').c_str()));
    EXPECT_EQ(render.width, 1234);
}

TEST_F(AppModelFileTest, FailedSaveLeavesTheTargetAsItWas)
{
    const Bytes good = {'g', 'o', 'o', 'd'};
    WriteAll(Native("t.ord"), good);
    // Filters stay registered for the process.
    static LineFilter failing(u"lin\0", 0);
    failing.fail = true;
    kglFileFilterRegister(&failing);
    // Saving with filter number 1 then goes through this failing filter.
    file.filterPositions.Append(kglFileFilterCount() - 1);
    EXPECT_EQ(file.Save(Wide("t.ord").c_str(), 1), 0);
    // The target still holds its old four bytes.
    EXPECT_EQ(ReadAll(Native("t.ord")), good);
    EXPECT_EQ(kglString(file.lastError), kglString(u"line filter failed"));
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"t.ord"});

    // A target that cannot be replaced (its folder is gone) keeps the saved data in the
    // temporary file and says where.
    file.filterIndex = 0;
    EXPECT_EQ(file.Save(Wide("missing/t.ord").c_str(), 0), 0);
    ASSERT_FALSE(file.keptTemporary.IsEmpty());
    const Bytes kept = ReadAll(kglNativePath(file.keptTemporary));
    // The kept file starts with the native header text, so the native data reached it.
    EXPECT_EQ(std::string(kept.begin(), kept.begin() + 24), "Varnoxilander model file");
    EXPECT_NE(kglString(file.lastError).Find(file.keptTemporary.GetBuffer()), -1);
}

TEST_F(AppModelFileTest, FiltersTakingNamesLeaveNoTemporaryBehind)
{
    // Mode 2 and mode 1 are both path modes; the entries below show neither leaves another file in
    // the folder, and b.tmp holds the filter's line.
    static LineFilter finalName(u"fin\0", 2), temporary(u"tmp\0", 1);
    kglFileFilterRegister(&finalName);
    kglFileFilterRegister(&temporary);
    file.filterPositions.Append(kglFileFilterCount() - 2);
    file.filterPositions.Append(kglFileFilterCount() - 1);
    ASSERT_TRUE(file.Save(Wide("a.fin").c_str(), 1));
    ASSERT_TRUE(file.Save(Wide("b.tmp").c_str(), 2));
    auto entries = FolderEntries();
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"a.fin", "b.tmp"}));
    EXPECT_EQ(ReadAll(Native("b.tmp")), (Bytes{'l', 'i', 'n', 'e'}));

    // A path whose extension no filter lists is read by the filter used last.
    WriteAll(Native("c.unknown"), {'x'});
    const int before = temporary.imports;
    // No filter lists .unknown, so the tmp filter from the second save reads it and its import
    // count rises by one.
    EXPECT_EQ(file.Load(Wide("c.unknown").c_str(), 0, 0), 1);
    EXPECT_EQ(temporary.imports, before + 1);
    EXPECT_EQ(file.Load(Wide("noextension").c_str(), 0, 0), 0);
}

TEST_F(AppModelFileTest, MergeTakesTheRenderPresetOnly)
{
    render.preset = 12;
    views[0].viewObject = app.cameras[5];
    SetTolerances({0.5, 0.5, 0.5});
    ASSERT_TRUE(file.Save(Wide("m.ord").c_str(), 0));

    render = AppNewRenderOptions();
    render.width = 321;
    views[0].viewObject = app.cameras[0];
    SetTolerances({0.001, 1.0, 0.01});
    // Zeroed so that a merge reading the camera data would show here as payload 51.
    Kernel(app.cameras[1])->payload = 0;
    // Only the preset changes: width, the view camera, the tolerances and the camera payload keep
    // what was set after the save.
    EXPECT_NE(file.Merge(Wide("m.ord").c_str(), 0), 0);
    EXPECT_EQ(render.preset, 12);
    EXPECT_EQ(render.width, 321);
    EXPECT_EQ(views[0].viewObject, app.cameras[0]);
    EXPECT_EQ(Tolerances(), (std::array<double, 3>{0.001, 1.0, 0.01}));
    EXPECT_EQ(Kernel(app.cameras[1])->payload, 0);
}

TEST_F(AppModelFileTest, EveryLoadedLeafIsValidatedOnce)
{
    kglGroup* group = kglGetMain()->NewGroup();
    world.GetRootGroup()->AddChild(group);
    // One leaf inside a group and one at the root, so validation must reach nested leaves too.
    group->AddChild(kglNewLeafByKind(kglTestKind));
    world.GetRootGroup()->AddChild(kglNewLeafByKind(kglTestKind));
    ASSERT_TRUE(file.Save(Wide("v.ord").c_str(), 0));
    world.Reset();

    ASSERT_EQ(file.Load(Wide("v.ord").c_str(), 0, 0), 1);
    kglGroup* root = world.GetRootGroup();
    ASSERT_EQ(root->children.GetCount(), 2u);
    auto* loadedGroup = static_cast<kglGroup*>(root->children[0]);
    ASSERT_EQ(loadedGroup->children.GetCount(), 1u);
    // Exactly one LK_MSG_VALIDATE per leaf: a second pass over the tree would show as 2.
    for (kglNode* node : {loadedGroup->children[0], root->children[1]})
        EXPECT_EQ(Kernel(static_cast<kglLeaf*>(node))->Count(LK_MSG_VALIDATE), 1);
}

// What a load leaves of the input marks: a leaf no tool uses loses its mark; an input a tool
// uses and hides shows.
TEST_F(AppModelFileTest, LoadSettlesTheInputMarks)
{
    const uint32_t hiding = LEAF_FLAG_HIDDEN | LEAF_FLAG_GHOSTED | LEAF_FLAG_CONSUMED;
    kglGroup* group = kglGetMain()->NewGroup();
    world.GetRootGroup()->AddChild(group);
    kglLeaf* used = kglNewLeafByKind(kglTestKind);
    kglLeaf* unused = kglNewLeafByKind(kglTestKind);
    kglLeaf* shown = kglNewLeafByKind(kglTestKind);
    group->AddChild(used);
    world.GetRootGroup()->AddChild(unused);
    world.GetRootGroup()->AddChild(shown);
    used->leafFlags |= hiding;
    unused->leafFlags |= hiding;
    shown->leafFlags |= LEAF_FLAG_HIDDEN;
    auto* tool = new kglTestTool;
    // The tool uses used and shown; unused feeds no tool, and used sits in a group, so the walk
    // must go below the root's children.
    tool->SetInputs({used, shown});
    world.history.Append(tool);

    AppSettleInputMarks(world.GetRootGroup());
    EXPECT_EQ(used->leafFlags & hiding, uint32_t(LEAF_FLAG_CONSUMED));
    EXPECT_EQ(unused->leafFlags & hiding, uint32_t(LEAF_FLAG_HIDDEN | LEAF_FLAG_GHOSTED));
    EXPECT_EQ(shown->leafFlags & hiding, uint32_t(LEAF_FLAG_HIDDEN));  // hidden by the user, not by a tool
}
