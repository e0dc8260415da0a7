// The command-line switches, list files and the environment file of the program's start.
#include "UI/App/cmdline/AppCommandLine.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// No path is this long; a longer line is damage and is skipped rather than kept in part.
constexpr size_t kMaxLine = 32768;

// Only space and tab count as blanks; line ends never reach the parser.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string_view TrimTrailingBlanks(std::u16string_view text)
{
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// An empty converter leaves the text as it is.
kglString Converted(std::u16string_view text, const AppPathConverter& convert)
{
    kglString value;
    value.Set(text);
    return convert ? convert(value) : value;
}

struct Switch {
    std::u16string name;
    std::u16string value;
};

// The switches that take a value, long and short names.
bool TakesValue(std::u16string_view name)
{
    for (const char16_t* n : {u"rserver", u"rs", u"input", u"i", u"inputcollapsed", u"ic", u"output", u"o",
                              u"inputlist", u"il", u"outputlist", u"ol", u"timelog", u"tl", u"perflog", u"pl"})
        if (name == n)
            return true;
    return false;
}

// Cuts the line into switches: a '-' or '/' after a blank starts one, its name runs to the next
// blank, and what follows up to the next switch is its value. Quotes keep blanks; unquoted
// blanks inside a value are dropped. A '/' where a switch still waits for its value begins
// that value, so that Unix paths need no quotes.
std::vector<Switch> CutSwitches(std::u16string_view line)
{
    // BETWEEN gathers value text, NAME gathers a switch name, and QUOTED copies everything up to
    // the closing quote. A quote that closes after a name moves the target to that switch's value.
    enum { BETWEEN, NAME, QUOTED } state = BETWEEN;
    std::vector<Switch> switches;
    std::u16string* target = nullptr;
    // Starting with a blank lets a switch at the very start of the line count. Text before the
    // first switch has no target and is dropped.
    char16_t previous = u' ';
    for (char16_t c : line) {
        switch (state) {
        case BETWEEN:
            if (c == u'"')
                state = QUOTED;
            else if ((c == u'-' || c == u'/') && IsBlank(previous) &&
                     !(c == u'/' && !switches.empty() && target == &switches.back().value && target->empty() &&
                       TakesValue(switches.back().name))) {
                switches.emplace_back();
                target = &switches.back().name;
                state = NAME;
            } else if (!IsBlank(c) && target)
                target->push_back(c);
            break;
        case NAME:
            if (IsBlank(c)) {
                // A blank ends the name; whatever follows, up to the next switch, goes to its
                // value.
                target = &switches.back().value;
                state = BETWEEN;
            } else if (c == u'"')
                state = QUOTED;
            else
                target->push_back(c);
            break;
        case QUOTED:
            if (c == u'"') {
                if (target && !switches.empty() && target == &switches.back().name)
                    target = &switches.back().value;
                state = BETWEEN;
            } else if (target)
                target->push_back(c);
            break;
        }
        previous = c;
    }
    return switches;
}

// Where the switches begin: behind the program's name when the line still holds it.
std::u16string_view SkipProgramName(std::u16string_view line)
{
    std::u16string lower(line);
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    // The search runs on a lower-cased copy, so any capitalisation of the program's file name is
    // found. The 11 below is that name's length, and a closing quote and blanks after it are
    // skipped too.
    size_t at = lower.find(u"ordalis.exe");
    if (at == std::u16string::npos)
        return line;
    line.remove_prefix(at + 11);
    if (!line.empty() && line.front() == u'"')
        line.remove_prefix(1);
    while (!line.empty() && IsBlank(line.front()))
        line.remove_prefix(1);
    return line;
}

int DecimalValue(std::u16string_view text)
{
    // Only leading digits after one optional sign count: "12ab" gives 12, and an empty text or "x"
    // gives 0.
    long long value = 0;
    bool negative = !text.empty() && text.front() == u'-';
    if (negative || (!text.empty() && text.front() == u'+'))
        text.remove_prefix(1);
    for (char16_t c : text) {
        if (c < u'0' || c > u'9')
            break;
        value = value * 10 + (c - u'0');
        // Past INT32_MAX the value saturates: "-99999999999" gives INT32_MIN. The check runs after
        // each digit, so a long long cannot overflow.
        if (value > INT32_MAX)
            return negative ? INT32_MIN : INT32_MAX;
    }
    return int(negative ? -value : value);
}

// Reads the file's lines (end-of-line characters removed) and hands each to the reader; lines
// too long for any path are skipped whole. False when the file cannot be opened.
template <class Reader>
bool ForEachLine(const char* path, Reader&& reader)
{
    // Bytes are read unchanged in binary mode, and fclose runs on every return.
    std::unique_ptr<FILE, int (*)(FILE*)> file(fopen(path, "rb"), fclose);
    if (!file)
        return false;
    std::string line;
    bool tooLong = false;
    for (int c; (c = fgetc(file.get())) != EOF;) {
        if (c == '\n') {
            // A '\r' is removed only when it sits right before the '\n' or at the end of the file,
            // so Windows and Unix line ends both work.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!tooLong)
                reader(line);
            line.clear();
            tooLong = false;
        } else if (line.size() < kMaxLine)
            line.push_back(char(c));
        else
            tooLong = true;
    }
    // The last line is read even without a closing '\n'. A file that ends with '\n' leaves this
    // empty, so no extra empty line is handed on.
    if (!line.empty() && !tooLong) {
        if (line.back() == '\r')
            line.pop_back();
        reader(line);
    }
    return true;
}

}  // namespace

void AppCommandLine::ParseCommandLine(const char16_t* commandLine, const AppPathConverter& convert)
{
    std::u16string_view line = SkipProgramName(commandLine ? commandLine : u"");
    auto setInput = [&](std::u16string_view value, int collapsed) {
        inputFile = Converted(TrimTrailingBlanks(value), convert);
        inputCollapsed = collapsed;
    };
    // A line that does not start with a switch is taken whole as one input path, with every quote
    // removed and blanks kept.
    if (!line.empty() && line.front() != u'-' && line.front() != u'/') {
        std::u16string path;
        for (char16_t c : line)
            if (c != u'"')
                path.push_back(c);
        setInput(path, 0);
    } else {
        for (const Switch& s : CutSwitches(line)) {
            auto is = [&](const char16_t* longName, const char16_t* shortName) {
                return s.name == longName || s.name == shortName;
            };
            const bool hasValue = !s.value.empty();
            if (is(u"rserver", u"rs") && hasValue) {
                // At most 31 characters are copied, and then terminated. The same value is also
                // read as a decimal id, for example "42" gives 42.
                size_t n = std::min<size_t>(s.value.size(), 31);
                s.value.copy(renderServerClient, n);
                renderServerClient[n] = 0;
                renderServerClientId = DecimalValue(s.value);
                runMode = APP_RUN_RENDER_SERVER;
            } else if (is(u"input", u"i") && hasValue)
                setInput(s.value, 0);
            else if (is(u"inputcollapsed", u"ic") && hasValue)
                setInput(s.value, 1);
            else if (is(u"output", u"o") && hasValue)
                outputFile = Converted(TrimTrailingBlanks(s.value), convert);
            else if (is(u"inputlist", u"il") && hasValue)
                AppReadFileList(kglUtf16ToUtf8(s.value).c_str(), inputList, convert);
            else if (is(u"outputlist", u"ol") && hasValue)
                AppReadFileList(kglUtf16ToUtf8(s.value).c_str(), outputList, convert);
            else if (is(u"timelog", u"tl") && hasValue)
                timeLogFile = Converted(s.value, convert);
            else if (is(u"shutdown", u"sd"))
                shutdownRequested = 1;
            else if (is(u"loadmru", u"lm"))
                loadMostRecent = 1;
            else if (is(u"version", u"v"))
                printVersion = 1;
            else if (is(u"perflog", u"pl")) {
                perfLogging = 1;
                if (hasValue)
                    perfLogPath = Converted(s.value, convert);
            }
        }
    }
    // A render-server run keeps its mode and skips the batch decision.
    if (runMode == APP_RUN_RENDER_SERVER)
        return;
    runMode = APP_RUN_NORMAL;
    // Batch needs several inputs, or an input together with an output. For example, "-i a -o b"
    // gives batch, "-i a" alone gives normal, and loadmru always keeps normal.
    if (!loadMostRecent) {
        uint32_t inputs = InputCount();
        if (inputs > 1 || (inputs > 0 && OutputCount() > 0))
            runMode = APP_RUN_BATCH;
    }
}

uint32_t AppCommandLine::InputCount() const
{
    // A non-empty input list outweighs the single input, whatever the input holds.
    return inputList.GetCount() ? inputList.GetCount() : (inputFile.GetBuffer() ? 1 : 0);
}

uint32_t AppCommandLine::OutputCount() const
{
    return outputList.GetCount() ? outputList.GetCount() : (outputFile.IsEmpty() ? 0 : 1);
}

int AppReadFileList(const char* path, kglStringList& list, const AppPathConverter& convert)
{
    // The list is cleared first, so a file that cannot be opened leaves it empty and returns 0.
    list.Clear();
    ForEachLine(path, [&](const std::string& bytes) {
        // Empty lines and lines starting with '#' are skipped. Quotes anywhere in a line are
        // removed, and the bytes are read as ANSI text.
        if (bytes.empty() || bytes.front() == '#')
            return;
        std::string unquoted;
        for (char c : bytes)
            if (c != '"')
                unquoted.push_back(c);
        std::u16string text = kglAnsiToUtf16(unquoted);
        std::u16string_view trimmed = TrimTrailingBlanks(text);
        // Lines left empty by trimming are skipped, and the rest are appended at the end of the
        // list, so the list keeps the file's order.
        if (!trimmed.empty())
            list.Insert(Converted(trimmed, convert).GetBuffer(), list.GetCount());
    });
    return list.GetCount() > 0;
}

int AppApplyEnvironmentFile(const char* path, const std::function<void(const char*)>& putenv)
{
    int passed = 0;
    ForEachLine(path, [&](const std::string& line) {
        // A line without a name before '=' would unset or corrupt the environment.
        size_t equals = line.find('=');
        if (equals == std::string::npos || equals == 0)
            return;
        // The count covers only the lines handed to the callback. It is 0 for a file that cannot
        // be opened.
        putenv(line.c_str());
        ++passed;
    });
    return passed;
}

AppOutputSpec AppSplitOutput(const char16_t* spec)
{
    AppOutputSpec out;
    kglString::SplitNameIndex(kglString(spec), out.extension, out.name, out.filterId);
    return out;
}
