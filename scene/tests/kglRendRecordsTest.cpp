// Renderer records: the hex text form of byte blocks with its hostile inputs and the defaults of
// the preview and job records.
#include "scene/kglRendRecords.h"

#include "scene/kglBinaryData.h"
#include "scene/kglShaderList.h"
#include "scene/tests/AllocationCount.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Fills the buffer with '#' so any byte the conversion leaves unwritten shows in the result, and a
// failed conversion maps to "(short)".
std::string HexOf(const kglBinaryData& block, size_t bufferSize)
{
    std::vector<char> text(bufferSize + 1, '#');
    text[0] = 'x';
    text[1] = ' ';
    if (!block.ToHexText(text.data(), bufferSize))
        return "(short)";
    return text.data();
}

TEST(kglBinaryDataHex, WritesSizeAndUpperCaseDigitsWhenTheBufferHoldsThem)
{
    kglBinaryData block;
    const uint8_t bytes[] = {0x01, 0xAB, 0xFF};
    block.SetData(3, bytes);
    // "x 3 01ABFF" is ten characters, so it fits in 11 with its terminator but not in 10; the
    // empty block's "x 0 " needs 5.
    EXPECT_EQ(HexOf(block, 11), "x 3 01ABFF");
    EXPECT_EQ(HexOf(block, 10), "(short)");
    EXPECT_EQ(HexOf(kglBinaryData{}, 5), "x 0 ");
    EXPECT_EQ(HexOf(kglBinaryData{}, 4), "(short)");
}

TEST(kglBinaryDataHex, MegabyteRoundTrip)
{
    std::vector<uint8_t> bytes(1 << 20);
    for (size_t i = 0; i < bytes.size(); i++)
        bytes[i] = uint8_t(i * 131 + (i >> 9));
    kglBinaryData block, back;
    block.SetData(uint32_t(bytes.size()), bytes.data());
    // Two hex digits for each byte, plus room for the prefix, the count and the terminator.
    std::vector<char> text(2 * bytes.size() + 16);
    text[0] = 'x';
    text[1] = ' ';
    ASSERT_EQ(block.ToHexText(text.data(), text.size()), 1);
    ASSERT_EQ(back.FromHexText(text.data()), 1);
    ASSERT_EQ(back.GetSize(), bytes.size());
    EXPECT_EQ(std::vector<uint8_t>(back.GetData(), back.GetData() + back.GetSize()), bytes);
}

TEST(kglBinaryDataHex, ReadsEitherCase)
{
    kglBinaryData block;
    ASSERT_EQ(block.FromHexText("x 3 01abFf"), 1);
    ASSERT_EQ(block.GetSize(), 3u);
    EXPECT_EQ(block.GetData()[1], 0xAB);
    EXPECT_EQ(block.GetData()[2], 0xFF);
    EXPECT_EQ(block.FromHexText("x 0 "), 1);
    EXPECT_EQ(block.GetSize(), 0u);
}

TEST(kglBinaryDataHex, BadTextAnswersZeroAndLeavesTheBlockEmpty)
{
    // The texts cover too few digits, a non-hex digit, a non-numeric count, a missing count or
    // missing data, a negative count and a count that overflows.
    for (const char* text : {"x 3 01AB", "x 2 0G1A", "x abc", "x ", "x", "", "x 3", "x -1 00", "x 99999999999 00"}) {
        kglBinaryData block;
        const uint8_t old[] = {7};
        block.SetData(1, old);
        EXPECT_EQ(block.FromHexText(text), 0) << text;
        EXPECT_EQ(block.GetSize(), 0u) << text;
        // The byte the block held before must be gone, not kept as it was.
        EXPECT_EQ(block.GetData(), nullptr) << text;
    }
}

TEST(kglBinaryDataHex, HugeCountInShortTextAllocatesNothing)
{
    kglBinaryData block;
    int answer = -1;
    // Two digits cannot cover 4000000000 bytes, so the count must be rejected before any buffer is
    // allocated.
    long allocations = AllocationsDuring([&] { answer = block.FromHexText("x 4000000000 00"); });
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(block.GetSize(), 0u);
}

TEST(kglRendRecords, PreviewResetKeepsItsListAndObjectAndEmptiesTheList)
{
    kglShaderList shaders;
    shaders.GetOrAdd(4);
    kglRend_PreviewInfo preview;
    EXPECT_EQ(preview.objectShaders, nullptr);
    EXPECT_EQ(preview.previewObject, nullptr);
    preview.objectShaders = &shaders;
    // Any non-null address shows whether the pointer survives Reset.
    preview.previewObject = reinterpret_cast<kglNode*>(&shaders);
    preview.width = 7;
    preview.renderPreset = 3;
    preview.zoom = 9;
    preview.background = {0.753, 0.753, 0.753, 1};
    // Reset brings the sizes, camera, light and background back to their defaults, keeps both
    // pointers, and empties the list they point to.
    preview.Reset();
    EXPECT_EQ(preview.width, 100);
    EXPECT_EQ(preview.height, 100);
    EXPECT_EQ(preview.renderPreset, -4);
    EXPECT_EQ(preview.zoom, 2.5);
    EXPECT_EQ(preview.cameraFrom, kglVector4(2, -3, 2, 1));
    EXPECT_EQ(preview.lightFrom, kglVector4(-0.75, -1, 0.5, 1));
    EXPECT_EQ(preview.background, kglVector4(0, 0, 0, 1));
    EXPECT_EQ(preview.objectShaders, &shaders);
    EXPECT_EQ(preview.previewObject, reinterpret_cast<kglNode*>(&shaders));
    EXPECT_EQ(shaders.infos.GetCount(), 0u);
}

TEST(kglRendRecords, NewJobAndSceneDataStartAtTheirDefaultsWithNothingUnset)
{
    kglRend_JobInfo job;
    EXPECT_EQ(job.flags, 1);
    EXPECT_EQ(job.mode, -2);
    EXPECT_EQ(job.width, 200);
    EXPECT_EQ(job.height, 200);
    EXPECT_EQ(job.dpi, 72);
    EXPECT_EQ(job.pixelAspect, 1.0);
    // Both words start at zero, and every pointer and list starts null or empty, so nothing is
    // left unset.
    EXPECT_EQ(job.word1, 0);
    EXPECT_EQ(job.word2, 0);
    EXPECT_EQ(job.world, nullptr);
    EXPECT_EQ(job.scene, nullptr);
    EXPECT_EQ(job.leafKinds.GetCount(), 0u);
    for (kglShaderList* list : job.rendererData)
        EXPECT_EQ(list, nullptr);
    kglRend_SceneData scene;
    EXPECT_EQ(scene.world, nullptr);
    for (kglShaderList* list : scene.lists)
        EXPECT_EQ(list, nullptr);
}

}  // namespace
