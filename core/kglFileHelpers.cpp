// File helpers over POSIX. Folder chains are made by absolute or relative paths, never by
// changing the current folder, because other threads may depend on it.
#include "core/kglFileHelpers.h"

#include "core/kglFile.h"
#include "core/kglSettings.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <new>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Unix epoch in Windows file-time units (100 ns since 1601).
constexpr uint64_t kEpochOffset = 116444736000000000ull;

// Uses stat, which follows symbolic links, so a link to a folder counts as a folder here, unlike
// the lstat test in ListFolder.
bool IsFolder(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entries of a folder other than "." and "..", sorted case-insensitively as a Windows
// folder listing is; each with whether it is a folder.
std::vector<std::pair<std::string, bool>> ListFolder(const std::string& folder)
{
    std::vector<std::pair<std::string, bool>> entries;
    // An empty folder lists the current folder. Otherwise folder is joined to each name by plain
    // concatenation, so a non-empty folder must end with '/'. A folder that cannot be opened gives
    // an empty list.
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return entries;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st;
        // lstat does not follow links, so a symbolic link to a folder is listed as not a folder
        // and a walk does not descend into it. An entry whose lstat fails also counts as not a
        // folder.
        bool isFolder = lstat((folder + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        entries.emplace_back(name, isFolder);
    }
    closedir(dir);
    // Each comparison converts both names to UTF-16 for kglWcsICmp. The order therefore ignores
    // case rather than following byte order, where every upper-case letter sorts before every
    // lower-case one.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return kglWcsICmp(kglUtf8ToUtf16(a.first).c_str(), kglUtf8ToUtf16(b.first).c_str()) < 0;
    });
    return entries;
}

kglString WideOf(std::string_view utf8)
{
    kglString text;
    text.Set(kglUtf8ToUtf16(utf8));
    return text;
}

// The section of an 8-bit INI text, "[" at a line start and "]" at a line end.
struct SectionLine {
    size_t open, close;
};

std::vector<SectionLine> SectionLines(std::string_view text)
{
    std::vector<SectionLine> lines;
    for (size_t i = 0; i < text.size(); ++i) {
        // A '[' counts only at the very start of the text or right after a CR or LF.
        if (text[i] != '[' || (i > 0 && text[i - 1] != '\r' && text[i - 1] != '\n'))
            continue;
        size_t eol = text.find_first_of("\r\n", i);
        // Searches backwards for ']' from the last character of the line. Example: "[A]\r\nk=1"
        // gives eol 3 and close 2, and 2 + 1 == 3, so {0, 2} is kept. "[A] x" at the end of the
        // text has close 2 but the line ends at 5, so it is skipped.
        size_t close = text.rfind(']', eol == std::string_view::npos ? text.size() - 1 : eol - 1);
        // close > i rejects a ']' that the backward search found on an earlier line.
        if (close != std::string_view::npos && close > i && close + 1 == (eol == std::string_view::npos ? text.size() : eol))
            lines.push_back({i, close});
    }
    return lines;
}

// Writes the list of names, each ended by a zero, then one more zero, cut to fit.
uint32_t WriteList(const std::vector<std::string>& names, char* buffer, uint32_t size)
{
    uint32_t pos = 0;
    for (const std::string& name : names) {
        // Stops once fewer than three bytes remain, which is room for one character, its zero and
        // the closing zero.
        if (pos + 2 >= size)
            break;
        // Example with size 8 and the names "ab" and "cdef": "ab\0" brings pos to 3. The second
        // name is cut to min(4, 8 - 2 - 3) = 3 characters, giving "cde\0" and pos 7, and buffer[7]
        // gets the closing zero.
        uint32_t n = uint32_t(std::min<size_t>(name.size(), size - 2 - pos));
        std::copy_n(name.begin(), n, buffer + pos);
        pos += n;
        buffer[pos++] = 0;
    }
    if (pos < size)
        buffer[pos] = 0;
    // Answers the offset of the last name's zero, 6 in the example above. An empty list writes a
    // single zero and answers 0.
    return pos == 0 ? 0 : pos - 1;
}

// A value followed by two zeros, cut to fit; answers its length.
uint32_t WriteValue(std::string_view value, char* buffer, uint32_t size)
{
    // With room for fewer than two bytes, only a lone zero fits, if even that.
    if (size < 2) {
        if (size == 1)
            buffer[0] = 0;
        return 0;
    }
    // Example: "hello" with size 5 writes "hel\0\0" and answers 3.
    uint32_t n = uint32_t(std::min<size_t>(value.size(), size - 2));
    std::copy_n(value.begin(), n, buffer);
    buffer[n] = 0;
    buffer[n + 1] = 0;
    return n;
}

} // namespace

bool kglReadWholeFile(const kglString& path, uint8_t** bytes, uint32_t* size, bool terminate)
{
    if (!bytes)
        return false;
    *bytes = nullptr;
    auto file = kglFile::Open(path.GetBuffer(), KGL_GENERIC_READ, KGL_OPEN_EXISTING, KGL_FILE_SHARE_READ, 0);
    uint64_t fileSize = 0;
    // Files of 0xFFFFFFFF bytes or more are refused, so the size fits the uint32_t count.
    if (!file || !file->Size(fileSize) || fileSize >= 0xFFFFFFFFull)
        return false;
    uint32_t count = uint32_t(fileSize);
    // At least one byte is allocated, so an empty file without terminate still yields a non-null
    // buffer. terminate adds one byte for the closing zero.
    uint8_t* buffer = new (std::nothrow) uint8_t[std::max<size_t>(1, size_t(count) + (terminate ? 1 : 0))];
    uint32_t got = 0;
    // A short read counts as a failure: the buffer is freed and *bytes stays null.
    if (!buffer || !file->ReadAt(0, buffer, count, got) || got != count) {
        delete[] buffer;
        return false;
    }
    if (terminate)
        buffer[count] = 0;
    *bytes = buffer;
    if (size)
        *size = count;
    return true;
}

bool kglWriteWholeFile(const kglString& path, const void* bytes, uint32_t count)
{
    auto file = kglFile::Open(path.GetBuffer(), KGL_GENERIC_WRITE, KGL_CREATE_ALWAYS, KGL_FILE_SHARE_READ, 0);
    if (!file || !bytes || count == 0)
        return false;
    return file->WriteAt(0, bytes, count);
}

bool kglFolderExists(const kglString& path)
{
    // Existence is judged only by whether kglFile::Open succeeds with the backup-semantics flag.
    return kglFile::Open(path.GetBuffer(), KGL_GENERIC_READ, KGL_OPEN_EXISTING, KGL_FILE_SHARE_READ,
                         KGL_FILE_FLAG_BACKUP_SEMANTICS) != nullptr;
}

bool kglFileExists(const char16_t* path)
{
    return kglFile::Open(path, KGL_GENERIC_READ, KGL_OPEN_EXISTING, KGL_FILE_SHARE_READ, 0) != nullptr;
}

uint64_t kglGetFileWriteTime(const char16_t* path)
{
    struct stat st;
    if (!path || stat(kglNativePath(path).c_str(), &st) != 0)
        return 0;
    // Seconds become 10,000,000 units each and nanoseconds are divided by 100. Example: an mtime
    // of 1 s and 500 ns gives kEpochOffset + 10,000,000 + 5.
    return kEpochOffset + uint64_t(st.st_mtim.tv_sec) * 10000000ull + uint64_t(st.st_mtim.tv_nsec) / 100;
}

int kglFindExistingFile(char16_t* folder, const char16_t* const* names, int count)
{
    // Each name is appended in place to folder, and the terminator is restored at folderLength
    // before the next try. On success folder holds the full path of the found file; on -1 it holds
    // the folder again. A count of 0 answers -1.
    uint32_t folderLength = kglWcsLen(folder);
    for (int i = 0; i < count; ++i) {
        kglWcsCat(folder, names[i]);
        if (kglFileExists(folder))
            return i;
        folder[folderLength] = 0;
    }
    return -1;
}

bool kglCreateFolders(const char16_t* path, bool lastIsFile)
{
    std::string native = kglNativePath(path);
    if (native.empty())
        return false;
    if (lastIsFile) {
        size_t slash = native.find_last_of('/');
        // With lastIsFile, the final component is dropped but its '/' is kept. A path with no '/'
        // leaves nothing to create and answers true.
        native = slash == std::string::npos ? std::string() : native.substr(0, slash + 1);
    }
    // Each folder along the path, made by its full path.
    for (size_t at = native.find('/', 1); at != std::string::npos; at = native.find('/', at + 1))
        mkdir(native.substr(0, at).c_str(), 0777);
    // The loop creates only the prefixes that end before a '/', so a path not ending in '/' needs
    // its last component made here. The search starts at index 1, so the leading '/' of an
    // absolute path never yields an empty name.
    if (!native.empty() && native.back() != '/')
        mkdir(native.c_str(), 0777);
    // mkdir failures, for example on folders that already exist, are ignored; only this IsFolder
    // test decides the result. Example: "/a/b/c.txt" with lastIsFile makes "/a" and "/a/b", then
    // tests "/a/b/".
    return native.empty() || IsFolder(native);
}

int kglDeleteFiles(const char16_t* pattern)
{
    std::string native = kglNativePath(pattern);
    if (native.empty())
        return 0;
    size_t slash = native.find_last_of('/');
    std::string folder = slash == std::string::npos ? std::string() : native.substr(0, slash + 1);
    std::string wildcard = native.substr(folder.size());
    // Only the last component is a wildcard. Folders are skipped and unlink failures are ignored,
    // so any non-empty pattern answers 1 even when nothing was deleted.
    for (const auto& [name, isFolder] : ListFolder(folder))
        if (!isFolder && kglWildcardMatch(wildcard, name))
            unlink((folder + name).c_str());
    return 1;
}

void kglTraverseFolder(const kglString& root, TraverseFunctor& functor)
{
    // Each level holds one folder's sorted listing and the index of its next entry. This explicit
    // stack takes the place of recursion.
    struct Level {
        std::string relative; // relative to the root, ending with '/' below the root
        std::vector<std::pair<std::string, bool>> entries;
        size_t next = 0;
    };
    std::string rootPath = kglNativePath(root);
    if (!rootPath.empty() && rootPath.back() != '/')
        rootPath += '/';
    std::vector<Level> stack;
    stack.push_back(Level{std::string(), ListFolder(rootPath)});
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == level.entries.size()) {
            stack.pop_back();
            continue;
        }
        auto [name, isFolder] = level.entries[level.next++];
        if (isFolder) {
            std::string relative = level.relative + name + "/";
            // The subfolder is entered before its parent's remaining entries, so files are
            // reported depth first, in sorted order within each folder. level is not used after
            // this push_back, which may reallocate the stack.
            stack.push_back(Level{relative, ListFolder(rootPath + relative)});
            continue;
        }
        // Splits at the last dot. "a.tar.gz" gives "a.tar" and ".gz", "README" gives "README" and
        // an empty extension, and ".bashrc" gives an empty name and ".bashrc".
        size_t dot = name.find_last_of('.');
        // Drops the trailing '/', so "x/y/" is reported as "x/y".
        std::string folder = level.relative.empty() ? std::string() : level.relative.substr(0, level.relative.size() - 1);
        // root is passed on as the caller gave it, not as the native form with its added '/'.
        functor(root, WideOf(folder), WideOf(name.substr(0, dot)),
                WideOf(dot == std::string::npos ? std::string() : name.substr(dot)));
    }
}

uint32_t kglReadProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                              uint32_t size, const char* file)
{
    if (!buffer || !file || size == 0)
        return 0;
    std::string_view fallback = defaultValue ? defaultValue : "";
    kglString path;
    path.SetUtf8(file);
    uint8_t* bytes = nullptr;
    uint32_t count = 0;
    std::string text;
    // An unreadable file leaves text empty, so section lookups answer the default and listings
    // answer nothing.
    if (kglReadWholeFile(path, &bytes, &count, true))
        text.assign(reinterpret_cast<char*>(bytes), count);
    delete[] bytes;

    std::vector<SectionLine> sections = SectionLines(text);
    // A null section lists every section name that passes the SectionLines rules, each ended by a
    // zero.
    if (!section) {
        std::vector<std::string> names;
        for (const SectionLine& line : sections)
            names.push_back(text.substr(line.open + 1, line.close - line.open - 1));
        return WriteList(names, buffer, size);
    }
    size_t found = text.find("[" + std::string(section) + "]");
    if (found == std::string::npos)
        return WriteValue(fallback, buffer, size);
    // The body runs from just after the first "[section]" found to the next section line at or
    // after it, or to the end of the text.
    size_t begin = found + std::char_traits<char>::length(section) + 2;
    size_t end = text.size();
    for (const SectionLine& line : sections)
        if (line.open >= begin) {
            end = line.open;
            break;
        }
    std::string_view body = std::string_view(text).substr(begin, end - begin);

    // A null key lists the text before '=' on every body line that has one, untrimmed. CRLF
    // endings produce empty lines in between; they have no '=' and add nothing.
    if (!key) {
        std::vector<std::string> names;
        for (size_t at = 0; at < body.size();) {
            size_t eol = std::min(body.find_first_of("\r\n", at), body.size());
            std::string_view line = body.substr(at, eol - at);
            if (size_t equals = line.find('='); equals != std::string_view::npos)
                names.emplace_back(line.substr(0, equals));
            at = eol + 1;
        }
        return WriteList(names, buffer, size);
    }
    std::string value(fallback);
    std::string pattern = std::string(key) + "=";
    // Only "key=" at the start of a line counts, and the first such line wins. "key =" or a key in
    // a different case does not match.
    for (size_t at = body.find(pattern); at != std::string_view::npos; at = body.find(pattern, at + 1)) {
        if (at == 0 || body[at - 1] == '\r' || body[at - 1] == '\n') {
            size_t from = at + pattern.size();
            size_t eol = std::min(body.find_first_of("\r\n", from), body.size());
            value = body.substr(from, eol - from);
            // Quotes are removed wherever they occur. Example: a value "a b" in quotes followed by
            // a space becomes "a b " here and then "a b" after the trim below.
            value.erase(std::remove(value.begin(), value.end(), '"'), value.end());
            break;
        }
    }
    // Trailing spaces are trimmed from the default as well.
    while (!value.empty() && value.back() == ' ')
        value.pop_back();
    return WriteValue(value, buffer, size);
}

int kglWriteProfileInt(const char* section, const char* key, int value, const char* file)
{
    // A null key is passed on as null, but a null section or file answers 0 without writing
    // anything.
    if (!section || !file)
        return 0;
    kglString wideFile;
    wideFile.SetUtf8(file);
    // Section and key go through the ANSI conversion, while the file name goes through UTF-8.
    std::u16string wideKey = key ? kglAnsiToUtf16(key) : std::u16string();
    return kglWriteProfileIntW(kglAnsiToUtf16(section).c_str(), key ? wideKey.c_str() : nullptr, value,
                               wideFile.GetBuffer());
}

int kglWriteProfileIntW(const char16_t* section, const char16_t* key, int value, const char16_t* file)
{
    // Example: -42 is written as the text "-42".
    return kglWritePrivateProfileString(section, key, kglFormatWide(u"%d", value).c_str(), file);
}

FILE* kglFOpen(const char* utf8Name, const char* utf8Mode)
{
    if (!utf8Name || !utf8Mode)
        return nullptr;
    // POSIX takes file names as raw bytes, so the UTF-8 name goes to fopen unchanged.
    return fopen(utf8Name, utf8Mode);
}

int kglExploreFolder(const char16_t* folder)
{
    std::string path = kglNativePath(folder);
    char program[] = "xdg-open";
    char* argv[] = {program, path.data(), nullptr};
    pid_t pid;
    // posix_spawnp searches PATH for xdg-open. The detached thread waits for the child so it does
    // not linger as a zombie. 1 is answered even when the spawn fails.
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) == 0) {
        // The shell window lives on by itself; reap the launcher when it is done.
        std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    }
    return 1;
}

void kglString::SplitNameIndex(const kglString& name, kglString& extOut, kglString& nameOut, int& indexOut)
{
    indexOut = -1;
    extOut.Empty();
    nameOut.Empty();
    if (name.IsEmpty())
        return;
    std::u16string text(name.View());
    size_t open = text.find_last_of(u'<');
    // Example: "wall.png<3>" gives index 3, name "wall.png" and extension ".png". "a<>" drops the
    // suffix and leaves -1, and "a<x>" gives 0 from strtol.
    if (text.back() == '>' && open != std::u16string::npos) {
        std::u16string digits = text.substr(open + 1, text.size() - open - 2);
        if (!digits.empty())
            indexOut = int(strtol(kglUtf16ToUtf8(digits).c_str(), nullptr, 10));
        text.erase(open);
    }
    nameOut.Set(text);
    if (size_t dot = text.find_last_of(u'.'); dot != std::u16string::npos)
        extOut.Set(std::u16string_view(text).substr(dot));
}
