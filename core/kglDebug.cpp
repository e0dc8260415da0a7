// The debug log, the performance log, the timing line and the millisecond clock.
#include "core/kglDebug.h"

#include "core/kglFileHelpers.h"
#include "core/kglFolders.h"
#include "core/kglStream.h"
#include "core/kglString.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <unistd.h>

namespace {

// Every line feed written as CR LF, as a text-mode file on Windows does.
std::string WithCrLf(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 16);
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

void AppendToFile(const std::string& path, std::string_view bytes)
{
    int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    // One write per text: appends of other threads and processes never split it.
    [[maybe_unused]] ssize_t written = write(fd, bytes.data(), bytes.size());
    close(fd);
}

std::string VFormat(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    int n = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0)
        return std::string();
    std::string text(size_t(n) + 1, '\0');
    vsnprintf(text.data(), text.size(), format, args);
    text.resize(size_t(n));
    return text;
}

struct DebugLog {
    std::mutex lock;
    std::u16string logsFolder;
    std::string path;
};

// Never destroyed, so that destructors running at process exit may still log.
DebugLog& Log()
{
    static DebugLog& log = *new DebugLog;
    return log;
}

std::u16string& PerfLogPath()
{
    static std::u16string path;
    return path;
}

// Built on first use, so clocks read during static initialisation are right too.
const kglTimer& Timer()
{
    static const kglTimer timer;
    return timer;
}

} // namespace

int kglDebugPrintf(const char* format, ...)
{
    if (!format)
        return 0;
    DebugLog& log = Log();
    std::lock_guard guard(log.lock);
    va_list args;
    va_start(args, format);
    std::string text = VFormat(format, args);
    va_end(args);

    if (kglIsDebuggerPresent()) {
        fputs(text.c_str(), stderr);
        return int(text.size());
    }
    // The logs folder follows the environment, which tests and the host may set late.
    std::u16string folder = kglGetFolder(KGL_FOLDER_LOGS);
    if (folder != log.logsFolder) {
        log.logsFolder = folder;
        log.path = kglUtf16ToUtf8(folder + u"debug.log");
        kglCreateFolders(log.logsFolder.c_str(), false);
    }
    AppendToFile(log.path, WithCrLf(text));
    return int(text.size());
}

void kglSetPerfLogFile(const char16_t* path)
{
    if (path)
        PerfLogPath() = path;
}

void kglPerfLogPrintf(const char16_t* format, ...)
{
    if (PerfLogPath().empty() || !format)
        return;
    va_list args;
    va_start(args, format);
    std::u16string text = kglFormatWideV(format, args);
    va_end(args);
    AppendToFile(kglNativePath(PerfLogPath().c_str()), WithCrLf(kglUtf16ToUtf8(text)));
}

void kglStreamWriteTiming(kglStream* stream, const char16_t* path, double milliseconds, int saved)
{
    if (!stream || !path)
        return;
    std::u16string_view full(path);
    size_t slash = full.find_last_of(u"/\\");
    std::string name = kglUtf16ToUtf8(slash == std::u16string_view::npos ? full : full.substr(slash + 1));
    char line[64];
    snprintf(line, sizeof line, " %s:\t%.3fs\r\n", saved ? "Saved" : "Loaded", milliseconds / 1000.0);
    std::string text = name + line;
    kglStreamWrite(stream, text.data(), uint32_t(text.size()));
}

kglTimer::kglTimer()
    : msPerCount(1000.0 * double(std::chrono::steady_clock::period::num) / double(std::chrono::steady_clock::period::den))
{
}

double kglTimerNow()
{
    return double(std::chrono::steady_clock::now().time_since_epoch().count()) * Timer().MillisecondsPerCount();
}
