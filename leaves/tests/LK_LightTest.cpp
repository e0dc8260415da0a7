// The light kind: its record, the glyph of each type, screen-sized glyphs while picking, its box
// and its update from a renderer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/kglBBox.h"
#include "core/kglRand15.h"
#include "core/kglString.h"
#include "scene/draw/kglDisplayState.h"
#include "scene/kglRendLightInfo.h"
#include "scene/kglRendShaderParam.h"
#include "scene/kglRenderer.h"
#include "scene/kglShaderList.h"
#include "leaves/LK_Light.h"
#include "leaves/kglLKLD_Light.h"
#include "leaves/tests/kglLeafKindFixture.h"
#include "scene/tests/StreamFile.h"
#include "scene/tests/kglTestRenderer.h"

namespace {

class LightTest : public kglLeafKindTest {
protected:
    void SetUp() override
    {
        kglLeafKindTest::SetUp();
        // AddLeaf(2) must make a light leaf, since DataOf reads the leaf's data as a kglLKLD_Light
        // and every test writes through this pointer.
        leaf = AddLeaf(2);
        light = &DataOf<kglLKLD_Light>(leaf);
        // With the picking flag set, LK_MSG_DRAW puts primitives straight into the display records
        // that Glyph() reads back. Without it the draw only queues a record in world.batches, as
        // BatchedDrawingKeepsTheSizeUntilReleased shows.
        world.displayFlags |= DRAW_PICKING;  // drawn at once
    }
    // The segments of the one glyph primitive.
    std::vector<kglVector4> Glyph()
    {
        // Clearing first means only this draw's primitives are counted, and exactly one line
        // primitive is expected.
        display.ClearRecords();
        leaf->SendKernel(LK_MSG_DRAW);
        auto lines = PrimitivesOf(kglLX_Lines);
        EXPECT_EQ(lines.size(), 1u);
        // An empty list comes back when no line primitive was made, so the callers' size checks
        // fail instead of indexing lines[0].
        return lines.empty() ? std::vector<kglVector4>() : lines[0].vertices;
    }

    kglLeaf* leaf = nullptr;
    kglLKLD_Light* light = nullptr;
};

double Length(const kglVector4& a, const kglVector4& b) { return a.Distance(b); }

TEST_F(LightTest, DefaultNamesCountInTheWorldAndALoneLightKeepsTheLastName)
{
    // The name comes back as a raw char16_t pointer and is copied into an owned string before the
    // next message is sent.
    auto name = [](kglLeaf* l) {
        return std::u16string(reinterpret_cast<const char16_t*>(l->SendKernel(LK_MSG_DEFAULT_NAME)));
    };
    // The counter is read before asking. A leaf in the world names itself with the current value
    // and then raises the counter by one, so a counter of 4 gives "Light #4" and leaves 5.
    const int32_t first = world.nameCounters.kindCounters[2];
    const std::u16string expected = kglFormatWide(u"Light #%d", first);
    EXPECT_EQ(name(leaf), expected);
    EXPECT_EQ(world.nameCounters.kindCounters[2], first + 1);
    // Without a world no counter is read or raised, and the answer is the text of the last name
    // made.
    kglLeaf* lone = kglNewLeafByKind(2);  // no world: nothing counts, the last name answers
    EXPECT_EQ(name(lone), expected);
    EXPECT_EQ(world.nameCounters.kindCounters[2], first + 1);
    lone->Delete();
}

TEST_F(LightTest, RecordRoundTrip)
{
    // Every field gets a non-default value, so the round trip shows that each one is written and
    // read back.
    light->type = LIGHT_TYPE_SPOT;
    light->position = {1, 2, 3, 1};
    light->coneAngle = 30;
    light->colour = {0.5, 0.25, 1, 1};
    light->glyphSize = 7;
    StreamFile file;
    ASSERT_EQ(leaf->SendKernel(LK_MSG_SAVE, file.OpenWrite()), 1);
    Bytes bytes = file.Contents();
    EXPECT_EQ(bytes.size(), 124u);

    // The second kernel has no leaf. Its data pointer is taken before loading, so LK_MSG_LOAD
    // fills that same record in place.
    kglLeafKernel* other = kglCreateKernelByKind(2);
    auto& back = *reinterpret_cast<kglLKLD_Light*>(other->Send(LK_MSG_GET_DATA));
    ASSERT_EQ(other->Send(LK_MSG_LOAD, file.OpenRead(bytes)), 1);
    EXPECT_EQ(back.type, LIGHT_TYPE_SPOT);
    EXPECT_EQ(back.position, light->position);
    EXPECT_EQ(back.coneAngle, 30);
    EXPECT_EQ(back.colour, light->colour);
    EXPECT_EQ(back.glyphSize, 7);
    // Loading only the first 50 of the 124 bytes is refused with 0.
    EXPECT_EQ(other->Send(LK_MSG_LOAD, file.OpenRead(Bytes(bytes.begin(), bytes.begin() + 50))), 0);
    other->Send(LK_MSG_RELEASE);
}

TEST_F(LightTest, ALightWithoutTypeIsACross)
{
    // Type stays at its default LIGHT_TYPE_NONE, and the cross is three segments, each as long as
    // glyphSize.
    light->glyphSize = 3;
    auto v = Glyph();
    ASSERT_EQ(v.size(), 6u);
    for (size_t i = 0; i < v.size(); i += 2)
        EXPECT_NEAR(Length(v[i], v[i + 1]), 3, 1e-6);
}

TEST_F(LightTest, PointLightsShow16RaysOfTheTableDirections)
{
    // Each of the 16 rays starts at the light's position and is glyphSize long, here 2.
    light->type = LIGHT_TYPE_POINT;
    light->position = {1, 1, 1, 1};
    light->glyphSize = 2;
    auto v = Glyph();
    ASSERT_EQ(v.size(), 32u);
    for (size_t i = 0; i < v.size(); i += 2) {
        EXPECT_NEAR(Length(v[i], light->position), 0, 1e-6);
        EXPECT_NEAR(Length(v[i], v[i + 1]), 2, 1e-5);
    }
}

TEST_F(LightTest, ASpotOf180DegreesSpreadsItsRaysAcrossItsAxis)
{
    // The default cone angle is 180, so each of the 16 rays is 90 degrees off the axis toward the
    // target (+z here). The last vertex pair is the axis itself, glyphSize long.
    light->type = LIGHT_TYPE_SPOT;
    light->target = {0, 0, 5, 1};
    light->glyphSize = 1;
    auto v = Glyph();
    ASSERT_EQ(v.size(), 34u);
    for (size_t i = 0; i < 32; i += 2)
        EXPECT_NEAR(v[i + 1].z, 0, 1e-6);  // cos 90 degrees
    EXPECT_NEAR(v[33].z, 1, 1e-6);          // the axis
}

TEST_F(LightTest, ParallelLightsShow16RaysAlongTheBeam)
{
    // With the target along +y, each of the 16 rays rises by glyphSize in y and starts within 0.31
    // of the axis in x.
    light->type = LIGHT_TYPE_PARALLEL;
    light->target = {0, 5, 0, 1};
    light->glyphSize = 1;
    auto v = Glyph();
    ASSERT_EQ(v.size(), 32u);
    for (size_t i = 0; i < v.size(); i += 2) {
        EXPECT_NEAR(v[i + 1].y - v[i].y, 1, 1e-5);
        EXPECT_LE(std::fabs(v[i].x), 0.31);
    }
}

TEST_F(LightTest, AreaGridsVanishBelowTheirStep)
{
    light->type = LIGHT_TYPE_AREA;
    light->glyphSize = 4;
    EXPECT_EQ(Glyph().size(), 36u);  // 18 lines
    // At this size no grid lines are made, so the vertex list is empty.
    light->glyphSize = 4e-6;
    EXPECT_TRUE(Glyph().empty());
}

TEST_F(LightTest, PickingInAViewThatNeverDrewTheLightGivesSizeZero)
{
    light->type = LIGHT_TYPE_POINT;
    light->position = {10, 10, 0, 1};
    // The view has never drawn this light, so the glyph size is zero and every vertex falls on the
    // position.
    for (const kglVector4& p : Glyph())
        EXPECT_EQ(p, kglVector4(10, 10, 0, 1));

    // Drawn (batched), the view's size is kept for picking: 100 pixels cover 100 units here.
    world.displayFlags &= ~uint32_t(DRAW_PICKING);
    leaf->SendKernel(LK_MSG_DRAW);
    world.displayFlags |= DRAW_PICKING;
    auto v = Glyph();
    ASSERT_EQ(v.size(), 32u);
    EXPECT_NEAR(Length(v[0], v[1]), 100.0 / 3, 1e-4);
}

TEST_F(LightTest, BatchedDrawingKeepsTheSizeUntilReleased)
{
    // Without the picking flag, drawing only queues one record in the BATCH_LINES list.
    world.displayFlags &= ~uint32_t(DRAW_PICKING);
    light->glyphSize = 2;
    leaf->SendKernel(LK_MSG_DRAW);
    auto& records = world.batches.List(BATCH_LINES);
    ASSERT_EQ(records.GetCount(), 1u);
    kglAsyncDraw record = records[0];  // the lists go with the release
    EXPECT_EQ(record.leaf, leaf);
    display.ClearRecords();
    // While the batch is alive, drawing from the copied record makes one lines primitive.
    leaf->SendKernel(LK_MSG_DRAW_RECORD, &record);
    EXPECT_EQ(PrimitivesOf(kglLX_Lines).size(), 1u);
    world.batches.Release();
    display.ClearRecords();
    leaf->SendKernel(LK_MSG_DRAW_RECORD, &record);  // released: nothing left to draw
    EXPECT_TRUE(display.Primitives().empty());
}

TEST_F(LightTest, BoxReachesTheGlyphDiagonal)
{
    // The box reaches the glyph's corner, at glyphSize times sqrt(3) from the position along each
    // axis: with glyphSize 2 at x 1, x reaches 1 + 3.464 and y reaches -3.464.
    light->glyphSize = 2;
    light->position = {1, 0, 0, 1};
    kglBBox box;
    ASSERT_EQ(leaf->SendKernel(LK_MSG_LIGHT_BOX, &box), 1);
    double r = 2 * std::sqrt(3.0);
    EXPECT_NEAR(box.vMax.x, 1 + r, 1e-9);
    EXPECT_NEAR(box.vMin.y, -r, 1e-9);
    // The general bounding-box message gives 0 for a light. Only LK_MSG_LIGHT_BOX reports its
    // extent.
    EXPECT_EQ(leaf->SendKernel(LK_MSG_BOUNDING_BOX, nullptr), 0);
}

TEST_F(LightTest, ARendererWithoutALightShaderLeavesNoType)
{
    // The renderer and its registration are static, so a second run of the test in the same
    // process does not register the renderer again.
    static kglTestRenderer renderer(4711);
    static const bool registered = kglRendererRegister(&renderer);
    ASSERT_TRUE(registered);
    kglLeaf_RendererData entry;
    entry.rendererId = 4711;
    // Only shader 0 is attached, and the test renderer offers no light shader for it. The update
    // therefore drops the light's type to LIGHT_TYPE_NONE.
    entry.shaders.GetOrAdd(0);
    leaf->rendererData.Append(std::move(entry));
    light->type = LIGHT_TYPE_SPOT;
    leaf->SendKernel(LK_MSG_UPDATE_LIGHT, 4711);
    EXPECT_EQ(light->type, LIGHT_TYPE_NONE);
    leaf->SendKernel(LK_MSG_UPDATE_LIGHT, 999);  // no such renderer: nothing happens
    EXPECT_EQ(light->type, LIGHT_TYPE_NONE);
}

// A renderer whose light shader 7 declares a spot light's position and cone angle.
class SpotRenderer final : public kglRenderer {
public:
    // The shader key is 7 only when a is -2. The light info is filled for any shader but reported
    // as found only for shader 7. Parameter 0 is declared as the point "from" at (1, 2, 3), and
    // parameter 1 as the float "cone" with 40.
    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override
    {
        switch (message) {
            case RENDERER_MSG_ID: return 4712;
            case RENDERER_MSG_SHADER_KEY: return a == -2 ? 7 : 0;
            case RENDERER_MSG_LIGHT_INFO: {
                auto* info = reinterpret_cast<kglRend_LightInfo*>(b);
                info->kind = LIGHT_TYPE_SPOT;
                info->positionName = u"from";
                info->scalarName = u"cone";
                // "missing" names none of the two declared parameters, so the light's colour is
                // left as it was.
                info->colorName = u"missing";
                return a == 7;
            }
            case RENDERER_MSG_PARAM_COUNT: return 2;
            case RENDERER_MSG_PARAM_DECL: {
                auto* query = reinterpret_cast<const kglShaderParamQuery*>(a);
                auto* out = reinterpret_cast<kglRend_ShaderParam*>(b);
                out->name = query->index == 0 ? u"from" : u"cone";
                out->type = query->index == 0 ? SHADER_PARAM_POINT : SHADER_PARAM_FLOAT;
                out->point = {1, 2, 3, 1};
                out->floatValue = 40;
                return 1;
            }
            default: return 0;
        }
    }
};

TEST_F(LightTest, TakesItsValuesFromTheRenderersLightShader)
{
    static SpotRenderer renderer;
    static const bool registered = kglRendererRegister(&renderer);
    ASSERT_TRUE(registered);
    kglLeaf_RendererData entry;
    entry.rendererId = 4712;
    // The shader's own value of the cone wins over the renderer's declaration.
    entry.shaders.GetOrAdd(7)->GetOrAddParam(u"cone", 0)->floatValue = 25;
    leaf->rendererData.Append(std::move(entry));
    light->colour = {0.5, 0.5, 0.5, 1};
    // The position comes from the declared "from" point. The cone comes from the shader's stored
    // 25, not the declared 40.
    leaf->SendKernel(LK_MSG_UPDATE_LIGHT, 4712);
    EXPECT_EQ(light->type, LIGHT_TYPE_SPOT);
    EXPECT_EQ(light->position, kglVector4(1, 2, 3, 1));
    EXPECT_EQ(light->coneAngle, 25);
    EXPECT_EQ(light->colour, kglVector4(0.5, 0.5, 0.5, 1));  // no such parameter: kept
}

TEST(LightGlyphTableTest, FilledFromTheRepeatableGenerator)
{
    const kglLightGlyphTable& table = kglGetLightGlyphTable();
    kglRand15 random;
    // The expected first direction repeats the table's own construction: three draws from a fresh
    // kglRand15, each mapped by Next()/16383 - 1, then normalized.
    kglVector4 first{random.Next() / 16383.0 - 1, random.Next() / 16383.0 - 1, random.Next() / 16383.0 - 1, 1};
    first.Normalize();
    EXPECT_NEAR(table.directions[0].x, first.x, 1e-12);
    // Every entry of the table is of unit length.
    for (const kglVector4& d : table.directions)
        EXPECT_NEAR(kglLength3(d), 1, 1e-12);
}

TEST(LightKernelTest, ClonesAndCopiesCarryTheData)
{
    // No fixture runs here, so the built-in kernels must be set up before a kernel can be created
    // by kind.
    kglInitBuiltInLeafKernels();
    kglLeafKernel* a = kglCreateKernelByKind(2);
    auto& data = *reinterpret_cast<kglLKLD_Light*>(a->Send(LK_MSG_GET_DATA));
    EXPECT_EQ(data.type, LIGHT_TYPE_NONE);
    // A new light record starts with no type and a cone angle of 180.
    EXPECT_EQ(data.coneAngle, 180);
    data.intensity = 3;
    // The clone carries the changed intensity. LK_MSG_COPY_FROM answers 1 and carries it into a
    // third kernel.
    kglLeafKernel* b = reinterpret_cast<kglLeafKernel*>(a->Send(LK_MSG_CLONE));
    EXPECT_EQ(reinterpret_cast<kglLKLD_Light*>(b->Send(LK_MSG_GET_DATA))->intensity, 3);
    kglLeafKernel* c = kglCreateKernelByKind(2);
    EXPECT_EQ(c->Send(LK_MSG_COPY_FROM, b), 1);
    EXPECT_EQ(reinterpret_cast<kglLKLD_Light*>(c->Send(LK_MSG_GET_DATA))->intensity, 3);
    // Each kernel made here is released by message, including the clone.
    for (kglLeafKernel* k : {a, b, c})
        k->Send(LK_MSG_RELEASE);
}

}  // namespace
