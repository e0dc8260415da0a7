// The text cache: one copy per id, missing ids never cached, long texts cut, a full cache.
#include "UI/App/shell/kglTextCache.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "scene/kglTextTable.h"

namespace {

// The resource module's texts; every id from 1 to 5000 has one, 0 and 6000 have none.
std::map<uint32_t, std::u16string> moduleTexts;
// How many times FakeSource has been called, which shows whether the cache read the source again.
int reads = 0;

// Copies at most size - 1 characters, ends them with a null and returns how many were copied; an
// id with no text returns 0.
int FakeSource(uint32_t id, char16_t* buffer, int size) {
    reads++;
    std::u16string text;
    if (auto it = moduleTexts.find(id); it != moduleTexts.end()) text = it->second;
    else if (id >= 1 && id <= 5000) text = u"text " + std::u16string(1, char16_t('0' + id % 10));
    int n = std::min(int(text.size()), size - 1);
    std::copy_n(text.data(), n, buffer);
    buffer[n] = 0;
    return n;
}

class TextCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        reads = 0;
        // Id 77's 300 characters are longer than the cache keeps, and the long-text test expects
        // 255 of them back.
        moduleTexts = {{1322, u"Ordalis"}, {77, std::u16string(300, u'x')}};
    }
    kglTextCache cache{&FakeSource};
};

}  // namespace

TEST_F(TextCacheTest, TheSameIdGivesTheSamePointerAndIsReadOnce) {
    const char16_t* first = cache.Load(1322);
    EXPECT_EQ(std::u16string(first), u"Ordalis");
    EXPECT_EQ(cache.Load(1322), first);
    EXPECT_EQ(reads, 1);
}

// An empty text is not stored, so each load of 6000 reads the source again and the count stays 0.
TEST_F(TextCacheTest, AMissingIdIsEmptyAndTriedAgainEachTime) {
    EXPECT_EQ(std::u16string(cache.Load(6000)), u"");
    EXPECT_EQ(std::u16string(cache.Load(6000)), u"");
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(cache.GetCount(), 0);
}

TEST_F(TextCacheTest, ALongTextKeepsItsFirst255Characters) {
    EXPECT_EQ(std::u16string(cache.Load(77)), std::u16string(255, u'x'));
}

// The cache is full at 4000 texts. A new id then gives an empty text without being stored, and
// texts loaded earlier keep the same pointers.
TEST_F(TextCacheTest, AFullCacheAnswersEmptyForNewIdsAndKeepsTheOldOnes) {
    const char16_t* first = cache.Load(1);
    for (uint32_t id = 2; id <= 4000; id++) cache.Load(id);
    ASSERT_EQ(cache.GetCount(), 4000);
    EXPECT_EQ(std::u16string(cache.Load(4001)), u"");
    EXPECT_EQ(cache.Load(1), first);
    EXPECT_EQ(std::u16string(cache.Load(4000)), u"text 0");
}

// Once installed, kglLoadString answers from the cache. kglFreeStrings empties the cache, so the
// next load reads the source again.
TEST(TextCacheInstall, TheNativeLoaderAnswersFromTheCacheUntilTheTextsAreFreed) {
    kglInstallTextCache(&FakeSource);
    moduleTexts = {{1322, u"Ordalis"}};
    reads = 0;
    const char16_t* text = kglLoadString(1322);
    EXPECT_EQ(std::u16string(text), u"Ordalis");
    EXPECT_EQ(kglLoadString(1322), text);
    EXPECT_EQ(reads, 1);
    kglFreeStrings();
    EXPECT_EQ(std::u16string(kglLoadString(1322)), u"Ordalis");
    EXPECT_EQ(reads, 2);
    kglFreeStrings();
    // Removes the loader so that later tests do not call into this test's source.
    kglSetTextLoader(nullptr);
}
