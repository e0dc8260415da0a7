// The point-cloud importer: number scanning, lines of any length and line breaks, and what an
// import adds to the world.
#include "scene/FF_PointCloud.h"

#include "core/tests/DebugLogCapture.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafPointList.h"
#include "scene/kglWorld.h"
#include "scene/testing/kglTestLeafKinds.h"
#include "scene/testing/kglTestPointMesh.h"
#include "scene/tests/StreamFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Calls kglReadNextDouble until it returns 0, and each call moves text past what it read. The
// check after the loop expects the final, failing call to store 0 in value, which is not set
// before the first call.
std::vector<double> ScanAll(const char* text) {
    std::vector<double> numbers;
    double value;
    while (kglReadNextDouble(&value, &text)) numbers.push_back(value);
    EXPECT_EQ(value, 0.0);
    return numbers;
}

// Writes the text to a temporary file and collects what kglStreamLineReader::Next hands back, one
// entry per call, until Next returns false.
std::vector<std::string> ReadLines(const std::string& text) {
    StreamFile file;
    kglStream* stream = file.OpenRead(Bytes(text.begin(), text.end()));
    kglStreamLineReader reader(stream);
    std::vector<std::string> lines;
    for (std::string line; reader.Next(line);) lines.push_back(line);
    return lines;
}

}  // namespace

// Worked cases: "1.2.3" yields 1.2 and then 0.3, because the second dot starts a new number. D
// works like e as an exponent letter. A sign with no digit after it, as in "-x3", is dropped, so
// the 3 comes out positive. In "--5" only the sign next to the digit counts.
TEST(PointCloudScan, NumberForms) {
    struct Case {
        const char* text;
        std::vector<double> numbers;
    } cases[] = {
        {"1, 2 3", {1, 2, 3}},
        {"x=1.5e2 y=-.5 z=+7", {150, -0.5, 7}},
        {"1.2.3 4 5", {1.2, 0.3, 4, 5}},
        {"1.5D2, 2e1, -x3", {150, 20, 3}},
        {"5 5. .5 -5.25", {5, 5, 0.5, -5.25}},
        {"+ - . +. -.x", {}},
        {"--5 ++.5", {-5, 0.5}},
        {"2e 3E+ 4d-1", {2, 3, 0.4}},  // an exponent needs digits, else the letter ends the number
        {"7e-2x1", {0.07, 1}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ScanAll(c.text), c.numbers) << c.text;
}

// "ab" is skipped and the scan stops at ';', so position is left on the first character after the
// exponent. A found number returns 1.
TEST(PointCloudScan, PositionMovesPastTheNumberOnly) {
    const char* text = "ab-12.5e1;rest";
    const char* position = text;
    double value = -1;
    ASSERT_EQ(kglReadNextDouble(&value, &position), 1);
    EXPECT_EQ(value, -125.0);
    EXPECT_STREQ(position, ";rest");
}

// longLine is 400 characters and huge is 100000, so lines longer than any fixed buffer must come
// back whole. The cases show that \r and \n each end a line on their own: "\r\n" gives an extra
// empty line, a final break adds no trailing line, and a last line with no break is still
// returned.
TEST(PointCloudLines, AnyBreakAnyLength) {
    std::string longLine = std::string(395, 'a') + "1 2 3";
    std::string huge(100000, '7');
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"1 2 3\n4 5 60", {"1 2 3", "4 5 60"}},
        {"1 2 3\r\n4 5 6\r\n", {"1 2 3", "", "4 5 6", ""}},
        {"a\rb", {"a", "b"}},
        {"\n\n", {"", ""}},
        {"", {}},
        {longLine, {longLine}},
        {huge + "\nx", {huge, "x"}},
    };
    // Only the first 40 characters go into the message, so a failure on the 100000-character case
    // stays readable.
    for (const Case& c : cases) EXPECT_EQ(ReadLines(c.text), c.lines) << c.text.substr(0, 40);
}

namespace {

// Registers the leaf kinds, including the point mesh. The world is reset at the start and at the
// end so no leaves or layers carry over between tests.
class PointCloudImport : public ::testing::Test {
protected:
    PointCloudImport() {
        kglInitTestLeafKindsWithPointMesh();
        world.Reset();
    }
    ~PointCloudImport() override { world.Reset(); }

    // The root group and the stream pass through Do as uintptr_t values. The answer, 1 or 0, comes
    // back as an int.
    int Import(const std::string& text) {
        StreamFile file;
        kglStream* stream = file.OpenRead(Bytes(text.begin(), text.end()));
        return int(
            FF_PointCloud().Do(FF_OP_IMPORT, uintptr_t(world.GetRootGroup()), uintptr_t(stream)));
    }
    // Copies the points of the root's child at index child, taken from that leaf's point list.
    std::vector<kglVector4> Points(uint32_t child) {
        auto* leaf = dynamic_cast<kglLeaf*>(world.GetRootGroup()->children[child]);
        kglFastMesh<kglVector4>* list = kglLeafPointList(leaf);
        return std::vector<kglVector4>(list->begin(), list->end());
    }

    kglWorld world;
};

}  // namespace

// Six lines give four points. "1 2" has too few numbers, and the empty lines, including those from
// "\r\n", give none. The line with 395 letters before "1 2 3" still counts. Each point gets 1 as
// its fourth component.
TEST_F(PointCloudImport, OnePointPerLineOfThreeNumbers) {
    std::string text =
        "1, 2 3\r\nx=1.5e2 y=-.5 z=+7\n1 2\n\n" + std::string(395, 'a') + "1 2 3\r\n4 5 60";
    ASSERT_EQ(Import(text), 1);
    ASSERT_EQ(world.GetRootGroup()->children.GetCount(), 1u);
    EXPECT_EQ(Points(0), (std::vector<kglVector4>{
                             {1, 2, 3, 1}, {150, -0.5, 7, 1}, {1, 2, 3, 1}, {4, 5, 60, 1}}));
    auto* leaf = dynamic_cast<kglLeaf*>(world.GetRootGroup()->children[0]);
    EXPECT_TRUE(leaf->leafFlags & LEAF_FLAG_CHANGED);
    ASSERT_EQ(world.GetLayerCount(), 1);
    EXPECT_EQ(world.GetLayer(0)->name, kglString(u"Default Layer"));
    EXPECT_EQ(world.currentLayer, world.GetLayer(0));
}

// Each import adds a leaf and a layer named "Default Layer". With bit 0x1 in loadFlags the third
// import adds its leaf but no layer.
TEST_F(PointCloudImport, EveryImportBringsItsOwnLayerUnlessToldNotTo) {
    ASSERT_EQ(Import("1 2 3"), 1);
    ASSERT_EQ(Import("4 5 6"), 1);
    ASSERT_EQ(world.GetLayerCount(), 2);
    EXPECT_EQ(world.GetLayer(1)->name, kglString(u"Default Layer"));
    world.loadFlags = 0x1;
    ASSERT_EQ(Import("7 8 9"), 1);
    EXPECT_EQ(world.GetLayerCount(), 2);
    EXPECT_EQ(world.GetRootGroup()->children.GetCount(), 3u);
}

// Neither text holds a line with three numbers, so both imports return 0, leave no leaf or layer,
// and log the error. A null group and stream also return 0.
TEST_F(PointCloudImport, AFileWithoutPointsAddsNothingAndFails) {
    DebugLogCapture log;
    EXPECT_EQ(Import("1 2\nno numbers\n"), 0);
    EXPECT_EQ(Import(""), 0);
    EXPECT_EQ(world.GetRootGroup()->children.GetCount(), 0u);
    EXPECT_EQ(world.GetLayerCount(), 0);
    EXPECT_NE(log.Read().find("[FF_Native] *** Error ***"), std::string::npos);
    EXPECT_EQ(FF_PointCloud().Do(FF_OP_IMPORT, 0, 0), 0u);
}
