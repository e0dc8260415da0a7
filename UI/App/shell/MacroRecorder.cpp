// The macro recorder's state, its line writers and the list of recorded frame commands.
#include "UI/App/shell/MacroRecorder.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <iterator>

#include "core/kglString.h"

namespace MacroRecorder {
namespace {

// Key-state bits of the left and right buttons in the keys of a mouse event.
enum : uint32_t { KEY_LEFT = 0x1, KEY_RIGHT = 0x2 };
constexpr int kCodeMove = 4, kCodeMessage = 6, kCodeChar = 9, kCodeValue = 11;

// recording is on between Start and Stop. lines collects text only when there is no file, and file
// is open only between a Start with a path and Stop.
bool recording = false;
// Atomic because the player's thread reads it through Suspension.
std::atomic<unsigned> suspension{0};
std::vector<std::string> lines;
FILE* file = nullptr;

bool Writes()
{
    // A suspension of any depth silences every writer.
    return recording && suspension == 0;
}

void WriteUtf16(const std::u16string& text)
{
    for (char16_t c : text) {
        // Low byte first: 'A' (0x41) is written as 41 00.
        const unsigned char bytes[2] = {static_cast<unsigned char>(c & 0xff), static_cast<unsigned char>(c >> 8)};
        std::fwrite(bytes, 1, 2, file);
    }
}

// The finished line, written with its line end; kept only by a recording without a file, so
// that a long recording into a file holds no memory.
void Append(std::string line)
{
    if (!file) {
        lines.push_back(std::move(line));
        return;
    }
    // Each line ends with "\r\n", and the flush puts it into the file at once.
    WriteUtf16(kglUtf8ToUtf16(line) + u"\r\n");
    std::fflush(file);
}

template <class... Fields>
std::string Format(const char* format, Fields... fields)
{
    char line[512];
    std::snprintf(line, sizeof line, format, fields...);
    return line;
}

template <class... Fields>
void WriteLine(const char* format, Fields... fields)
{
    if (Writes())
        Append(Format(format, fields...));
}

// A text ends its line: a line break inside it would start a line of its own.
std::string OneLine(const char16_t* text)
{
    std::string line = kglUtf16ToUtf8(text ? text : u"");
    // Example: "a\r\nb" becomes "a  b", so the text stays on one line and the player reads it with
    // Rest.
    std::replace(line.begin(), line.end(), '\n', ' ');
    std::replace(line.begin(), line.end(), '\r', ' ');
    return line;
}

// Frame commands recorded as code 10, in id order.
constexpr unsigned kRecordedCommands[] = {
    276,   40007, 40008, 40022, 40025, 40026, 40039, 40049, 40050, 40071, 40072, 40073, 40079, 40093,
    40100, 40116, 40131, 40132, 40133, 40134, 40135, 40136, 40137, 40138, 40140, 40141, 40142, 40143,
    40144, 40145, 40148, 40149, 40150, 40156, 40157, 40161, 40162, 40164, 40166, 40167, 40168, 40169,
    40170, 40174, 40175, 40187, 40188, 40189, 40195, 40196, 40199, 40267, 40288, 40289, 40290, 40291,
    40296, 40305, 50000, 50001, 50002, 50003, 50004, 50005, 50006, 50011, 50012,
};
// IsRecordedCommand's binary search needs the list sorted; this checks it at compile time.
static_assert(std::is_sorted(std::begin(kRecordedCommands), std::end(kRecordedCommands)));

}  // namespace

void Start()
{
    // Ends any earlier recording first, closing its file with the "#" line.
    Stop();
    lines.clear();
    recording = true;
}

bool Start(const char* path)
{
    Stop();
    // Binary mode writes the 16-bit characters unchanged.
    file = std::fopen(path, "wb");
    if (!file)
        return false;
    // Cleared only after the file opened: on failure the earlier lines stay and recording stays
    // off.
    lines.clear();
    recording = true;
    return true;
}

void Stop()
{
    if (file) {
        // The "#" follows the last line's "\r\n", so it forms the final line that ends playback.
        WriteUtf16(u"#");
        std::fclose(file);
        file = nullptr;
    }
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

void WriteMouse(int code, int view, uint32_t keys, const MacroViewFrame& frame, int x, int y)
{
    // Code 4 with neither button down writes nothing.
    if (code == kCodeMove && !(keys & (KEY_LEFT | KEY_RIGHT)))
        return;
    // Keeps the point relative to the view's centre and scale, which the player's MacroToClient
    // maps back.
    const MacroPoint point = MacroFromClient(frame, x, y);
    WriteLine("%d %d %d %.14g %.14g", code, view, int(keys), point.x, point.y);
}

void WriteCode(int code)
{
    WriteLine("%d", code);
}

void WriteCode(int code, int value)
{
    WriteLine("%d %d", code, value);
}

void WriteText(const char16_t* text)
{
    if (Writes())
        Append(Format("%d ", kCodeMessage) + OneLine(text));
}

void WriteText(int code, int toolId, int index, const char16_t* text)
{
    if (Writes())
        Append(Format("%d %d %d ", code, toolId, index) + OneLine(text));
}

void WriteChar(char16_t c)
{
    if (!Writes())
        return;
    std::string line = Format("%d ", kCodeChar);
    // Control characters become a backslash and their decimal code, and a backslash is doubled:
    // the forms TypedChar decodes. Example: a tab is written as "9 \9".
    if (c < 32)
        line += Format("\\%d", int(c));
    else if (c == u'\\')
        line += "\\\\";
    else
        line += kglUtf16ToUtf8(std::u16string(1, c));
    Append(line);
}

void WriteValue(int toolId, int index, double value)
{
    WriteLine("%d %d %d %g", kCodeValue, toolId, index, value);
}

void WriteInts(int code, int toolId, int index, int value)
{
    WriteLine("%d %d %d %d", code, toolId, index, value);
}

void WritePair(int code, int first, int second)
{
    WriteLine("%d %d %d", code, first, second);
}

void WriteCamera(int code, int view, const double v[10])
{
    WriteLine("%d %d %g %g %g %g %g %g %g %g %g %g", code, view, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8],
              v[9]);
}

void Suspend(int flag)
{
    if (flag)
        suspension++;
    else if (suspension)
        suspension--;
}

unsigned Suspension()
{
    return suspension;
}

bool IsRecordedCommand(unsigned id)
{
    return std::binary_search(std::begin(kRecordedCommands), std::end(kRecordedCommands), id);
}

std::u16string FileName(const std::u16string& chosen)
{
    // Example: "dir.v2/plan" has its last dot before the last separator, so it becomes
    // "dir.v2/plan.qmMac". "plan.txt" becomes "plan.qmMac".
    const size_t dot = chosen.rfind(u'.');
    const size_t separator = chosen.find_last_of(u"\\/");
    const bool inName = dot != std::u16string::npos && (separator == std::u16string::npos || dot > separator);
    return chosen.substr(0, inName ? dot : chosen.size()) + u".qmMac";
}

}  // namespace MacroRecorder
