// The crash report: when a fault ends the program, one plain-text report (time, version, run
// time, system, OpenGL driver, the exception and a symbolic call stack) is appended to
// "Ordalis.rpt" in the log folder, and the fault then takes its normal course. Native programs
// catch the fault with signal handlers; inside Wine the shell's unhandled-exception filter walks
// the frames and hands them to the same writer. Frames are named from the modules' debug
// information with libbacktrace, or from their symbol tables, starred, when they have none.
#pragma once

#include <cstdint>

// Exception codes of the report (the system's status values).
enum : uint32_t {
    KGL_EXC_DATATYPE_MISALIGNMENT = 0x80000002,
    KGL_EXC_BREAKPOINT = 0x80000003,
    KGL_EXC_SINGLE_STEP = 0x80000004,
    KGL_EXC_ACCESS_VIOLATION = 0xC0000005,
    KGL_EXC_IN_PAGE_ERROR = 0xC0000006,
    KGL_EXC_ILLEGAL_INSTRUCTION = 0xC000001D,
    KGL_EXC_FLT_DIVIDE_BY_ZERO = 0xC000008E,
    KGL_EXC_INT_DIVIDE_BY_ZERO = 0xC0000094,
    KGL_EXC_STACK_OVERFLOW = 0xC00000FD,
    KGL_EXC_ABORT = 0x40000015,  // the program aborted itself
};

// The name of a code, null for a code the table does not know.
const char* kglExceptionName(uint32_t code);

// Prepares everything the report needs (report path, version and system texts, the symbol
// state) and, natively, installs the fault handlers on an alternate stack. 1 on success.
// withHandlers 0 prepares only: a Wine process, where the shell's filter calls the writer.
int kglCrashHandlerInstall(int withHandlers = 1);
// The handlers of a native program's entry, installed first thing. Not under the address
// sanitizer, whose own fault report names the fault more precisely: 0 there.
int kglCrashHandlerInstallAtStart();
// Gives the calling thread an alternate stack of its own (kept while it runs), so that its
// stack overflowing still leaves a report; the installing thread has one already. 1 when the
// thread has one.
int kglCrashThreadStack();
// Puts back the fault actions that were there before.
void kglCrashHandlerRemove();

// Milliseconds of a steady clock; the run time of a report counts from the start tick, which is
// the moment of install unless the program records its own start.
uint64_t kglCrashTickNow();
void kglCrashSetStartTick(uint64_t tick);
// The display library's driver texts, copied (null or empty: not known).
void kglCrashSetDriverTexts(const char* vendor, const char* renderer, const char* version);
// Replaces the system line (without " 64-bit"), as the Win32 side does with its own.
void kglCrashSetSystemLine(const char* line);

// Writes one report to the open file: code, a name for codes the table does not know (null:
// "Unknown exception"), and the frames from the faulting one outwards. Uses only write and
// stack buffers, so it may run inside a fault handler.
void kglCrashReportWrite(int fd, uint32_t code, const char* name, const uintptr_t* frames, int count);
// The call-stack section: per frame its address, its address in its module, and
// "function + offset" with "file(line)" from debug information, or the starred symbol name.
void kglCrashStackWalk(int fd, const uintptr_t* frames, int count);
// Appends a report to "Ordalis.rpt" of the log folder; 0 when the file cannot be opened.
int kglCrashReportAppend(uint32_t code, const char* name, const uintptr_t* frames, int count);

// One module's debug information, found by the module's path among the loaded modules.
class kglDebugSymbols {
public:
    // True when the module is loaded in this process and the symbol state exists.
    bool Load(const char* modulePath);
    void Unload();
    // "name + offset" of the function at the module-relative address (the qualified name,
    // demangled, without parameters), or an empty text. The texts lie in one buffer each,
    // overwritten by the next call.
    const char* FunctionName(uintptr_t relative);
    // "file(line)", or an empty text.
    const char* FileAndLine(uintptr_t relative);

    char modulePath[1024] = {};
    uintptr_t base = 0;
    bool loaded = false;
};
