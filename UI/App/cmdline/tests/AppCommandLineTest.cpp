// The command line as the program reads it: switches, quoting, run modes, outputs with filter
// ids, list files and the environment file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UI/App/cmdline/AppCommandLine.h"
#include "core/tests/kglTestFolder.h"

namespace {

std::string Utf8(const kglString& s) { return s.ToUtf8(); }

// Copies the list's entries in order as UTF-8 so a whole list compares in one expectation.
std::vector<std::string> Entries(const kglStringList& list)
{
    std::vector<std::string> out;
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        out.push_back(kglUtf16ToUtf8(list.GetAt(i)));
    return out;
}

// One command line and what it must yield; an empty expected text stands for a file left unset.
struct LineCase {
    const char16_t* line;
    int runMode;
    const char* input;
    const char* output;
    int renderServerId;
};

class CommandLineCases : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLineCases, SwitchesGiveTheRunModeAndFiles)
{
    const LineCase& c = GetParam();
    AppCommandLine cl;
    cl.ParseCommandLine(c.line);
    EXPECT_EQ(cl.runMode, c.runMode);
    EXPECT_EQ(Utf8(cl.inputFile), c.input);
    EXPECT_EQ(Utf8(cl.outputFile), c.output);
    EXPECT_EQ(cl.renderServerClientId, c.renderServerId);
}

// Rows show that quotes keep a blank inside a path while an unquoted blank is dropped, an output
// makes the run a batch one unless -lm is given, text up to a stray closing quote is skipped, the
// long forms -input and -output are read, an unknown switch and its value are ignored, and a
// repeated -i keeps the last.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineCases,
    ::testing::Values(
        LineCase{u"-i \"C:\\a b.qmm\"", APP_RUN_NORMAL, "C:\\a b.qmm", "", 0},
        LineCase{u"-i C:\\a b.qmm", APP_RUN_NORMAL, "C:\\ab.qmm", "", 0},
        LineCase{u"-i a.ord -o y.x_t<19>", APP_RUN_BATCH, "a.ord", "y.x_t<19>", 0},
        LineCase{u"-rs 12 -i a -o b", APP_RUN_RENDER_SERVER, "a", "b", 12},
        LineCase{u"-lm -i a -o b", APP_RUN_NORMAL, "a", "b", 0},
        LineCase{u"\"C:\\models\\my part.ord\"", APP_RUN_NORMAL, "C:\\models\\my part.ord", "", 0},
        LineCase{u"Z:\\bin\\Ordalis.exe\" -input x -output", APP_RUN_NORMAL, "x", "", 0},
        LineCase{u"-i a-b -unknown 3", APP_RUN_NORMAL, "a-b", "", 0},
        LineCase{u"-i a -i b", APP_RUN_NORMAL, "b", "", 0},
        LineCase{u"", APP_RUN_NORMAL, "", "", 0}));

TEST(CommandLine, AnEmptyLineAssignsNoInput)
{
    AppCommandLine cl;
    cl.ParseCommandLine(u"");
    // The null buffer, not only an empty text, shows the input was never assigned.
    EXPECT_EQ(cl.inputFile.GetBuffer(), nullptr);
    EXPECT_EQ(cl.InputCount(), 0u);
}

TEST(CommandLine, FlagsAndTheRenderClientAreKept)
{
    AppCommandLine cl;
    // The 40-digit client id checks both limits: the text keeps its first 31 characters, one
    // element of the 32 left for the terminator, and the number stops at INT32_MAX.
    cl.ParseCommandLine(u"-v -sd -pl /tmp/p.log -rs 0123456789012345678901234567890123456789 -ic c");
    EXPECT_EQ(cl.printVersion, 1);
    EXPECT_EQ(cl.shutdownRequested, 1);
    EXPECT_EQ(cl.perfLogging, 1);
    EXPECT_EQ(Utf8(cl.perfLogPath), "/tmp/p.log");
    EXPECT_EQ(kglUtf16ToUtf8(cl.renderServerClient), "0123456789012345678901234567890");
    EXPECT_EQ(cl.renderServerClientId, INT32_MAX);
    EXPECT_EQ(cl.inputCollapsed, 1);
}

TEST(CommandLine, PathsGoThroughTheConverter)
{
    AppCommandLine cl;
    // The converter prefixes a drive and flips slashes, showing it is applied to the -i, -o and
    // -tl values, with the filter suffix of -o kept after conversion.
    cl.ParseCommandLine(u"-i /tmp/a.ord -o /tmp/b.x_t<19> -tl /tmp/t.log", [](const kglString& p) {
        kglString dos(u"Z:");
        dos += p;
        dos.Replace(u'/', u'\\');
        return dos;
    });
    EXPECT_EQ(Utf8(cl.inputFile), "Z:\\tmp\\a.ord");
    EXPECT_EQ(Utf8(cl.outputFile), "Z:\\tmp\\b.x_t<19>");
    EXPECT_EQ(Utf8(cl.timeLogFile), "Z:\\tmp\\t.log");
}

struct OutputCase {
    const char16_t* spec;
    const char* name;
    const char* extension;
    int filterId;
    bool writable;
};

class OutputCases : public ::testing::TestWithParam<OutputCase> {};

TEST_P(OutputCases, SpecificationsSplitIntoNameExtensionAndFilter)
{
    const OutputCase& c = GetParam();
    AppOutputSpec out = AppSplitOutput(c.spec);
    EXPECT_EQ(Utf8(out.name), c.name);
    EXPECT_EQ(Utf8(out.extension), c.extension);
    EXPECT_EQ(out.filterId, c.filterId);
    EXPECT_EQ(out.Writable(), c.writable);
}

// A filter id needs digits inside the angle brackets; without an extension a spec is not writable
// even when it carries an id.
INSTANTIATE_TEST_SUITE_P(Specs, OutputCases,
                         ::testing::Values(OutputCase{u"y.x_t<19>", "y.x_t", ".x_t", 19, true},
                                           OutputCase{u"y.x_t<>", "y.x_t", ".x_t", -1, true},
                                           OutputCase{u"y.x_t", "y.x_t", ".x_t", -1, true},
                                           OutputCase{u"noext<3>", "noext", "", 3, false},
                                           OutputCase{u"", "", "", -1, false}));

TEST(FileList, CommentsEmptyLinesQuotesAndTrailingBlanksAreDropped)
{
    kglTestFolder folder;
    kglTestFolder::Write(folder / "list.txt", "#x\r\n\r\n\"a b.ord\"  \r\n");
    kglStringList list;
    // The stale entry checks that reading replaces the list rather than appending to it.
    list.Insert(u"stale", 0);
    EXPECT_EQ(AppReadFileList((folder / "list.txt").c_str(), list), 1);
    EXPECT_EQ(Entries(list), std::vector<std::string>{"a b.ord"});
}

TEST(FileList, AnsiTextLongLinesAndMissingFiles)
{
    kglTestFolder folder;
    // The 40000-character line yields no entry, the byte 0xE9 comes back as é in UTF-8, a line of
    // blanks is dropped and a last line without a newline is kept.
    kglTestFolder::Write(folder / "list.txt", std::string(40000, 'x') + "\ncaf\xe9.ord\n   \nlast.ord");
    kglStringList list;
    EXPECT_EQ(AppReadFileList((folder / "list.txt").c_str(), list), 1);
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"caf\xc3\xa9.ord", "last.ord"}));

    EXPECT_EQ(AppReadFileList((folder / "none.txt").c_str(), list), 0);
    // A missing file also leaves the list empty rather than holding the previous read.
    EXPECT_EQ(list.GetCount(), 0u);
    kglTestFolder::Write(folder / "empty.txt", "# only a comment\n");
    EXPECT_EQ(AppReadFileList((folder / "empty.txt").c_str(), list), 0);
}

TEST(FileList, ListsCountAsInputsAndOutputs)
{
    kglTestFolder folder;
    kglTestFolder::Write(folder / "in.txt", "a.ord\nb.ord\n");
    AppCommandLine cl;
    std::u16string line = u"-il " + kglUtf8ToUtf16(folder / "in.txt");
    cl.ParseCommandLine(line.c_str());
    EXPECT_EQ(cl.InputCount(), 2u);
    // Inputs from a list file alone make the run a batch one.
    EXPECT_EQ(cl.runMode, APP_RUN_BATCH);
}

TEST(EnvironmentFile, EveryNamedLineIsSetAndAMissingFileIsNoError)
{
    kglTestFolder folder;
    // Only lines with a name before '=' reach the setter: the empty line, the line without '=' and
    // "=x" are skipped, and CRLF endings are not passed on.
    kglTestFolder::Write(folder / "Ordalis.env", "A=1\r\n\r\nnot a setting\r\n=x\r\nB=two words\n");
    std::vector<std::string> set;
    auto putenv = [&](const char* line) { set.push_back(line); };
    EXPECT_EQ(AppApplyEnvironmentFile((folder / "Ordalis.env").c_str(), putenv), 2);
    EXPECT_EQ(set, (std::vector<std::string>{"A=1", "B=two words"}));
    EXPECT_EQ(AppApplyEnvironmentFile((folder / "missing.env").c_str(), putenv), 0);
}

}  // namespace
