// Memory hooks: the reallocation policy, zero-filled growth, blocks freed by the allocator that
// made them; the byte and word utilities; remapping and snapping of values.
#include "core/kglMem.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

TEST(kglMem, ResizePolicy)
{
    struct Case {
        size_t from, to;
        bool moves;
    };
    const Case cases[] = {
        {100, 50, true},      // a small block that shrinks gives its memory back
        {8192, 5000, false},  // shrinking within the last page stays in place
        {20000, 5000, true},  // a large block shrinking by whole pages moves
        {5000, 4500, false},
        {5000, 4096, true},
    };
    for (const Case& c : cases) {
        auto* data = static_cast<uint8_t*>(nullptr);
        ASSERT_EQ(kglMemResize(&data, c.from, 0), 1);
        for (size_t i = 0; i < c.from; ++i)
            data[i] = uint8_t(i * 7);
        uint8_t* before = data;
        ASSERT_EQ(kglMemResize(&data, c.to, 0), 1);
        // AddressSanitizer's realloc always moves, so only the moves the policy makes are checked there.
        if (c.moves || !kSanitized) {
            EXPECT_EQ(data != before, c.moves) << c.from << " -> " << c.to;
        }
        EXPECT_EQ(kglMemBlockSize(data), c.to);
        bool same = true;
        for (size_t i = 0; i < c.to; ++i)
            same &= data[i] == uint8_t(i * 7);
        EXPECT_TRUE(same);
        kglMemFree(&data);
        EXPECT_EQ(data, nullptr);
    }
}

TEST(kglMem, ZeroFilledGrowthAndNullPointers)
{
    uint32_t* data = nullptr;
    EXPECT_EQ(kglMemResize(&data, 0, 0), 1);
    EXPECT_EQ(data, nullptr);
    ASSERT_EQ(kglMemResize(&data, 16, KGL_MEM_ZERO), 1);
    EXPECT_EQ(data[0] | data[1] | data[2] | data[3], 0u);
    kglMemFillDwords(data, 0xDEADBEEF, 4);
    ASSERT_EQ(kglMemResize(&data, 10000, KGL_MEM_ZERO), 1);
    EXPECT_EQ(data[3], 0xDEADBEEFu);
    bool zeros = true;
    for (size_t i = 4; i < 2500; ++i)
        zeros &= data[i] == 0;
    EXPECT_TRUE(zeros);
    kglMemFree(&data);
    kglMemFree(&data);
    EXPECT_EQ(kglMemBlockRealloc(nullptr, 8, 0), nullptr);
}

// Another deliverable's hook table, standing in for a plug-in's allocator.
int foreignReallocs = 0, foreignFrees = 0;
void* ForeignRealloc(void* block, size_t size)
{
    ++foreignReallocs;
    return kglMemRealloc(block, size);
}
void ForeignRelease(void* block)
{
    ++foreignFrees;
    kglMemRelease(block);
}
const kglMemHooks foreignHooks = {kglMemExpand, ForeignRealloc, kglMemSizeOf, ForeignRelease};

TEST(kglMem, BlocksGoBackToTheirOwnAllocator)
{
    void* data = kglMemNewBlock(0, 64);
    ASSERT_NE(data, nullptr);
    // The table pointer is the header's second word; a block of another deliverable carries its own.
    reinterpret_cast<const kglMemHooks**>(data)[-1] = &foreignHooks;
    ASSERT_EQ(kglMemResize(&data, 32, 0), 1);
    EXPECT_EQ(foreignReallocs, 1);
    kglMemFree(&data);
    EXPECT_EQ(foreignFrees, 1);
    EXPECT_EQ(kglMemGetHooks()->release, kglMemRelease);
}

TEST(kglMem, Utilities)
{
    uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    kglMemMove(bytes + 2, bytes, 6);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 8), (std::vector<uint8_t>{1, 2, 1, 2, 3, 4, 5, 6}));
    kglMemFill(bytes, 9, 3);
    EXPECT_EQ(bytes[2], 9);
    kglMemZero(bytes, 8);
    EXPECT_EQ(kglMemEqual(bytes, "\0\0\0\0\0\0\0\0", 8), 1);
    uint32_t words[4] = {5, 6, 7, 6};
    EXPECT_EQ(kglFindDword(words, 4, 6), words + 1);
    EXPECT_EQ(kglFindDword(words, 4, 9), nullptr);
    uint32_t copy[4];
    kglMemMoveDwords(copy, words, 4);
    EXPECT_EQ(kglMemEqualDwords(copy, words, 4), 1);
    EXPECT_LT(kglMemCompare("ab", "ac", 2), 0);
    int a, b;
    void* pointers[] = {&a, &b};
    EXPECT_EQ(kglFindPointer(pointers, 2, &b), pointers + 1);
    EXPECT_EQ(kglFindPointer(pointers, 1, &b), nullptr);
}

TEST(kglMem, RemapAndSnap)
{
    struct Case {
        std::vector<double> values;
        double a, b;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {{2, 3, 6}, 0, 1, {0, 0.25, 1}},
        {{0.1, 0.2, 0.5}, 1, 2, {1, 1.25, 2}},
        {{5, 5, 5}, 1, 2, {1, 1, 1}},
        {{5, 7, 5}, 1, 2, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        std::vector<double> values = c.values;
        EXPECT_EQ(kglRemapValues(values.data(), int(values.size()), c.a, c.b), 1);
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_DOUBLE_EQ(values[i], c.expected[i]);
    }
    EXPECT_EQ(kglRemapValues(nullptr, 3, 0, 1), 1);

    std::vector<double> values = {0.24, 0.26, -0.74, 1.0};
    kglSnapValues(values.data(), 4, -0.5);
    EXPECT_EQ(values, (std::vector<double>{0, 0.5, -0.5, 1.0}));
    kglSnapValues(values.data(), 4, 1e-13);
    EXPECT_EQ(values[1], 0.5);
}

} // namespace
