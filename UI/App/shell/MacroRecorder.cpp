// The macro recorder's state and its line writers.
#include "UI/App/shell/MacroRecorder.h"

#include <cstdio>

#include "core/kglString.h"

namespace MacroRecorder {
namespace {

bool recording = false;
unsigned suspension = 0;
std::vector<std::string> lines;

bool Writes()
{
    return recording && suspension == 0;
}

template <class... Fields>
void WriteLine(const char* format, Fields... fields)
{
    if (!Writes())
        return;
    char line[128];
    std::snprintf(line, sizeof line, format, fields...);
    lines.emplace_back(line);
}

}  // namespace

void Start()
{
    lines.clear();
    recording = true;
}

void Stop()
{
    recording = false;
}

bool IsRecording()
{
    return recording;
}

const std::vector<std::string>& Lines()
{
    return lines;
}

void WriteCode(int code)
{
    WriteLine("%d", code);
}

void WriteCode(int code, int value)
{
    WriteLine("%d %d", code, value);
}

void WriteValue(int toolId, int index, double value)
{
    WriteLine("%d %d %d %g", 11, toolId, index, value);
}

void WriteInts(int code, int toolId, int index, int value)
{
    WriteLine("%d %d %d %d", code, toolId, index, value);
}

void WritePair(int code, int toolId, int index)
{
    WriteLine("%d %d %d", code, toolId, index);
}

void WriteText(int code, int toolId, int index, const char16_t* text)
{
    if (!Writes())
        return;
    WriteLine("%d %d %d ", code, toolId, index);
    lines.back() += kglUtf16ToUtf8(text ? text : u"");
}

void Suspend(int flag)
{
    if (flag)
        suspension++;
    else if (suspension)
        suspension--;
}

}  // namespace MacroRecorder
