// The crash report under Wine: a child program whose null write reaches the unhandled-exception
// filter appends a report, and the filter installed before it decides how the process ends.
#include "UI/testing/wine_gtest.h"

#include <signal.h>
#include <stdlib.h>

#include <unistd.h>

#include <cstring>
#include <string>

#include <windows.h>

#include "core/kglFileHelpers.h"
#include "core/kglFolders.h"
#include "core/winelib/kglCrashFilter.h"

namespace {

constexpr char kChildFlag[] = "--crash-child";
constexpr int kSignalActionChanged = 2;

__attribute__((noinline)) void CrashByNullWrite() {
    volatile int* volatile target = nullptr;
    *target = 1;
}

DWORD WINAPI CrashingThread(void*) {
    CrashByNullWrite();
    return 0;
}

// The filter that was there before the report's: it ends the process.
LONG WINAPI EndTheProcess(EXCEPTION_POINTERS*) { return EXCEPTION_EXECUTE_HANDLER; }

void UseDocuments(const std::string& folder) {
    kglEnvironment env;
    env.documents.Set(kglUtf8ToUtf16(folder));
    kglSetEnvironment(env);
}

int CrashChild(const char* folder) {
    UseDocuments(folder);
    struct sigaction before {}, after {};
    sigaction(SIGSEGV, nullptr, &before);
    SetUnhandledExceptionFilter(EndTheProcess);
    kglCrashFilterInstall();
    sigaction(SIGSEGV, nullptr, &after);
    if (before.sa_sigaction != after.sa_sigaction || before.sa_flags != after.sa_flags) return kSignalActionChanged;
    // The fault is taken on a thread of Wine's own start, whose frames the dispatcher unwinds.
    HANDLE thread = CreateThread(nullptr, 0, CrashingThread, nullptr, 0, nullptr);
    WaitForSingleObject(thread, INFINITE);
    return 0;
}

std::string ReadFile(const std::string& path) {
    uint8_t* bytes = nullptr;
    uint32_t size = 0;
    if (!kglReadWholeFile(kglString(kglUtf8ToUtf16(path).c_str()), &bytes, &size, false)) return {};
    std::string text(reinterpret_cast<char*>(bytes), size);
    delete[] bytes;
    return text;
}

// Removes the report and the folders down to the test's own.
void RemoveLogs(const std::string& folder, std::string logs) {
    unlink((logs + "Ordalis.rpt").c_str());
    while (logs.size() > folder.size() + 1) {
        logs.pop_back();
        rmdir(logs.c_str());
        logs.erase(logs.find_last_of('/') + 1);
    }
    rmdir(folder.c_str());
}

TEST(CrashFilter, ANullWriteAppendsAReportAndThePreviousFilterEndsTheProcess) {
    char pattern[] = "/tmp/crash-filter-XXXXXX";
    std::string folder = mkdtemp(pattern);
    UseDocuments(folder);
    std::string logs = kglUtf16ToUtf8(kglGetFolder(KGL_FOLDER_LOGS));
    ASSERT_TRUE(kglCreateFolders(kglGetFolder(KGL_FOLDER_LOGS), false));

    WCHAR program[MAX_PATH];
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    char programUtf8[MAX_PATH * 3];
    WideCharToMultiByte(CP_UTF8, 0, program, -1, programUtf8, sizeof programUtf8, nullptr, nullptr);
    // The program is the winelib module beside its launcher script.
    std::string command = std::string("\"") + programUtf8 + ".so\" " + kChildFlag + " " + folder;
    WCHAR commandWide[4096];
    MultiByteToWideChar(CP_UTF8, 0, command.c_str(), -1, commandWide, 4096);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    ASSERT_TRUE(CreateProcessW(nullptr, commandWide, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child));
    // No limit of its own: a loaded machine can take long to start a Wine process, and ctest
    // bounds the whole test.
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD exitCode = 0;
    GetExitCodeProcess(child.hProcess, &exitCode);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    // The previous filter's verdict, execute the handler, ends the process with the code.
    EXPECT_EQ(exitCode, 0xC0000005u);

    std::string report = ReadFile(logs + "Ordalis.rpt");
    EXPECT_EQ(report.rfind(std::string(80, '=') + "\r\n", 0), 0u) << report;
    EXPECT_NE(report.find("Exception code: C0000005 ACCESS_VIOLATION\r\n"), std::string::npos) << report;
    EXPECT_NE(report.find("CrashByNullWrite"), std::string::npos) << report;
    RemoveLogs(folder, logs);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && strcmp(argv[1], kChildFlag) == 0) return CrashChild(argv[2]);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
