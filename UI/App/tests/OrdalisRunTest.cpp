// The real program under Wine, driven from outside with window messages as another instance, a
// render client or the control program would drive it: it starts with its frame, menus, panels
// and views, answers the private messages, holds every registry, and ends with exit code 0.
#include "UI/testing/wine_gtest.h"

#include <windows.h>

#include <string>

namespace {

constexpr UINT kRegistryCount = WM_APP + 1;  // the control program's question
constexpr DWORD kStartMs = 60000;

// Wide text as std::u16string: std::wstring assumes a 4-byte wchar_t, which winelib code lacks.
const WCHAR* W(const std::u16string& text) { return reinterpret_cast<const WCHAR*>(text.c_str()); }
std::u16string U(const WCHAR* text) { return reinterpret_cast<const char16_t*>(text); }

std::u16string ProgramPath()
{
    const char* unix = getenv("ORDALIS_EXE");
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
        std::u16string line = u"\"" + ProgramPath() + u"\" " + arguments;
        STARTUPINFOW startup = {sizeof(startup)};
        SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
        if (captureOutput && CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
            SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
            startup.dwFlags = STARTF_USESTDHANDLES;
            startup.hStdOutput = writeEnd;
            startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
            startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        }
        started = CreateProcessW(nullptr, reinterpret_cast<WCHAR*>(line.data()), nullptr, nullptr, captureOutput, 0, nullptr, nullptr,
                                 &startup, &process);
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

struct WindowCount {
    const WCHAR* className;
    int visible = 0;
};

BOOL CALLBACK CountVisible(HWND window, LPARAM data)
{
    auto* count = reinterpret_cast<WindowCount*>(data);
    WCHAR name[64];
    if (GetClassNameW(window, name, 64) && !lstrcmpW(name, count->className) && IsWindowVisible(window))
        ++count->visible;
    return TRUE;
}

int VisibleChildren(HWND frame, const WCHAR* className)
{
    WindowCount count{className};
    EnumChildWindows(frame, CountVisible, LPARAM(&count));
    return count.visible;
}

TEST(OrdalisRun, StartsWithFrameMenuPanelsAndViewsAndExitsWithCodeZero)
{
    OrdalisProcess run(u"");
    ASSERT_TRUE(run.started);
    HWND frame = run.WaitForFrame();
    ASSERT_NE(frame, nullptr);

    // A menu's items live in the process that made it: here only its presence can be seen.
    EXPECT_NE(GetMenu(frame), nullptr);
    EXPECT_EQ(VisibleChildren(frame, L"qmView3D"), 4);
    EXPECT_GE(VisibleChildren(frame, L"wlWndDockingView"), 3);
    EXPECT_EQ(VisibleChildren(frame, L"qmParamPage"), 1);

    // File's Exit item closes the program as the user would.
    PostMessageW(frame, WM_COMMAND, 40002, 0);
    EXPECT_EQ(run.ExitCode(), 0);
    EXPECT_EQ(FindWindowW(L"Ordalis90", nullptr), nullptr);
}

TEST(OrdalisRun, AnswersTheVersionWordAndHoldsEveryRegistry)
{
    OrdalisProcess run(u"");
    ASSERT_TRUE(run.started);
    HWND frame = run.WaitForFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(SendMessageW(frame, 1130, 0, 0), 234884993);
    EXPECT_EQ(SendMessageW(frame, kRegistryCount, 0, 0), 14);  // the built-in leaf kinds
    EXPECT_GT(SendMessageW(frame, kRegistryCount, 1, 0), 1);    // tools of the leaves and the curves
    EXPECT_GT(SendMessageW(frame, kRegistryCount, 2, 0), 0);    // the native file filters
    EXPECT_EQ(SendMessageW(frame, kRegistryCount, 4, 0), 1);    // the bridge's model partition

    ATOM other = GlobalAddAtomW(L"C:\\not\\this\\instance\\");
    EXPECT_EQ(SendMessageW(frame, 1026, other, 0), 0);
    GlobalDeleteAtom(other);

    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(run.ExitCode(), 0);
}

TEST(OrdalisRun, VersionSwitchPrintsTheVersionAndEndsWithoutAWindow)
{
    OrdalisProcess run(u"-v -i a.ord -o b.x_t", true);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.Output().rfind("Version: ", 0), 0u);
    EXPECT_EQ(run.ExitCode(), 0);
}

TEST(OrdalisRun, BatchRunThatCannotLoadSavesNothingAndEndsNonZero)
{
    WCHAR temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::u16string output = U(temp) + u"ordalis-batch-output.x_t";
    DeleteFileW(W(output));
    OrdalisProcess run(u"-i \"" + U(temp) + u"missing model.ord\" -o \"" + output + u"\"");
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.ExitCode(), 1);
    EXPECT_EQ(GetFileAttributesW(W(output)), INVALID_FILE_ATTRIBUTES);
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
