// Native files with the open semantics the foundation's callers expect (Win32 access,
// disposition, share and flag values) over POSIX: delete-on-close temporary files, read-only
// files made writable when opened for writing, and the replace-by-rename every save relies on.
#pragma once

#include "core/kglString.h"

#include <cstdint>
#include <memory>
#include <string>

// Access, disposition, share and flag values; the numbers are those of Win32, so Win32 code may
// pass its own constants.
constexpr uint32_t KGL_GENERIC_READ = 0x80000000u;
constexpr uint32_t KGL_GENERIC_WRITE = 0x40000000u;

constexpr uint32_t KGL_CREATE_NEW = 1;
constexpr uint32_t KGL_CREATE_ALWAYS = 2;
constexpr uint32_t KGL_OPEN_EXISTING = 3;
constexpr uint32_t KGL_OPEN_ALWAYS = 4;
constexpr uint32_t KGL_TRUNCATE_EXISTING = 5;

constexpr uint32_t KGL_FILE_SHARE_READ = 1;
constexpr uint32_t KGL_FILE_SHARE_WRITE = 2;
constexpr uint32_t KGL_FILE_SHARE_DELETE = 4;

constexpr uint32_t KGL_FILE_ATTRIBUTE_READONLY = 0x1;
constexpr uint32_t KGL_FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr uint32_t KGL_FILE_ATTRIBUTE_TEMPORARY = 0x100;
constexpr uint32_t KGL_FILE_FLAG_BACKUP_SEMANTICS = 0x02000000u;
constexpr uint32_t KGL_FILE_FLAG_DELETE_ON_CLOSE = 0x04000000u;

// Seek methods.
constexpr uint32_t KGL_FILE_BEGIN = 0;
constexpr uint32_t KGL_FILE_CURRENT = 1;
constexpr uint32_t KGL_FILE_END = 2;

// An open file. Offsets are absolute; short reads happen only at the end of the file.
class kglFile {
public:
    // Opens or creates a file; null on failure. Write access always includes read access. With
    // both KGL_FILE_FLAG_DELETE_ON_CLOSE and KGL_FILE_ATTRIBUTE_TEMPORARY the name is a prefix
    // and a new file "<prefix><hex>.tmp" is created in the temporary folder.
    static std::unique_ptr<kglFile> Open(const char16_t* name, uint32_t access, uint32_t disposition,
                                         uint32_t share, uint32_t flags);
    ~kglFile();
    kglFile(const kglFile&) = delete;
    kglFile& operator=(const kglFile&) = delete;

    // Bytes read (fewer at the end of the file); false on an error.
    bool ReadAt(uint64_t offset, void* bytes, uint32_t count, uint32_t& got);
    // True only when every byte was written.
    bool WriteAt(uint64_t offset, const void* bytes, uint32_t count);
    bool Size(uint64_t& size) const;
    bool Flush();
    // The POSIX path of the open file (the generated name for temporary files).
    const std::string& Path() const { return path; }

private:
    kglFile(int fd, std::string path, bool deleteOnClose);
    int fd;
    std::string path;
    bool deleteOnClose;
};

// The POSIX form of a wide path: UTF-8, with backslashes taken as folder separators.
std::string kglNativePath(const char16_t* path);
std::string kglNativePath(const kglString& path);

// Creates a new empty file "<first three characters of prefix><hex>.tmp" in folder (a path ending
// with '/'); returns its path, empty when no name could be made.
std::string kglMakeTempFile(const std::string& folder, const char16_t* prefix);

// Puts source in place of target without ever deleting target first: a rename when both lie on
// one file system, otherwise a flushed copy beside target renamed over it. The target keeps its
// permission bits (a new one gets the usual ones). Source is gone after success. False on
// failure, target then unchanged.
bool kglReplaceFile(const std::string& source, const std::string& target);

// Writes bytes to path through a temporary file in the same folder renamed over it, so a failed
// write never leaves a half-written file in place of a good one.
bool kglWriteFileAtomic(const std::string& path, const void* bytes, size_t count);

// A new private file "<folder>/.<name>.XXXXXX" beside target (made exclusively, so a planted
// link is never followed), open for writing and held locked for the save of target; -1 on
// failure. Such files that earlier, failed or killed saves of target left behind and that
// nobody holds are removed.
int kglCreateBesideTemporary(const std::string& target, std::string& tempPath);
// Gives the temporary the permission bits of the target it replaces (of a new one, the usual
// ones), flushes it to disk when toDisk and renames it over target. False removes the
// temporary and leaves target as it was. fd stays open: the caller closes it after, so the lock
// goes last.
bool kglCommitBesideTemporary(int fd, const std::string& tempPath, const std::string& target, bool toDisk);

// The temporary file a save writes in its target's folder before it takes the target's place.
// It is held locked until the save ends, so a later save can tell a running save's temporary
// from one that a failed or killed save left behind: every temporary of the same naming that
// nobody holds and that is older than this save is removed when this one is made. Temporaries of
// kglReplaceFile and kglWriteFileAtomic are named and cleaned up the same way.
class kglSaveTemporary {
public:
    // A new file kglMakeTempFile names in target's folder with prefix (pick one that no other
    // kind of file in such folders begins with).
    kglSaveTemporary(const std::string& target, const char16_t* prefix);
    // Removes the temporary unless it took the target's place.
    ~kglSaveTemporary();
    kglSaveTemporary(const kglSaveTemporary&) = delete;
    kglSaveTemporary& operator=(const kglSaveTemporary&) = delete;

    // Empty when no temporary could be made.
    const std::string& Path() const { return path; }
    // Flushes what was written to the temporary to disk (unless the file need only outlive the
    // program, not the system) and puts it in the target's place. False leaves the target as it
    // was.
    bool Commit(bool toDisk = true);

private:
    std::string target;
    std::string path;
    int lockFd = -1;
};

// Case-insensitive wildcard match ('*' any run, '?' any one character) over UTF-8 names.
bool kglWildcardMatch(std::string_view pattern, std::string_view name);
