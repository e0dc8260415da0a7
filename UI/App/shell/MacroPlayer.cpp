// The macro player: the buffer, the line reader and the replay of each event code.
#include "UI/App/shell/MacroPlayer.h"

#include <cmath>
#include <cstdlib>
#include <new>

namespace {

// Command ids that codes 7, 23 and 8 post as the wParam of MACRO_WM_COMMAND.
enum : unsigned { CMD_FINISH = 40121, CMD_POINT_MODE = 40197, CMD_PAGE_CTRL_ENTER = 0xFFFE };
// Step passes over a line whose code is negative or above this without replaying it.
constexpr int kLastCode = 23;
// These are stored in pending.delayMs. Mouse lines wait 100 ms, code 5 waits 100 ms, a typed
// character 500 ms, and camera and display-mode lines and a floating-point parameter 20 ms each.
constexpr unsigned kMouseDelayMs = 100, kToolDelayMs = 100, kCharDelayMs = 500, kCameraDelayMs = 20,
                   kDoubleDelayMs = 20;

// Codes 11 to 19 act on the tool page. Step shows the page when a run of them starts and hides it
// when the run ends.
bool IsParameterCode(int code) { return code >= 11 && code <= 19; }

// The fields of one line after its code, read left to right; each read fails on a field that
// does not parse, and never reads past the line.
class Fields {
public:
    // Holds a reference, not a copy, so the line must outlive the Fields object. Reading starts at
    // the line's beginning, so the first field read is the event code.
    explicit Fields(const std::u16string& line) : line(line) {}

    bool Int(int& value)
    {
        std::string token;
        if (!Token(token))
            return false;
        char* end = nullptr;
        const long long n = std::strtoll(token.c_str(), &end, 10);
        // A nonzero *end means strtoll stopped inside the token, so "12x" fails. "3000000000"
        // parses as a long long but fails the 32-bit range test.
        if (*end || n < INT32_MIN || n > INT32_MAX)
            return false;
        value = int(n);
        return true;
    }
    bool Double(double& value)
    {
        std::string token;
        if (!Token(token))
            return false;
        char* end = nullptr;
        value = std::strtod(token.c_str(), &end);
        // Tokens such as "1e999" or "nan" parse to non-finite values and are refused.
        return !*end && std::isfinite(value);
    }
    // The rest of the line after the one blank that follows the last field.
    std::u16string Rest() const { return at < line.size() ? line.substr(at + 1) : std::u16string(); }

private:
    // Skips leading blanks, then collects up to the next blank. It leaves at on that blank or on
    // the line's end, which is why Rest skips exactly one character.
    bool Token(std::string& token)
    {
        size_t i = at;
        while (i < line.size() && line[i] == u' ')
            ++i;
        const size_t start = i;
        for (; i < line.size() && line[i] != u' '; ++i) {
            // Numbers are ASCII; anything else is no number.
            if (line[i] > 0x7f || token.size() > 64)
                return false;
            token += char(line[i]);
        }
        at = i;
        // False when only blanks remained, so a missing field fails instead of reading as 0.
        return i > start;
    }

    const std::u16string& line;
    // Index of the first unread character; only Token moves it.
    size_t at = 0;
};

// Code 9's character: the third of the line; "\\" a backslash, "\" and digits that code.
bool TypedChar(const std::u16string& line, char16_t& c)
{
    // Index 0 holds the code 9 and index 1 its blank, so the character sits at index 2; "9 " alone
    // carries none.
    if (line.size() < 3)
        return false;
    // Any character but a backslash, or a backslash that ends the line, is taken as it stands.
    if (line[2] != u'\\' || line.size() == 3) {
        c = line[2];
        return true;
    }
    if (line[3] == u'\\') {
        c = u'\\';
        return true;
    }
    unsigned code = 0;
    size_t i = 3;
    // Example: "9 \13" gives character 13. The loop stops at the first non-digit, and a value over
    // 0xFFFF fails.
    for (; i < line.size() && line[i] >= u'0' && line[i] <= u'9'; ++i) {
        code = code * 10 + unsigned(line[i] - u'0');
        if (code > 0xFFFF)
            return false;
    }
    c = char16_t(code);
    // False when no digit followed the backslash, e.g. "9 \x".
    return i > 3;
}

// Skips empty lines, lines starting with ';' and lines holding only a carriage return. Reading
// text[at + 1] stays inside the buffer because Load ends it with a terminator.
bool Ignored(const std::u16string& text, size_t at)
{
    return text[at] == u'\0' || text[at] == u';' || (text[at] == u'\r' && text[at + 1] == u'\0');
}

}  // namespace

bool MacroPlayer::Load(const std::string& bytes)
{
    // The size is checked before anything is allocated.
    if (bytes.size() > kMaxBytes)
        return false;
    std::u16string lines;
    try {
        // A failed reservation refuses the file instead of letting bad_alloc escape.
        lines.reserve(bytes.size() / 2 + 2);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Each pair of bytes forms one little-endian unit, and an odd last byte is dropped. Each '\n'
    // becomes a terminator, so a "\r\n" line keeps a '\r' that CurrentLine removes.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t c = char16_t(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
        lines += c == u'\n' ? u'\0' : c;
    }
    // The appended "\0#\0" ends the last line and adds a "#" line that Step stops on. Every search
    // for a terminator therefore finds one.
    lines += u'\0';
    lines += u'#';
    lines += u'\0';
    // The state is replaced under the lock, since the user-interface thread reads it in Stop and
    // PostPending.
    std::lock_guard<std::mutex> guard(lock);
    text = std::move(lines);
    loaded = true;
    position = 0;
    pending = {};
    pressed = {};
    // -1 is no code, so a first parameter line shows the tool page.
    previousCode = -1;
    pageShown = false;
    SkipIgnored();
    return true;
}

bool MacroPlayer::Playing()
{
    std::lock_guard<std::mutex> guard(lock);
    return loaded;
}

void MacroPlayer::SkipIgnored()
{
    // The "#" line is not ignored, so this loop always halts on it at the latest.
    while (position < text.size() && Ignored(text, position))
        position = text.find(u'\0', position) + 1;
}

bool MacroPlayer::CurrentLine(std::u16string& line)
{
    std::lock_guard<std::mutex> guard(lock);
    if (!loaded)
        return false;
    SkipIgnored();
    const size_t end = text.find(u'\0', position);
    line = text.substr(position, end - position);
    // Drops the '\r' of a "\r\n" line end so the last field parses.
    if (!line.empty() && line.back() == u'\r')
        line.pop_back();
    return true;
}

bool MacroPlayer::Advance()
{
    std::lock_guard<std::mutex> guard(lock);
    if (!loaded)
        return false;
    // Moves past the current line's terminator.
    position = text.find(u'\0', position) + 1;
    SkipIgnored();
    return true;
}

int MacroPlayer::Step(MacroPlayerHost& host)
{
    // Cleared first so a line that leaves no message posts nothing.
    pending = {};
    std::u16string line;
    if (!CurrentLine(line))
        return 0;
    // The "#" line ends playback, after closing a pending run of tool page lines.
    if (line.empty() || line[0] == u'#') {
        if (IsParameterCode(previousCode))
            host.HideToolPage(pageShown);
        host.StopPlayback();
        return 0;
    }
    Fields fields(line);
    int code = -1;
    // An unparsable or unknown code skips the line; returning 1 keeps playback going.
    if (!fields.Int(code) || code < 0 || code > kLastCode)
        return Advance() ? 1 : 0;
    // Example: codes 5, 11, 12, 7 show the page before 11 and hide it before 7. pageShown tells
    // HideToolPage whether the player opened the page, so a page already open stays open.
    if (IsParameterCode(code) && !IsParameterCode(previousCode))
        pageShown = host.ShowToolPage();
    else if (!IsParameterCode(code) && IsParameterCode(previousCode))
        host.HideToolPage(pageShown);
    previousCode = code;
    // False means Stop ran during a host call. The message is dropped and 0 ends playback.
    if (!Replay(host, code, line)) {
        pending = {};
        return 0;
    }
    return Advance() ? 1 : 0;
}

bool MacroPlayer::ReplayMouse(MacroPlayerHost& host, int code, const std::u16string& line)
{
    static constexpr uint32_t kMessages[] = {MACRO_WM_LBUTTONDOWN, MACRO_WM_LBUTTONUP, MACRO_WM_RBUTTONDOWN,
                                             MACRO_WM_RBUTTONUP, MACRO_WM_MOUSEMOVE};
    Fields fields(line);
    int skip = 0, view = 0, keys = 0;
    MacroPoint point;
    uintptr_t window = 0;
    MacroViewFrame frame;
    // A line with a missing field or an unknown view is passed over with nothing to post.
    if (!fields.Int(skip) || !fields.Int(view) || !fields.Int(keys) || !fields.Double(point.x) ||
        !fields.Double(point.y) || !host.View(view, window, frame))
        return true;
    int x = 0, y = 0;
    MacroToClient(frame, point, x, y);
    // lParam packs y into the high 16 bits and x into the low 16. Example: x 300, y 200 gives
    // 0x00C8012C.
    const MacroMessage message{window, kMessages[code], uintptr_t(uint32_t(keys)),
                               intptr_t(uint32_t(y) << 16 | (uint32_t(x) & 0xffff)), kMouseDelayMs};
    // The press is remembered under the lock before the slow glide, so a Stop during GlideTo can
    // still release the button.
    if (code == 0 || code == 2) {
        {
            std::lock_guard<std::mutex> guard(lock);
            if (!loaded)
                return false;
            pressed = message;
        }
        host.GlideTo(window, x, y);
    } else if (code == 1 || code == 3) {
        std::lock_guard<std::mutex> guard(lock);
        pressed = {};
    }
    host.SetPointer(window, x, y);
    pending = message;
    // False when Stop ran during GlideTo or SetPointer.
    return Playing();
}

bool MacroPlayer::Replay(MacroPlayerHost& host, int code, const std::u16string& line)
{
    Fields fields(line);
    int skip = 0, a = 0, b = 0, item = 0;
    fields.Int(skip);
    switch (code) {
    case 0: case 1: case 2: case 3: case 4:
        return ReplayMouse(host, code, line);
    case 5:
        if (fields.Int(a))
            if (const unsigned command = host.ShowToolButton(a))
                pending = {host.FrameWindow(), MACRO_WM_COMMAND, command, 0, kToolDelayMs};
        break;
    case 6:
        host.ShowMessage(fields.Rest());
        break;
    case 7:
        pending = {host.FrameWindow(), MACRO_WM_COMMAND, CMD_FINISH, 0, 0};
        break;
    case 8:
        pending = {host.ToolPageWindow(), MACRO_WM_COMMAND, CMD_PAGE_CTRL_ENTER, 0, 0};
        break;
    case 9: {
        char16_t c = 0;
        // Only the delay is set and pending.window stays null, so nothing is posted and the line
        // only paces playback.
        if (TypedChar(line, c)) {
            host.TypeChar(c);
            pending.delayMs = kCharDelayMs;
        }
        break;
    }
    case 10:
        // Only command ids 1 to 0xFFFF are replayed.
        if (fields.Int(a) && a > 0 && a <= 0xFFFF) {
            host.ShowCommand(unsigned(a));
            pending = {host.FrameWindow(), MACRO_WM_COMMAND, uintptr_t(a), 0, 0};
        }
        break;
    case 11: case 12: case 13: case 14: {
        MacroParamValue value;
        value.code = code;
        // Code 11 reads a double and 12 an integer. Codes 13 and 14 take the rest of the line as
        // text, blanks included.
        const bool read = fields.Int(a) && fields.Int(b) &&
                          (code == 11 ? fields.Double(value.number) : code == 12 ? fields.Int(value.integer) : true);
        if (code >= 13)
            value.text = fields.Rest();
        // The value is stored only after the control was clicked, so a line for another tool
        // changes nothing.
        if (read && host.ClickParameter(a, b, 0))
            host.SetParameter(b, value);
        pending.delayMs = code == 11 ? kDoubleDelayMs : 0;
        break;
    }
    case 15: case 16: case 19:
        if (fields.Int(a) && fields.Int(b))
            host.ClickParameter(a, b, 0);
        break;
    case 17: case 18:
        if (fields.Int(a) && fields.Int(b) && fields.Int(item))
            host.ClickParameter(a, b, item);
        break;
    case 20: case 21: {
        double values[10];
        bool read = fields.Int(a);
        for (double& v : values)
            read = read && fields.Double(v);
        // Code 20 applies only to a camera of kind 5 and code 21 only to one of kind 6; all ten
        // numbers must have parsed.
        if (read && host.CameraKind(a) == (code == 20 ? 5 : 6))
            host.SetCamera(a, values);
        pending.delayMs = kCameraDelayMs;
        break;
    }
    case 22:
        // CameraKind gives 0 for a view without a camera, so the mode is set only on a view that
        // has one.
        if (fields.Int(a) && fields.Int(b) && host.CameraKind(a))
            host.SetDisplayMode(a, b);
        pending.delayMs = kCameraDelayMs;
        break;
    case 23:
        pending = {host.FrameWindow(), MACRO_WM_COMMAND, CMD_POINT_MODE, 0, 0};
        break;
    }
    return Playing();
}

void MacroPlayer::PostPending(const std::function<void(const MacroMessage&)>& post)
{
    std::lock_guard<std::mutex> guard(lock);
    // Checked under the lock so that a message whose playback stopped after the step is never
    // posted.
    if (loaded && pending.window)
        post(pending);
}

bool MacroPlayer::Stop(MacroMessage& release)
{
    std::lock_guard<std::mutex> guard(lock);
    release = {};
    if (!loaded)
        return false;
    // A remembered left press yields a left button up for the same window and point; any other
    // press yields a right button up.
    if (pressed.window) {
        release = pressed;
        release.message = pressed.message == MACRO_WM_LBUTTONDOWN ? MACRO_WM_LBUTTONUP : MACRO_WM_RBUTTONUP;
    }
    text.clear();
    // Frees the buffer's memory, not just its contents.
    text.shrink_to_fit();
    loaded = false;
    pressed = {};
    return true;
}
