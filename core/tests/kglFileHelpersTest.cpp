// File helpers: folder chains, deletion by wildcard, temporary files, folder walks, whole-file
// reads and writes, the 8-bit INI reader and file replacement.
#include "core/kglFileHelpers.h"
#include "core/kglFolders.h"
#include "core/kglStream.h"
#include "core/tests/kglTestFolder.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Lists the names of one folder level, hidden ones included, and sorts them so the expectations
// below don't depend on the order the directory iterator returns.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(kglFileHelpers, CreateFoldersKeepsTheCurrentFolder)
{
    kglTestFolder folder;
    std::string before = fs::current_path().string();
    // With true the last component is taken as a file name and only its parent folders are made,
    // so c.txt must not exist afterwards. With false every component, c.txt included, becomes a
    // folder. The current-path check makes sure the chain is not built by changing into each
    // folder.
    EXPECT_TRUE(kglCreateFolders(kglWide(folder / "x/a/b/c.txt").c_str(), true));
    EXPECT_EQ(fs::current_path().string(), before);
    EXPECT_TRUE(fs::is_directory(folder / "x/a/b"));
    EXPECT_FALSE(fs::exists(folder / "x/a/b/c.txt"));
    EXPECT_TRUE(kglCreateFolders(kglWide(folder / "x/a/b/c.txt").c_str(), false));
    EXPECT_TRUE(fs::is_directory(folder / "x/a/b/c.txt"));
    kglTestFolder::Write(folder / "file", "");
    // A regular file in the middle of the chain makes creation fail.
    EXPECT_FALSE(kglCreateFolders(kglWide(folder / "file/sub/").c_str(), false));
}

TEST(kglFileHelpers, DeleteFilesMatchesCaseInsensitively)
{
    kglTestFolder folder;
    // qmu*.tmp should match qmuA1.TMP despite its case, and the read-only qmu2.tmp too. It should
    // not match QMU4.tmpx, whose extension runs past the pattern, or qmx3.tmp, and the folder
    // qmuDir.tmp must survive.
    for (const char* name : {"qmuA1.TMP", "qmu2.tmp", "qmx3.tmp", "QMU4.tmpx", "other.tmp"})
        kglTestFolder::Write(folder / name, "x");
    chmod((folder / "qmu2.tmp").c_str(), 0444);
    fs::create_directory(folder / "qmuDir.tmp");
    // The return is 1 although two files go, so it reports success rather than a count.
    EXPECT_EQ(kglDeleteFiles(kglWide(folder / "qmu*.tmp").c_str()), 1);
    EXPECT_EQ(Names(folder.Path()), (std::vector<std::string>{"QMU4.tmpx", "other.tmp", "qmuDir.tmp", "qmx3.tmp"}));
    // Each ? takes exactly one character, so ?mx?.TMP reaches qmx3.tmp and nothing else.
    EXPECT_EQ(kglDeleteFiles(kglWide(folder / "?mx?.TMP").c_str()), 1);
    EXPECT_FALSE(fs::exists(folder / "qmx3.tmp"));
    // An empty pattern and a null pattern both give 0 and delete nothing.
    EXPECT_EQ(kglDeleteFiles(u""), 0);
    EXPECT_EQ(kglDeleteFiles(nullptr), 0);
}

TEST(kglFileHelpers, Wildcards)
{
    // The cases cover a * that matches nothing, a ? that needs a character, and case folding of
    // accented letters such as É against é. In *a*b against xaxxb, the first * takes x, the a
    // matches, and the second * takes xx before the final b.
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"qmu*.tmp", "QMUa1.TMP", true}, {"qmu*.tmp", "qmu.tmp", true},  {"qmu*.tmp", "qmu.tmp.bak", false},
        {"*", "", true},                 {"a?c", "abc", true},           {"a?c", "ac", false},
        {"*.ORD", "Été.ord", true},      {"é*", "É1", true},             {"*a*b", "xaxxb", true},
    };
    for (auto [pattern, name, expected] : cases)
        EXPECT_EQ(kglWildcardMatch(pattern, name), expected) << pattern << " " << name;
}

TEST(kglFileHelpers, DeleteOnCloseTemporaryStream)
{
    kglTestFolder folder;
    kglEnvironment env;
    env.tempFolder.Set(kglWide(folder.Path()));
    kglSetEnvironment(env);
    // The name qmm is only a prefix: the stream is created in the temporary folder set in the
    // environment, not in the current folder.
    kglStream* s = kglStreamOpen(u"qmm", KGL_GENERIC_WRITE, KGL_CREATE_ALWAYS, 0,
                                 KGL_FILE_FLAG_DELETE_ON_CLOSE | KGL_FILE_ATTRIBUTE_TEMPORARY);
    ASSERT_NE(s, nullptr);
    std::vector<std::string> names = Names(folder.Path());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(kglWildcardMatch("qmm*.tmp", names[0])) << names[0];
    // The first non-hex character after the three-letter prefix must be the dot of ".tmp" at
    // size-4. So everything between qmm and .tmp is upper-case hex digits.
    EXPECT_EQ(names[0].find_first_not_of("0123456789ABCDEF", 3), names[0].size() - 4) << names[0];
    EXPECT_EQ(kglStreamWriteInt32(s, 5), 1);
    kglStreamSeek(s, 0, KGL_FILE_BEGIN);
    int32_t back = 0;
    EXPECT_EQ(kglStreamReadInt32(s, &back), 1);
    EXPECT_EQ(back, 5);
    EXPECT_EQ(kglStreamClose(s), 1);
    // Closing a delete-on-close stream removes its file, so the folder is empty again.
    EXPECT_TRUE(Names(folder.Path()).empty());
    // Restores the default environment so later tests don't point at this test's removed folder.
    kglSetEnvironment(kglEnvironment());
}

// Records each callback as folder|name|extension, with the folder relative to the root and empty
// at the top. rootSeen keeps the root of the last call.
struct Recorder : TraverseFunctor {
    std::vector<std::string> calls;
    void operator()(const kglString& root, const kglString& folder, const kglString& name,
                    const kglString& extension) override
    {
        calls.push_back(folder.ToUtf8() + "|" + name.ToUtf8() + "|" + extension.ToUtf8());
        rootSeen = root.ToUtf8();
    }
    std::string rootSeen;
};

TEST(kglFileHelpers, TraverseFolderVisitsSubFoldersFirst)
{
    kglTestFolder folder;
    fs::create_directories(folder / "sub/deeper");
    fs::create_directories(folder / "empty");
    for (const char* name : {"x.txt", "sub/y", "sub/deeper/z.tar.gz", "b.ord", ".hidden"})
        kglTestFolder::Write(folder / name, "");
    Recorder recorder;
    kglTraverseFolder(kglString(kglWide(folder.Path()).c_str()), recorder);
    // The expected order is depth-first in name order: .hidden, b.ord, then everything under sub
    // (deeper before y), then x.txt. The empty folder gives no call. Names split at the last dot
    // with the dot kept in the extension, so .hidden has an empty name and z.tar.gz gives z.tar
    // and .gz.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"||.hidden", "|b|.ord", "sub/deeper|z.tar|.gz", "sub|y|",
                                                         "|x|.txt"}));
    EXPECT_EQ(recorder.rootSeen, folder.Path());
    Recorder none;
    // A missing root gives no calls and no failure.
    kglTraverseFolder(kglString(kglWide(folder / "missing/").c_str()), none);
    EXPECT_TRUE(none.calls.empty());
}

TEST(kglFileHelpers, WholeFiles)
{
    kglTestFolder folder;
    kglString path(kglWide(folder / "w.bin").c_str());
    EXPECT_TRUE(kglWriteWholeFile(path, "abc", 3));
    uint8_t* bytes = nullptr;
    uint32_t size = 0;
    // With the last argument true the buffer ends in a zero byte past the reported size of 3,
    // which is what lets EXPECT_STREQ read it. The caller frees it with delete[].
    ASSERT_TRUE(kglReadWholeFile(path, &bytes, &size, true));
    EXPECT_EQ(size, 3u);
    EXPECT_STREQ(reinterpret_cast<char*>(bytes), "abc");
    delete[] bytes;
    // Writing zero bytes returns false, yet the file is still truncated to zero length.
    EXPECT_FALSE(kglWriteWholeFile(path, "abc", 0));
    EXPECT_EQ(fs::file_size(folder / "w.bin"), 0u);
    ASSERT_TRUE(kglReadWholeFile(path, &bytes, &size, false));
    EXPECT_EQ(size, 0u);
    delete[] bytes;
    kglString missing(kglWide(folder / "none").c_str());
    // Points bytes at something non-null first, to show that a failed read resets it to nullptr.
    bytes = reinterpret_cast<uint8_t*>(&size);
    EXPECT_FALSE(kglReadWholeFile(missing, &bytes, &size, true));
    EXPECT_EQ(bytes, nullptr);

    EXPECT_TRUE(kglFileExists(kglWide(folder / "w.bin").c_str()));
    // A folder is not a file for kglFileExists.
    EXPECT_FALSE(kglFileExists(kglWide(folder.Path()).c_str()));
    EXPECT_TRUE(kglFolderExists(kglString(kglWide(folder.Path()).c_str())));
    EXPECT_FALSE(kglFolderExists(missing));
    EXPECT_GT(kglGetFileWriteTime(kglWide(folder / "w.bin").c_str()), 116444736000000000ull);
    // A missing file has a write time of 0.
    EXPECT_EQ(kglGetFileWriteTime(kglWide(folder / "none").c_str()), 0u);

    char16_t buffer[256];
    kglWcsCopy(buffer, kglWide(folder.Path()).c_str());
    const char16_t* names[] = {u"a.ini", u"w.bin", u"z"};
    // Each name is appended to the folder in buffer in turn. The index of the first existing one
    // is returned, here 1 for w.bin, and the full path is left in buffer.
    EXPECT_EQ(kglFindExistingFile(buffer, names, 3), 1);
    EXPECT_EQ(kglUtf16ToUtf8(buffer), folder / "w.bin");
    kglWcsCopy(buffer, kglWide(folder.Path()).c_str());
    // With a count of 1 only a.ini is tried. The result is -1, and the buffer is back to the bare
    // folder.
    EXPECT_EQ(kglFindExistingFile(buffer, names, 1), -1);
    EXPECT_EQ(kglUtf16ToUtf8(buffer), folder.Path());
}

TEST(kglFileHelpers, EightBitProfileReader)
{
    kglTestFolder folder;
    std::string file = folder / "lib.ini";
    // The file holds CRLF lines, a quoted value with a trailing space, sections S and s that
    // differ only in case, and a last section with a lone LF and no final newline.
    kglTestFolder::Write(file, "[S]\r\nName=\"a b \"\r\nOther=1\r\n[s]\r\nName=lower\r\n[T]\nk=v");
    struct Case {
        const char* section;
        const char* key;
        uint32_t size;
        std::string buffer;
        uint32_t result;
    };
    // The quotes are dropped along with the trailing space inside them, giving a b, 3. Sections
    // match by case. A missing key or section copies the default. A null key lists the keys and a
    // null section lists the sections, each name zero-ended plus a final zero. The count leaves
    // out that final zero: Name, Other gives 4+1+5 = 10. With a size of 3, only "a" and two zeros
    // fit, so 1 is returned.
    const Case cases[] = {
        {"S", "Name", 32, std::string("a b\0\0", 5), 3},
        {"s", "Name", 32, std::string("lower\0\0", 7), 5},
        {"S", "Missing", 32, std::string("def\0\0", 5), 3},
        {"X", "Name", 32, std::string("def\0\0", 5), 3},
        {"S", nullptr, 32, std::string("Name\0Other\0\0", 12), 10},
        {nullptr, nullptr, 32, std::string("S\0s\0T\0\0", 7), 5},
        {"S", "Name", 3, std::string("a\0\0", 3), 1},
        {"T", "k", 32, std::string("v\0\0", 3), 1},
    };
    for (const Case& c : cases) {
        // The buffer is pre-filled with '#' so the bytes the reader writes are visible. Only the
        // expected prefix is compared.
        std::string buffer(c.size, '#');
        uint32_t n = kglReadProfileString(c.section, c.key, "def", buffer.data(), c.size, file.c_str());
        buffer.resize(std::min(buffer.size(), c.buffer.size()));
        EXPECT_EQ(buffer, c.buffer) << (c.section ? c.section : "(null)") << " " << (c.key ? c.key : "(null)");
        EXPECT_EQ(n, c.result);
    }
    // A null buffer gives 0 even with a non-zero size.
    EXPECT_EQ(kglReadProfileString("S", "Name", "d", nullptr, 4, file.c_str()), 0u);
}

TEST(kglFileHelpers, ProfileIntWrites)
{
    kglTestFolder folder;
    std::string file = folder / "p.ini";
    // The first write creates the file with its section header. The UTF-16 variant appends its key
    // to the same section, and both use CRLF.
    EXPECT_EQ(kglWriteProfileInt("Sec", "n", -42, file.c_str()), 1);
    EXPECT_EQ(kglWriteProfileIntW(u"Sec", u"m", 7, kglWide(file).c_str()), 1);
    EXPECT_EQ(kglTestFolder::Read(file), "[Sec]\r\nn=-42\r\nm=7\r\n");
}

TEST(kglFileHelpers, ReplaceNeverDeletesTheTargetFirst)
{
    kglTestFolder folder;
    kglTestFolder::Write(folder / "target", "old");
    kglTestFolder::Write(folder / "new", "new");
    // The source is moved onto the target, so it no longer exists afterwards.
    ASSERT_TRUE(kglReplaceFile(folder / "new", folder / "target"));
    EXPECT_EQ(kglTestFolder::Read(folder / "target"), "new");
    EXPECT_FALSE(fs::exists(folder / "new"));
    // A missing source fails and leaves the target's contents as they were.
    EXPECT_FALSE(kglReplaceFile(folder / "missing", folder / "target"));
    EXPECT_EQ(kglTestFolder::Read(folder / "target"), "new");

    // Across file systems the bytes are copied beside the target and renamed over it.
    struct stat shm, here;
    // Runs only when /dev/shm is on a different device from the test folder, so a plain rename
    // from it cannot work.
    if (stat("/dev/shm", &shm) != 0 || stat(folder.Path().c_str(), &here) != 0 || shm.st_dev == here.st_dev)
        GTEST_SKIP() << "no second file system";
    // The process id keeps concurrent test runs from sharing the file.
    std::string other = "/dev/shm/kgl-replace-" + std::to_string(getpid());
    kglTestFolder::Write(other, "copied");
    ASSERT_TRUE(kglReplaceFile(other, folder / "target"));
    EXPECT_EQ(kglTestFolder::Read(folder / "target"), "copied");
    EXPECT_FALSE(fs::exists(other));
    // No copy or temporary is left beside the target.
    EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"target"});
}

TEST(kglFileHelpers, AtomicWriteLeavesTheOldFileOnFailure)
{
    kglTestFolder folder;
    kglTestFolder::Write(folder / "keep", "good");
    chmod((folder / "keep").c_str(), 0640);
    // The replaced file keeps the 0640 bits of the old one.
    EXPECT_TRUE(kglWriteFileAtomic(folder / "keep", "better", 6));
    EXPECT_EQ(kglTestFolder::Read(folder / "keep"), "better");
    EXPECT_EQ(fs::status(folder / "keep").permissions(), fs::perms(0640));
    // A target in a missing folder fails and leaves no temporary behind.
    EXPECT_FALSE(kglWriteFileAtomic(folder / "no/such/file", "x", 1));
    EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"keep"});
}

TEST(kglFileHelpers, ReplacedFilesKeepTheirPermissionBits)
{
    kglTestFolder folder;
    kglTestFolder::Write(folder / "model.ord", "old");
    chmod((folder / "model.ord").c_str(), 0644);
    std::string made = kglMakeTempFile(folder.Path(), u"~or"); // a private 0600 file
    kglTestFolder::Write(made, "new");
    ASSERT_TRUE(kglReplaceFile(made, folder / "model.ord"));
    EXPECT_EQ(kglTestFolder::Read(folder / "model.ord"), "new");
    // The target keeps its own 0644 bits, not the 0600 of the temporary.
    EXPECT_EQ(fs::status(folder / "model.ord").permissions(), fs::perms(0644));

    // A new target gets the permissions of any new file.
    mode_t mask = umask(022);
    made = kglMakeTempFile(folder.Path(), u"~or");
    ASSERT_TRUE(kglReplaceFile(made, folder / "fresh.ord"));
    umask(mask);
    EXPECT_EQ(fs::status(folder / "fresh.ord").permissions(), fs::perms(0644));
}

// A temporary as a save that was killed or failed leaves it: written an hour ago, held by nobody.
void LeaveStale(const std::string& path)
{
    kglTestFolder::Write(path, "half");
    // Sets both the access and modification times an hour back, to 3600 seconds before now.
    timespec times[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

TEST(kglFileHelpers, StaleTemporariesGoWithTheNextSave)
{
    kglTestFolder folder;
    // Stale temporaries of both namings, one held by a save that is still running, and files
    // that only look alike.
    for (const char* name : {".s.ini.Ab3x9Z", "~or1A2B.tmp", "~orF.tmp", ".s.ini.held01", "~or77.tmp", "~orZZ.tmp",
                             ".s.ini.bak", "qmu12.tmp", ".t.ini.Ab3x9Z"})
        LeaveStale(folder / name);
    // A read-only descriptor is enough for flock. The exclusive locks stand for saves still
    // running, and they last until the closes at the end.
    int heldAtomic = open((folder / ".s.ini.held01").c_str(), O_RDONLY);
    int heldModel = open((folder / "~or77.tmp").c_str(), O_RDONLY);
    ASSERT_EQ(flock(heldAtomic, LOCK_EX), 0);
    ASSERT_EQ(flock(heldModel, LOCK_EX), 0);

    ASSERT_TRUE(kglWriteFileAtomic(folder / "s.ini", "[S]\r\n", 5));
    {
        kglSaveTemporary save(folder / "model.ord", u"~or");
        ASSERT_FALSE(save.Path().empty());
        kglTestFolder::Write(save.Path(), "model");
        ASSERT_TRUE(save.Commit());
    }
    // Together the two saves remove .s.ini.Ab3x9Z, ~or1A2B.tmp and ~orF.tmp. The two locked files
    // survive. So do .s.ini.bak, ~orZZ.tmp (ZZ are not hex digits), qmu12.tmp with another prefix,
    // and .t.ini.Ab3x9Z of another target.
    EXPECT_EQ(Names(folder.Path()), (std::vector<std::string>{".s.ini.bak", ".s.ini.held01", ".t.ini.Ab3x9Z",
                                                               "model.ord", "qmu12.tmp", "s.ini", "~or77.tmp",
                                                               "~orZZ.tmp"}));
    EXPECT_EQ(kglTestFolder::Read(folder / "model.ord"), "model");

    // A save killed while it writes leaves its temporary; the next save of the target removes it.
    pid_t child = fork();
    if (child == 0) {
        kglSaveTemporary save(folder / "model.ord", u"~or");
        kglTestFolder::Write(save.Path(), "half");
        raise(SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    // Nine entries: the eight above plus the child's temporary.
    EXPECT_EQ(Names(folder.Path()).size(), 9u);
    kglSaveTemporary save(folder / "model.ord", u"~or");
    kglTestFolder::Write(save.Path(), "whole");
    ASSERT_TRUE(save.Commit());
    // Back to eight, although the child's temporary was written moments ago. What lets it go is
    // that no one holds it, not its age.
    EXPECT_EQ(Names(folder.Path()).size(), 8u);
    EXPECT_EQ(kglTestFolder::Read(folder / "model.ord"), "whole");
    close(heldAtomic);
    close(heldModel);
}

} // namespace
