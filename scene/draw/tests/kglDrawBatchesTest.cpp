// The draw batches' passes as the recording display object sees them: the order of the
// lists, the deferred transparent records, reflections, the outline key and the release of
// records that only their kind can draw.
#include "scene/draw/kglDrawBatches.h"

#include "KGL_Lorix/kglMemoryPresentTarget.h"
#include "KGL_Lorix/kglRecordingLorix.h"
#include "core/kglFolders.h"
#include "core/tests/kglTestFolder.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// A kind that logs the records it is asked to draw (97) and to release (99), and on
// LK_MSG_DRAW adds one record of kind data to each of the lists it was given.
class BatchKernel final : public kglLeafKernel
{
public:
    intptr_t Proc(uint32_t message, intptr_t a, intptr_t b) override
    {
        switch (message) {
        case LK_MSG_RELEASE: delete this; return 1;
        case LK_MSG_DRAW_RECORD: drawn.push_back(reinterpret_cast<kglAsyncDraw*>(a)->kindData); return 1;
        case LK_MSG_RELEASE_RECORD: released.push_back(reinterpret_cast<kglAsyncDraw*>(a)->kindData); return 1;
        case LK_MSG_DRAW:
            drawFlags = uint32_t(a);
            renderModeWhileDrawing = world->drawState.renderMode;
            for (kglBatchList list : lists) {
                kglAsyncDraw* record = world->batches.Add(list);
                record->leaf = reinterpret_cast<kglLeaf*>(b);
                record->kindData = int32_t(list) + 1;
            }
            return 1;
        default: return DefaultProc(message, a, b);
        }
    }

    std::vector<int32_t> drawn, released;
    kglWorld* world = nullptr;
    std::vector<kglBatchList> lists;
    uint32_t drawFlags = 0;
    int32_t renderModeWhileDrawing = -2;
};

// Distinct display-list handles; the recording object never looks inside them.
kglLX_DisplayList* Tag(int i)
{
    static char tags[64];
    return reinterpret_cast<kglLX_DisplayList*>(&tags[i]);
}

int TagOf(const void* list)
{
    static char* base = reinterpret_cast<char*>(Tag(0));
    return int(static_cast<const char*>(list) - base);
}

class kglDrawBatchesTest : public ::testing::Test
{
protected:
    void TearDown() override { kglSetKeyStateProc(nullptr); }

    kglLeaf& NewLeaf(int32_t kind = 0)
    {
        auto* kernel = new BatchKernel;
        auto& leaf = *leaves.emplace_back(std::make_unique<kglLeaf>());
        leaf.kernel = kernel;
        leaf.kindId = kind;
        return leaf;
    }

    BatchKernel& KernelOf(kglLeaf& leaf) { return *static_cast<BatchKernel*>(leaf.kernel); }

    // A record drawn from list `tag`, selected or not.
    kglAsyncDraw& Add(kglBatchList list, kglLeaf& leaf, int tag, bool selected = false)
    {
        kglAsyncDraw& record = *batches.Add(list);
        record.leaf = &leaf;
        record.color = {0.1, 0.2, 0.3, 1};
        record.selected = selected;
        record.list = Tag(tag);
        return record;
    }

    // The display lists executed, in order.
    std::vector<int> Executed() const
    {
        std::vector<int> tags;
        for (const kglLX_Record& r : display->RecordsOf(kglLX_RecordOp::ExecuteList)) tags.push_back(TagOf(r.object));
        return tags;
    }

    // The colour current when each list was executed.
    std::vector<kglVector4> ColoursAtExecution() const
    {
        std::vector<kglVector4> colours;
        kglVector4 current{1, 1, 1, 1};
        for (const kglLX_Record& r : display->Records()) {
            if (r.op == kglLX_RecordOp::Color)
                current = r.value;
            if (r.op == kglLX_RecordOp::ExecuteList)
                colours.push_back(current);
        }
        return colours;
    }

    // One record, selected and unselected, in each line list: tags 30/31 surface wires,
    // 40/41 surface lines, 10/11 lines, 50/51 points (the second of each selected).
    void FillLineLists(kglLeaf& leaf)
    {
        for (auto [list, tag] : {std::pair{BATCH_SURFACE_WIRES, 30}, {BATCH_SURFACE_LINES, 40}, {BATCH_LINES, 10},
                                 {BATCH_POINTS, 50}}) {
            Add(list, leaf, tag);
            Add(list, leaf, tag + 1, true);
        }
    }

    std::unique_ptr<kglRecordingLorix> display = std::make_unique<kglRecordingLorix>();
    kglDrawBatches batches;
    kglBatchStyle style;
    std::vector<std::unique_ptr<kglLeaf>> leaves;
};

// With the extension, each line list draws its glow (selected records only) and then all of
// its records; surface wires in outline mode, and their glow only in wire mode.
TEST_F(kglDrawBatchesTest, GlowOrderWithExtension4)
{
    FillLineLists(NewLeaf());
    batches.Draw(*display, style);
    EXPECT_EQ(Executed(), (std::vector<int>{31, 30, 31, 41, 40, 41, 11, 10, 11, 51, 50, 51}));
    EXPECT_EQ(display->StateValues(kglLX_StatePolygonMode), (std::vector<double>{1, 0}));
    // Glow widths: thin glow + 1 for wires, wide + glow otherwise; plain wide lines at 2.
    EXPECT_EQ(display->StateValues(kglLX_StateLineWidth),
              (std::vector<double>{3, 1, 1, 5, 1, 2, 1, 5, 1, 2, 1, 5, 1, 2, 1}));
    auto colours = ColoursAtExecution();
    kglVector4 glow = style.selectionColor;
    glow.w = 0.7f;
    EXPECT_EQ(colours[0], glow);
    EXPECT_EQ(colours[1], kglVector4(0.1, 0.2, 0.3, 1));

    // Shaded: no wire glow, and surface lines narrow unless the camera asks for both bits.
    display->ClearRecords();
    style.renderMode = RENDER_SHADED;
    style.cameraLines = 0x1;
    batches.Draw(*display, style);
    EXPECT_EQ(Executed(), (std::vector<int>{30, 31, 40, 41, 11, 10, 11, 51, 50, 51}));
    EXPECT_EQ(display->StateValues(kglLX_StateLineWidth)[1], 1);  // the surface lines' pass
}

// Without the extension there is no glow: unselected records of every list first, then the
// selected ones on top in the selection colour.
TEST_F(kglDrawBatchesTest, SelectedLastWithoutExtension4)
{
    display = std::make_unique<kglRecordingLorix>(kglLX_NoLineWidth);
    FillLineLists(NewLeaf());
    batches.Draw(*display, style);
    EXPECT_EQ(Executed(), (std::vector<int>{30, 40, 10, 50, 31, 41, 11, 51}));
    auto colours = ColoursAtExecution();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(colours[i], kglVector4(0.1, 0.2, 0.3, 1));
    for (int i = 4; i < 8; ++i) EXPECT_EQ(colours[i], style.selectionColor);
    EXPECT_EQ(display->StateValues(kglLX_StatePolygonMode), (std::vector<double>{1, 0, 1, 0}));
}

// A selected-wireframe colour set: one round, selected records in that colour; the restore
// after each pass follows the glow bit alone, so depth writes are never touched.
TEST_F(kglDrawBatchesTest, SelectedWireColourDrawsOneRoundWithoutGlow)
{
    FillLineLists(NewLeaf());
    style.glow.hasSelectedWireColor = true;
    style.glow.selectedWireColor = {1, 0, 1, 1};
    batches.Draw(*display, style);
    EXPECT_EQ(Executed(), (std::vector<int>{30, 31, 40, 41, 10, 11, 50, 51}));
    EXPECT_EQ(ColoursAtExecution()[7], kglVector4(1, 0, 1, 1));
    for (const kglLX_Record& r : display->RecordsOf(kglLX_RecordOp::Service))
        EXPECT_NE(r.code, uint32_t(kglLX_DepthWrite));
}

// Render mode 1: a surface of transparency 0.4 waits until every line list has drawn, then
// draws blended with alpha 0.6, back faces first.
TEST_F(kglDrawBatchesTest, TransparentSurfaceDrawsAfterTheLineLists)
{
    kglLeaf& glass = NewLeaf(1);
    glass.transparency = 0.4;
    glass.materialValue = 0.25;
    Add(BATCH_SHADED, glass, 20);
    Add(BATCH_SHADED, NewLeaf(1), 21);
    Add(BATCH_LINES, NewLeaf(), 10);
    style.renderMode = RENDER_SHADED;
    batches.Draw(*display, style);
    EXPECT_EQ(Executed(), (std::vector<int>{21, 10, 20, 20}));

    const auto& records = display->Records();
    std::vector<double> culls;
    kglLX_Record material{};
    bool afterLines = false;
    for (const kglLX_Record& r : records) {
        if (r.op == kglLX_RecordOp::ExecuteList && TagOf(r.object) == 10)
            afterLines = true;
        if (afterLines && r.op == kglLX_RecordOp::Material)
            material = r;
        if (afterLines && r.op == kglLX_RecordOp::State && r.code == kglLX_StatePolygonCull)
            culls.push_back(r.value.x);
    }
    EXPECT_EQ(material.value.x, 0.1);
    EXPECT_DOUBLE_EQ(material.value.w, 0.6);
    EXPECT_EQ(material.value2.x, 0.25);
    EXPECT_EQ(culls, (std::vector<double>{1, 2, 0}));
    EXPECT_EQ(display->IsServiceEnabled(kglLX_Blend), 0);
    EXPECT_EQ(display->IsServiceEnabled(kglLX_Lighting), 0);
}

// Under the transparency display every shaded record draws at once, both sides, at 0.3.
TEST_F(kglDrawBatchesTest, TransparencyDisplayDrawsEverySurfaceBothSides)
{
    kglLeaf& glass = NewLeaf(1);
    glass.transparency = 0.4;
    Add(BATCH_SHADED, glass, 20);
    style.renderMode = RENDER_SHADED;
    style.displayFlags = DRAW_TRANSPARENCY;
    display->SetFogColor({0.5, 0.5, 0.5, 1});
    batches.Draw(*display, style);
    EXPECT_EQ(Executed(), (std::vector<int>{20, 20}));
    EXPECT_EQ(display->RecordsOf(kglLX_RecordOp::Material).back().value.w, 0.3);
    EXPECT_EQ(display->StateValues(kglLX_StatePolygonCull), (std::vector<double>{1, 2, 0}));
    kglVector4 restored;
    display->GetFogColor(restored);
    EXPECT_EQ(restored, kglVector4(0.5, 0.5, 0.5, 1));
}

TEST_F(kglDrawBatchesTest, GhostedAndConsumedSurfacesAreStippled)
{
    kglLeaf& ghost = NewLeaf(1);
    ghost.leafFlags = LEAF_FLAG_GHOSTED;
    kglLeaf& consumed = NewLeaf(1);
    consumed.leafFlags = LEAF_FLAG_GHOSTED | LEAF_FLAG_CONSUMED;
    kglLeaf& shown = NewLeaf(1);
    shown.leafFlags = LEAF_FLAG_CONSUMED | LEAF_FLAG_SHOWN_CONSUMED;
    Add(BATCH_SHADED, ghost, 20);
    Add(BATCH_SHADED, consumed, 21);
    Add(BATCH_SHADED, shown, 22);
    style.renderMode = RENDER_MATERIALS;
    batches.Draw(*display, style);
    std::vector<uintptr_t> patterns;
    for (const kglLX_Record& r : display->RecordsOf(kglLX_RecordOp::State))
        if (r.code == kglLX_StatePolygonStipple)
            patterns.push_back(r.name);
    EXPECT_EQ(patterns, (std::vector<uintptr_t>{0x0022008800220088u, 0x55AA55AA55AA55AAu}));
    EXPECT_EQ(display->IsServiceEnabled(kglLX_PolygonStipple), 0);
}

// In the materials pass each record is drawn with its leaf's own texture, or none, and the
// pass ends unbound; the other modes leave record textures alone.
TEST_F(kglDrawBatchesTest, TheMaterialsPassBindsEachRecordsTexture)
{
    int image = 0;
    kglLeaf& textured = NewLeaf(1);
    kglLeaf& plain = NewLeaf(1);
    Add(BATCH_SHADED, textured, 1).texture = &image;
    Add(BATCH_SHADED, plain, 2);
    for (int32_t mode : {RENDER_MATERIALS, RENDER_SHADED}) {
        display->ClearRecords();
        style.renderMode = mode;
        batches.Draw(*display, style);
        std::vector<const void*> bound;
        for (const kglLX_Record& r : display->RecordsOf(kglLX_RecordOp::Texture))
            bound.push_back(r.object);
        if (mode == RENDER_MATERIALS)
            EXPECT_EQ(bound, (std::vector<const void*>{&image, nullptr, nullptr}));
        else
            EXPECT_TRUE(bound.empty());
    }
}

// Records with kind data and neither block nor list are drawn by their kind (97) in every
// pass and handed back to it once (99) when the batches are released.
TEST_F(kglDrawBatchesTest, KindDrawnRecordsAreReleasedOnce)
{
    kglLeaf& leaf = NewLeaf();
    kglAsyncDraw& own = Add(BATCH_LINES, leaf, 0, true);
    own.list = nullptr;
    own.kindData = 7;
    kglAsyncDraw& listed = Add(BATCH_LINES, leaf, 1);
    listed.kindData = 8;  // has a list: the batches replay it and the kind keeps nothing
    kglAsyncDraw& bare = Add(BATCH_POINTS, leaf, 0);
    bare.list = nullptr;  // no kind data: drawn by the kind, nothing to release
    batches.Draw(*display, style);
    batches.Release();
    BatchKernel& kernel = KernelOf(leaf);
    EXPECT_EQ(kernel.drawn, (std::vector<int32_t>{7, 7, 0}));  // glow and plain pass
    EXPECT_EQ(kernel.released, std::vector<int32_t>{7});
    for (uint32_t i = 0; i < kglBatchListCount; ++i) EXPECT_EQ(batches.List(kglBatchList(i)).GetCount(), 0u);
    batches.Release();
    EXPECT_EQ(kernel.released.size(), 1u);
}

// Every frame collects about as many records again: emptied lists keep their blocks, and the
// next frame's records land where the last frame's were.
TEST_F(kglDrawBatchesTest, EmptiedListsKeepTheirBlocksForTheNextFrame)
{
    for (kglBatchList list : {BATCH_LINES, BATCH_SHADED, BATCH_POINTS}) {
        for (int i = 0; i < 100; ++i) ASSERT_NE(batches.Add(list), nullptr);
        const kglAsyncDraw* first = &batches.List(list)[0];
        const uint32_t capacity = batches.List(list).nCapacity;
        batches.Release();
        EXPECT_EQ(batches.List(list).GetCount(), 0u);
        EXPECT_EQ(batches.List(list).nCapacity, capacity);
        EXPECT_EQ(batches.Add(list), first);
        EXPECT_EQ(batches.List(list)[0].leaf, nullptr);  // a fresh record all the same
        batches.Clear();
    }
}

// A record grown but never filled by its kind has no leaf: the passes leave it out.
TEST_F(kglDrawBatchesTest, UnfilledRecordsAreLeftOut)
{
    for (uint32_t i = 0; i < kglBatchListCount; ++i) ASSERT_NE(batches.Add(kglBatchList(i)), nullptr);
    EXPECT_EQ(batches.Add(kglBatchList(kglBatchListCount)), nullptr);
    EXPECT_EQ(batches.List(BATCH_LINES)[0].transform, kglMatrix44());
    style.renderMode = RENDER_SHADED;
    batches.Draw(*display, style);
    batches.Release();
    EXPECT_TRUE(display->RecordsOf(kglLX_RecordOp::ExecuteList).empty());
}

// While VK_OEM_3 is held the shaded surfaces are drawn once more as yellow outlines.
TEST_F(kglDrawBatchesTest, HeldKeyDrawsShadedSurfacesAgainInOutline)
{
    Add(BATCH_SHADED, NewLeaf(1), 20);
    Add(BATCH_SHADED, NewLeaf(1), 21);
    style.renderMode = RENDER_MATERIALS;
    batches.Draw(*display, style);
    EXPECT_EQ(Executed(), (std::vector<int>{20, 21}));

    display->ClearRecords();
    kglSetKeyStateProc([](int key) { return int(key == kglVK_OEM_3); });
    batches.Draw(*display, style);
    EXPECT_EQ(Executed(), (std::vector<int>{20, 21, 20, 21}));
    EXPECT_EQ(display->StateValues(kglLX_StatePolygonMode), (std::vector<double>{1, 0, 1, 0}));
    auto colours = ColoursAtExecution();
    EXPECT_EQ(colours[2], kglVector4(1, 1, 0, 1));
    EXPECT_EQ(colours[3], kglVector4(1, 1, 0, 1));
}

// A 2 x 2 24-bit BMP.
std::string SmallBitmap()
{
    const unsigned char bmp[] = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1,
                                 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                 255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 0, 255, 255, 255, 0};
    return std::string(reinterpret_cast<const char*>(bmp), sizeof bmp);
}

// Reflective surfaces get a second, blended pass with the environment image; when the image
// cannot be read only that pass is left out.
TEST_F(kglDrawBatchesTest, ReflectionsNeedTheirImage)
{
    // The environment maps sit two folders above the program's.
    kglTestFolder folder;
    kglEnvironment environment;
    environment.programPath.SetUtf8((folder / "bin/x64/Ordalis").c_str());
    kglSetEnvironment(environment);
    std::filesystem::create_directories(folder / "EnvMaps");

    kglLeaf& chrome = NewLeaf(1);
    chrome.reflection = 0.5;
    Add(BATCH_SHADED, chrome, 20);
    Add(BATCH_LINES, NewLeaf(), 10);
    style.renderMode = RENDER_SHADED;
    style.reflectionImage = u"env.bmp";
    batches.Draw(*display, style);
    EXPECT_EQ(Executed(), (std::vector<int>{20, 10}));
    EXPECT_TRUE(display->RecordsOf(kglLX_RecordOp::CreateTexture).empty());

    kglTestFolder::Write(folder / "EnvMaps/env2.bmp", SmallBitmap());
    display->ClearRecords();
    style.reflectionImage = u"env2.bmp";
    batches.Draw(*display, style);
    EXPECT_EQ(Executed(), (std::vector<int>{20, 20, 10}));
    auto made = display->RecordsOf(kglLX_RecordOp::CreateTexture);
    ASSERT_EQ(made.size(), 1u);
    auto bound = display->RecordsOf(kglLX_RecordOp::Texture);
    ASSERT_EQ(bound.size(), 2u);
    EXPECT_EQ(bound[0].object, made[0].object);
    EXPECT_EQ(bound[1].object, nullptr);
    EXPECT_EQ(display->RecordsOf(kglLX_RecordOp::Material).back().value, kglVector4(1, 1, 1, 0.5));

    // Read once: the next frame binds the same texture without reading again.
    display->ClearRecords();
    batches.Draw(*display, style);
    EXPECT_TRUE(display->RecordsOf(kglLX_RecordOp::CreateTexture).empty());
    EXPECT_EQ(display->RecordsOf(kglLX_RecordOp::Texture)[0].object, made[0].object);

    kglSetEnvironment(kglEnvironment());
}

// One leaf through the batches: drawn by its kind in wire mode into the lists, then every
// list in the world's line colour, and the lists emptied.
TEST(kglWorldBatchesTest, DrawBatchedDrawsOneLeafInTheLineColour)
{
    kglRecordingLorix display;
    kglSetLorix(&display);
    kglWorld world;
    world.drawState.renderMode = RENDER_MATERIALS;
    auto* leaf = new kglLeaf;
    auto* kernel = new BatchKernel;
    kernel->world = &world;
    kernel->lists = {BATCH_SURFACE_WIRES, BATCH_SURFACE_LINES, BATCH_LINES, BATCH_POINTS};
    leaf->kernel = kernel;
    world.GetRootGroup()->AddChild(leaf);

    EXPECT_EQ(world.DrawBatched(leaf), 1);
    EXPECT_EQ(kernel->renderModeWhileDrawing, RENDER_WIRE);
    EXPECT_EQ(world.drawState.renderMode, RENDER_MATERIALS);
    EXPECT_TRUE(kernel->drawFlags & DRAW_BATCHED);
    EXPECT_EQ(kernel->drawn, (std::vector<int32_t>{3, 4, 1, 5}));
    EXPECT_EQ(kernel->released, (std::vector<int32_t>{1, 3, 4, 5}));
    EXPECT_EQ(display.StateValues(kglLX_StatePolygonMode), (std::vector<double>{1, 0}));
    EXPECT_EQ(display.RecordsOf(kglLX_RecordOp::Color).front().value, world.colors.red);
    EXPECT_EQ(world.batches.List(BATCH_LINES).GetCount(), 0u);

    kglSetLorix(nullptr);
    EXPECT_EQ(world.DrawBatched(leaf), 0);
}

// The world's frame passes take the world's colours and display state.
TEST(kglWorldBatchesTest, WorldDrawsItsBatchesInItsSelectionColour)
{
    kglRecordingLorix display(kglLX_NoLineWidth);
    kglWorld world;
    auto* leaf = new kglLeaf;
    world.GetRootGroup()->AddChild(leaf);
    kglAsyncDraw* record = world.batches.Add(BATCH_LINES);
    record->leaf = leaf;
    record->selected = 1;
    record->list = Tag(3);
    world.DrawBatches(display);
    auto colours = display.RecordsOf(kglLX_RecordOp::Color);
    ASSERT_FALSE(colours.empty());
    EXPECT_EQ(colours.back().value, world.colors.color10);
    world.ReleaseBatches();
}

// Through the real library: without extension 4 a selected line drawn before an unselected one
// in the list still ends on top, in the selection colour; with it the plain pass draws the
// records in their order.
TEST(kglDrawBatchesGLTest, SelectedLineEndsOnTopOnlyWithoutExtension4)
{
#if defined(__SANITIZE_ADDRESS__)
    // The software driver keeps what it builds for drawing past the end of its context and
    // its module; the batches' own memory is checked by the tests above.
    __lsan::ScopedDisabler driverAllocations;
#endif
    for (bool disabled : {true, false}) {
        kglLorix lorix;
        ASSERT_EQ(lorix.Open(kglLX_EngineOpenGL, nullptr, disabled ? uint32_t(kglLX_NoLineWidth) : 0u), 1);
        kglMemoryPresentTarget target{32, 32};
        ASSERT_EQ(lorix.AttachView(&target), 1);
        ASSERT_EQ(lorix.SetCurrentView(&target), 1);
        lorix.ClearBuffers(kglLX_ClearColor | kglLX_ClearDepth, {0, 0, 0, 1});
        lorix.MatrixMode(kglLX_Projection);
        lorix.LoadIdentity();
        lorix.SetOrtho(0, 32, 0, 32, -1, 1);
        lorix.MatrixMode(kglLX_ModelView);
        lorix.LoadIdentity();
        lorix.EnableService(kglLX_DepthTest | kglLX_Lighting, 0);
        kglLX_DisplayList* line = lorix.CreateDisplayList(0);
        lorix.BeginPrimitive(kglLX_Lines, 2);
        lorix.AddVertex3(0.5f, 16.5f, 0);
        lorix.AddVertex3(31.5f, 16.5f, 0);
        lorix.EndPrimitive();
        lorix.EndDisplayList();

        kglLeaf leaf;
        kglDrawBatches batches;
        kglBatchStyle style;
        style.selectionColor = {1, 1, 0, 1};
        for (bool selected : {true, false}) {
            kglAsyncDraw& record = *batches.Add(BATCH_LINES);
            record.leaf = &leaf;
            record.selected = selected;
            record.color = selected ? kglVector4(1, 0, 0, 1) : kglVector4(0, 0, 1, 1);
            record.list = line;
        }
        batches.Draw(lorix, style);
        batches.Release();
        ASSERT_EQ(lorix.SwapBuffers(), 1);
        kglRGBA pixel = target.Pixel(16, 16);
        if (disabled)
            EXPECT_EQ(pixel, (kglRGBA{255, 255, 0, 255}));
        else
            EXPECT_EQ(pixel, (kglRGBA{0, 0, 255, 255}));
        lorix.DeleteDisplayList(line);
        lorix.Close();
    }
}

}  // namespace
