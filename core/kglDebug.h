// The debug log "debug.log" in the logs folder, the performance log, the timing line written
// after a load or save, and the millisecond clock.
#pragma once

#include <cstdint>

struct kglStream;

// Appends the formatted text to the debug log (each line feed written as CR LF, one write per
// call, any thread), or to standard error when a debugger is attached. Returns its length.
int kglDebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool kglIsDebuggerPresent();

void kglSetPerfLogFile(const char16_t* path);
// Wide printf (see kglFormatWide) appended to the performance log file.
void kglPerfLogPrintf(const char16_t* format, ...);

// "<file name> Saved|Loaded:\t<seconds>s\r\n" written to the stream as raw bytes.
void kglStreamWriteTiming(kglStream* stream, const char16_t* path, double milliseconds, int saved);

class kglTimer {
public:
    kglTimer();
    double MillisecondsPerCount() const { return msPerCount; }

private:
    double msPerCount;
};

// A monotonic clock in milliseconds.
double kglTimerNow();
