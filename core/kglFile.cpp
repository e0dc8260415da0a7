// Native files over POSIX: the Win32 open values mapped onto open(2), temporary files in the
// configured temporary folder, and replacement by rename.
#include "core/kglFile.h"

#include "core/kglFolders.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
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

// A new file beside path ("<folder>/.<name>.XXXXXX"), returned open; -1 on failure.
int CreateBeside(const std::string& path, std::string& tempPath)
{
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    tempPath = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "." + name + ".XXXXXX";
    return mkostemp(tempPath.data(), O_CLOEXEC);
}

// The permissions a replacing file takes: those of the file it replaces, else the usual ones.
mode_t ModeFor(const std::string& target)
{
    struct stat st;
    if (stat(target.c_str(), &st) == 0)
        return st.st_mode & 07777;
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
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
    if (rename(source.c_str(), target.c_str()) == 0)
        return true;
    if (errno != EXDEV)
        return false;
    std::string tempPath;
    int fd = CreateBeside(target, tempPath);
    if (fd < 0)
        return false;
    bool ok = CopyFileTo(source, fd) && fchmod(fd, ModeFor(target)) == 0 && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok && rename(tempPath.c_str(), target.c_str()) == 0) {
        unlink(source.c_str());
        return true;
    }
    unlink(tempPath.c_str());
    return false;
}

bool kglWriteFileAtomic(const std::string& path, const void* bytes, size_t count)
{
    std::string tempPath;
    int fd = CreateBeside(path, tempPath);
    if (fd < 0)
        return false;
    // No fsync: the rename already keeps a crashed writer's bytes out of sight, and settings are
    // written often enough that a flush per write would be felt.
    bool ok = WriteAll(fd, bytes, count) && fchmod(fd, ModeFor(path)) == 0;
    ok = close(fd) == 0 && ok;
    if (ok && rename(tempPath.c_str(), path.c_str()) == 0)
        return true;
    unlink(tempPath.c_str());
    return false;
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
