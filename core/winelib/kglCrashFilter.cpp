// The unhandled-exception filter of Win32 programs and the system line it gives the report.
#include "core/winelib/kglCrashFilter.h"

#include <dbghelp.h>

#include <cstdio>

#include "core/kglCrashReport.h"

namespace {

// This bounds both frame arrays in kglCrashFilter; WalkFrames stops after this many frames.
constexpr int kMaxFrames = 128;

// Holds the filter that was in place at install time, or null if there was none. kglCrashFilter
// forwards to it and kglCrashFilterRemove puts it back.
LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;

// The Windows version line: the product by version number, then build and service pack.
void SetSystemLine() {
    OSVERSIONINFOEXW info{};
    info.dwOSVersionInfoSize = sizeof info;
    // The line keeps this text when the version query fails or the platform is not NT.
    char line[512] = "Unknown platform";
    if (GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info)) && info.dwPlatformId == VER_PLATFORM_WIN32_NT) {
        bool workstation = info.wProductType == VER_NT_WORKSTATION;
        // Major and minor are packed into one number, so 6.1 gives 61 and names "Windows 7" on a
        // workstation. A pair not listed, such as 10.0 (giving 100), has no name and falls back to
        // the numeric form below.
        DWORD v = info.dwMajorVersion * 10 + info.dwMinorVersion;
        const char* name = v == 62   ? (workstation ? "Windows 8" : "Windows Server 2012")
                           : v == 61 ? (workstation ? "Windows 7" : "Windows Server 2008 R2")
                           : v == 60 ? (workstation ? "Windows Vista" : "Windows Server 2008")
                           : v == 52 ? (GetSystemMetrics(SM_SERVERR2) ? "Windows Server 2003 R2" : "Windows Server 2003")
                           : v == 51 ? "Windows XP"
                           : v == 50 ? "Windows 2000"
                                     : nullptr;
        char product[64];
        if (name)
            snprintf(product, sizeof product, "%s", name);
        else
            snprintf(product, sizeof product, "Windows NT/2000/XP/Vista/7 %u.%u", unsigned(info.dwMajorVersion), unsigned(info.dwMinorVersion));
        char servicePack[256];
        WideCharToMultiByte(CP_UTF8, 0, info.szCSDVersion, -1, servicePack, sizeof servicePack, nullptr, nullptr);
        snprintf(line, sizeof line, "%s, build %u, %s", product, unsigned(info.dwBuildNumber), servicePack);
    }
    kglCrashSetSystemLine(line);
}

// The frames from the exception's context outwards, as dbghelp walks them.
int WalkFrames(const CONTEXT* faulting, DWORD64* out) {
    // StackWalk64 updates the context it is given, so it works on a copy and the exception's own
    // record stays intact.
    CONTEXT context = *faulting;
    STACKFRAME64 frame{};
    frame.AddrPC.Offset = context.Rip;
    frame.AddrFrame.Offset = context.Rbp;
    frame.AddrStack.Offset = context.Rsp;
    frame.AddrPC.Mode = frame.AddrFrame.Mode = frame.AddrStack.Mode = AddrModeFlat;
    HANDLE process = GetCurrentProcess();
    // Symbols are loaded for the process's modules only for the walk, and cleanup runs only if
    // loading succeeded.
    BOOL symbols = SymInitialize(process, nullptr, TRUE);
    int n = 0;
    while (n < kMaxFrames && StackWalk64(IMAGE_FILE_MACHINE_AMD64, process, GetCurrentThread(), &frame, &context,
                                         nullptr, SymFunctionTableAccess64, SymGetModuleBase64, nullptr)) {
        // A zero program counter marks the end of the stack.
        if (!frame.AddrPC.Offset) break;
        out[n++] = frame.AddrPC.Offset;
    }
    if (symbols) SymCleanup(process);
    // When no frame could be walked, the faulting instruction alone is reported, so the report
    // gets at least one frame.
    if (n == 0) out[n++] = faulting->Rip;
    return n;
}

// The system's text for a code the report's table does not know.
const char* SystemText(DWORD code, char* buffer, DWORD size) {
    // The text comes from ntdll's message table, and trailing CR/LF is cut: "text\r\n" becomes
    // "text". Null means there is no text.
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS, GetModuleHandleA("NTDLL.DLL"),
                             code, 0, buffer, size, nullptr);
    while (n && (buffer[n - 1] == '\r' || buffer[n - 1] == '\n')) buffer[--n] = 0;
    return n ? buffer : nullptr;
}

}  // namespace

void kglCrashFilterInstall() {
    // The writer is prepared before the system line is set and before the filter is installed, so
    // a fault caught by the filter finds both ready.
    kglCrashHandlerInstall(0);
    SetSystemLine();
    previousFilter = SetUnhandledExceptionFilter(kglCrashFilter);
}

void kglCrashFilterRemove() { SetUnhandledExceptionFilter(previousFilter); }

LONG WINAPI kglCrashFilter(EXCEPTION_POINTERS* pointers) {
    DWORD64 walked[kMaxFrames];
    int n = WalkFrames(pointers->ContextRecord, walked);
    uintptr_t frames[kMaxFrames];
    // The report writer takes uintptr_t frames, so the 64-bit addresses dbghelp gives are copied
    // across.
    for (int i = 0; i < n; i++) frames[i] = uintptr_t(walked[i]);
    DWORD code = pointers->ExceptionRecord->ExceptionCode;
    char text[513];
    // System text is looked up only for codes kglExceptionName does not name.
    kglCrashReportAppend(code, kglExceptionName(code) ? nullptr : SystemText(code, text, sizeof text), frames, n);
    // After the report, the previous filter decides how the exception ends; with none, the search
    // continues.
    return previousFilter ? previousFilter(pointers) : EXCEPTION_CONTINUE_SEARCH;
}
