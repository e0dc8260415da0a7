// Native files over POSIX: the Win32 open values mapped onto open(2), temporary files in the
// configured temporary folder, and replacement by rename.
#include "core/kglFile.h"

#include "core/kglFolders.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int OpenFlags(uint32_t access, uint32_t disposition)
{
    bool truncates = disposition == KGL_CREATE_ALWAYS || disposition == KGL_TRUNCATE_EXISTING;
    int flags = (access & KGL_GENERIC_WRITE) || truncates ? O_RDWR : O_RDONLY;
    switch (disposition) {
    case KGL_CREATE_NEW: return flags | O_CREAT | O_EXCL;
    case KGL_CREATE_ALWAYS: return flags | O_CREAT | O_TRUNC;
    case KGL_OPEN_EXISTING: return flags;
    case KGL_OPEN_ALWAYS: return flags | O_CREAT;
    case KGL_TRUNCATE_EXISTING: return flags | O_TRUNC;
    default: return -1;
    }
}

bool WriteAll(int fd, const void* bytes, size_t count)
{
    const char* p = static_cast<const char*>(bytes);
    while (count > 0) {
        ssize_t n = write(fd, p, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        count -= size_t(n);
    }
    return true;
}

std::string FolderOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) { return path.substr(FolderOf(path).size()); }

bool Before(const timespec& a, const timespec& b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

timespec Now()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

// Removes the files of folder whose names match that no running save holds locked and that were
// last written before since: what failed or killed saves left behind.
template <class Match>
void RemoveStaleTemporaries(const std::string& folder, Match matches, const timespec& since)
{
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return;
    while (dirent* entry = readdir(dir)) {
        if (!matches(std::string_view(entry->d_name)))
            continue;
        std::string path = folder + entry->d_name;
        int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held, named;
        if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && Before(held.st_mtim, since) &&
            flock(fd, LOCK_EX | LOCK_NB) == 0 && lstat(path.c_str(), &named) == 0 && named.st_ino == held.st_ino &&
            named.st_dev == held.st_dev)
            unlink(path.c_str());
        close(fd);
    }
    closedir(dir);
}

// Locks a temporary just made for its save; false when a cleanup of another save removed it
// before the lock was taken (the caller makes another).
bool Hold(int fd)
{
    struct stat st;
    return flock(fd, LOCK_EX) == 0 && fstat(fd, &st) == 0 && st.st_nlink > 0;
}

// "<folder>/.<name>.XXXXXX" for a target <folder>/<name>.
bool IsBesideName(std::string_view entry, const std::string& targetName)
{
    return entry.size() == targetName.size() + 8 && entry[0] == '.' && entry.substr(1, targetName.size()) == targetName &&
           entry[targetName.size() + 1] == '.';
}

// A new file beside path ("<folder>/.<name>.XXXXXX"), returned open and held; -1 on failure.
// Such files that earlier saves of path left behind are removed.
int CreateBeside(const std::string& path, std::string& tempPath)
{
    timespec start = Now();
    std::string folder = FolderOf(path), name = NameOf(path);
    for (int attempt = 0; attempt < 8; ++attempt) {
        tempPath = folder + "." + name + ".XXXXXX";
        int fd = mkostemp(tempPath.data(), O_CLOEXEC);
        if (fd < 0)
            return -1;
        if (Hold(fd)) {
            RemoveStaleTemporaries(folder, [&](std::string_view entry) { return IsBesideName(entry, name); }, start);
            return fd;
        }
        close(fd);
    }
    return -1;
}

// The process's file-creation mask, read without changing it: setting it to read it would give
// a file another thread creates meanwhile every permission. Without the process table the
// mask is taken as the strictest, so a new file stays private.
mode_t CreationMask()
{
    FILE* status = fopen("/proc/self/status", "re");
    unsigned mask = 077;
    if (!status)
        return mode_t(mask);
    char line[256];
    while (fgets(line, sizeof line, status))
        if (sscanf(line, "Umask: %o", &mask) == 1)
            break;
    fclose(status);
    return mode_t(mask & 0777);
}

// The permissions a replacing file takes: those of the file it replaces, else the usual ones.
mode_t ModeFor(const std::string& target)
{
    struct stat st;
    if (stat(target.c_str(), &st) == 0)
        return st.st_mode & 07777;
    return 0666 & ~CreationMask();
}

bool CopyFileTo(const std::string& source, int outFd)
{
    int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    char buffer[65536];
    bool ok = true;
    for (;;) {
        ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        if (!WriteAll(outFd, buffer, size_t(n))) {
            ok = false;
            break;
        }
    }
    close(in);
    return ok;
}

char16_t Fold(char16_t c) { return kglCharLower(c); }

} // namespace

std::string kglNativePath(const char16_t* path)
{
    if (!path)
        return std::string();
    std::u16string text(path);
    for (char16_t& c : text)
        if (c == '\\')
            c = '/';
    // Wine's drive Z: is the Unix root.
    if (text.size() >= 2 && (text[0] == 'Z' || text[0] == 'z') && text[1] == ':')
        text.erase(0, 2);
    return kglUtf16ToUtf8(text);
}

std::string kglNativePath(const kglString& path) { return kglNativePath(path.GetBuffer()); }

std::string kglMakeTempFile(const std::string& folder, const char16_t* prefix)
{
    std::u16string head = std::u16string(prefix ? prefix : u"").substr(0, 3);
    std::string base = folder + kglUtf16ToUtf8(head);
    auto seed = uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^ uint32_t(getpid());
    for (uint32_t i = 0; i < 0xFFFF; ++i) {
        uint32_t unique = (seed + i) & 0xFFFF;
        if (unique == 0)
            continue;
        char hex[8];
        snprintf(hex, sizeof hex, "%X", unique);
        std::string path = base + hex + ".tmp";
        int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            return path;
        }
        if (errno != EEXIST)
            break;
    }
    return std::string();
}

std::unique_ptr<kglFile> kglFile::Open(const char16_t* name, uint32_t access, uint32_t disposition, uint32_t share,
                                       uint32_t flags)
{
    if (!name)
        return nullptr;
    const uint32_t temporary = KGL_FILE_FLAG_DELETE_ON_CLOSE | KGL_FILE_ATTRIBUTE_TEMPORARY;
    bool deleteOnClose = (flags & KGL_FILE_FLAG_DELETE_ON_CLOSE) != 0;
    std::string path;
    if ((flags & temporary) == temporary) {
        path = kglMakeTempFile(kglNativePath(kglGetEnvironment().tempFolder), name);
        if (path.empty())
            return nullptr;
        disposition = KGL_OPEN_EXISTING;
        access |= KGL_GENERIC_WRITE;
    } else {
        path = kglNativePath(name);
    }
    int openFlags = OpenFlags(access, disposition);
    if (openFlags < 0)
        return nullptr;
    struct stat st;
    // A read-only file opened for writing is made writable first, as its attributes are reset.
    if ((openFlags & O_ACCMODE) == O_RDWR && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        !(st.st_mode & S_IWUSR))
        chmod(path.c_str(), st.st_mode | S_IWUSR);
    mode_t mode = (flags & KGL_FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    int fd = open(path.c_str(), openFlags | O_CLOEXEC, mode);
    if (fd < 0)
        return nullptr;
    // Folders open only with backup semantics, as on Windows.
    if (fstat(fd, &st) != 0 || (S_ISDIR(st.st_mode) && !(flags & KGL_FILE_FLAG_BACKUP_SEMANTICS))) {
        close(fd);
        return nullptr;
    }
    return std::unique_ptr<kglFile>(new kglFile(fd, std::move(path), deleteOnClose));
}

kglFile::kglFile(int fileFd, std::string filePath, bool deleteWhenClosed)
    : fd(fileFd), path(std::move(filePath)), deleteOnClose(deleteWhenClosed)
{
}

kglFile::~kglFile()
{
    close(fd);
    if (deleteOnClose)
        unlink(path.c_str());
}

bool kglFile::ReadAt(uint64_t offset, void* bytes, uint32_t count, uint32_t& got)
{
    got = 0;
    char* p = static_cast<char*>(bytes);
    while (got < count) {
        ssize_t n = pread(fd, p + got, count - got, off_t(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        got += uint32_t(n);
    }
    return true;
}

bool kglFile::WriteAt(uint64_t offset, const void* bytes, uint32_t count)
{
    const char* p = static_cast<const char*>(bytes);
    uint32_t done = 0;
    while (done < count) {
        ssize_t n = pwrite(fd, p + done, count - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += uint32_t(n);
    }
    return true;
}

bool kglFile::Size(uint64_t& size) const
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return false;
    size = uint64_t(st.st_size);
    return true;
}

bool kglFile::Flush() { return fsync(fd) == 0; }

bool kglReplaceFile(const std::string& source, const std::string& target)
{
    // A temporary is made private; the file it replaces decides who may read the result.
    chmod(source.c_str(), ModeFor(target));
    if (rename(source.c_str(), target.c_str()) == 0)
        return true;
    if (errno != EXDEV)
        return false;
    std::string tempPath;
    int fd = CreateBeside(target, tempPath);
    if (fd < 0)
        return false;
    bool ok = CopyFileTo(source, fd) && fchmod(fd, ModeFor(target)) == 0 && fsync(fd) == 0;
    ok = ok && rename(tempPath.c_str(), target.c_str()) == 0;
    if (!ok)
        unlink(tempPath.c_str());
    close(fd);
    if (ok)
        unlink(source.c_str());
    return ok;
}

int kglCreateBesideTemporary(const std::string& target, std::string& tempPath)
{
    return CreateBeside(target, tempPath);
}

bool kglCommitBesideTemporary(int fd, const std::string& tempPath, const std::string& target, bool toDisk)
{
    bool ok = fchmod(fd, ModeFor(target)) == 0 && (!toDisk || fsync(fd) == 0) &&
              rename(tempPath.c_str(), target.c_str()) == 0;
    if (!ok)
        unlink(tempPath.c_str());
    return ok;
}

bool kglWriteFileAtomic(const std::string& path, const void* bytes, size_t count)
{
    std::string tempPath;
    int fd = CreateBeside(path, tempPath);
    if (fd < 0)
        return false;
    // No fsync: the rename already keeps a crashed writer's bytes out of sight, and settings are
    // written often enough that a flush per write would be felt.
    bool ok = WriteAll(fd, bytes, count);
    if (ok)
        ok = kglCommitBesideTemporary(fd, tempPath, path, false);
    else
        unlink(tempPath.c_str());
    // The lock goes last, so no cleanup takes the temporary for a stale one while it is renamed.
    ok = close(fd) == 0 && ok;
    return ok;
}

kglSaveTemporary::kglSaveTemporary(const std::string& targetPath, const char16_t* prefix) : target(targetPath)
{
    timespec start = Now();
    std::string folder = FolderOf(target);
    std::string head = kglUtf16ToUtf8(std::u16string(prefix ? prefix : u"").substr(0, 3));
    for (int attempt = 0; attempt < 8 && lockFd < 0; ++attempt) {
        path = kglMakeTempFile(folder, prefix);
        int fd = path.empty() ? -1 : open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd >= 0 && Hold(fd))
            lockFd = fd;
        else if (fd >= 0)
            close(fd);
    }
    if (lockFd < 0) {
        path.clear();
        return;
    }
    // "<prefix><1 to 4 hex digits>.tmp", as kglMakeTempFile names them.
    RemoveStaleTemporaries(
        folder,
        [&](std::string_view entry) {
            if (entry.size() < head.size() + 5 || entry.size() > head.size() + 8 ||
                !kglWildcardMatch(head + "*.tmp", entry))
                return false;
            std::string_view hex = entry.substr(head.size(), entry.size() - head.size() - 4);
            return hex.find_first_not_of("0123456789ABCDEFabcdef") == std::string_view::npos;
        },
        start);
}

kglSaveTemporary::~kglSaveTemporary()
{
    if (lockFd < 0)
        return;
    unlink(path.c_str());
    close(lockFd);
}

bool kglSaveTemporary::Commit(bool toDisk)
{
    if (lockFd < 0 || (toDisk && fsync(lockFd) != 0) || !kglReplaceFile(path, target))
        return false;
    close(lockFd);
    lockFd = -1;
    return true;
}

bool kglWildcardMatch(std::string_view pattern, std::string_view name)
{
    std::u16string p = kglUtf8ToUtf16(pattern), n = kglUtf8ToUtf16(name);
    size_t pi = 0, ni = 0, star = std::u16string::npos, resume = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == '?' || (p[pi] != '*' && Fold(p[pi]) == Fold(n[ni])))) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            resume = ni;
        } else if (star != std::u16string::npos) {
            pi = star + 1;
            ni = ++resume;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*')
        ++pi;
    return pi == p.size();
}
