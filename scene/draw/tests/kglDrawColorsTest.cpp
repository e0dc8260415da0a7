// The colours leaves draw in.
#include "scene/draw/kglDrawColors.h"

#include "scene/kglGroup.h"
#include "scene/kglLayer.h"
#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"

#include <gtest/gtest.h>

namespace {

void ExpectNear(const kglVector4& actual, const kglVector4& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-12);
    EXPECT_NEAR(actual.y, expected.y, 1e-12);
    EXPECT_NEAR(actual.z, expected.z, 1e-12);
    EXPECT_NEAR(actual.w, expected.w, 1e-12);
}

// The cases fit two rules with factor 0.2: lightening moves each channel toward 1 by a fifth of
// the gap (0.2 + 0.2 * 0.8 = 0.36, and blue's 0 becomes 0.2), and darkening scales each channel by
// 0.8 (1 becomes 0.8). The cases put the switch between these rules at a luminance above 0.2 and
// no higher than 0.59.
TEST(kglDrawColorsTest, ShadingLightensDarkColoursAndDarkensLightOnes)
{
    const struct { kglVector4 in, out; } cases[] = {
        {{0.2, 0.2, 0.2, 1}, {0.36, 0.36, 0.36, 1}},
        {{1, 1, 1, 1}, {0.8, 0.8, 0.8, 1}},
        {{0, 0, 1, 0.5}, {0.2, 0.2, 1, 0.5}},   // luminance 0.11: lightened, alpha kept
        {{0, 1, 0, 1}, {0, 0.8, 0, 1}},         // luminance 0.59: darkened
    };
    for (const auto& c : cases) {
        kglVector4 out;
        // The result is written into out, and alpha passes through untouched, so 0.5 stays 0.5.
        kglShadeColor(out, c.in, 0.2);
        ExpectNear(out, c.out);
    }
}

TEST(kglDrawColorsTest, ShadedColoursHalveTheColourOrShadeAllThree)
{
    kglWorld world;
    auto* leaf = new kglLeaf;
    world.GetRootGroup()->AddChild(leaf);
    kglVector4 a, b, c;
    // With flag 0, the call returns 1 and halves only the colour's RGB, so (1, 1, 1, 0.5) becomes
    // (0.5, 0.5, 0.5, 0.5). The second and third outputs are the world's color10 and color9
    // unchanged.
    EXPECT_EQ(leaf->GetShadedColors(0, {1, 1, 1, 0.5}, a, b, c), 1);
    ExpectNear(a, {0.5, 0.5, 0.5, 0.5});
    ExpectNear(b, world.colors.color10);
    ExpectNear(c, world.colors.color9);

    // With flag 1, all three outputs go through kglShadeColor with 0.2 instead of halving, so the
    // 0.2 grey becomes 0.36, as in the first test.
    leaf->GetShadedColors(1, {0.2, 0.2, 0.2, 1}, a, b, c);
    ExpectNear(a, {0.36, 0.36, 0.36, 1});
    kglVector4 shaded;
    kglShadeColor(shaded, world.colors.color10, 0.2);
    ExpectNear(b, shaded);
    kglShadeColor(shaded, world.colors.color9, 0.2);
    ExpectNear(c, shaded);
}

TEST(kglDrawColorsTest, DrawColoursFollowLayerAndKind)
{
    kglWorld world;
    // Every source gets a distinct colour so each case can tell where a result came from.
    world.colors.color10 = {0, 1, 1, 1};
    world.colors.color9 = {0, 0.5, 0, 1};
    kglLayer layer;
    layer.color = {0.1, 0.2, 0.3, 1};
    auto* leaf = new kglLeaf;
    world.GetRootGroup()->AddChild(leaf);
    leaf->color = {0.9, 0.8, 0.7, 1};

    // The layer's colour wins only when the leaf is on a layer and colorByLayer is nonzero. The
    // second colour is color10 except for kinds 1 and 8, which repeat the object colour. The third
    // colour is always color9.
    const struct { int32_t kind; bool onLayer; int32_t byLayer; kglVector4 object, second; } cases[] = {
        {0, false, 1, {0.9, 0.8, 0.7, 1}, {0, 1, 1, 1}},        // no layer: own colour
        {0, true, 1, {0.1, 0.2, 0.3, 1}, {0, 1, 1, 1}},         // by layer
        {0, true, 0, {0.9, 0.8, 0.7, 1}, {0, 1, 1, 1}},         // own colour although on a layer
        {1, true, 1, {0.1, 0.2, 0.3, 1}, {0.1, 0.2, 0.3, 1}},   // surfaces keep the object colour
        {8, false, 1, {0.9, 0.8, 0.7, 1}, {0.9, 0.8, 0.7, 1}},  // and polygon meshes
    };
    for (const auto& c : cases) {
        leaf->kindId = c.kind;
        leaf->layer = c.onLayer ? &layer : nullptr;
        leaf->colorByLayer = c.byLayer;
        kglVector4 object, second, third;
        EXPECT_EQ(leaf->GetDrawColors(object, second, third), 1);
        ExpectNear(object, c.object);
        ExpectNear(second, c.second);
        ExpectNear(third, world.colors.color9);
    }
    // The layer lives on the stack and is destroyed before world, so the leaf must stop pointing
    // at it first.
    leaf->layer = nullptr;
}

TEST(kglDrawColorsTest, ALeafOutsideAWorldTakesTheDefaultColours)
{
    // A leaf in no world falls back to a default-constructed kglWorldColors for its second and
    // third colours.
    kglLeaf leaf;
    kglVector4 object, second, third;
    leaf.GetDrawColors(object, second, third);
    ExpectNear(second, kglWorldColors().color10);
    ExpectNear(third, kglWorldColors().color9);
}

}  // namespace
