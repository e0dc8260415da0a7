// The DXF tokenizer and the walk over sections and tables: line ends, value lines, comments,
// binary pairs, the failure states, and layers made from the LAYER table.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "PlugIns/Dxf/testing/DxfTestImport.h"
#include "core/kglStream.h"
#include "scene/kglLayer.h"
#include "scene/kglLeaf.h"

namespace {

// Each test gets one importer, t; tests that import several files in a loop either reuse t or
// build a fresh DxfTestImport for each round.
class DxfReaderTest : public ::testing::Test {
protected:
    DxfTestImport t;
};

// The layer of that name in the world, or null.
kglLayer* Layer(kglWorld& world, const char* name)
{
    // A linear search over the world's layers by their UTF-8 name, taking the first match; tests
    // check the null it returns for a missing name with ASSERT_NE before using the layer.
    for (int i = 0; i < world.GetLayerCount(); i++)
        if (world.GetLayer(uint32_t(i))->name.ToUtf8() == name)
            return world.GetLayer(uint32_t(i));
    return nullptr;
}

// One LINE from (0, 0, 0) to (1, 0, 0) whose group code 8 carries the given layer name, wrapped by
// DxfEntities into a whole file; the progress test below cuts off the first two and last two pairs
// to keep only the LINE's eight.
DxfPairs LineOnLayer(const std::string& layer)
{
    return DxfEntities({{0, "LINE"}, {8, layer}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "1"}, {21, "0"}, {31, "0"}});
}

// The layer value "  abc   def  ghi " must come back trimmed at both ends, with each run of spaces
// inside it reduced to one: "abc def ghi".
TEST_F(DxfReaderTest, ValueLinesJoinTheirWordsWithEitherLineEnd)
{
    for (const char* eol : {"\r\n", "\n"}) {
        // Names the round by its line end, so a failure shows which of the two endings broke the
        // value line.
        SCOPED_TRACE(eol[0] == '\r' ? "CR LF" : "LF");
        ASSERT_EQ(1, t.Import(DxfAscii(LineOnLayer("  abc   def  ghi "), eol)));
        ASSERT_EQ(1u, t.ChildCount());
        EXPECT_EQ("abc def ghi", DxfTestImport::LayerName(t.Leaf(0)));
    }
}

// An empty value line and a line of four spaces must both give an empty layer name, never the text
// of the value line read before it.
TEST_F(DxfReaderTest, EmptyAndSpacesOnlyValuesAreEmptyNotThePreviousValue)
{
    for (const char* eol : {"\r\n", "\n"})
        for (const char* layer : {"", "    "}) {
            // A fresh importer per round keeps the four imports (two line ends times two values)
            // apart.
            DxfTestImport fresh;
            ASSERT_EQ(1, fresh.Import(DxfAscii(LineOnLayer(layer), eol)));
            ASSERT_EQ(1u, fresh.ChildCount());
            EXPECT_EQ("", DxfTestImport::LayerName(fresh.Leaf(0)));
        }
}

// Group code 999 marks a comment and its value is skipped, even when that value is "LINE" or "0";
// a line that is not a number where a code is due is passed over too.
TEST_F(DxfReaderTest, CommentsAndLinesThatAreNoGroupCodeArePassedOver)
{
    std::string text = DxfAscii({{999, "made by hand"}, {0, "SECTION"}, {2, "ENTITIES"}, {999, "LINE"}});
    // A line that no group code can be read from, placed between two pairs.
    text += "not a code\n";
    text += DxfAscii({{0, "LINE"}, {8, "L"}, {999, "0"}, {11, "2"}, {0, "ENDSEC"}, {0, "EOF"}});
    ASSERT_EQ(1, t.Import(text));
    ASSERT_EQ(1u, t.ChildCount());
    // The LINE's second point must still get x = 2 from code 11, which comes after the comment
    // inside the entity, so the comment did not end the LINE.
    EXPECT_EQ(2.0, DxfTestImport::Curve(t.Leaf(0))->mshPoints[1].x);
}

// codeBytes is the width of each group code in the binary file (1 or 2), and Open must report it
// in reader.binary; pairs is what ReadPair must hand back, numbers included, as text.
struct BinaryCase {
    int codeBytes;
    DxfPairs pairs;
};

TEST_F(DxfReaderTest, BinaryPairsGiveTheirNumbersAsText)
{
    // The one-byte case expects code 90 to come back as the string "text". The two-byte case
    // expects an integer for code 90, and also carries codes 290 and 310. Neither case ends with
    // an EOF pair.
    const BinaryCase cases[] = {
        {1, {{0, "SECTION"}, {62, "-7"}, {210, "0.25"}, {90, "text"}, {1, "text"}}},
        {2, {{0, "SECTION"}, {62, "-7"}, {210, "0.25"}, {90, "-70000"}, {290, "1"}, {310, "00FF10"}, {1, "text"}}},
    };
    for (const BinaryCase& c : cases) {
        SCOPED_TRACE(c.codeBytes);
        std::string path = t.folder + "pairs.dxf";
        // The binary bytes go to a real file so that the reader reads them through a kglStream,
        // the same way an import does.
        std::ofstream(path, std::ios::binary) << DxfBinary(c.pairs, c.codeBytes);
        kglStream* stream = kglStreamOpen(kglUtf8ToUtf16(path).c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING, 1, 0);
        ASSERT_NE(nullptr, stream);
        // Open looks at the start of the stream; reader.binary is the code width for binary files
        // and 0 for ASCII, as the broken-sentinel test shows.
        t.reader.Open(stream);
        EXPECT_EQ(c.codeBytes, t.reader.binary);
        int code, empty = -1;
        char value[256];
        for (const auto& [expectedCode, expectedValue] : c.pairs) {
            // ReadPair returns 1 for each pair and fills code and value; value is a 256-byte
            // buffer, large enough for every value in these cases.
            ASSERT_EQ(1, t.reader.ReadPair(&code, value, &empty));
            EXPECT_EQ(expectedCode, code);
            EXPECT_EQ(expectedValue, value);
        }
        // With no EOF pair, the read after the last pair returns 0 and leaves the state
        // DXF_STATE_DATA_ENDED.
        EXPECT_EQ(0, t.reader.ReadPair(&code, value, &empty));
        EXPECT_EQ(DXF_STATE_DATA_ENDED, t.reader.state);
        // The stream is closed each round because the next round writes pairs.dxf again.
        kglStreamClose(stream);
    }
}

TEST_F(DxfReaderTest, ABrokenSentinelIsReadAsAscii)
{
    std::string bytes = DxfBinary({});
    // Changing byte 20 of the binary sentinel stops Open from taking the file as binary; the ASCII
    // LINE that follows the added newline must still import.
    bytes[20] = 'x';
    bytes += "\n" + DxfAscii(LineOnLayer("A"));
    // The sentinel's lines are no group codes and are passed over; the rest reads as ASCII.
    ASSERT_EQ(1, t.Import(bytes));
    EXPECT_EQ(0, t.reader.binary);
    EXPECT_EQ(1u, t.ChildCount());
}

// name labels the case in SCOPED_TRACE, and state is the value reader.state must hold after the
// import fails.
struct FailureCase {
    const char* name;
    std::string text;
    int state;
};

TEST_F(DxfReaderTest, BrokenFilesFailWithTheirState)
{
    // No EOF pair, or a final "EOF" line with no line end, both count as the data ending. A LINE
    // outside any section is a stray pair. A section whose name comes under code 5 instead of 2 is
    // unnamed, and so is a table whose first pair is code 70. A file that ends inside a BLOCK
    // counts as the data ending.
    const FailureCase cases[] = {
        {"no EOF", DxfAscii({{0, "SECTION"}, {2, "ENTITIES"}, {0, "ENDSEC"}}), DXF_STATE_DATA_ENDED},
        {"last line without its end", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF", DXF_STATE_DATA_ENDED},
        {"stray pair", DxfAscii({{0, "LINE"}, {0, "EOF"}}), DXF_STATE_STRAY_PAIR},
        {"unnamed section", DxfAscii({{0, "SECTION"}, {5, "ENTITIES"}}), DXF_STATE_SECTION_UNNAMED},
        {"unnamed table",
         DxfAscii({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {70, "1"}, {0, "ENDTAB"}, {0, "ENDSEC"}, {0, "EOF"}}),
         DXF_STATE_TABLE_UNNAMED},
        {"inside a block", DxfAscii({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "B"}, {0, "LINE"}}),
         DXF_STATE_DATA_ENDED},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // t is reused across the cases, so the state checked is the one the current import set;
        // each import must return 0.
        EXPECT_EQ(0, t.Import(c.text));
        EXPECT_EQ(c.state, t.reader.state);
    }
}

// Builds a TABLES section holding an empty LTYPE table and then a LAYER table with the given
// records, followed by the LINE on "hidden" together with its ENTITIES section and EOF.
DxfPairs LayerTable(const DxfPairs& records)
{
    DxfPairs pairs{{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LTYPE"}, {0, "ENDTAB"},
                   {0, "TABLE"},   {2, "LAYER"},  {70, "3"}};
    pairs.insert(pairs.end(), records.begin(), records.end());
    pairs.insert(pairs.end(), {{0, "ENDTAB"}, {0, "ENDSEC"}});
    // The entity's layer is named "hidden", so the import must tie the leaf to the record of that
    // name rather than make a new layer.
    DxfPairs entities = LineOnLayer("hidden");
    pairs.insert(pairs.end(), entities.begin(), entities.end());
    return pairs;
}

// Colour -3 must give hidden = 1 with the colour of index 3, green, which means the sign is taken
// apart from the index.
TEST_F(DxfReaderTest, LayerRecordsGiveTheNewLayersTheirColourAndState)
{
    DxfPairs file = LayerTable({{0, "LAYER"}, {2, "hidden"}, {62, "-3"}, {70, "0"}});
    // The same pairs are imported once as ASCII and once as binary, so both readers must build the
    // layer alike.
    for (const std::string& bytes : {DxfAscii(file), DxfBinary(file)}) {
        DxfTestImport fresh;
        ASSERT_EQ(1, fresh.Import(bytes));
        kglLayer* layer = Layer(fresh.world, "hidden");
        ASSERT_NE(nullptr, layer);
        EXPECT_EQ(1, layer->hidden);
        EXPECT_EQ(kglVector4(0, 1, 0, 1), layer->color);
        // The leaf must point at the layer made from the record, not at a second layer of the same
        // name.
        EXPECT_EQ(layer, *fresh.Leaf(0)->GetLayerPtr());
    }
}

TEST_F(DxfReaderTest, ColourSevenIsBlackAndLockedLayersAreNotPickable)
{
    // Flag 70 = 4 gives hidden = 2, which the test name calls not pickable; index 7 gives black,
    // not white.
    ASSERT_EQ(1, t.Import(DxfAscii(LayerTable({{0, "LAYER"}, {2, "hidden"}, {62, "7"}, {70, "4"}}))));
    kglLayer* layer = Layer(t.world, "hidden");
    ASSERT_NE(nullptr, layer);
    EXPECT_EQ(2, layer->hidden);
    EXPECT_EQ(kglVector4(0, 0, 0, 1), layer->color);
}

TEST_F(DxfReaderTest, AnEntityOnAnUnlistedLayerGetsANewLayerOfTheFirstDisplayColour)
{
    // No TABLES section at all: the layer "other" is made when the LINE names it, visible, in the
    // world's GetColor5 colour.
    ASSERT_EQ(1, t.Import(DxfAscii(LineOnLayer("other"))));
    kglLayer* layer = Layer(t.world, "other");
    ASSERT_NE(nullptr, layer);
    EXPECT_EQ(0, layer->hidden);
    EXPECT_EQ(*t.world.GetColor5(), layer->color);
}

TEST_F(DxfReaderTest, ColourIndicesFollowThePalette)
{
    // The expected RGB values come from the palette, with w = 1. Index 7 is black. Indices 10 and
    // 1 give the same red. Index 255 is white.
    const std::pair<int, kglVector4> cases[] = {
        {1, {1, 0, 0, 1}},         {3, {0, 1, 0, 1}},       {7, {0, 0, 0, 1}},
        {8, {0.502, 0.502, 0.502, 1}}, {10, {1, 0, 0, 1}}, {11, {1, 0.498, 0.498, 1}},
        {12, {0.8, 0, 0, 1}},      {20, {1, 0.247, 0, 1}},  {21, {1, 0.624, 0.498, 1}},
        {216, {0.498, 0, 0.498, 1}}, {250, {0.2, 0.2, 0.2, 1}}, {255, {1, 1, 1, 1}},
    };
    for (const auto& [index, colour] : cases) {
        SCOPED_TRACE(index);
        // The output starts at (9, 9, 9, 0), so an entry that DxfAciToRgb fails to write shows up
        // as a mismatch; w must become 1.
        kglVector4 c(9, 9, 9, 0);
        ASSERT_EQ(1, DxfAciToRgb(index, &c));
        EXPECT_NEAR(colour.x, c.x, 1e-9);
        EXPECT_NEAR(colour.y, c.y, 1e-9);
        EXPECT_NEAR(colour.z, c.z, 1e-9);
        EXPECT_EQ(1.0, c.w);
    }
    kglVector4 untouched(9, 9, 9, 0);
    // Indices outside 1 to 255 return 0 and must leave the vector as it was.
    EXPECT_EQ(0, DxfAciToRgb(0, &untouched));
    EXPECT_EQ(0, DxfAciToRgb(256, &untouched));
    EXPECT_EQ(kglVector4(9, 9, 9, 0), untouched);
}

// Global, because RecordProgress is passed as a plain function pointer; the test clears it before
// the import.
std::vector<intptr_t> progress;
// Records b only for calls whose first argument is 1, and returns 1 on every call.
int32_t RecordProgress(int32_t a, intptr_t b, intptr_t)
{
    if (a == 1)
        progress.push_back(b);
    return 1;
}

TEST_F(DxfReaderTest, ProgressRisesByHundredthsOfTheFile)
{
    DxfPairs lines;
    // 200 LINEs make a file large enough for about a hundred progress steps.
    for (int i = 0; i < 200; i++) {
        DxfPairs one = LineOnLayer("L");
        // Skips the two pairs before the LINE and the two after it, so that all 200 LINEs share
        // one section.
        lines.insert(lines.end(), one.begin() + 2, one.end() - 2);
    }
    progress.clear();
    t.world.SetCallback(&RecordProgress);
    ASSERT_EQ(1, t.Import(DxfAscii(DxfEntities(lines))));
    // At least 95 reports, each strictly greater than the last, and none above 100: progress moves
    // in hundredths of the file.
    ASSERT_GE(progress.size(), 95u);
    for (size_t i = 1; i < progress.size(); i++)
        EXPECT_GT(progress[i], progress[i - 1]);
    EXPECT_LE(progress.back(), 100);
}

TEST_F(DxfReaderTest, TheAcadVersionIsRead)
{
    // $ANGDIR = 1 means clockwise angles in DXF, so angleSign becomes -1; the $INSBASE point must
    // be read over without harm.
    DxfPairs file{{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"}, {9, "$ANGDIR"}, {70, "1"},
                  {9, "$INSBASE"}, {10, "0"}, {20, "0"}, {30, "0"}, {0, "ENDSEC"}, {0, "EOF"}};
    ASSERT_EQ(1, t.Import(DxfAscii(file)));
    // The digits after "AC" in $ACADVER are stored as the number 1015.
    EXPECT_EQ(1015, t.reader.acadRelease);
    EXPECT_EQ(-1.0, t.reader.angleSign);
}

}  // namespace
