// Layers, the layer palette, name counters and their chunks, units and colours.
#include "scene/kglLayer.h"

#include "scene/kglUnits.h"
#include "scene/kglWorldColors.h"
#include "scene/tests/StreamFile.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Layer, InitAndChunkRoundTrip)
{
    kglLayer layer;
    layer.name = u"Wände";
    layer.color = {0.25, 0.5, 0.75, 1.0};
    layer.hidden = 2;
    StreamFile file;
    ASSERT_EQ(layer.Write(file.OpenWrite()), 1);
    Bytes bytes = file.Contents();
    Bytes head;
    PutId(head, "layr");
    // Only the chunk id, the body size (4 + 6 + 1 + 32 + 4) and the word after it are compared,
    // not the rest of the body.
    Put32(head, 4 + 6 + 1 + 32 + 4);
    Put32(head, 6);
    ASSERT_GE(bytes.size(), head.size());
    EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin()));

    kglLayer back;
    kglStream* s = file.OpenRead(bytes);
    kglChunk chunk;
    ASSERT_EQ(chunk.BeginRead(s), 1);
    // The body is read using the size from the chunk header.
    ASSERT_EQ(back.Read(s, chunk.size), 1);
    EXPECT_EQ(back.name, layer.name);
    EXPECT_EQ(back.color, layer.color);
    EXPECT_EQ(back.hidden, 2);

    // Init returns the layer to an empty name, colour (0, 0.5, 1, 1) and hidden 0.
    back.Init();
    EXPECT_TRUE(back.name.IsEmpty());
    EXPECT_EQ(back.color, kglVector4(0.0, 0.5, 1.0, 1.0));
    EXPECT_EQ(back.hidden, 0);
}

TEST(Layer, PaletteStartsAndEndsAsListed)
{
    kglVector4 palette[kglLayerPaletteSize];
    kglResetLayerPalette(palette);
    // Spot checks of the first, thirteenth and thirty-second palette entries.
    EXPECT_EQ(palette[0], kglVector4(150 / 255.0, 155 / 255.0, 170 / 255.0, 1));
    EXPECT_EQ(palette[12], kglVector4(0, 0, 64 / 255.0, 1));
    EXPECT_EQ(palette[31], kglVector4(1, 112 / 255.0, 6 / 255.0, 1));
}

TEST(NameCounters, ChunkBytesAndCountsBeyondWhatIsHeld)
{
    kglNameCounters counters;
    counters.layerCounter = 3;
    counters.kindCounters[15] = 9;
    StreamFile file;
    ASSERT_EQ(counters.Write(file.OpenWrite()), 1);
    Bytes expected;
    PutId(expected, "oord");
    // The body size 72 is 4 for the layer counter, 4 for the count and 16 four-byte kind counters.
    Put32(expected, 72);
    Put32(expected, 3);
    Put32(expected, 16);
    // Kind counters start at 1, and only counter 15 was set to 9.
    for (int i = 0; i < 15; i++)
        Put32(expected, 1);
    Put32(expected, 9);
    EXPECT_EQ(file.Contents(), expected);

    struct Case
    {
        int32_t count;
        int values;  // counters stored in the chunk
        int32_t last;    // expected counter 15
        int32_t fifth;   // expected counter 4
    } cases[] = {{20, 20, 116, 105}, {16, 16, 116, 105}, {3, 3, 0, 0}, {-4, 0, 0, 0}, {16, 8, 0, 105}};
    for (const Case& c : cases) {
        Bytes chunk;
        PutId(chunk, "oord");
        // The body size covers the layer counter, the count and the stored values.
        Put32(chunk, 8 + 4 * c.values);
        Put32(chunk, 7);
        Put32(chunk, uint32_t(c.count));
        for (int i = 0; i < c.values; i++)
            Put32(chunk, 101 + i);
        // A guard after the record: reading must stop at the 16 counters it holds.
        struct
        {
            kglNameCounters counters;
            int32_t guard = 0x5A5A5A5A;
        } held;
        kglStream* s = file.OpenRead(chunk);
        kglChunk opened;
        ASSERT_EQ(opened.BeginRead(s), 1);
        // Read answers 1 in every case, including the short and over-long ones.
        EXPECT_EQ(held.counters.Read(s), 1) << c.count;
        opened.EndRead(s);
        EXPECT_EQ(held.counters.layerCounter, 7);
        EXPECT_EQ(held.counters.kindCounters[15], c.last) << c.count;
        EXPECT_EQ(held.counters.kindCounters[4], c.fifth) << c.count;
        // The guard proves that a count of 20 wrote nothing past the 16 counters.
        EXPECT_EQ(held.guard, 0x5A5A5A5A);
        held.counters.Reset();
        // Reset puts every kind counter back to 1.
        EXPECT_EQ(held.counters.kindCounters[15], 1);
    }
}

TEST(Units, FixedUnitTable)
{
    struct Case
    {
        int32_t unit;
        const char16_t* name;
        double factor;
    } cases[] = {
        {UNIT_METRE, u"m", 1.0},         {UNIT_INCH, u"in", 0.0254},     {UNIT_MILLIMETRE, u"mm", 0.001},
        {UNIT_FOOT, u"ft", 0.3048},      {UNIT_MILE, u"mi", 1609.344},   {UNIT_KILOMETRE, u"km", 1000.0},
        {UNIT_MIL, u"mil", 2.54e-5},     {UNIT_MICROMETRE, u"um", 1e-6}, {UNIT_CENTIMETRE, u"cm", 0.01},
        {UNIT_MICROINCH, u"uin", 2.54e-8}, {11, u"", 1.0},              {-7, u"", 1.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kglString(kglUnitName(c.unit)), kglString(c.name)) << c.unit;
        EXPECT_DOUBLE_EQ(kglUnitFactor(c.unit), c.factor) << c.unit;
    }
}

TEST(Colors, FromSettingsIntegers)
{
    // The low byte is red: 0xCDBEB4 gives red 0xB4 = 180, green 0xBE = 190 and blue 0xCD = 205.
    EXPECT_EQ(kglColorFromRGB(0xCDBEB4), kglVector4(180 / 255.0, 190 / 255.0, 205 / 255.0, 1));
    EXPECT_EQ(kglColorFromRGB(0x0000FF), kglVector4(1, 0, 0, 1));
    kglWorldColors colors;
    EXPECT_EQ(colors.color5, kglColorFromRGB(0xCDBEB4));
    // The dark colour is each channel of color5 scaled by 0.7, with alpha kept at 1.
    EXPECT_EQ(colors.darkColor5, kglVector4(180 / 255.0 * 0.7, 190 / 255.0 * 0.7, 205 / 255.0 * 0.7, 1));
    EXPECT_EQ(colors.color10, kglVector4(1, 1, 0, 1));
    EXPECT_EQ(colors.overlayPointSize[1], 4.0);
}
