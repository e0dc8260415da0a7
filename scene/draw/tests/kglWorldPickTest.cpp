// Picking through the display library: hit records of leaves and of a tool's handles, the
// pass's flags, and an overflowing buffer.
#include "scene/draw/tests/kglDrawTestWorld.h"

#include "scene/draw/kglDisplayState.h"
#include "scene/draw/kglHitRecord.h"
#include "scene/kglLeafFilter.h"
#include "scene/kglLeafKernel.h"
#include "scene/history/kglMTMessage.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingServer.h"
#include "scene/testing/kglTestTool.h"

namespace {

// A tool with one handle: a triangle at (1.2, 1.2) named as the handle of parameter 2, item 5,
// of the node.
void DrawHandle(kglTestTool& tool, kglNode* node, double at)
{
    kglLorix& d = *kglGetLorix();
    // Five names are pushed: the hit type, the tool, the node, parameter 2 and item 5. All five
    // are popped after the triangle, so the name stack is balanced again for whatever is drawn
    // next.
    d.PushName(HIT_MT_HOTSPOT);
    d.PushNamePtr(&tool);
    d.PushNamePtr(node);
    d.PushName(2);
    d.PushName(5);
    // A right triangle with its corner at (at, at) and sides 0.6 long; with at 1.2 it covers (1.2,
    // 1.2) to (1.8, 1.8), beyond the leaf's box.
    d.BeginPrimitive(kglLX_Triangles, 3);
    d.AddVertex3(float(at), float(at), 0);
    d.AddVertex3(float(at + 0.6), float(at), 0);
    d.AddVertex3(float(at), float(at + 0.6), 0);
    d.EndPrimitive();
    for (int i = 0; i < 5; i++)
        d.PopName();
}

class kglWorldPickTest : public kglGLWorldTest
{
protected:
    void SetUp() override
    {
        kglGLWorldTest::SetUp();
        camera = AddLeaf(TEST_PARALLEL_CAMERA);
        leaf = AddGeometry({-1, -1, 0}, {1, 1, 0});
        // 42 is the value the hit record reports as the entity's PS.
        Kernel(leaf).payload = 42;
    }

    // Picks a 2-pixel square round the world point.
    int32_t PickAt(double x, double y, kglModelingTool* tool = nullptr, uint32_t size = 64)
    {
        // The buffer always holds 64 zeroed words, so a smaller size passed to Pick leaves spare
        // room past what the pick is told it may use.
        buffer.assign(64, 0);
        // The world point becomes a pixel, and a 2 by 2 pixel region is picked.
        return world.Pick(camera, nullptr, int32_t(PixelX(x)), int32_t(PixelY(y)), 2, 2, buffer.data(), size, 0, tool,
                          nullptr);
    }

    kglLeaf* camera = nullptr;
    kglLeaf* leaf = nullptr;
    std::vector<uint32_t> buffer;
};

TEST_F(kglWorldPickTest, EmptySpaceGivesNoRecordAndClearsThePassFlags)
{
    // (1.5, 1.5) lies outside the leaf's box, which ends at 1. Only the pass's own flags are
    // cleared, and DRAW_TRANSPARENCY stays.
    world.displayFlags = kglPickPassFlags | DRAW_TRANSPARENCY;
    EXPECT_EQ(PickAt(1.5, 1.5), 0);
    EXPECT_EQ(world.displayFlags, uint32_t(DRAW_TRANSPARENCY));
}

TEST_F(kglWorldPickTest, EveryWayOutClearsThePassFlags)
{
    world.displayFlags = kglPickPassFlags;
    std::vector<uint32_t> words(16);
    // Two early refusals, a pick through a plain leaf and a pick with no display library, clear
    // the pass flags just as a full pick does.
    EXPECT_EQ(world.Pick(leaf, nullptr, 0, 0, 2, 2, words.data(), 16, 0, nullptr, nullptr), 0);
    EXPECT_EQ(world.displayFlags, 0u);
    world.displayFlags = kglPickPassFlags;
    kglSetLorix(nullptr);
    EXPECT_EQ(world.Pick(camera, nullptr, 0, 0, 2, 2, words.data(), 16, 0, nullptr, nullptr), 0);
    EXPECT_EQ(world.displayFlags, 0u);
}

TEST_F(kglWorldPickTest, ALeafsTriangleGivesAValidObjectRecordWithItsEntity)
{
    ASSERT_EQ(PickAt(-0.5, -0.5), 1);
    kglHitRecord hit(buffer.data(), lorix);
    EXPECT_TRUE(hit.IsValid());
    EXPECT_EQ(hit.HitType(), HIT_OBJECT);
    // An object record here holds four names.
    EXPECT_EQ(hit.NameCount(), 4u);
    EXPECT_EQ(hit.GetNode(), leaf);
    EXPECT_TRUE(hit.HasSubEntity());
    EXPECT_EQ(hit.GetEntity(), &Kernel(leaf).entity);
    EXPECT_EQ(hit.GetEntityPS(), 42u);
    // The leaf saw the picking pass's flags.
    EXPECT_EQ(Kernel(leaf).drawFlags.back() & (DRAW_PICKING | DRAW_BATCHED), uint32_t(DRAW_PICKING | DRAW_BATCHED));
    EXPECT_EQ(world.displayFlags & kglPickPassFlags, 0u);
}

TEST_F(kglWorldPickTest, AToolHandleGivesAValidHandleRecordOfTheTool)
{
    kglTestTool tool;
    // The handle is drawn as the tool's response to its draw message.
    tool.onMessage = [this](kglTestTool& t, uint32_t message) {
        if (message == MT_MSG_DRAW)
            DrawHandle(t, leaf, 1.2);
    };
    // (1.4, 1.4) lies inside the handle's triangle but outside the leaf, so the one hit belongs to
    // the tool.
    ASSERT_EQ(PickAt(1.4, 1.4, &tool), 1);
    kglHitRecord hit(buffer.data(), lorix);
    EXPECT_TRUE(hit.IsValid());
    EXPECT_EQ(hit.HitType(), HIT_MT_HOTSPOT);
    EXPECT_EQ(hit.GetTool(), &tool);
    EXPECT_EQ(hit.GetToolNode(), leaf);
    EXPECT_EQ(hit.GetParam(), 2);
    EXPECT_EQ(hit.GetItem(), 5);
}

TEST_F(kglWorldPickTest, PickOptionAndEntityInputsReachTheTree)
{
    // The server answers with its own entity parameter as the input and filters nothing out.
    struct EntityServer final : MyFakeModelingServer {
        kglMTParameter* GetInputParamRecord() override { return &input; }
        int IsFilteredOut(int) override { return 0; }
        kglMTParameter input;
    } server;
    server.input.type = MTP_ENTITY;
    kglLeafFilter filters[1] = {{0, 7, 0}};
    world.modelingServer = &server;

    // An entity input with no filters, or with one filter of kind 7, makes the tree see
    // DRAW_ENTITY_PICK. A kind-1 filter with pick option 1 makes it see DRAW_PICK_OPTION. An
    // object input makes it see neither flag.
    const struct { int32_t type; int32_t filterCount; int32_t kind; int32_t option; uint32_t expected; } cases[] = {
        {MTP_ENTITY, 0, 0, 0, DRAW_ENTITY_PICK},
        {MTP_ENTITY, 1, 7, 0, DRAW_ENTITY_PICK},
        {MTP_ENTITY, 1, 1, 1, DRAW_PICK_OPTION},
        {MTP_OBJECT, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        server.input.type = c.type;
        filters[0].kind = c.kind;
        server.input.filters = c.filterCount ? filters : nullptr;
        server.input.filterCount = c.filterCount;
        buffer.assign(64, 0);
        world.Pick(camera, nullptr, int32_t(PixelX(-0.5)), int32_t(PixelY(-0.5)), 2, 2, buffer.data(), 64, c.option,
                   nullptr, nullptr);
        EXPECT_EQ(Kernel(leaf).drawFlags.back() & (DRAW_ENTITY_PICK | DRAW_PICK_OPTION), c.expected) << c.type << " " << c.kind;
    }
    // Cleared before the local filters and server go out of scope, so the world points at neither
    // of them afterwards.
    server.input.filters = nullptr;
    world.modelingServer = nullptr;
}

TEST_F(kglWorldPickTest, ABufferTooSmallForTheHitsGivesNoRecords)
{
    // Three words can't hold the leaf's hit record, so the pick reports no records and still
    // clears the pass flags.
    EXPECT_EQ(PickAt(-0.5, -0.5, nullptr, 3), 0);
    EXPECT_EQ(world.displayFlags & kglPickPassFlags, 0u);
}

}  // namespace
