// The macro recorder's lines: written only while recording runs unsuspended, in the player's
// format, and into the macro file as 16-bit little-endian text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "UI/App/shell/MacroRecorder.h"
#include "UI/App/shell/MacroViewScale.h"

namespace {

// Start with no path collects lines in memory. The newline in a message text becomes a space,
// non-ASCII text comes out as UTF-8, and the write after Stop is dropped.
TEST(MacroRecorder, LinesInThePlayersFormat)
{
    MacroRecorder::Start();
    MacroRecorder::WriteCode(8);
    MacroRecorder::WriteCode(10, 40007);
    MacroRecorder::WriteValue(9000, 2, 10);
    MacroRecorder::WriteInts(17, 9000, 6, 1);
    MacroRecorder::WritePair(19, 9000, 8);
    MacroRecorder::WriteText(13, 9000, 7, u"r\u00e9sum\u00e9 2");
    MacroRecorder::WriteText(u"Pick a point\nthen another");
    MacroRecorder::WritePair(22, 3, 2);
    const double camera[10] = {1, 2, 3, 0, 0, 0, 0, 0, 1, 2.5};
    MacroRecorder::WriteCamera(21, 3, camera);
    MacroRecorder::Stop();
    MacroRecorder::WriteCode(7);
    EXPECT_EQ(MacroRecorder::Lines(),
              (std::vector<std::string>{"8", "10 40007", "11 9000 2 10", "17 9000 6 1", "19 9000 8",
                                        "13 9000 7 r\xc3\xa9sum\xc3\xa9 2", "6 Pick a point then another", "22 3 2",
                                        "21 3 1 2 3 0 0 0 0 0 1 2.5"}));
}

// Suspension counts up with 1 and down with 0, and the first 0 leaves it at 0: 0, 1, 2, (7
// dropped), 1, (7 dropped), 0, then "8" is recorded.
TEST(MacroRecorder, SuspensionNestsAndNeverGoesBelowNone)
{
    MacroRecorder::Start();
    MacroRecorder::Suspend(0);  // nothing to lift
    MacroRecorder::Suspend(1);
    MacroRecorder::Suspend(1);
    MacroRecorder::WriteCode(7);
    MacroRecorder::Suspend(0);
    MacroRecorder::WriteCode(7);
    MacroRecorder::Suspend(0);
    MacroRecorder::WriteCode(8);
    MacroRecorder::Stop();
    EXPECT_EQ(MacroRecorder::Lines(), std::vector<std::string>{"8"});
}

TEST(MacroRecorder, MouseEventsRelativeToTheViewCentre)
{
    // A parallel 400 x 300 view has scale 300, so 350,75 is written as (350-200)/300 = 0.5 and
    // (75-150)/300 = -0.25.
    const MacroViewFrame parallel = MacroViewScale(400, 300, false, 2);
    MacroRecorder::Start();
    MacroRecorder::WriteMouse(0, 2, 0x1 | 0x4, parallel, 350, 75);  // left press with Shift
    // Flag 0x4 alone means no button is held, so this move is not written. The next move, with 0x2
    // at the centre, is written as 0 0.
    MacroRecorder::WriteMouse(4, 2, 0x4, parallel, 10, 10);         // a move without a button
    MacroRecorder::WriteMouse(4, 2, 0x2, parallel, 200, 150);
    MacroRecorder::Stop();
    EXPECT_EQ(MacroRecorder::Lines(), (std::vector<std::string>{"0 2 5 0.5 -0.25", "4 2 2 0 0"}));
    int x = 0, y = 0;
    // MacroToClient reverses the mapping and gets the original pixel back.
    MacroToClient(parallel, {0.5, -0.25}, x, y);
    EXPECT_EQ(x, 350);
    EXPECT_EQ(y, 75);
}

TEST(MacroRecorder, PerspectiveViewsScaleByTheFrameAspect)
{
    struct Case {
        int width, height;
        bool perspective;
        double aspect, scale;
    };
    // A parallel view keeps 300 whatever the aspect, and a NaN aspect also gives 300. A 400 x 300
    // perspective view gives 200 for aspect 2 and 150 for aspect 0.5.
    for (const Case& c : {Case{400, 300, false, 2, 300}, Case{400, 300, true, 2, 200}, Case{400, 300, true, 0.5, 150},
                          Case{300, 400, true, 1, 300}, Case{400, 300, true, std::nan(""), 300}}) {
        SCOPED_TRACE(c.aspect);
        EXPECT_DOUBLE_EQ(MacroViewScale(c.width, c.height, c.perspective, c.aspect).scale, c.scale);
    }
}

TEST(MacroRecorder, TypedCharacters)
{
    MacroRecorder::Start();
    for (char16_t c : {u'\r', u'\\', u'a', u'\u00e9'})
        MacroRecorder::WriteChar(c);
    MacroRecorder::Stop();
    // A carriage return is written as a backslash and its code, a backslash is doubled, and other
    // characters are written as UTF-8.
    EXPECT_EQ(MacroRecorder::Lines(), (std::vector<std::string>{"9 \\13", "9 \\\\", "9 a", "9 \xc3\xa9"}));
}

TEST(MacroRecorder, FileIsLittleEndianTextEndedByHash)
{
    // While writing to a file, nothing is kept in Lines. The file holds CRLF between lines and a
    // final "#" with no newline after it, in 16-bit little-endian units.
    const std::string path = testing::TempDir() + "recorded.qmMac";
    ASSERT_TRUE(MacroRecorder::Start(path.c_str()));
    MacroRecorder::WriteCode(10, 40022);
    MacroRecorder::WriteChar(u'\u00e9');
    MacroRecorder::Stop();
    EXPECT_TRUE(MacroRecorder::Lines().empty());
    std::ifstream file(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::string expected;
    for (char16_t c : std::u16string(u"10 40022\r\n9 \u00e9\r\n#"))
        expected += {char(c & 0xff), char(c >> 8)};
    EXPECT_EQ(bytes, expected);
    // Start fails when the folder is missing, and recording stays off.
    EXPECT_FALSE(MacroRecorder::Start((testing::TempDir() + "no/such/folder/x.qmMac").c_str()));
    EXPECT_FALSE(MacroRecorder::IsRecording());
}

TEST(MacroRecorder, RecordedCommands)
{
    for (unsigned id : {276u, 40007u, 40022u, 40049u, 40131u, 40156u, 40174u, 50006u, 50012u})
        EXPECT_TRUE(MacroRecorder::IsRecordedCommand(id)) << id;
    for (unsigned id : {600u, 40018u, 40020u, 40121u, 40139u, 40191u, 50007u})
        EXPECT_FALSE(MacroRecorder::IsRecordedCommand(id)) << id;
}

TEST(MacroRecorder, FileNamesEndInTheMacroExtension)
{
    // Only an extension on the file name itself is replaced. A dot in a folder name is left alone,
    // and a name that already ends in .qmMac is unchanged.
    EXPECT_EQ(MacroRecorder::FileName(u"C:\\m\\demo.txt"), u"C:\\m\\demo.qmMac");
    EXPECT_EQ(MacroRecorder::FileName(u"C:\\m\\demo"), u"C:\\m\\demo.qmMac");
    EXPECT_EQ(MacroRecorder::FileName(u"C:\\my.models\\demo"), u"C:\\my.models\\demo.qmMac");
    EXPECT_EQ(MacroRecorder::FileName(u"Default.qmMac"), u"Default.qmMac");
}

}  // namespace
