// Render job files, the model names a job may load and the names its errors show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "UI/App/cmdline/AppRenderJob.h"
#include "core/tests/kglTestFolder.h"

namespace {

TEST(RenderJob, TheRenderSectionGivesTheJobAndNonNumbersGiveZero)
{
    kglTestFolder folder;
    // CRLF endings and a non-numeric Anim check that a bad number reads as 0, and the absent
    // FrameRate shows that a missing key also gives 0.
    kglTestFolder::Write(folder / "job.ini",
                         "[RENDER]\r\nInput=C:\\m\\car.ord\r\nOutput=out.png\r\nCamera=2\r\nAnim=x\r\nFrameEnd=30\r\n");
    AppRenderJob job;
    ASSERT_EQ(AppReadRenderJob(kglString(kglUtf8ToUtf16(folder / "job.ini").c_str()).GetBuffer(), job), 1);
    EXPECT_EQ(job.input.ToUtf8(), "C:\\m\\car.ord");
    EXPECT_EQ(job.output.ToUtf8(), "out.png");
    EXPECT_EQ(job.camera, 2);
    EXPECT_EQ(job.anim, 0);
    EXPECT_EQ(job.frameEnd, 30);
    EXPECT_EQ(job.frameRate, 0);

    // A missing job file fails the open check and returns 0.
    EXPECT_EQ(AppReadRenderJob(kglString(kglUtf8ToUtf16(folder / "none.ini").c_str()).GetBuffer(), job), 0);
}

TEST(RenderJob, AnOverlongInputIsCutToTheLimit)
{
    kglTestFolder folder;
    // The value is far longer than the 1024-character buffer, so the read keeps exactly 1024.
    kglTestFolder::Write(folder / "job.ini", "[RENDER]\nInput=" + std::string(3000, 'a') + "\n");
    AppRenderJob job;
    ASSERT_EQ(AppReadRenderJob(kglString(kglUtf8ToUtf16(folder / "job.ini").c_str()).GetBuffer(), job), 1);
    EXPECT_EQ(job.input.GetLength(), 1024u);
}

TEST(RenderJob, ModelNamesAndShortNames)
{
    for (const char16_t* name : {u"a.ord", u"B.QMM", u"c.d.qm"})
        EXPECT_TRUE(AppIsModelFileName(kglString(name))) << kglString(name).ToUtf8();
    // A dot is required and the whole extension must match, so "ord" and "a.ordx" are not models.
    for (const char16_t* name : {u"a.x_t", u"ord", u"a.ordx", u""})
        EXPECT_FALSE(AppIsModelFileName(kglString(name))) << kglString(name).ToUtf8();

    // 40 characters exceed 32, so the result is "..." followed by the last 29.
    const kglString forty(u"C:\\models\\0123456789abcdefghij\\car-4.ord");
    ASSERT_EQ(forty.GetLength(), 40u);
    EXPECT_EQ(AppShortJobName(forty).ToUtf8(), "...123456789abcdefghij\\car-4.ord");
    EXPECT_EQ(AppShortJobName(kglString(u"short.ord")).ToUtf8(), "short.ord");
}

// The names taken so far, as bases without extension.
struct Taken {
    // Holds bases without extension, matching what AppRenderJobOutput passes to its exists
    // callback.
    std::vector<std::string> bases;
    bool operator()(const kglString& base) const
    {
        return std::find(bases.begin(), bases.end(), base.ToUtf8()) != bases.end();
    }
};

TEST(RenderJob, AnImageTakesTheFirstFreeNumberedNameAndAnAnimationItsOutput)
{
    // Every base from car to car_999 is taken, to check that the counter stops at 999 and returns
    // that last name.
    std::vector<std::string> all{"C:\\r\\car"};
    for (int i = 1; i <= 999; ++i) {
        char name[32];
        snprintf(name, sizeof(name), "C:\\r\\car_%03d", i);
        all.push_back(name);
    }
    // A free base keeps the output, taken names move to the first free number, an output without
    // extension gets a bare number, and an animation ignores taken names.
    const struct {
        const char16_t* output;
        std::vector<std::string> taken;
        int anim;
        const char* expected;
    } cases[] = {
        {u"C:\\r\\car.png", {}, 0, "C:\\r\\car.png"},
        {u"C:\\r\\car.png", {"C:\\r\\car", "C:\\r\\car_001"}, 0, "C:\\r\\car_002.png"},
        {u"C:\\r\\car", {"C:\\r\\car"}, 0, "C:\\r\\car_001"},
        {u"C:\\r\\car.png", all, 0, "C:\\r\\car_999.png"},
        {u"C:\\r\\car.png", {"C:\\r\\car"}, 1, "C:\\r\\car.png"},
    };
    for (const auto& c : cases) {
        AppRenderJob job;
        job.output = kglString(c.output);
        job.anim = c.anim;
        EXPECT_EQ(AppRenderJobOutput(job, Taken{c.taken}).ToUtf8(), c.expected) << c.expected;
    }
}

}  // namespace
