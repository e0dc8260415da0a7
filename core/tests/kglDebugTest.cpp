// The debug log, the folder table from a configured environment, the version texts, the timing
// line and the clock.
#include "core/kglDebug.h"
#include "core/kglFolders.h"
#include "core/kglStream.h"
#include "core/kglVersion.h"
#include "core/tests/kglTestFolder.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

std::string Utf8(const char16_t* text) { return kglUtf16ToUtf8(text); }

// Points the environment at a test folder and puts it back afterwards.
class kglEnvironmentTest : public ::testing::Test {
protected:
    // Only these four fields are set; every other environment field keeps its default, and
    // TearDown puts the default environment back.
    void Configure(const std::string& program, const std::string& documents, const std::string& localData,
                   const std::string& temp)
    {
        kglEnvironment env;
        env.programPath.Set(kglWide(program));
        env.documents.Set(kglWide(documents));
        env.localData.Set(kglWide(localData));
        env.tempFolder.Set(kglWide(temp));
        kglSetEnvironment(env);
    }
    void TearDown() override { kglSetEnvironment(kglEnvironment()); }
    kglTestFolder folder;
};

TEST_F(kglEnvironmentTest, FolderTable)
{
    // With the program folder at /A/B/C/, ids 1, 3, 20 and 24 sit at /A/, ids 0, 13, 14, 18 and 21
    // sit at or inside /A/B/C/, and ids 7, 23, 25 and -1 are empty. Folders 16 and 17 carry the
    // default version's year and build, "2014.3969".
    Configure("/A/B/C/prog", "/h/Documents", "/h/.local/share", "/t/");
    const std::pair<int, const char*> cases[] = {
        {0, "/A/B/C/Plug-in/"},
        {1, "/A/MaterialsLib/"},
        {3, "/A/ModelsLib/"},
        {5, "/h/Documents/Varnoxilander/Projects/"},
        {7, ""},
        {8, "/h/Documents/Varnoxilander/2014/Ordalis/Optimization/"},
        {9, "/h/Documents/Varnoxilander/2014/Ordalis/Logs/"},
        {11, "/security/"},
        {12, "/security/"},
        {13, "/A/B/C/"},
        {14, "/A/B/C/Config/"},
        {15, "/A/B/C/Config/Ordalis_IOS.ini"},
        {16, "/h/.local/share/Varnoxilander/2014.3969/Ordalis/Config/32/"},
        {17, "/h/.local/share/Varnoxilander/2014.3969/Ordalis/Config/32/Ordalis_IOS.ini"},
        {18, "/A/B/C/Drovane/"},
        {20, "/A/"},
        {21, "/A/B/C/"},
        {22, "/t/clip.ord"},
        {23, ""},
        {24, "/A/"},
        {25, ""},
        {-1, ""},
    };
    for (auto [id, expected] : cases)
        EXPECT_EQ(Utf8(kglGetFolder(id)), expected) << "folder " << id;
    // kglGetDefaultFolder gives a default for ids 2 and 6. Id 17, which kglGetFolder resolves to a
    // file above, has none here.
    EXPECT_EQ(Utf8(kglGetDefaultFolder(2)), "/A/Textures/");
    EXPECT_EQ(Utf8(kglGetDefaultFolder(6)), "/h/Documents/Varnoxilander/2014/Ordalis/Images/");
    EXPECT_EQ(Utf8(kglGetDefaultFolder(17)), "");
    // A path set for id 23 comes back exactly as given, with no slash appended, unlike the image
    // folder below.
    kglSetFolder(23, u"/p/perf.log");
    EXPECT_EQ(Utf8(kglGetFolder(23)), "/p/perf.log");
}

TEST_F(kglEnvironmentTest, SecurityFoldersStopAtTheRoot)
{
    // Folder 11 climbs three levels above the program's folder and folder 12 climbs four, both
    // stopping at the root. For /a/b/c/d/prog, three levels up is /a/ and four would pass the
    // root, so folder 12 gives /security/.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"/prog", "/security/", "/security/"},
        {"/a/b/c/d/e/prog", "/a/b/security/", "/a/security/"},
        {"/a/b/c/d/prog", "/a/security/", "/security/"},
    };
    for (auto [program, one, two] : cases) {
        Configure(program, "/h", "/h", "/t/");
        EXPECT_EQ(Utf8(kglGetFolder(11)), one) << program;
        EXPECT_EQ(Utf8(kglGetFolder(12)), two) << program;
    }
}

TEST_F(kglEnvironmentTest, TexturesAndImagesFromSettings)
{
    std::string local = folder / "local";
    Configure("/A/B/C/prog", folder / "docs", local, "/t/");
    std::string settings = Utf8(kglGetFolder(KGL_FOLDER_SETTINGS));
    EXPECT_EQ(Utf8(kglGetFolder(6)), folder / "docs/Varnoxilander/2014/Ordalis/Images/");

    // Setting the image folder writes an INI section with CRLF lines and an added trailing slash.
    // The getter then returns that stored value.
    kglSetFolder(6, u"/data/img");
    EXPECT_EQ(kglTestFolder::Read(settings), "[Directories]\r\nImages=/data/img/\r\n");
    EXPECT_EQ(Utf8(kglGetFolder(6)), "/data/img/");

    // A bare name is placed under the default textures folder, a drive-letter path is kept as
    // absolute with a slash appended, and setting id 7 has no effect.
    kglSetFolder(2, u"MyTex");
    EXPECT_EQ(Utf8(kglGetFolder(2)), "/A/Textures/MyTex/");
    kglSetFolder(2, u"D:\\Tex");
    EXPECT_EQ(Utf8(kglGetFolder(2)), "D:\\Tex/");
    kglSetFolder(7, u"/ignored");
    EXPECT_EQ(Utf8(kglGetFolder(7)), "");
}

TEST(kglPaths, AbsoluteRelativeAndSplit)
{
    // Joining uses exactly one slash whether or not the base ends in one. Slash and drive-letter
    // paths are kept unchanged, a null base gives empty text, and a null path gives the base with
    // its slash.
    EXPECT_EQ(Utf8(kglMakeAbsolutePath(u"x.ord", u"/m")), "/m/x.ord");
    EXPECT_EQ(Utf8(kglMakeAbsolutePath(u"x.ord", u"/m/")), "/m/x.ord");
    EXPECT_EQ(Utf8(kglMakeAbsolutePath(u"/abs/x", u"/m")), "/abs/x");
    EXPECT_EQ(Utf8(kglMakeAbsolutePath(u"C:\\x", u"/m")), "C:\\x");
    EXPECT_EQ(Utf8(kglMakeAbsolutePath(u"x", nullptr)), "");
    EXPECT_EQ(Utf8(kglMakeAbsolutePath(nullptr, u"/m")), "/m/");
    EXPECT_EQ(Utf8(kglMakeRelativePath(u"/m/sub/x", u"/m/")), "sub/x");
    EXPECT_EQ(Utf8(kglMakeRelativePath(u"/n/x", u"/m/")), "/n/x");
    // A relative path stays unchanged even when it starts with the base text.
    EXPECT_EQ(Utf8(kglMakeRelativePath(u"m/x", u"m/")), "m/x");
    kglString dir, name;
    kglSplitPath(u"/a/b/c.ord", dir, name);
    EXPECT_EQ(dir.ToUtf8(), "/a/b/");
    EXPECT_EQ(name.ToUtf8(), "c.ord");
    // Without a slash, the directory part is empty and the whole text is the name.
    kglSplitPath(u"c.ord", dir, name);
    EXPECT_EQ(dir.ToUtf8(), "");
    EXPECT_EQ(name.ToUtf8(), "c.ord");
}

TEST(kglVersion, Texts)
{
    struct Case {
        uint32_t word;
        const char* mode0;
        const char* mode1;
        const char* mode2;
    };
    const Case cases[] = {
        {0, "2014", "2014.0.3969", "2014 build 3969"},
        {0x0E000F81, "2014", "2014.0.3969", "2014 build 3969"},
        {0x0E1200B0, "2014.1b", "2014.1b.176", "2014.1b build 176"},
        {0x0F300005, "2015.3", "2015.3.5", "2015.3 build 5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8(kglFormatVersion(0, c.word)), c.mode0);
        EXPECT_EQ(Utf8(kglFormatVersion(1, c.word)), c.mode1);
        EXPECT_EQ(Utf8(kglFormatVersion(2, c.word)), c.mode2);
        EXPECT_EQ(Utf8(kglFormatVersion(3, c.word)), "");
    }
    EXPECT_EQ(kglVersionFullYear(0), 2014);
    EXPECT_EQ(kglVersionBuild(0), 3969);
    EXPECT_EQ(kglVersionLetter(0x0E1200B0), 2);
}

TEST_F(kglEnvironmentTest, DebugLogAppendsCrLfLines)
{
    Configure("/A/prog", folder / "docs", folder / "local", folder.Path());
    std::string log = Utf8(kglGetFolder(KGL_FOLDER_LOGS)) + "debug.log";
    // The return value counts the formatted characters (26 including the \n), while the file
    // receives \r\n, so each line takes 27 bytes and two lines take 54.
    EXPECT_EQ(kglDebugPrintf("[FF_Native] *** Error ***\n"), 26);
    kglDebugPrintf("[FF_Native] *** Error ***\n");
    std::string bytes = kglTestFolder::Read(log);
    EXPECT_EQ(bytes.size(), 54u);
    EXPECT_EQ(bytes, "[FF_Native] *** Error ***\r\n[FF_Native] *** Error ***\r\n");
}

TEST_F(kglEnvironmentTest, DebugLogKeepsLinesWholeAcrossThreads)
{
    Configure("/A/prog", folder / "docs", folder / "local", folder.Path());
    std::string log = Utf8(kglGetFolder(KGL_FOLDER_LOGS)) + "debug.log";
    // Each thread writes 1000 lines with its own tag. A write split by the other thread would
    // break the fixed 70-character length or put a foreign character at index 2 below.
    auto writer = [](char tag) {
        for (int i = 0; i < 1000; ++i)
            kglDebugPrintf("[T%c] line %04d of a text long enough to be split if writes interleaved\n", tag, i);
    };
    std::thread a(writer, 'a'), b(writer, 'b');
    a.join();
    b.join();
    std::string bytes = kglTestFolder::Read(log);
    int lines[2] = {};
    for (size_t at = 0; at < bytes.size();) {
        size_t end = bytes.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        std::string line = bytes.substr(at, end - at);
        ASSERT_EQ(line.size(), 70u) << line;
        ASSERT_TRUE(line[2] == 'a' || line[2] == 'b');
        ++lines[line[2] - 'a'];
        at = end + 2;
    }
    EXPECT_EQ(lines[0], 1000);
    EXPECT_EQ(lines[1], 1000);
}

TEST_F(kglEnvironmentTest, DebuggerAttachedWritesNoLog)
{
    kglEnvironment env;
    env.programPath.Set(u"/A/prog");
    env.documents.Set(kglWide(folder / "docs"));
    env.debuggerAttached = true;
    kglSetEnvironment(env);
    EXPECT_TRUE(kglIsDebuggerPresent());
    // With a debugger attached, the formatted length (9 for "hidden 1\n") is still returned, but
    // no log file is created.
    EXPECT_EQ(kglDebugPrintf("hidden %d\n", 1), 9);
    EXPECT_FALSE(std::filesystem::exists(Utf8(kglGetFolder(KGL_FOLDER_LOGS)) + "debug.log"));
}

TEST_F(kglEnvironmentTest, PerfLogAndTimingLine)
{
    Configure("/A/prog", folder / "docs", folder / "local", folder.Path());
    std::string perf = folder / "perf.log";
    kglSetPerfLogFile(kglWide(perf).c_str());
    // The expected "12.2" shows the tie at 12.25 rounding to the even digit.
    kglPerfLogPrintf(u"%s took %.1f ms\n", u"load", 12.25);
    EXPECT_EQ(kglTestFolder::Read(perf), "load took 12.2 ms\r\n");

    std::u16string path = kglWide(folder / "t.bin");
    kglStream* stream = kglStreamOpen(path.c_str(), KGL_GENERIC_WRITE, KGL_CREATE_ALWAYS, 0, 0);
    ASSERT_NE(stream, nullptr);
    kglStreamWriteTiming(stream, u"/M/car.ord", 1250, 0);
    kglStreamWriteTiming(stream, u"C:\\M\\car.ord", 500, 1);
    ASSERT_EQ(kglStreamClose(stream), 1);
    EXPECT_EQ(kglTestFolder::Read(folder / "t.bin"), "car.ord Loaded:\t1.250s\r\ncar.ord Saved:\t0.500s\r\n");
}

TEST(kglTimer, MonotonicMilliseconds)
{
    double a = kglTimerNow();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    double b = kglTimerNow();
    // The lower bound of 4 leaves room for timer granularity after a 5 ms sleep. The upper bound
    // catches a clock that counts in units other than milliseconds.
    EXPECT_GE(b - a, 4.0);
    EXPECT_LT(b - a, 5000.0);
}

} // namespace
