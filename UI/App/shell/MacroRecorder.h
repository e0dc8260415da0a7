// The macro recorder: one text line per user-interface event while a macro is recorded, in the
// format the player reads back. The lines go into the macro file as 16-bit little-endian text
// without a byte-order mark; a recording without a file keeps them in order instead.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "UI/App/shell/MacroViewScale.h"

namespace MacroRecorder {

// Recording runs between Start and Stop; Start drops the lines of an earlier recording. With a
// path the lines go into that file too; false (and no recording) when it cannot be made.
void Start();
bool Start(const char* path);
// Ends the file with "#" and closes it.
void Stop();
bool IsRecording();
const std::vector<std::string>& Lines();

// Each writer does nothing unless recording runs and nothing suspended it.
// 0-4: a press, release or move in view number view; x, y client pixels of the view's frame.
// Moves are written only while the left or right button is down.
void WriteMouse(int code, int view, uint32_t keys, const MacroViewFrame& frame, int x, int y);
// Codes 7, 8 and 23 bare; 5 and 10 with one integer.
void WriteCode(int code);
void WriteCode(int code, int value);
// 6: a tutorial message.
void WriteText(const char16_t* text);
// 13, 14: a string or file-name parameter; the text runs to the line's end.
void WriteText(int code, int toolId, int index, const char16_t* text);
// 9: a character typed into the console.
void WriteChar(char16_t c);
// 11: a floating-point parameter was set.
void WriteValue(int toolId, int index, double value);
// 12, 17, 18: an integer parameter, a mutex or a flags item.
void WriteInts(int code, int toolId, int index, int value);
// 15, 16, 19: a click on a parameter control (tool id, index); 22: a view's display mode
// (view, mode).
void WritePair(int code, int first, int second);
// 20, 21: the camera of view number view: its three vectors and its scalar.
void WriteCamera(int code, int view, const double values[10]);

// 1 suspends one level deeper, 0 lifts one (never below none), so that commands the program
// sends itself are not recorded. The counter also holds playback back; it may be read from the
// player's thread.
void Suspend(int flag);
unsigned Suspension();

// The frame commands a macro records (as code 10).
bool IsRecordedCommand(unsigned id);

// The chosen name of a macro file with its extension (the part from the last dot of the file's
// own name) replaced by ".qmMac", or ".qmMac" appended when it has none.
std::u16string FileName(const std::u16string& chosen);

}  // namespace MacroRecorder
