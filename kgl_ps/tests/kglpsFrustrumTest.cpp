// The frustrum's file entries: names, the header, stream ids and the write-then-rename rule.
#include <algorithm>

#include "core/kglFolders.h"
#include "kgl_ps/kglpsFrustrum.h"
#include "kgl_ps/tests/kglpsTestSession.h"

namespace {

// Each test starts the file layer and gets a scratch folder named after the test. TearDown stops
// the layer, which drops any stream still open.
class FrustrumFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The status starts at -1, so a start that never sets it fails the check.
        int status = -1;
        FRU_files_start(&status);
        ASSERT_EQ(status, 0);
        folder = kglpsScratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override
    {
        int status;
        FRU_files_stop(&status);
    }

    // The stream id and the status of an open; a refused open comes back with id -1.
    struct Opened {
        int id;
        int status;
    };
    // Every argument goes by pointer, with each length passed apart from its data; an empty header
    // passes length 0.
    static Opened Write(int guise, int format, const std::string& name, const std::string& header = "")
    {
        Opened o{};
        int length = int(name.size()), headerLength = int(header.size());
        FRU_open_for_write(&guise, &format, name.data(), &length, header.data(), &headerLength, &o.id, &o.status);
        return o;
    }
    // The skip flag defaults to 1, which reads past a header; the schema reads pass 0.
    static Opened Read(int guise, int format, const std::string& name, int skip = 1)
    {
        Opened o{};
        int length = int(name.size());
        FRU_open_for_read(&guise, &format, name.data(), &length, &skip, &o.id, &o.status);
        return o;
    }
    static int Put(int guise, int id, const std::string& bytes)
    {
        int status, count = int(bytes.size());
        FRU_write(&guise, &id, &count, bytes.data(), &status);
        return status;
    }
    // Reads up to max bytes into a buffer of that size and keeps only as many as the reported
    // count.
    static std::string Get(int guise, int id, int max)
    {
        std::string buffer(size_t(max), '\0');
        int count = 0, status;
        FRU_read(&guise, &id, &max, buffer.data(), &count, &status);
        return buffer.substr(0, size_t(count));
    }
    // The guise passed is always 0. Action 1 keeps the written file and action 2 abandons it, as
    // the replacement test shows.
    static int Close(int id, int action = 1)
    {
        int guise = 0, status;
        FRU_close(&guise, &id, &action, &status);
        return status;
    }

    std::filesystem::path folder;
};

// FRU_add_extension must succeed, writing its result into a 300-character buffer.
std::string Extended(int guise, int format, const char* name)
{
    char out[300];
    EXPECT_TRUE(FRU_add_extension(guise, format, name, out, int(sizeof out)));
    return out;
}

TEST(FrustrumNames, ExtensionsFollowGuiseAndFormat)
{
    // An extension matching the guise and format is kept as written, in upper or lower case, and
    // otherwise one is added. Guise 5 adds lower-case extensions; guise 1 and format 7 add none.
    struct Case {
        int guise, format;
        const char* name;
        const char* expected;
    } cases[] = {
        {4, 2, "/m/part", "/m/part.X_T"},       {4, 2, "/m/part.x_t", "/m/part.x_t"},
        {4, 1, "/m/part", "/m/part.X_B"},       {4, 1, "/m/a.XMT_BIN", "/m/a.XMT_BIN"},
        {5, 1, "/m/p", "/m/p.xmt_b"},           {5, 2, "/m/p", "/m/p.xmt_t"},
        {3, 2, "/m/j", "/m/j.J_T"},             {3, 2, "/m/j.j_t", "/m/j.j_t"},
        {1, 2, "/m/r", "/m/r"},                 {3, 7, "/m/j", "/m/j"},
        {10, 2, "/m/d", "/m/d.XML_T"},          {6, 2, "/m/sch", "/m/sch.sch_txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Extended(c.guise, c.format, c.name), c.expected) << c.name;
}

TEST_F(FrustrumFiles, TransmitHeaderNamesKeyAndFileAndCutsKernelText)
{
    std::string key = (folder / "part").string();
    // The header text is split at its semicolons into lines: A=1 and B=2 appear, and the trailing
    // C, which has no semicolon, is left out.
    Opened o = Write(4, 2, key, "A=1;B=2;C");
    ASSERT_EQ(o.status, 0);
    ASSERT_EQ(o.id, 1);
    EXPECT_EQ(Close(o.id), 0);
    std::string text = kglpsReadFile(key + ".X_T");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 22);
    // The folder's path appears in both the KEY line and the FILE line, so the expected size grows
    // by twice its length.
    EXPECT_EQ(text.size(), 492 + 2 * (folder.string().size() - 2));
    EXPECT_NE(text.find("\nKEY=" + key + ";\n"), std::string::npos);
    EXPECT_NE(text.find("\nFILE=" + key + ".X_T;\n"), std::string::npos);
    EXPECT_NE(text.find("\nA=1;\nB=2;\n**PART3;\n"), std::string::npos);
    EXPECT_EQ(text.find('C', text.find("B=2;")), std::string::npos);
    // The header ends with an 81-character line: the marker, 65 asterisks and a newline.
    EXPECT_EQ(text.substr(text.size() - 81), "**END_OF_HEADER" + std::string(65, '*') + "\n");
    EXPECT_EQ(text.substr(0, 9), "**ABCDEFG");
    EXPECT_NE(text.find("**PARASOLID !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~0123456789**"), std::string::npos);

    // The same key with the extension given writes the same key line.
    o = Write(4, 2, key + ".x_t");
    ASSERT_EQ(o.status, 0);
    EXPECT_EQ(Close(o.id), 0);
    EXPECT_NE(kglpsReadFile(key + ".x_t").find("\nKEY=" + key + ";\n"), std::string::npos);
}

TEST_F(FrustrumFiles, SkippingTheHeaderStopsAtTheFirstContentByte)
{
    std::string key = (folder / "body").string();
    // A binary file is written with content but no header text. Read back with skip 1, it returns
    // the content alone.
    Opened o = Write(4, 1, key);
    ASSERT_EQ(Put(4, o.id, "CONTENT"), 0);
    ASSERT_EQ(Close(o.id), 0);
    Opened r = Read(4, 1, key);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(Get(4, r.id, 100), "CONTENT");
    EXPECT_EQ(Close(r.id), 0);

    // A text file with no header at all: skipping stops at once, so the reads start at its first
    // byte, one byte and then the rest.
    std::ofstream(key + ".X_T") << "no header here\n";
    r = Read(4, 2, key);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(Get(4, r.id, 1), "n");
    EXPECT_EQ(Get(4, r.id, 100), "o header here\n");
    EXPECT_EQ(Close(r.id), 0);
}

TEST_F(FrustrumFiles, SchemaKeysAreReadLowerCasedFromTheSchemaFolderBesideTheProgram)
{
    // The schema folder is made beside the program and holds a lower-case file name, while the key
    // is asked for in upper case.
    std::filesystem::path schemas = std::filesystem::path(kglString(kglGetFolder(KGL_FOLDER_PROGRAM)).ToUtf8()) / "Pschema";
    std::filesystem::create_directories(schemas);
    std::ofstream(schemas / "sch_1300068_13006.sch_txt") << "SCHEMA";
    Opened r = Read(6, 2, "SCH_1300068_13006", 0);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(Get(6, r.id, 100), "SCHEMA");
    EXPECT_EQ(Close(r.id), 0);
    std::filesystem::remove(schemas / "sch_1300068_13006.sch_txt");
    std::filesystem::remove(schemas);

    // A key that with the folder overflows the name is refused, never looked up bare.
    EXPECT_EQ(Read(6, 2, std::string(250, 's'), 0).status, 1);
}

TEST_F(FrustrumFiles, NamesOf256CharactersAreRefused)
{
    std::string name = (folder / "").string();
    name += std::string(256 - name.size() - 4, 'n');  // with ".X_T": 256 characters
    // A name that reaches 256 characters with its extension is refused by both write and read with
    // status 1, and the write gives id -1. A name of normal length that does not exist reads as
    // status 2 instead.
    Opened o = Write(4, 2, name);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.id, -1);
    EXPECT_EQ(Read(4, 2, name).status, 1);
    EXPECT_EQ(Read(4, 2, (folder / "missing").string()).status, 2);
}

TEST_F(FrustrumFiles, ThirtyTwoStreamsAtOnceAndTheLowestFreeIdNext)
{
    std::vector<int> ids;
    // 32 streams open at once, numbered 1 to 32 in order; a 33rd open is refused with status 10
    // and id -1.
    for (int i = 0; i < 32; ++i) {
        Opened o = Write(3, 2, (folder / ("j" + std::to_string(i))).string());
        ASSERT_EQ(o.status, 0);
        ids.push_back(o.id);
    }
    EXPECT_EQ(ids.front(), 1);
    EXPECT_EQ(ids.back(), 32);
    Opened refused = Write(3, 2, (folder / "j32").string());
    EXPECT_EQ(refused.status, 10);
    EXPECT_EQ(refused.id, -1);
    // Closing stream 7 frees its id, and the next open takes 7 as the lowest free id. Closing an
    // id that was never opened gives 14.
    EXPECT_EQ(Close(7), 0);
    EXPECT_EQ(Write(3, 2, (folder / "again").string()).id, 7);
    EXPECT_EQ(Close(99), 14);
}

TEST_F(FrustrumFiles, StreamsRefuseTheWrongGuiseOrDirection)
{
    std::string key = (folder / "s").string();
    Opened w = Write(4, 2, key);
    // A write with a guise other than the stream's, a write to a stream opened for reading, and a
    // write to an id that is not open all give 99.
    EXPECT_EQ(Put(3, w.id, "x"), 99);
    ASSERT_EQ(Close(w.id), 0);
    Opened r = Read(4, 2, key);
    EXPECT_EQ(Put(4, r.id, "x"), 99);
    EXPECT_EQ(Put(4, 31, "x"), 99);
    EXPECT_EQ(Close(r.id), 0);
}

TEST_F(FrustrumFiles, TargetIsReplacedOnlyByACompleteWrite)
{
    std::string key = (folder / "kept").string();
    // An older target file exists before the write starts.
    std::ofstream(key + ".X_T") << "OLDER";
    Opened o = Write(4, 2, key);
    ASSERT_EQ(Put(4, o.id, "NEWER"), 0);
    EXPECT_EQ(kglpsReadFile(key + ".X_T"), "OLDER");  // nothing replaced while writing
    // Closing with action 2 abandons the write: the older file stays, and no temporary file is
    // left, the folder holding one entry.
    EXPECT_EQ(Close(o.id, 2), 0);
    EXPECT_EQ(kglpsReadFile(key + ".X_T"), "OLDER");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);

    o = Write(4, 2, key);
    ASSERT_EQ(Put(4, o.id, "NEWER"), 0);
    // Closing with action 1 replaces the target. The new content sits at the file's end after the
    // header, and the folder again holds only one file.
    EXPECT_EQ(Close(o.id, 1), 0);
    std::string text = kglpsReadFile(key + ".X_T");
    EXPECT_EQ(text.substr(text.size() - 5), "NEWER");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);

    // A stop with the stream still open drops the half-written file.
    o = Write(4, 2, (folder / "half").string());
    int status;
    FRU_files_stop(&status);
    // The layer is started again so TearDown has a running layer to stop.
    FRU_files_start(&status);
    EXPECT_FALSE(std::filesystem::exists(folder / "half.X_T"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

TEST_F(FrustrumFiles, DebugReportsOpenWithTheXmlLineOnly)
{
    std::string key = (folder / "report").string();
    // Guise 10 writes the XML declaration as the file's only text, with no trailing newline.
    Opened o = Write(10, 2, key);
    ASSERT_EQ(Close(o.id), 0);
    EXPECT_EQ(kglpsReadFile(key + ".XML_T"), "<?xml version=\"1.0\" ?>");
}

}  // namespace
