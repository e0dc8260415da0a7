// Settings files. A file is held as its lines, each with its exact bytes; an edit replaces,
// inserts or removes whole lines and writes the rest back untouched, through a temporary file
// renamed over the old one while a lock on the folder keeps other writers out.
#include "core/kglSettings.h"

#include "core/kglFile.h"
#include "core/kglFileHelpers.h"
#include "core/kglString.h"

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace {

enum class Encoding { Utf8, Utf16, Ansi };

struct Line {
    std::string bytes;   // exactly as in the file, line end included
    std::u16string text; // decoded, line end removed
};

struct IniFile {
    Encoding encoding = Encoding::Utf8;
    std::string preamble; // a byte-order mark, kept as it was
    std::vector<Line> lines;
};

// The parts of one line: a section header, a key (with or without "="), or nothing.
struct Entry {
    enum Kind { None, Section, Key } kind = None;
    std::u16string name;
    std::u16string value;
};

bool IsBlank(char16_t c) { return c == ' ' || c == '\t'; }

std::u16string Trim(std::u16string_view text)
{
    size_t first = 0, last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return std::u16string(text.substr(first, last - first));
}

Entry Parse(const std::u16string& text)
{
    Entry entry;
    std::u16string line = Trim(text);
    if (line.empty() || line[0] == ';')
        return entry;
    if (line[0] == '[') {
        size_t close = line.find(u']');
        entry.kind = Entry::Section;
        entry.name = Trim(std::u16string_view(line).substr(1, close == std::u16string::npos ? std::u16string::npos : close - 1));
        return entry;
    }
    entry.kind = Entry::Key;
    size_t equals = line.find(u'=');
    entry.name = Trim(std::u16string_view(line).substr(0, equals));
    if (equals != std::u16string::npos)
        entry.value = Trim(std::u16string_view(line).substr(equals + 1));
    return entry;
}

bool SameName(const std::u16string& a, const char16_t* b) { return kglWcsICmp(a.c_str(), b) == 0; }

std::u16string Decode(Encoding encoding, std::string_view bytes)
{
    switch (encoding) {
    case Encoding::Utf16: {
        std::u16string text(bytes.size() / 2, u'\0');
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = char16_t(uint8_t(bytes[2 * i]) | uint8_t(bytes[2 * i + 1]) << 8);
        return text;
    }
    case Encoding::Ansi: return kglAnsiToUtf16(bytes);
    default: return kglUtf8ToUtf16(bytes);
    }
}

std::string Encode(Encoding encoding, std::u16string_view text)
{
    switch (encoding) {
    case Encoding::Utf16: {
        std::string bytes;
        for (char16_t c : text) {
            bytes += char(c & 0xFF);
            bytes += char(c >> 8);
        }
        return bytes;
    }
    case Encoding::Ansi: return kglUtf16ToAnsi(text);
    default: return kglUtf16ToUtf8(text);
    }
}

Line MakeLine(Encoding encoding, std::u16string text)
{
    return Line{Encode(encoding, text + u"\r\n"), std::move(text)};
}

IniFile Split(std::string bytes)
{
    IniFile file;
    if (bytes.rfind("\xFF\xFE", 0) == 0) {
        file.encoding = Encoding::Utf16;
        file.preamble = bytes.substr(0, 2);
    } else if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) {
        file.preamble = bytes.substr(0, 3);
    }
    std::string_view body = std::string_view(bytes).substr(file.preamble.size());
    if (file.encoding == Encoding::Utf8 && !kglIsValidUtf8(body))
        file.encoding = Encoding::Ansi;
    // An odd last byte of UTF-16 text is half a character: it reads as absent and is not written
    // back, so every line written after it stays aligned.
    if (file.encoding == Encoding::Utf16)
        body.remove_suffix(body.size() % 2);
    size_t unit = file.encoding == Encoding::Utf16 ? 2 : 1;
    size_t start = 0;
    while (start < body.size()) {
        size_t end = start;
        while (end + unit <= body.size() && !(body[end] == '\n' && (unit == 1 || body[end + 1] == 0)))
            end += unit;
        size_t next = std::min(end + unit, body.size());
        std::u16string text = Decode(file.encoding, body.substr(start, end - start));
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        file.lines.push_back(Line{std::string(body.substr(start, next - start)), std::move(text)});
        start = next;
    }
    return file;
}

IniFile Load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Split(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

bool Save(const std::string& path, const IniFile& file)
{
    std::string body;
    for (const Line& line : file.lines)
        body += line.bytes;
    // An 8-bit file whose edit took away every byte that was not UTF-8 would read as UTF-8 next
    // time, its other characters changed: it is written as UTF-8 instead, the same text.
    if (file.encoding == Encoding::Ansi && kglIsValidUtf8(body) &&
        std::any_of(body.begin(), body.end(), [](char c) { return uint8_t(c) >= 0x80; }))
        body = kglUtf16ToUtf8(kglAnsiToUtf16(body));
    std::string bytes = file.preamble + body;
    return kglWriteFileAtomic(path, bytes.data(), bytes.size());
}

// Index of the header of the first section named name, or -1.
int FindSection(const IniFile& file, const char16_t* name)
{
    for (size_t i = 0; i < file.lines.size(); ++i) {
        Entry entry = Parse(file.lines[i].text);
        if (entry.kind == Entry::Section && SameName(entry.name, name))
            return int(i);
    }
    return -1;
}

// One past the last line of the section whose header is at index header.
int SectionEnd(const IniFile& file, int header)
{
    size_t i = size_t(header) + 1;
    while (i < file.lines.size() && Parse(file.lines[i].text).kind != Entry::Section)
        ++i;
    return int(i);
}

int FindKey(const IniFile& file, int header, const char16_t* key)
{
    for (int i = header + 1, end = SectionEnd(file, header); i < end; ++i) {
        Entry entry = Parse(file.lines[size_t(i)].text);
        if (entry.kind == Entry::Key && SameName(entry.name, key))
            return i;
    }
    return -1;
}

// The value of section/key, quotes removed; false when either is missing.
bool ReadValue(const IniFile& file, const char16_t* section, const char16_t* key, std::u16string& value)
{
    int header = FindSection(file, section);
    int line = header < 0 ? -1 : FindKey(file, header, key);
    if (line < 0)
        return false;
    value = Parse(file.lines[size_t(line)].text).value;
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        value = value.substr(1, value.size() - 2);
    return true;
}

// Makes sure a line ends, so that another line can follow it. A last line that ends with a
// carriage return alone gets its line feed, so that the return stays out of the line's text.
void EndLine(IniFile& file, size_t index)
{
    std::string& bytes = file.lines[index].bytes;
    size_t unit = file.encoding == Encoding::Utf16 ? 2 : 1;
    auto endsWith = [&](char c) {
        return bytes.size() >= unit && bytes[bytes.size() - unit] == c && (unit == 1 || bytes.back() == 0);
    };
    if (!endsWith('\n'))
        bytes += Encode(file.encoding, endsWith('\r') ? u"\n" : u"\r\n");
}

// The default of a read, without its trailing blanks.
std::u16string Default(const char16_t* defaultValue)
{
    std::u16string value = defaultValue ? defaultValue : u"";
    while (!value.empty() && value.back() == ' ')
        value.pop_back();
    return value;
}

uint32_t CopyValue(std::u16string_view value, char16_t* buffer, uint32_t size)
{
    uint32_t n = uint32_t(std::min<size_t>(value.size(), size - 1));
    std::copy_n(value.begin(), n, buffer);
    buffer[n] = 0;
    return n;
}

// Section names as the Windows profile functions list them into size (at least 1) characters:
// each name and its zero, the list ended by one more zero. A name that leaves no room for that
// last zero (one ending exactly at size - 1 included) is cut so that it and two zeros fill the
// buffer, and the answer is size - 2.
uint32_t ListSections(const std::vector<std::u16string>& names, char16_t* buffer, uint32_t size)
{
    char16_t* out = buffer;
    uint32_t room = size - 1; // stays above 0: a name is copied whole only with room to spare
    if (room == 0) {
        *buffer = 0;
        return 0;
    }
    for (const std::u16string& name : names) {
        if (name.empty())
            continue;
        if (name.size() + 1 >= room) {
            out = std::copy_n(name.begin(), room - 1, out);
            out[0] = 0;
            out[1] = 0;
            return size - 2;
        }
        out = std::copy(name.begin(), name.end(), out);
        *out++ = 0;
        room -= uint32_t(name.size()) + 1;
    }
    *out = 0;
    return uint32_t(out - buffer);
}

// Key names as the Windows profile functions list them into size (at least 1) characters: names
// are copied while more than two characters are left, each cut to leave two; a list that ran out
// of room ends with two zeros and answers size - 2.
uint32_t ListKeys(const std::vector<std::u16string>& names, char16_t* buffer, uint32_t size)
{
    char16_t* out = buffer;
    uint32_t left = size;
    for (const std::u16string& name : names) {
        if (left <= 2)
            break;
        uint32_t n = uint32_t(std::min<size_t>(name.size(), left - 2));
        out = std::copy_n(name.begin(), n, out);
        *out++ = 0;
        left -= n + 1;
        if (left < 2)
            break;
    }
    *out = 0;
    if (left > 1)
        return size - left;
    if (out > buffer)
        out[-1] = 0;
    return size < 2 ? 0 : size - 2;
}

// Serialises every read-modify-write of files in one folder, across threads and processes.
class FolderLock {
public:
    explicit FolderLock(const std::string& path)
    {
        size_t slash = path.find_last_of('/');
        std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0)
            flock(fd, LOCK_EX);
    }
    ~FolderLock()
    {
        if (fd >= 0)
            close(fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd;
};

} // namespace

uint32_t kglGetPrivateProfileString(const char16_t* section, const char16_t* key, const char16_t* defaultValue,
                                    char16_t* buffer, uint32_t size, const char16_t* file)
{
    if (!buffer || size == 0)
        return 0;
    IniFile ini = Load(kglNativePath(file));
    if (!section) {
        std::vector<std::u16string> names;
        for (const Line& line : ini.lines)
            if (Entry entry = Parse(line.text); entry.kind == Entry::Section)
                names.push_back(entry.name);
        return ListSections(names, buffer, size);
    }
    if (!key) {
        std::vector<std::u16string> names;
        int header = FindSection(ini, section);
        for (int i = header + 1, end = header < 0 ? 0 : SectionEnd(ini, header); i < end; ++i)
            if (Entry entry = Parse(ini.lines[size_t(i)].text); entry.kind == Entry::Key)
                names.push_back(entry.name);
        uint32_t listed = ListKeys(names, buffer, size);
        // A listing that holds nothing (no such section, no keys, or no room) gives the default.
        if (buffer[0] == 0)
            return CopyValue(Default(defaultValue), buffer, size);
        return listed;
    }
    std::u16string value;
    if (!ReadValue(ini, section, key, value))
        value = Default(defaultValue);
    return CopyValue(value, buffer, size);
}

int32_t kglGetPrivateProfileInt(const char16_t* section, const char16_t* key, int32_t defaultValue,
                                const char16_t* file)
{
    std::u16string value;
    if (!section || !key || !ReadValue(Load(kglNativePath(file)), section, key, value) || value.empty())
        return defaultValue;
    size_t i = 0;
    bool negative = value[0] == '-';
    if (value[0] == '-' || value[0] == '+')
        ++i;
    uint32_t base = 10;
    if (i + 1 < value.size() && value[i] == '0' && (value[i + 1] == 'x' || value[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Digits past the range wrap around, as the Windows conversion does.
    uint32_t result = 0;
    for (; i < value.size(); ++i) {
        char16_t c = kglCharLower(value[i]);
        uint32_t digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : 99;
        if (digit >= base)
            break;
        result = result * base + digit;
    }
    return int32_t(negative ? 0u - result : result);
}

int kglWritePrivateProfileString(const char16_t* section, const char16_t* key, const char16_t* value,
                                 const char16_t* file)
{
    if (!section || !file)
        return 0;
    std::string path = kglNativePath(file);
    FolderLock lock(path);
    IniFile ini = Load(path);
    int header = FindSection(ini, section);
    auto lines = ini.lines.begin();
    if (!key) {
        if (header < 0)
            return 1;
        ini.lines.erase(lines + header, lines + SectionEnd(ini, header));
        return Save(path, ini) ? 1 : 0;
    }
    int line = header < 0 ? -1 : FindKey(ini, header, key);
    if (!value) {
        if (line < 0)
            return 1;
        ini.lines.erase(lines + line);
        return Save(path, ini) ? 1 : 0;
    }
    if (header < 0) {
        if (!ini.lines.empty())
            EndLine(ini, ini.lines.size() - 1);
        ini.lines.push_back(MakeLine(ini.encoding, u"[" + std::u16string(section) + u"]"));
        ini.lines.push_back(MakeLine(ini.encoding, std::u16string(key) + u"=" + value));
    } else if (line >= 0) {
        std::u16string text = Parse(ini.lines[size_t(line)].text).name + u"=" + value;
        if (text == ini.lines[size_t(line)].text)
            return 1;
        ini.lines[size_t(line)] = MakeLine(ini.encoding, text);
    } else {
        // A new key follows the last non-blank line of its section.
        int after = SectionEnd(ini, header) - 1;
        while (after > header && Trim(ini.lines[size_t(after)].text).empty())
            --after;
        EndLine(ini, size_t(after));
        ini.lines.insert(lines + after + 1, MakeLine(ini.encoding, std::u16string(key) + u"=" + value));
    }
    return Save(path, ini) ? 1 : 0;
}
