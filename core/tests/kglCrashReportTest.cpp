// The crash report: reports written by fault handlers in child processes, the writer's items,
// exception names and frames of a library without debug information.
#include "core/kglCrashReport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "core/kglFolders.h"
#include "core/tests/kglTestFolder.h"

extern "C" int kglNoDebugFunction(int x);
namespace kglNoDebug {
int Twice(int x);
}

// The crashing functions have external linkage in a namespace, so that their reports show
// the qualified names that debug information gives such functions.
namespace kglCrashTesting {

// The undefined-behaviour sanitizer would stop the write before it faults.
__attribute__((noinline, no_sanitize("null"))) void CrashByNullWrite() {
    volatile int* volatile target = nullptr;
    *target = 1;
}

// Each call keeps a frame with a buffer alive below the next, so the recursion cannot become a
// loop and soon meets the stack's guard.
volatile bool stopRecursion = false;  // never set: the compiler cannot know that

__attribute__((noinline)) int CrashByEndlessRecursion(int depth) {
    if (stopRecursion) return 0;
    volatile char buffer[512];
    buffer[depth % sizeof buffer] = char(depth);
    return CrashByEndlessRecursion(depth + 1) + buffer[0];
}

}  // namespace kglCrashTesting

using kglCrashTesting::CrashByEndlessRecursion;
using kglCrashTesting::CrashByNullWrite;

namespace {

const std::string kRule = std::string(80, '=') + "\r\n";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
    return n;
}

// The process ends by the fault's own signal; under the address sanitizer its handler, which
// the report hands the fault on to, ends it by another.
bool DiedOf(int status, int sig) {
#if defined(__SANITIZE_ADDRESS__)
    (void)sig;
    return WIFSIGNALED(status);
#else
    return WIFSIGNALED(status) && WTERMSIG(status) == sig;
#endif
}

// A log folder of its own for each test.
class CrashReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        kglEnvironment env;
        env.localData.Set(kglWide(folder.Path()));
        env.documents.Set(kglWide(folder.Path()));
        kglSetEnvironment(env);
        logs = kglUtf16ToUtf8(kglGetFolder(KGL_FOLDER_LOGS));
        std::filesystem::create_directories(logs);
    }
    void TearDown() override {
        kglCrashSetDriverTexts(nullptr, nullptr, nullptr);
        kglSetEnvironment(kglEnvironment());
    }

    // One report of the writer, read back.
    std::string Write(uint32_t code, const uintptr_t* frames = nullptr, int count = 0) {
        std::string path = logs + "written.rpt";
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        kglCrashReportWrite(fd, code, nullptr, frames, count);
        close(fd);
        return ReadFile(path);
    }

    kglTestFolder folder;
    std::string logs;
};

}  // namespace

TEST_F(CrashReportTest, ANullWriteInAChildLeavesAReportAndEachCrashAppendsOne) {
    for (int crash = 1; crash <= 2; crash++) {
        EXPECT_EXIT(
            {
                kglCrashHandlerInstall();
                CrashByNullWrite();
            },
            [](int status) { return DiedOf(status, SIGSEGV); }, "");
        std::string report = ReadFile(logs + "Ordalis.rpt");
        EXPECT_EQ(report.rfind(kRule, 0), 0u);
        EXPECT_EQ(Count(report, kRule), size_t(crash));
        EXPECT_EQ(Count(report, "Exception code: C0000005 ACCESS_VIOLATION\r\n"), size_t(crash));
        // The crashing function with its file and line heads the stack.
        size_t header = report.find("File and line number\r\n");
        ASSERT_NE(header, std::string::npos);
        std::string firstFrame = report.substr(report.find("\r\n", header + 22) + 2);
        firstFrame = firstFrame.substr(0, firstFrame.find("\r\n"));
        EXPECT_NE(firstFrame.find("CrashByNullWrite"), std::string::npos) << firstFrame;
        EXPECT_NE(firstFrame.find("kglCrashReportTest.cpp("), std::string::npos) << firstFrame;
    }
}

TEST_F(CrashReportTest, AStackOverflowIsReportedAsSuch) {
    EXPECT_EXIT(
        {
            kglCrashHandlerInstall();
            CrashByEndlessRecursion(0);
        },
        [](int status) { return WIFSIGNALED(status); }, "");
    std::string report = ReadFile(logs + "Ordalis.rpt");
    EXPECT_NE(report.find("Exception code: C00000FD STACK_OVERFLOW\r\n"), std::string::npos) << report.substr(0, 1500);
    EXPECT_NE(report.find("CrashByEndlessRecursion"), std::string::npos);
}

// Threads other than the installing one have no alternate stack of their own until they ask.
TEST_F(CrashReportTest, AStackOverflowInAThreadWithItsOwnStackIsReported) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer keeps its own, smaller alternate stack in every thread";
#else
    EXPECT_EXIT(
        {
            kglCrashHandlerInstall();
            std::thread([] {
                if (kglCrashThreadStack() == 1) CrashByEndlessRecursion(0);
            }).join();
        },
        [](int status) { return DiedOf(status, SIGSEGV); }, "");
    std::string report = ReadFile(logs + "Ordalis.rpt");
    EXPECT_NE(report.find("Exception code: C00000FD STACK_OVERFLOW\r\n"), std::string::npos) << report.substr(0, 1500);
    EXPECT_NE(report.find("kglCrashTesting::CrashByEndlessRecursion + "), std::string::npos);
#endif
}

// The entry of this program installed the handlers already: a child that crashes without
// installing any leaves its report too.
TEST_F(CrashReportTest, TestProgramsStartWithTheHandlersInstalled) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's own fault report stays in place";
#else
    EXPECT_EXIT(
        {
            kglCrashHandlerInstall(0);  // this test's log folder, no handlers
            CrashByNullWrite();
        },
        [](int status) { return DiedOf(status, SIGSEGV); }, "");
    EXPECT_NE(ReadFile(logs + "Ordalis.rpt").find("Exception code: C0000005 ACCESS_VIOLATION\r\n"), std::string::npos);
#endif
}

TEST_F(CrashReportTest, AnAbortIsReportedByItsSignalName) {
    EXPECT_EXIT(
        {
            kglCrashHandlerInstall();
            abort();
        },
        [](int status) { return DiedOf(status, SIGABRT); }, "");
    EXPECT_NE(ReadFile(logs + "Ordalis.rpt").find("Exception code: 40000015 SIGABRT\r\n"), std::string::npos);
}

// The C library ends the process from inside free when it finds a damaged block; the report,
// which allocates nothing on its way, is still written.
TEST_F(CrashReportTest, ACrashInsideTheAllocatorStillLeavesAReport) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator reports damage itself";
#else
    EXPECT_EXIT(
        {
            kglCrashHandlerInstall();
            size_t* volatile block = static_cast<size_t*>(malloc(4000));
            block[-1] = 16;  // the block's size word: smaller than any block the allocator makes
            free(block);
        },
        [](int status) { return DiedOf(status, SIGABRT); }, "");
    std::string report = ReadFile(logs + "Ordalis.rpt");
    EXPECT_NE(report.find("Exception code: 40000015 SIGABRT\r\n"), std::string::npos);
    EXPECT_NE(report.find("free"), std::string::npos);
#endif
}

TEST_F(CrashReportTest, RunTimeCountsWholeHoursMinutesAndSeconds) {
    ASSERT_EQ(kglCrashHandlerInstall(0), 1);
    const struct {
        uint64_t millisecondsBack;
        const char* line;
    } cases[] = {
        {(3 * 3600 + 5 * 60 + 9) * 1000 + 400, "Run 03h:05m:09s before crashing.\r\n"},
        {125ull * 3600 * 1000, "Run 125h:00m:00s before crashing.\r\n"},
    };
    for (const auto& c : cases) {
        kglCrashSetStartTick(kglCrashTickNow() - c.millisecondsBack);
        EXPECT_NE(Write(KGL_EXC_ACCESS_VIOLATION).find(c.line), std::string::npos) << c.line;
    }
}

TEST_F(CrashReportTest, ReportItemsInOrder) {
    ASSERT_EQ(kglCrashHandlerInstall(0), 1);
    std::string report = Write(KGL_EXC_INT_DIVIDE_BY_ZERO);
    EXPECT_EQ(report.rfind(kRule, 0), 0u);
    EXPECT_NE(report.find("\r\nVersion 2014 build 3969\r\nRun "), std::string::npos);
    // Without driver texts the OpenGL block is one empty line.
    EXPECT_NE(report.find(" 64-bit\r\n\r\nException code: C0000094 INT_DIVIDE_BY_ZERO\r\n"), std::string::npos);
    EXPECT_EQ(report.find('\n'), report.find("\r\n") + 1);
    EXPECT_EQ(Count(report, "\n"), Count(report, "\r\n"));

    kglCrashSetDriverTexts("Mesa", "llvmpipe", "4.5");
    EXPECT_NE(Write(KGL_EXC_STACK_OVERFLOW).find(" 64-bit\r\nOpenGL driver info:\r\n  Vendor: Mesa\r\n"
                                                 "  Renderer: llvmpipe\r\n  Version: 4.5\r\n\r\n"
                                                 "Exception code: C00000FD STACK_OVERFLOW\r\n"),
              std::string::npos);
}

TEST(CrashReport, ExceptionNames) {
    EXPECT_STREQ(kglExceptionName(0xC0000005), "ACCESS_VIOLATION");
    EXPECT_STREQ(kglExceptionName(0xC0000094), "INT_DIVIDE_BY_ZERO");
    EXPECT_STREQ(kglExceptionName(0xC00000FD), "STACK_OVERFLOW");
    EXPECT_STREQ(kglExceptionName(0x80000001), "GUARD_PAGE");
    EXPECT_EQ(kglExceptionName(0x12345678), nullptr);
}

TEST_F(CrashReportTest, FramesWithoutDebugInformationAreStarredWithTheirSymbol) {
    ASSERT_EQ(kglCrashHandlerInstall(0), 1);
    EXPECT_EQ(kglNoDebugFunction(2), 7);
    EXPECT_EQ(kglNoDebug::Twice(2), 4);
    uintptr_t frames[] = {reinterpret_cast<uintptr_t>(&kglNoDebugFunction) + 4,
                          reinterpret_cast<uintptr_t>(&kglNoDebug::Twice) + 2};
    std::string report = Write(KGL_EXC_ACCESS_VIOLATION, frames, 2);
    EXPECT_NE(report.find(" *kglNoDebugFunction + 0004"), std::string::npos) << report;
    // Symbol names are demangled like debug information's.
    EXPECT_NE(report.find(" *kglNoDebug::Twice + 0002"), std::string::npos) << report;
}

TEST_F(CrashReportTest, DebugSymbolsNameFunctionsByModuleRelativeAddress) {
    ASSERT_EQ(kglCrashHandlerInstall(0), 1);
    kglDebugSymbols symbols;
    EXPECT_FALSE(symbols.Load("/no/such/module.so"));
    EXPECT_STREQ(symbols.FunctionName(0), "");
    std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    ASSERT_TRUE(symbols.Load(program.c_str()));
    uintptr_t relative = reinterpret_cast<uintptr_t>(&CrashByNullWrite) + 3 - symbols.base;
    // The qualified name, demangled, without parameters.
    EXPECT_STREQ(symbols.FunctionName(relative), "kglCrashTesting::CrashByNullWrite + 0003");
    EXPECT_NE(std::string(symbols.FileAndLine(relative)).find("kglCrashReportTest.cpp("), std::string::npos);
    symbols.Unload();
    EXPECT_FALSE(symbols.loaded);
}
