// The macro recorder: one text line per user-interface event while a macro is recorded, in the
// format the player reads back. Until recording goes to a file the lines are kept in order, so
// that whoever stops the recording (and the tests) can read them.
#pragma once

#include <string>
#include <vector>

namespace MacroRecorder {

// Recording runs between Start and Stop; Start drops the lines of an earlier recording.
void Start();
void Stop();
bool IsRecording();
const std::vector<std::string>& Lines();

// Each writer does nothing unless recording runs and nothing suspended it.
// Codes 7, 8 and 23 bare; 5 and 10 with one integer.
void WriteCode(int code);
void WriteCode(int code, int value);
// 11: a floating-point parameter was set.
void WriteValue(int toolId, int index, double value);
// 12, 17, 18: an integer parameter, a mutex or a flags item.
void WriteInts(int code, int toolId, int index, int value);
// 15, 16, 19: a click on a parameter control.
void WritePair(int code, int toolId, int index);
// 13, 14: a string or file-name parameter; the text runs to the line's end.
void WriteText(int code, int toolId, int index, const char16_t* text);

// 1 suspends one level deeper, 0 lifts one (never below none), so that commands the program
// sends itself are not recorded.
void Suspend(int flag);

}  // namespace MacroRecorder
