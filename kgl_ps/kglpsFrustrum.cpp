// The frustrum's file entries: names from keys, the text header, stream bookkeeping, and
// writes that replace a file only once complete.
#include "kgl_ps/kglpsFrustrum.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "core/kglFile.h"
#include "core/kglFolders.h"
#include "kits/pk/pk.h"

namespace {

// One open kernel stream, kept in Files::streams from open until FRU_close or FRU_files_stop.
struct Stream {
    int id = 0;
    int guise = 0;
    int format = 0;
    int mode = 0;  // 1 reading, 2 writing
    std::string name;      // as opened (the target when writing)
    std::string key;
    std::string temporary; // what is written until the close
    bool failed = false;   // a write failed: the close keeps the target as it was
    FILE* file = nullptr;
};

enum { kRead = 1, kWrite = 2 };
constexpr int kMaxName = 255;

// table[i] holds i+1 while id i+1 is in use and 0 when it is free. count tracks how many streams
// are open and is checked against FRU_max_streams before each open.
struct Files {
    std::list<Stream> streams;  // in opening order
    int table[FRU_max_streams] = {};
    int count = 0;
    std::vector<char> scratch;
    std::string firstLine, secondLine, endLine;
};

// A function-local static, so the state is built on first use and shared by every entry point.
Files& F()
{
    static Files files;
    return files;
}

// Feeds the GUISE= line of the written header.
const char* GuiseName(int guise)
{
    switch (guise) {
    case PK_FRU_guise_rollback: return "rollback";
    case PK_FRU_guise_snapshot: return "snapshot";
    case PK_FRU_guise_journal: return "journal";
    case PK_FRU_guise_transmit: return "transmit";
    case PK_FRU_guise_schema: return "schema";
    case PK_FRU_guise_partition: return "transmit_partition";
    case PK_FRU_guise_deltas: return "transmit_deltas";
    case PK_FRU_guise_debug_report: return "debug_report";
    default: return "unknown";
    }
}

const char* GuiseBase(int guise)
{
    switch (guise) {
    case PK_FRU_guise_snapshot: return ".N";
    case PK_FRU_guise_journal: return ".J";
    case PK_FRU_guise_transmit: return ".X";
    case PK_FRU_guise_unknown: return ".XMT";
    case PK_FRU_guise_schema: return ".S";
    case PK_FRU_guise_partition: return ".P";
    case PK_FRU_guise_deltas: return ".D";
    case PK_FRU_guise_debug_report: return ".XML";
    default: return "";
    }
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The name must be strictly longer than the tail, so a name that is only ".x_t" does not count as
// already having it.
bool EndsWithNoCase(const std::string& name, const std::string& tail)
{
    return name.size() > tail.size() && Lower(name.substr(name.size() - tail.size())) == Lower(tail);
}

Stream* FindStream(int id)
{
    for (Stream& s : F().streams)
        if (s.id == id)
            return &s;
    return nullptr;
}

// The file name for the kernel's key, or false when it does not fit.
bool FormName(int guise, int format, bool reading, const char* name, int length, std::string& out)
{
    if (length < 0 || (length > 0 && !name))
        return false;
    std::string base(name, size_t(length));
    // Schema files live under the program folder's Pschema directory. For reads, the key is
    // lowercased first.
    if (guise == PK_FRU_guise_schema) {
        if (reading)
            base = Lower(base);
        base = kglString(kglGetFolder(KGL_FOLDER_PROGRAM)).ToUtf8() + "Pschema/" + base;
    }
    // One byte past the limit plus the terminator, so a name of 256 characters still forms and the
    // size check below can reject it.
    char formed[kMaxName + 2];
    if (!FRU_add_extension(guise, format, base.c_str(), formed, int(sizeof formed)))
        return false;
    out = formed;
    return out.size() <= kMaxName;
}

// Drops the extension after the last dot, unless that dot lies before the last slash or backslash.
// For example, "a/b.x_t" gives "a/b", while "dir.v/part" stays whole.
std::string KeyOf(const std::string& name)
{
    size_t dot = name.rfind('.');
    size_t slash = name.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return name;
    return name.substr(0, dot);
}

// Ids are 1-based, so id n occupies table[n-1]. Answers -1 only when full, which the open calls
// rule out by checking count first.
int LowestFreeId()
{
    for (int i = 0; i < FRU_max_streams; ++i)
        if (F().table[i] == 0)
            return i + 1;
    return -1;
}

Stream& AddStream(int guise, int format, int mode, const std::string& name, FILE* file)
{
    Files& f = F();
    Stream s;
    s.id = LowestFreeId();
    s.guise = guise;
    s.format = format;
    s.mode = mode;
    s.name = name;
    s.key = KeyOf(name);
    s.file = file;
    f.table[s.id - 1] = s.id;
    ++f.count;
    // std::list keeps element addresses fixed, so the returned reference stays valid until
    // RemoveStream erases that stream.
    f.streams.push_back(std::move(s));
    return f.streams.back();
}

void RemoveStream(int id)
{
    Files& f = F();
    for (auto it = f.streams.begin(); it != f.streams.end(); ++it)
        if (it->id == id) {
            f.table[id - 1] = 0;
            --f.count;
            f.streams.erase(it);
            return;
        }
}

// The buffer only grows. The old one is released before the resize so both are never held at once.
// On bad_alloc the buffer is left empty and null is answered.
char* Scratch(size_t bytes)
{
    std::vector<char>& scratch = F().scratch;
    if (scratch.size() < bytes) {
        try {
            std::vector<char>().swap(scratch);
            scratch.resize(bytes);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    return scratch.data();
}

// Writes the bytes exactly, without adding a newline.
bool Put(FILE* file, const std::string& line) { return fwrite(line.data(), 1, line.size(), file) == line.size(); }

}  // namespace

// The guise base gets "_B" for binary or "_T" for text.
bool FRU_add_extension(int guise, int format, const char* name, char* out, int outSize)
{
    std::string n = name ? name : "";
    const bool binary = format == PK_FRU_format_binary, text = format == PK_FRU_format_text;
    const char* suffix = binary ? "_B" : text ? "_T" : "";
    std::string ext = std::string(GuiseBase(guise)) + suffix;
    std::string append;
    // Transmit and unknown guises add an extension unless the name already ends, ignoring case,
    // with .x_b or .xmt_bin for binary, or .x_t or .xmt_txt otherwise. Unknown uses the lowercase
    // form. For example, text transmit "part" becomes "part.X_T", and binary unknown "part"
    // becomes "part.xmt_b".
    if (guise == PK_FRU_guise_transmit || guise == PK_FRU_guise_unknown) {
        bool has = EndsWithNoCase(n, binary ? ".x_b" : ".x_t") || EndsWithNoCase(n, binary ? ".xmt_bin" : ".xmt_txt");
        if (!has)
            append = guise == PK_FRU_guise_transmit ? ext : Lower(ext);
    } else if (guise == PK_FRU_guise_schema) {
        append = ".sch_txt";
    } else if (*GuiseBase(guise) && (binary || text) && !EndsWithNoCase(n, ext)) {
        append = ext;
    }
    std::string result = n + append;
    // outSize must also fit the terminator, so a result of exactly outSize characters fails.
    if (int(result.size()) >= outSize)
        return false;
    std::memcpy(out, result.c_str(), result.size() + 1);
    return true;
}

int FRU_skip_header(const int* streamId)
{
    Stream* s = FindStream(*streamId);
    if (!s)
        return FRU_status_other;
    char line[288];
    for (bool first = true;; first = false) {
        if (!fgets(line, sizeof line, s->file))
            return feof(s->file) ? FRU_status_eof : FRU_status_read_fail;
        // A first line that does not start with the stored first header line means the file has no
        // header. It is rewound so reading starts at its beginning.
        if (first && std::strncmp(line, F().firstLine.c_str(), F().firstLine.size()) != 0) {
            rewind(s->file);
            return FRU_status_ok;
        }
        if (std::strncmp(line, "**END_OF_HEADER", 15) == 0)
            return FRU_status_ok;
    }
}

int FRU_write_header(const int* streamId, const char* header, int headerLength)
{
    Stream* s = FindStream(*streamId);
    if (!s)
        return FRU_status_other;
    const Files& f = F();
    const char* format = s->format == PK_FRU_format_binary ? "binary"
                         : s->format == PK_FRU_format_text ? "text"
                                                           : "unknown";
    std::vector<std::string> lines = {
        f.firstLine, f.secondLine, "**PART1;", "MC=unknown;", "MC_MODEL=unknown;", "MC_ID=unknown;",
        "OS=unknown;", "OS_RELEASE=unknown;", "FRU=Varnoxilander;", "APPL=Ordalis;", "SITE=unknown;",
        "USER=unknown;", std::string("FORMAT=") + format + ";",
        std::string("GUISE=") + GuiseName(s->guise) + ";", "KEY=" + s->key + ";", "FILE=" + s->name + ";",
        "DATE=unknown;", "**PART2;"};
    std::string text = header && headerLength > 0 ? std::string(header, size_t(headerLength)) : "";
    // The caller's header is split at each ';', and each line keeps its semicolon. Text after the
    // last ';' is not written. For example, "A=1;B=2" adds only "A=1;".
    for (size_t start = 0, semi; (semi = text.find(';', start)) != std::string::npos; start = semi + 1)
        lines.push_back(text.substr(start, semi + 1 - start));
    lines.push_back("**PART3;");
    lines.push_back(f.endLine);
    for (const std::string& line : lines)
        if (!Put(s->file, line + "\n"))
            return FRU_status_write_fail;
    return FRU_status_ok;
}

void FRU_open_for_read(const int* guise, const int* format, const char* name, const int* nameLength,
                       const int* skipHeader, int* streamId, int* status)
{
    *status = FRU_status_other;
    *streamId = -1;
    if (F().count >= FRU_max_streams) {
        *status = FRU_status_cannot_open;
        return;
    }
    std::string path;
    if (!FormName(*guise, *format, true, name, *nameLength, path)) {
        *status = FRU_status_bad_name;
        return;
    }
    // Text files open in "r" mode, and binary and other formats in "rb" mode.
    FILE* file = fopen(path.c_str(), *format == PK_FRU_format_binary ? "rb" : "r");
    if (!file) {
        *status = FRU_status_not_found;
        return;
    }
    Stream& s = AddStream(*guise, *format, kRead, path, file);
    *streamId = s.id;
    *status = *skipHeader == 1 ? FRU_skip_header(streamId) : FRU_status_ok;
}

void FRU_open_for_write(const int* guise, const int* format, const char* name, const int* nameLength,
                        const char* header, const int* headerLength, int* streamId, int* status)
{
    *status = FRU_status_other;
    *streamId = -1;
    if (F().count >= FRU_max_streams) {
        *status = FRU_status_cannot_open;
        return;
    }
    std::string path;
    if (!FormName(*guise, *format, false, name, *nameLength, path)) {
        *status = FRU_status_bad_name;
        return;
    }
    std::string temporary;
    // Writes go to a temporary created beside the target. The target itself changes only in
    // FRU_close.
    const int fd = kglCreateBesideTemporary(path, temporary);
    FILE* file = fd < 0 ? nullptr : fdopen(fd, "wb");
    if (!file) {
        // When the descriptor opened but fdopen failed, the temporary is removed and the
        // descriptor closed, so nothing is left behind.
        if (fd >= 0) {
            unlink(temporary.c_str());
            close(fd);
        }
        *status = FRU_status_cannot_open;
        return;
    }
    Stream& s = AddStream(*guise, *format, kWrite, path, file);
    s.temporary = temporary;
    *streamId = s.id;
    // Debug reports start with an XML declaration in place of the text header. A null length
    // pointer counts as an empty header.
    bool written = *guise == PK_FRU_guise_debug_report ? Put(file, "<?xml version=\"1.0\" ?>")
                                : FRU_write_header(streamId, header, headerLength ? *headerLength : 0) == 0;
    // The stream stays registered and marked failed, so its close discards the temporary and
    // leaves the target as it was.
    if (!written) {
        s.failed = true;
        *status = FRU_status_write_fail;
        return;
    }
    *status = FRU_status_ok;
}

void FRU_write(const int* guise, const int* streamId, const int* count, const char* bytes, int* status)
{
    Stream* s = FindStream(*streamId);
    // The guise must match the one opened, and the stream must be open for writing.
    if (!s || s->guise != *guise || s->mode != kWrite || *count < 0 || (*count > 0 && !bytes)) {
        *status = FRU_status_other;
        return;
    }
    if (fwrite(bytes, 1, size_t(*count), s->file) != size_t(*count)) {
        s->failed = true;
        *status = FRU_status_write_fail;
        return;
    }
    // Journal and debug-report streams are flushed after every write, so their bytes reach the
    // file as they come.
    if (*guise == PK_FRU_guise_journal || *guise == PK_FRU_guise_debug_report)
        fflush(s->file);
    *status = FRU_status_ok;
}

void FRU_read(const int* guise, const int* streamId, const int* maxCount, char* buffer, int* count,
              int* status)
{
    *count = 0;
    Stream* s = FindStream(*streamId);
    if (!s || s->guise != *guise || s->mode != kRead || *maxCount < 1 || !buffer) {
        *status = FRU_status_other;
        return;
    }
    // Text reads return one line at a time. The scratch has room for maxCount characters plus the
    // terminator, and the terminator is not copied into the caller's buffer.
    if (s->format == PK_FRU_format_text && *maxCount > 1) {
        char* line = Scratch(size_t(*maxCount) + 1);
        if (!line) {
            *status = FRU_status_other;
            return;
        }
        if (fgets(line, *maxCount + 1, s->file)) {
            *count = int(std::strlen(line));
            std::memcpy(buffer, line, size_t(*count));
        }
    } else {
        *count = int(fread(buffer, 1, size_t(*maxCount), s->file));
    }
    *status = *count > 0 ? FRU_status_ok : feof(s->file) ? FRU_status_eof : FRU_status_read_fail;
}

void FRU_close(const int* guise, const int* streamId, const int* action, int* status)
{
    Stream* s = FindStream(*streamId);
    if (!s) {
        *status = FRU_status_close_fail;
        return;
    }
    // The stream is copied before RemoveStream erases the list element that s points into.
    Stream closing = *s;
    RemoveStream(closing.id);
    if (closing.mode != kWrite) {
        *status = fclose(closing.file) == 0 ? FRU_status_ok : FRU_status_close_fail;
        return;
    }
    // The temporary replaces the target only once all of it is on disk; the file closes last,
    // as its lock tells other saves that the temporary is in use.
    const bool keep = !closing.failed && *action != PK_FRU_close_delete;
    // A failed stream or a delete action discards the temporary. Otherwise the buffered bytes are
    // flushed and the temporary is committed over the target.
    bool replaced = keep && fflush(closing.file) == 0 &&
                    kglCommitBesideTemporary(fileno(closing.file), closing.temporary, closing.name, true);
    if (!replaced)
        unlink(closing.temporary.c_str());
    // A deliberate delete counts as success once the file closes. A failed write or commit reports
    // close_fail.
    const bool closed = fclose(closing.file) == 0;
    *status = closed && (replaced || *action == PK_FRU_close_delete) ? FRU_status_ok : FRU_status_close_fail;
}

// Only the id table is reset. The three header lines are rebuilt here; the first and the end line
// are 80 characters each.
void FRU_files_start(int* status)
{
    *status = FRU_status_other;
    Files& f = F();
    std::fill(std::begin(f.table), std::end(f.table), 0);
    std::string letters;
    for (char c = 'A'; c <= 'Z'; ++c)
        letters += c;
    for (char c = 'a'; c <= 'z'; ++c)
        letters += c;
    std::string punctuation;
    for (int c = 0x21; c <= 0x7E; ++c)
        if (std::ispunct(c))
            punctuation += char(c);
    const std::string stars(26, '*');
    f.firstLine = "**" + letters + stars;
    f.secondLine = "**PARASOLID " + punctuation + "0123456789" + stars;
    f.endLine = "**END_OF_HEADER" + std::string(65, '*');
    *status = FRU_status_ok;
}

void FRU_files_stop(int* status)
{
    *status = FRU_status_other;
    Files& f = F();
    std::vector<char>().swap(f.scratch);
    // The kernel is gone: what it left open is closed, half-written files are dropped.
    for (Stream& s : f.streams) {
        if (s.mode == kWrite)
            unlink(s.temporary.c_str());
        // Read streams are closed too, and nothing is replaced, since no write stream is committed
        // here.
        fclose(s.file);
    }
    f.streams.clear();
    std::fill(std::begin(f.table), std::end(f.table), 0);
    f.count = 0;
    *status = FRU_status_ok;
}
