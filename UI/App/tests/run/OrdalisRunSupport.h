// Running the real program under Wine for tests that drive it from outside: its process with
// the test folder's drivers, waiting for its frame and its exit, and waiting for a state.
#pragma once

#include <windows.h>

#include <cstdlib>
#include <string>

#include "core/kglString.h"

inline constexpr DWORD kStartMs = 60000;

// Wide text as std::u16string: std::wstring assumes a 4-byte wchar_t, which winelib code lacks.
inline const WCHAR* W(const std::u16string& text) { return reinterpret_cast<const WCHAR*>(text.c_str()); }
inline std::u16string U(const WCHAR* text) { return reinterpret_cast<const char16_t*>(text); }

inline std::u16string DosPath(const char* variable)
{
    const char* unix = getenv(variable);
    WCHAR* dos = unix ? wine_get_dos_file_name(unix) : nullptr;
    std::u16string path = dos ? U(dos) : u"";
    if (dos)
        HeapFree(GetProcessHeap(), 0, dos);
    return path;
}

// One run of the program with the arguments; stdout is kept when asked for.
class OrdalisProcess {
public:
    explicit OrdalisProcess(const std::u16string& arguments, bool captureOutput = false)
    {
        std::u16string line = u"\"" + DosPath("ORDALIS_EXE") + u"\" " + arguments;
        // The folder of the simulated 3D-mouse driver, which the module search looks in.
        const std::u16string folder = DosPath("ORDALIS_TEST_DRIVERS");
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
        if (captureOutput && CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
            SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
            startup.dwFlags = STARTF_USESTDHANDLES;
            startup.hStdOutput = writeEnd;
            startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
            startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        }
        started = CreateProcessW(nullptr, reinterpret_cast<WCHAR*>(line.data()), nullptr, nullptr, captureOutput, 0,
                                 nullptr, folder.empty() ? nullptr : W(folder), &startup, &process);
        if (writeEnd)
            CloseHandle(writeEnd);
    }
    ~OrdalisProcess()
    {
        if (!started)
            return;
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT)
            TerminateProcess(process.hProcess, 99);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
        if (readEnd)
            CloseHandle(readEnd);
    }
    // The main frame once it is shown, or null.
    HWND WaitForFrame()
    {
        for (DWORD waited = 0; waited < kStartMs; waited += 100) {
            HWND frame = FindWindowW(L"Ordalis90", nullptr);
            if (frame && IsWindowVisible(frame)) {
                WaitForInputIdle(process.hProcess, 5000);
                return frame;
            }
            if (WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0)
                return nullptr;
        }
        return nullptr;
    }
    // The exit code, or -1 when the program does not end in time.
    long ExitCode()
    {
        DWORD code = 0;
        if (WaitForSingleObject(process.hProcess, kStartMs) != WAIT_OBJECT_0 || !GetExitCodeProcess(process.hProcess, &code))
            return -1;
        return long(code);
    }
    std::string Output()
    {
        std::string text;
        char buffer[256];
        DWORD n = 0;
        while (readEnd && ReadFile(readEnd, buffer, sizeof(buffer), &n, nullptr) && n)
            text.append(buffer, n);
        return text;
    }

    BOOL started = FALSE;
    PROCESS_INFORMATION process = {};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
};

// A message the program takes from its queue, handled once its state shows it or after a while:
// ten seconds, since a loaded two-core test machine runs the program under Wine slowly.
template <class Done>
bool WaitUntil(Done done)
{
    for (int i = 0; i < 1000 && !done(); ++i)
        Sleep(10);
    return done();
}

// A text of the resource module the program loads, formatted as the program formats it.
inline std::string ResourceText(UINT id, const std::u16string& argument = u"")
{
    const std::u16string module = DosPath("ORDALIS_RESOURCES");
    HMODULE resources = LoadLibraryW(W(module));
    WCHAR text[512] = {};
    LoadStringW(resources, id, text, 512);
    FreeLibrary(resources);
    return kglString(kglFormatWide(U(text).c_str(), argument.c_str()).c_str()).ToUtf8();
}
