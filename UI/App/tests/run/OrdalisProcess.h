// The program under test: one run of Ordalis.exe under Wine with the test's folders, and the
// waits that drive it from outside.
#pragma once

#include "UI/testing/wine_gtest.h"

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

// Answers the program's save question, asked when a modified document is closed; false when
// the program ended or showed another window instead.
inline bool AnswerSaveQuestion(OrdalisProcess& run, int answer);

inline void Close(OrdalisProcess& run, HWND frame)
{
    PostMessageW(frame, WM_CLOSE, 0, 0);
    AnswerSaveQuestion(run, IDNO);
    EXPECT_EQ(run.ExitCode(), 0);
}

struct DialogSearch {
    DWORD process;
    HWND found;
};

inline BOOL CALLBACK FindDialog(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<DialogSearch*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    WCHAR name[16] = {};
    GetClassNameW(window, name, 16);
    if (process != search->process || lstrcmpW(name, L"#32770") || !IsWindowVisible(window))
        return TRUE;
    search->found = window;
    return FALSE;
}

// A dialog or message box the program shows, or null after a while.
inline HWND WaitForDialog(const OrdalisProcess& run)
{
    for (DWORD waited = 0; waited < kStartMs; waited += 100) {
        DialogSearch search{run.process.dwProcessId, nullptr};
        EnumWindows(FindDialog, LPARAM(&search));
        if (search.found)
            return search.found;
        Sleep(100);
    }
    return nullptr;
}

// The text of a message box.
inline std::u16string BoxText(HWND box)
{
    WCHAR text[512] = {};
    GetDlgItemTextW(box, 0xFFFF, text, 512);
    return U(text);
}

inline std::u16string TempPath(const char16_t* name)
{
    WCHAR temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    return U(temp) + name;
}

inline std::u16string WriteTempFile(const char16_t* name, const std::string& bytes)
{
    WCHAR temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::u16string path = U(temp) + name;
    HANDLE file = CreateFileW(W(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return path;
}

inline std::string FileStart(const std::u16string& path, DWORD n)
{
    HANDLE file = CreateFileW(W(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    std::string bytes(n, '\0');
    DWORD got = 0;
    if (file != INVALID_HANDLE_VALUE) {
        ReadFile(file, bytes.data(), n, &got, nullptr);
        CloseHandle(file);
    }
    bytes.resize(got);
    return bytes;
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

inline std::string Narrow(const std::u16string& text)
{
    char buffer[MAX_PATH * 3] = {};
    WideCharToMultiByte(CP_UTF8, 0, W(text), -1, buffer, sizeof(buffer), nullptr, nullptr);
    return buffer;
}

inline bool AnswerSaveQuestion(OrdalisProcess& run, int answer)
{
    for (DWORD waited = 0; waited < kStartMs; waited += 100) {
        if (WaitForSingleObject(run.process.hProcess, 100) == WAIT_OBJECT_0)
            return false;
        DialogSearch search{run.process.dwProcessId, nullptr};
        EnumWindows(FindDialog, LPARAM(&search));
        if (!search.found)
            continue;
        if (Narrow(BoxText(search.found)) != ResourceText(1352))
            return false;
        SendMessageW(search.found, WM_COMMAND, answer, 0);
        return true;
    }
    return false;
}
