// The macro recorder's lines: written only while recording runs unsuspended, in the player's
// format.
#include <gtest/gtest.h>

#include "UI/App/shell/MacroRecorder.h"

namespace {

TEST(MacroRecorder, LinesInThePlayersFormat)
{
    MacroRecorder::Start();
    MacroRecorder::WriteCode(8);
    MacroRecorder::WriteCode(10, 40007);
    MacroRecorder::WriteValue(9000, 2, 10);
    MacroRecorder::WriteInts(17, 9000, 6, 1);
    MacroRecorder::WritePair(19, 9000, 8);
    MacroRecorder::WriteText(13, 9000, 7, u"r\u00e9sum\u00e9 2");
    MacroRecorder::Stop();
    MacroRecorder::WriteCode(7);
    EXPECT_EQ(MacroRecorder::Lines(),
              (std::vector<std::string>{"8", "10 40007", "11 9000 2 10", "17 9000 6 1", "19 9000 8",
                                        "13 9000 7 r\xc3\xa9sum\xc3\xa9 2"}));
}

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

}  // namespace
