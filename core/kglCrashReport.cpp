// The crash report writer, the fault handlers of native programs and the symbol lookups.
// Everything a report needs that the C library would allocate (paths, texts, libbacktrace's
// state) is made at install; the fault path formats into stack buffers and writes with open and
// write only. Debug information is read at the first lookup, which may be the fault itself:
// libbacktrace maps and allocates its memory with mmap, never malloc, so that is safe there.
#include "core/kglCrashReport.h"

#include <backtrace.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/utsname.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "core/kglFolders.h"
#include "core/kglString.h"
#include "core/kglVersion.h"

// The C library declares basename already, differently from the libiberty header.
#define HAVE_DECL_BASENAME 1
#include <libiberty/demangle.h>

namespace {

constexpr char kRule[] = "================================================================================\r\n";
constexpr int kMaxFrames = 128;
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};
constexpr int kSignalCount = sizeof(kFaultSignals) / sizeof(kFaultSignals[0]);

struct CrashState {
    char reportPath[4096] = {};
    char programPath[1024] = {};
    char programFolder[1024] = {};
    char versionText[64] = {};
    char systemLine[512] = {};
    char driver[3][256] = {};
    uint64_t startTick = 0;
    long utcOffset = 0;  // of local time, seconds, taken at install
    backtrace_state* symbols = nullptr;
    bool handlersInstalled = false;
    struct sigaction previous[kSignalCount] = {};
};

CrashState& State() {
    static CrashState state;
    return state;
}

// The alternate stack faults are handled on, so that a stack overflow still gets its report.
// Reading debug information and demangling run on it too.
constexpr size_t kAlternateStackSize = 256 * 1024;
alignas(16) char alternateStack[kAlternateStackSize];

// The alternate stack of another thread, mapped with a guard page below it when the thread asks
// and unmapped when it ends. A stack something else set up (a sanitizer's) is left in place.
class ThreadStack {
public:
    ~ThreadStack() {
        if (!memory) return;
        stack_t current{};
        if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == Top()) {
            stack_t off{};
            off.ss_flags = SS_DISABLE;
            sigaltstack(&off, nullptr);
        }
        munmap(memory, Mapped());
    }

    bool Ensure() {
        stack_t current{};
        if (sigaltstack(nullptr, &current) != 0) return false;
        if (!(current.ss_flags & SS_DISABLE)) return true;
        void* mapped = mmap(nullptr, Mapped(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) return false;
        memory = static_cast<char*>(mapped);
        mprotect(memory, Guard(), PROT_NONE);
        stack_t stack{};
        stack.ss_sp = Top();
        stack.ss_size = kAlternateStackSize;
        return sigaltstack(&stack, nullptr) == 0;
    }

private:
    static size_t Guard() { return size_t(sysconf(_SC_PAGESIZE)); }
    static size_t Mapped() { return Guard() + kAlternateStackSize; }
    char* Top() const { return memory + Guard(); }

    char* memory = nullptr;
};

thread_local ThreadStack threadStack;

void Copy(char* dst, size_t size, const char* src) {
    size_t n = src ? strnlen(src, size - 1) : 0;
    memcpy(dst, src ? src : "", n);
    dst[n] = 0;
}

constexpr int kDigitsRoom = 40;

// The digits of v in the base (up to 16), led by zeros to the width (at most 16 of them), into
// out; answers out. Only the stack is used, so the fault path may call it.
const char* Digits(char (&out)[kDigitsRoom], uint64_t v, unsigned base, int width, bool upper = false) {
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char digits[24];
    int k = 0;
    do {
        digits[k++] = set[v % base];
        v /= base;
    } while (v);
    int m = 0;
    for (int i = k; i < width && m < 16; i++) out[m++] = '0';
    while (k) out[m++] = digits[--k];
    out[m] = 0;
    return out;
}

// A line formatted on the stack and written at once, so that a second fault loses nothing
// written before.
class Line {
public:
    explicit Line(int fd) : fd(fd) {}
    ~Line() { Flush(); }

    Line& Text(const char* s) {
        while (s && *s) Char(*s++);
        return *this;
    }
    Line& Char(char c) {
        if (n == sizeof buffer) Flush();
        buffer[n++] = c;
        return *this;
    }
    // Left-aligned in a field of the width, as %-Ns.
    Line& Padded(const char* s, int width) {
        int length = int(strlen(s));
        Text(s);
        for (int i = length; i < width; i++) Char(' ');
        return *this;
    }
    Line& Dec(uint64_t v, int width = 1) {
        char out[kDigitsRoom];
        return Text(Digits(out, v, 10, width));
    }
    Line& Hex(uint64_t v, int width, bool upper = false) {
        char out[kDigitsRoom];
        return Text(Digits(out, v, 16, width, upper));
    }
    void Flush() {
        for (size_t done = 0; done < n;) {
            ssize_t w = write(fd, buffer + done, n - done);
            if (w <= 0) break;
            done += size_t(w);
        }
        n = 0;
    }

private:
    int fd;
    size_t n = 0;
    char buffer[512];
};

// A bounded text in a caller's buffer.
class Text {
public:
    Text(char* buffer, size_t size) : buffer(buffer), size(size) { buffer[0] = 0; }
    Text& Add(const char* s) {
        while (s && *s && n + 1 < size) buffer[n++] = *s++;
        buffer[n] = 0;
        return *this;
    }
    Text& Add(const char* s, size_t length) {
        for (size_t i = 0; i < length && n + 1 < size; i++) buffer[n++] = s[i];
        buffer[n] = 0;
        return *this;
    }
    Text& Number(uint64_t v, int base, int width) {
        char out[kDigitsRoom];
        return Add(Digits(out, v, unsigned(base), width));
    }

private:
    char* buffer;
    size_t size;
    size_t n = 0;
};

void IgnoreError(void*, const char*, int) {}

// The loaded module holding an address: its path and load bias.
struct Module {
    const char* path = nullptr;
    uintptr_t base = 0;
};

struct ModuleSearch {
    uintptr_t address;
    const char* path;  // searched by path when set
    Module found;
    bool hit = false;
};

int VisitModule(dl_phdr_info* info, size_t, void* data) {
    auto* search = static_cast<ModuleSearch*>(data);
    const char* name = info->dlpi_name && *info->dlpi_name ? info->dlpi_name : State().programPath;
    if (search->path) {
        if (strcmp(name, search->path) != 0) return 0;
        search->found = {name, info->dlpi_addr};
        search->hit = true;
        return 1;
    }
    for (int i = 0; i < info->dlpi_phnum; i++) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        uintptr_t start = info->dlpi_addr + segment.p_vaddr;
        if (segment.p_type == PT_LOAD && search->address >= start && search->address < start + segment.p_memsz) {
            search->found = {name, info->dlpi_addr};
            search->hit = true;
            return 1;
        }
    }
    return 0;
}

Module ModuleOf(uintptr_t address) {
    ModuleSearch search{address, nullptr, {}};
    dl_iterate_phdr(VisitModule, &search);
    return search.found;
}

// The first (innermost) function, file and line libbacktrace gives for a pc.
struct SourcePlace {
    const char* function = nullptr;
    const char* file = nullptr;
    int line = 0;
};

int TakeFirstPlace(void* data, uintptr_t, const char* file, int line, const char* function) {
    auto* place = static_cast<SourcePlace*>(data);
    *place = {function, file, line};
    return 1;
}

struct Symbol {
    const char* name = nullptr;
    uintptr_t value = 0;
};

void TakeSymbol(void* data, uintptr_t, const char* name, uintptr_t value, uintptr_t) {
    *static_cast<Symbol*>(data) = {name, value};
}

Symbol SymbolAt(uintptr_t pc) {
    Symbol symbol;
    if (State().symbols) backtrace_syminfo(State().symbols, pc, TakeSymbol, IgnoreError, &symbol);
    return symbol;
}

// The demangler's working arrays lie on the stack and grow with the name; longer names are
// printed as they are, so that the alternate stack always holds them.
constexpr size_t kLongestDemangled = 1024;

void AddPiece(const char* piece, size_t length, void* data) { static_cast<Text*>(data)->Add(piece, length); }

// "name + offset" into a buffer, the name demangled to its qualified name without parameters;
// the callback form of the demangler allocates nothing.
const char* NameAndOffset(char* buffer, size_t size, const char* name, uintptr_t offset) {
    Text text(buffer, size);
    bool demangled = name && strnlen(name, kLongestDemangled + 1) <= kLongestDemangled &&
                     cplus_demangle_v3_callback(name, DMGL_ANSI, AddPiece, &text);
    if (!demangled) {
        text = Text(buffer, size);  // a demangling that failed half-way may have printed a part
        text.Add(name);
    }
    text.Add(" + ").Number(offset, 16, 4);
    return buffer;
}

// Days since 1970-01-01 to year, month, day (proleptic Gregorian).
void CivilDate(int64_t days, int64_t& year, unsigned& month, unsigned& day) {
    days += 719468;
    int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    auto doe = unsigned(days - era * 146097);
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = int64_t(yoe) + era * 400 + (month <= 2);
}

void WriteLocalTime(int fd) {
    int64_t t = int64_t(time(nullptr)) + State().utcOffset;
    int64_t days = t >= 0 ? t / 86400 : (t - 86399) / 86400;
    int64_t seconds = t - days * 86400;
    int64_t year;
    unsigned month, day;
    CivilDate(days, year, month, day);
    Line(fd).Dec(day, 2).Char('/').Dec(month, 2).Char('/').Dec(uint64_t(year)).Char(' ')
        .Dec(uint64_t(seconds / 3600), 2).Char(':').Dec(uint64_t(seconds / 60 % 60), 2).Char(':')
        .Dec(uint64_t(seconds % 60), 2).Text("\r\n");
}

void WriteDriverBlock(int fd) {
    const CrashState& s = State();
    Line line(fd);
    if (*s.driver[0]) line.Text("OpenGL driver info:\r\n  Vendor: ").Text(s.driver[0]).Text("\r\n");
    if (*s.driver[1]) line.Text("  Renderer: ").Text(s.driver[1]).Text("\r\n");
    if (*s.driver[2]) line.Text("  Version: ").Text(s.driver[2]).Text("\r\n");
    line.Text("\r\n");
}

// A fault close to the interrupted stack pointer is the stack running into its guard: the
// frame just made (a push below the pointer, or a local above it) is the only memory there that
// can fault, and a stray pointer rarely lands so close.
bool IsStackOverflow(const siginfo_t* info, void* context) {
    constexpr uintptr_t kReach = 64 * 1024;
    auto sp = uintptr_t(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RSP]);
    auto address = uintptr_t(info->si_addr);
    return (address <= sp ? sp - address : address - sp) <= kReach;
}

uint32_t CodeOf(int sig, const siginfo_t* info, void* context) {
    switch (sig) {
    case SIGSEGV:
        return IsStackOverflow(info, context) ? KGL_EXC_STACK_OVERFLOW : KGL_EXC_ACCESS_VIOLATION;
    case SIGBUS:
        return info->si_code == BUS_ADRALN ? KGL_EXC_DATATYPE_MISALIGNMENT : KGL_EXC_IN_PAGE_ERROR;
    case SIGILL:
        return info->si_code == ILL_PRVOPC ? 0xC0000096 : KGL_EXC_ILLEGAL_INSTRUCTION;
    case SIGFPE:
        switch (info->si_code) {
        case FPE_INTDIV: return KGL_EXC_INT_DIVIDE_BY_ZERO;
        case FPE_INTOVF: return 0xC0000095;
        case FPE_FLTDIV: return KGL_EXC_FLT_DIVIDE_BY_ZERO;
        case FPE_FLTOVF: return 0xC0000091;
        case FPE_FLTUND: return 0xC0000093;
        case FPE_FLTRES: return 0xC000008F;
        case FPE_FLTSUB: return 0xC000008C;
        default: return 0xC0000090;
        }
    case SIGTRAP:
        return info->si_code == TRAP_TRACE ? KGL_EXC_SINGLE_STEP : KGL_EXC_BREAKPOINT;
    default:
        return KGL_EXC_ABORT;
    }
}

struct FrameCollector {
    uintptr_t* frames;
    int count;
};

int CollectFrame(void* data, uintptr_t pc) {
    auto* c = static_cast<FrameCollector*>(data);
    // The walk ends with a pc of all ones past the outermost frame.
    if (pc == 0 || pc == ~uintptr_t(0)) return 0;
    c->frames[c->count++] = pc;
    return c->count == kMaxFrames;
}

// The frames from the faulting instruction outwards: the walk of the handler's own stack is
// cut at the interrupted pc.
int FaultFrames(void* context, uintptr_t* out) {
    uintptr_t walked[kMaxFrames];
    FrameCollector collector{walked, 0};
    if (State().symbols) backtrace_simple(State().symbols, 0, CollectFrame, IgnoreError, &collector);
    auto pc = uintptr_t(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
    int first = 0;
    while (first < collector.count && walked[first] != pc) first++;
    if (first == collector.count) {
        out[0] = pc;
        return 1;
    }
    int n = collector.count - first;
    memcpy(out, walked + first, sizeof(uintptr_t) * size_t(n));
    return n;
}

int IndexOf(int sig) {
    for (int i = 0; i < kSignalCount; i++)
        if (kFaultSignals[i] == sig) return i;
    return -1;
}

void OnFault(int sig, siginfo_t* info, void* context) {
    static volatile sig_atomic_t busy = 0;
    int index = IndexOf(sig);
    if (!busy) {
        busy = 1;
        uintptr_t frames[kMaxFrames];
        int n = FaultFrames(context, frames);
        kglCrashReportAppend(CodeOf(sig, info, context), sig == SIGABRT ? "SIGABRT" : nullptr, frames, n);
    }
    // The fault takes its normal course once the handler returns: raised again while blocked,
    // it meets the previous action then.
    if (index >= 0) sigaction(sig, &State().previous[index], nullptr);
    raise(sig);
}

void PrepareTexts() {
    CrashState& s = State();
    kglString logs(kglGetFolder(KGL_FOLDER_LOGS));
    Text(s.reportPath, sizeof s.reportPath).Add(kglUtf16ToUtf8(logs.View()).c_str()).Add("Ordalis.rpt");
    std::string program = kglUtf16ToUtf8(kglGetEnvironment().programPath.View());
    Copy(s.programPath, sizeof s.programPath, program.c_str());
    Copy(s.programFolder, sizeof s.programFolder, program.substr(0, program.rfind('/') + 1).c_str());
    Copy(s.versionText, sizeof s.versionText, kglUtf16ToUtf8(kglFormatVersion(2, KGL_VERSION_WORD)).c_str());
    if (!*s.systemLine) {
        utsname name{};
        uname(&name);
        Text(s.systemLine, sizeof s.systemLine).Add(name.sysname).Add(" ").Add(name.release).Add(" ")
            .Add(name.version).Add(" ").Add(name.machine);
    }
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    s.utcOffset = local.tm_gmtoff;
    if (!s.startTick) s.startTick = kglCrashTickNow();
}

// The state only: the debug information of every loaded module would cost each process a
// large part of a second here, and is read by the first lookup instead. One walk now makes the
// unwinder find its tables before any fault needs them.
void PrepareSymbols() {
    CrashState& s = State();
    if (s.symbols) return;
    s.symbols = backtrace_create_state(nullptr, 1, IgnoreError, nullptr);
    if (s.symbols) {
        uintptr_t frames[kMaxFrames];
        FrameCollector collector{frames, 0};
        backtrace_simple(s.symbols, 0, CollectFrame, IgnoreError, &collector);
    }
}

}  // namespace

const char* kglExceptionName(uint32_t code) {
    static const struct {
        uint32_t code;
        const char* name;
    } names[] = {
        {0x80000001, "GUARD_PAGE"},
        {0x80000002, "DATATYPE_MISALIGNMENT"},
        {0x80000003, "BREAKPOINT"},
        {0x80000004, "SINGLE_STEP"},
        {0xC0000005, "ACCESS_VIOLATION"},
        {0xC0000006, "IN_PAGE_ERROR"},
        {0xC0000008, "INVALID_HANDLE"},
        {0xC000001D, "ILLEGAL_INSTRUCTION"},
        {0xC0000025, "NONCONTINUABLE_EXCEPTION"},
        {0xC0000026, "INVALID_DISPOSITION"},
        {0xC000008C, "ARRAY_BOUNDS_EXCEEDED"},
        {0xC000008D, "FLT_DENORMAL_OPERAND"},
        {0xC000008E, "FLT_DIVIDE_BY_ZERO"},
        {0xC000008F, "FLT_INEXACT_RESULT"},
        {0xC0000090, "FLT_INVALID_OPERATION"},
        {0xC0000091, "FLT_OVERFLOW"},
        {0xC0000092, "FLT_STACK_CHECK"},
        {0xC0000093, "FLT_UNDERFLOW"},
        {0xC0000094, "INT_DIVIDE_BY_ZERO"},
        {0xC0000095, "INT_OVERFLOW"},
        {0xC0000096, "PRIV_INSTRUCTION"},
        {0xC00000FD, "STACK_OVERFLOW"},
    };
    for (const auto& entry : names)
        if (entry.code == code) return entry.name;
    return nullptr;
}

int kglCrashHandlerInstall(int withHandlers) {
    CrashState& s = State();
    PrepareTexts();
    PrepareSymbols();
    if (!withHandlers || s.handlersInstalled) return 1;
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = kAlternateStackSize;
    if (sigaltstack(&stack, nullptr) != 0) return 0;
    struct sigaction action {};
    action.sa_sigaction = OnFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // A fault while the report is written finds its signal blocked, and the kernel ends the
    // process instead of entering the handler again.
    sigemptyset(&action.sa_mask);
    for (int sig : kFaultSignals) sigaddset(&action.sa_mask, sig);
    for (int i = 0; i < kSignalCount; i++) sigaction(kFaultSignals[i], &action, &s.previous[i]);
    s.handlersInstalled = true;
    return 1;
}

int kglCrashHandlerInstallAtStart() {
#if defined(__SANITIZE_ADDRESS__)
    return 0;
#else
    return kglCrashHandlerInstall();
#endif
}

int kglCrashThreadStack() { return threadStack.Ensure() ? 1 : 0; }

void kglCrashHandlerRemove() {
    CrashState& s = State();
    if (!s.handlersInstalled) return;
    for (int i = 0; i < kSignalCount; i++) sigaction(kFaultSignals[i], &s.previous[i], nullptr);
    s.handlersInstalled = false;
}

uint64_t kglCrashTickNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_nsec) / 1000000;
}

void kglCrashSetStartTick(uint64_t tick) { State().startTick = tick; }

void kglCrashSetDriverTexts(const char* vendor, const char* renderer, const char* version) {
    CrashState& s = State();
    Copy(s.driver[0], sizeof s.driver[0], vendor);
    Copy(s.driver[1], sizeof s.driver[1], renderer);
    Copy(s.driver[2], sizeof s.driver[2], version);
}

void kglCrashSetSystemLine(const char* line) { Copy(State().systemLine, sizeof State().systemLine, line); }

void kglCrashReportWrite(int fd, uint32_t code, const char* name, const uintptr_t* frames, int count) {
    const CrashState& s = State();
    Line(fd).Text(kRule);
    WriteLocalTime(fd);
    Line(fd).Text("Version ").Text(s.versionText).Text("\r\n");
    uint64_t run = (kglCrashTickNow() - s.startTick) / 1000;
    Line(fd).Text("Run ").Dec(run / 3600, 2).Text("h:").Dec(run / 60 % 60, 2).Text("m:").Dec(run % 60, 2)
        .Text("s before crashing.\r\n");
    Line(fd).Text(s.systemLine).Text(" 64-bit\r\n");
    WriteDriverBlock(fd);
    const char* known = kglExceptionName(code);
    Line(fd).Text("Exception code: ").Hex(code, 8, true).Char(' ')
        .Text(known ? known : name ? name : "Unknown exception").Text("\r\n");
    if (s.symbols) {
        Line(fd).Text("Symbols initialized using search path: ").Text(s.programFolder).Text("\r\n");
        kglCrashStackWalk(fd, frames, count);
        Line(fd).Text("\r\n");
    } else {
        // Without a symbol reader the report keeps the form readers of older reports know: the
        // not-found line and the header of a stack table left empty.
        Line(fd).Text("IMAGEHLP.DLL or its exported procs not found\r\n\r\n")
            .Text("\r\nCall stack (Intel) :\r\n")
            .Text("Address   Frame     Logical addr  Module\r\n");
    }
}

void kglCrashStackWalk(int fd, const uintptr_t* frames, int count) {
    Line(fd).Text("Address          RVA              Function name                            File and line number\r\n")
        .Text("----------------+----------------+-----------------------------------------+-----------------------------------------------------------------\r\n");
    for (int i = 0; i < count; i++) {
        uintptr_t pc = frames[i];
        Module module = ModuleOf(pc);
        uintptr_t relative = pc - module.base;
        Line line(fd);
        line.Hex(pc, 16).Char(' ').Char(' ').Hex(relative, 16);
        kglDebugSymbols symbols;
        const char* function = module.path && symbols.Load(module.path) ? symbols.FunctionName(relative) : "";
        if (*function) {
            line.Text("  ").Padded(function, 40);
            const char* place = symbols.FileAndLine(relative);
            if (*place) line.Char(' ').Text(place);
        } else {
            Symbol symbol = SymbolAt(pc);
            char text[600];
            NameAndOffset(text, sizeof text, symbol.name ? symbol.name : "", symbol.value ? pc - symbol.value : 0);
            line.Text(" *").Padded(text, 40);
        }
        line.Text("\r\n");
        symbols.Unload();
    }
}

int kglCrashReportAppend(uint32_t code, const char* name, const uintptr_t* frames, int count) {
    int fd = open(State().reportPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return 0;
    kglCrashReportWrite(fd, code, name, frames, count);
    close(fd);
    return 1;
}

bool kglDebugSymbols::Load(const char* path) {
    Unload();
    Copy(modulePath, sizeof modulePath, path);
    ModuleSearch search{0, modulePath, {}};
    dl_iterate_phdr(VisitModule, &search);
    base = search.found.base;
    loaded = search.hit && State().symbols;
    return loaded;
}

void kglDebugSymbols::Unload() {
    loaded = false;
    base = 0;
}

const char* kglDebugSymbols::FunctionName(uintptr_t relative) {
    static char text[600];
    text[0] = 0;
    if (!loaded) return text;
    SourcePlace place;
    backtrace_pcinfo(State().symbols, base + relative, TakeFirstPlace, IgnoreError, &place);
    if (!place.function) return text;
    Symbol symbol = SymbolAt(base + relative);
    uintptr_t offset = symbol.value && symbol.value <= base + relative ? base + relative - symbol.value : 0;
    return NameAndOffset(text, sizeof text, place.function, offset);
}

const char* kglDebugSymbols::FileAndLine(uintptr_t relative) {
    static char text[1100];
    text[0] = 0;
    if (!loaded) return text;
    SourcePlace place;
    backtrace_pcinfo(State().symbols, base + relative, TakeFirstPlace, IgnoreError, &place);
    if (place.file) Text(text, sizeof text).Add(place.file).Add("(").Number(uint64_t(place.line), 10, 1).Add(")");
    return text;
}
