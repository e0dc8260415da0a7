// The images folder's checks and names for the render commands, on the file system directly.
#include "UI/App/shell/kglRenderOutput.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <vector>

#include "core/kglString.h"

namespace {

std::string Utf8(const std::u16string& text) { return kglUtf16ToUtf8(text); }

bool SameNoCase(const std::u16string& a, const std::u16string& b)
{
    return kglString(a.c_str()).CompareNoCase(kglString(b.c_str())) == 0;
}

}  // namespace

kglImageFolderState kglProbeImageFolder(const std::u16string& folder)
{
    const std::string path = Utf8(folder);
    struct stat info;
    // A path that cannot be read by stat, or that is not a folder, counts as missing.
    if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return IMAGE_FOLDER_MISSING;
    // A separator is added only when missing: "/img" becomes "/img/_qmXXXXXX", and mkstemp
    // replaces the X's with a unique name.
    std::string name = path + (path.empty() || path.back() != '/' ? "/" : "") + "_qmXXXXXX";
    const int file = mkstemp(name.data());
    if (file < 0)
        return errno == EACCES || errno == EPERM || errno == EROFS ? IMAGE_FOLDER_ACCESS_DENIED : IMAGE_FOLDER_NOT_WRITABLE;
    close(file);
    // The test file is removed again, so the probe leaves the folder as it found it.
    unlink(name.c_str());
    return IMAGE_FOLDER_OK;
}

bool kglEnsureImageFolder(const std::u16string& folder, const std::function<int(int mode)>& ask)
{
    for (;;) {
        const kglImageFolderState state = kglProbeImageFolder(folder);
        if (state == IMAGE_FOLDER_OK)
            return true;
        // ask receives the folder's state; any answer but kglImageFolderRetry stops the loop, and
        // a retry probes the folder again.
        if (ask(state) != kglImageFolderRetry)
            return false;
    }
}

bool kglFileExistsAnyExtension(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u'/');
    // Without a slash the current folder is searched; otherwise the folder part keeps its trailing
    // slash.
    const std::u16string folder = slash == std::u16string::npos ? u"." : path.substr(0, slash + 1);
    const std::u16string name = path.substr(slash == std::u16string::npos ? 0 : slash + 1);
    std::error_code error;
    // Through the error code, a folder that cannot be opened yields no entries, so the answer is
    // false.
    for (const auto& entry : std::filesystem::directory_iterator(Utf8(folder), error)) {
        if (entry.is_directory(error))
            continue;
        const std::u16string file = kglUtf8ToUtf16(entry.path().filename().string());
        if (file.size() < name.size() || !SameNoCase(file.substr(0, name.size()), name))
            continue;
        // "Render" matches "render.png" and "RENDER", but not "Render2.png", since the next
        // character must be '.' or nothing.
        if (file.size() == name.size() || file[name.size()] == u'.')
            return true;
    }
    return false;
}

void kglTrimImageFolder(const std::u16string& folder, int keep)
{
    struct Entry {
        std::filesystem::path path;
        std::filesystem::file_time_type time;
    };
    std::vector<Entry> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(Utf8(folder), error))
        if (entry.is_regular_file(error))
            files.push_back({entry.path(), entry.last_write_time(error)});
    // Files are sorted oldest first; the stable sort keeps the listing order of files with equal
    // times.
    std::stable_sort(files.begin(), files.end(), [](const Entry& a, const Entry& b) { return a.time < b.time; });
    const size_t kept = size_t(std::max(keep, 0));
    // The oldest files beyond keep are removed: twelve files with keep 10 lose the two oldest, and
    // a negative keep removes them all.
    for (size_t i = 0; i + kept < files.size(); ++i)
        std::filesystem::remove(files[i].path, error);
}

std::u16string kglRenderOutputName(const std::u16string& folder, std::u16string_view name,
                                   const std::function<bool(const std::u16string&)>& exists)
{
    // The name is cut to kglRenderNameMax characters before any suffix is tried.
    const std::u16string part(name.substr(0, kglRenderNameMax));
    std::u16string path = folder + part;
    // Suffixes "~1" to "~9999" are tried while the path exists; if all of them exist, the "~9999"
    // path is returned anyway.
    for (int n = 1; n <= 9999 && exists(path); ++n) {
        const std::string digits = "~" + std::to_string(n);
        const std::u16string suffix(digits.begin(), digits.end());
        // The name is shortened so name and suffix fit the limit: with a limit of 8, "abcdefgh"
        // and n = 12 give "abcde~12".
        path = folder + part.substr(0, std::min(part.size(), kglRenderNameMax - suffix.size())) + suffix;
    }
    return path;
}
