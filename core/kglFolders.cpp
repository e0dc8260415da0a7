// The environment and the numbered folder table. The table is built once from the environment;
// textures and images are read from the settings file on every request.
#include "core/kglFolders.h"

#include "core/kglDebug.h"
#include "core/kglFileHelpers.h"
#include "core/kglSettings.h"
#include "core/kglVersion.h"

#include <fstream>
#include <mutex>
#include <string>
#include <unistd.h>

namespace {

// Each table entry holds up to 511 characters plus its terminating zero; SetEntry cuts longer
// text.
constexpr size_t kEntrySize = 512;
constexpr char16_t kSettingsFile[] = u"Ordalis_IOS.ini";

struct FolderState {
    std::mutex lock;
    kglEnvironment environment;
    bool configured = false;
    bool filled = false;
    // The table is written in place and never reallocated. Pointers answered by kglGetFolder
    // therefore keep pointing at the same storage after kglSetEnvironment, and a rebuild
    // overwrites their text.
    char16_t table[KGL_FOLDER_COUNT][kEntrySize] = {};
};

// Never destroyed, so that code running at process exit may still log and ask for folders.
FolderState& Folders()
{
    static FolderState& state = *new FolderState;
    return state;
}

std::u16string FromUtf8(const std::string& text) { return kglUtf8ToUtf16(text); }

std::string HomeFolder()
{
    // An unset HOME gives an empty home, so the fallbacks become "/.config", "/.local/share" and
    // "/Documents".
    const char* home = getenv("HOME");
    return home ? home : "";
}

// The documents folder of the XDG user folders, else ~/Documents.
std::string DocumentsFolder()
{
    if (const char* documents = getenv("XDG_DOCUMENTS_DIR"); documents && *documents)
        return documents;
    const char* config = getenv("XDG_CONFIG_HOME");
    // A missing user-dirs.dirs opens as a failed stream; the loop then reads nothing and
    // ~/Documents is used.
    std::ifstream dirs((config && *config ? std::string(config) : HomeFolder() + "/.config") + "/user-dirs.dirs");
    const std::string key = "XDG_DOCUMENTS_DIR=\"";
    for (std::string line; std::getline(dirs, line);) {
        // Only a line of the form XDG_DOCUMENTS_DIR="..." ending in a quote is used. Empty lines
        // fail the rfind test before back() is read.
        if (line.rfind(key, 0) != 0 || line.back() != '"')
            continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        // Example: with HOME set to "/home/u", XDG_DOCUMENTS_DIR="$HOME/Docs" gives
        // "/home/u/Docs".
        if (value.rfind("$HOME", 0) == 0)
            value = HomeFolder() + value.substr(5);
        return value;
    }
    return HomeFolder() + "/Documents";
}

std::string LocalDataFolder()
{
    const char* data = getenv("XDG_DATA_HOME");
    return data && *data ? data : HomeFolder() + "/.local/share";
}

std::string ProgramPath()
{
    char path[4096];
    // readlink writes no terminator, so n serves as the length. A failure returns -1 and gives an
    // empty path, and a target longer than 4095 bytes is cut.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, size_t(n)) : std::string();
}

bool TracerAttached()
{
    std::ifstream status("/proc/self/status");
    const std::string key = "TracerPid:";
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(key.size())) != 0;
    return false;
}

// Fills the empty fields of the environment from the process; called under the lock.
void Configure(FolderState& state)
{
    // Runs once per environment, since kglSetEnvironment clears configured. Fields the host has
    // set are kept.
    if (state.configured)
        return;
    kglEnvironment& env = state.environment;
    if (env.programPath.IsEmpty())
        env.programPath.Set(FromUtf8(ProgramPath()));
    if (env.documents.IsEmpty())
        env.documents.Set(FromUtf8(DocumentsFolder()));
    if (env.localData.IsEmpty())
        env.localData.Set(FromUtf8(LocalDataFolder()));
    if (env.tempFolder.IsEmpty()) {
        const char* tmp = getenv("TMPDIR");
        env.tempFolder.Set(FromUtf8(tmp && *tmp ? tmp : "/tmp"));
    }
    // The trailing '/' matters because Fill appends "clip.ord" to this folder directly.
    if (env.tempFolder.GetAt(int(env.tempFolder.GetLength()) - 1) != '/')
        env.tempFolder.AppendChar('/');
    // A true flag from the host is kept; only a false one is checked against /proc.
    if (!env.debuggerAttached)
        env.debuggerAttached = TracerAttached();
    state.configured = true;
}

// Removes the last component; a path without separator (the root) stays as it is.
std::u16string CutLast(std::u16string path)
{
    size_t slash = path.find_last_of(u'/');
    // Example: "/opt/o/bin/prog" gives "/opt/o/bin". "/x" gives an empty string, because its slash
    // is at index 0.
    return slash == std::u16string::npos ? path : path.substr(0, slash);
}

std::u16string CutLast(std::u16string path, int times)
{
    for (int i = 0; i < times; ++i)
        path = CutLast(path);
    return path;
}

// A folder of the environment without its trailing separators, so that "/sub/" can follow.
std::u16string Base(const kglString& folder)
{
    std::u16string text(folder.View());
    while (!text.empty() && text.back() == '/')
        text.pop_back();
    return text;
}

std::u16string UserFolder(const kglEnvironment& env, const char16_t* leaf)
{
    return Base(env.documents) + u"/Varnoxilander/" + kglFormatVersion(0, 0) + u"/Ordalis/" + leaf;
}

std::u16string DefaultFolder(const kglEnvironment& env, int id)
{
    std::u16string program = CutLast(std::u16string(env.programPath.View()));
    // Example: the program path "/opt/o/lib/bin/prog" gives program "/opt/o/lib/bin" and root
    // "/opt/o". For cases 11 and 12, four cuts give "/opt" and five give "".
    std::u16string root = CutLast(program, 2);
    // Ids 7, 15, 17, 22 and 23 answer empty here. Fill derives 15, 17 and 22 from other entries,
    // and 23 is set only through kglSetFolder.
    switch (id) {
    case 0: return program + u"/Plug-in/";
    case 1: return root + u"/MaterialsLib/";
    case 2: return root + u"/Textures/";
    case 3: return root + u"/ModelsLib/";
    case 4: return root + u"/EnvMaps/";
    case 5: return Base(env.documents) + u"/Varnoxilander/Projects/";
    case 6: return UserFolder(env, u"Images/");
    case 8: return UserFolder(env, u"Optimization/");
    case 9: return UserFolder(env, u"Logs/");
    case 10: return root + u"/Colors/";
    case 11: return CutLast(std::u16string(env.programPath.View()), 4) + u"/security/";
    case 12: return CutLast(std::u16string(env.programPath.View()), 5) + u"/security/";
    case 13:
    case 21: return program + u"/";
    case 14: return program + u"/Config/";
    case 16:
        return Base(env.localData) + u"/Varnoxilander/" + kglFormatVersion(0, 0) + u".3969/Ordalis/Config/32/";
    case 18: return program + u"/Drovane/";
    case 19: return root + u"/Docs/";
    case 20:
    case 24: return root + u"/";
    default: return std::u16string();
    }
}

void SetEntry(char16_t* entry, std::u16string_view text)
{
    text = text.substr(0, kEntrySize - 1);
    std::copy(text.begin(), text.end(), entry);
    entry[text.size()] = 0;
}

void Fill(FolderState& state)
{
    // Configure runs first because the defaults are built from the filled-in environment.
    Configure(state);
    if (state.filled)
        return;
    const kglEnvironment& env = state.environment;
    for (int id = 0; id < KGL_FOLDER_COUNT; ++id)
        SetEntry(state.table[id], DefaultFolder(env, id));
    // These lines run after the loop because they read entries 14 and 16, which the loop has just
    // written and which end with '/'.
    SetEntry(state.table[15], std::u16string(state.table[14]) + kSettingsFile);
    SetEntry(state.table[17], std::u16string(state.table[16]) + kSettingsFile);
    SetEntry(state.table[22], std::u16string(env.tempFolder.View()) + u"clip.ord");
    state.filled = true;
}

bool EndsWithSeparator(std::u16string_view path) { return !path.empty() && (path.back() == '/' || path.back() == '\\'); }

// Only called with the textures or images id; any other id would map to "Images".
const char16_t* DirectoryKey(int id) { return id == KGL_FOLDER_TEXTURES ? u"Textures" : u"Images"; }

bool IsAbsolute(std::u16string_view path)
{
    // A colon anywhere counts, so "C:x" and "a:b" are both treated as absolute.
    return !path.empty() && (path[0] == '/' || path[0] == '\\' || path.find(u':') != std::u16string_view::npos);
}

} // namespace

void kglSetEnvironment(const kglEnvironment& environment)
{
    FolderState& state = Folders();
    std::lock_guard guard(state.lock);
    state.environment = environment;
    // Clearing both flags makes the next request configure again and rebuild the table; the table
    // storage itself stays in place.
    state.configured = false;
    state.filled = false;
}

bool kglIsDebuggerPresent()
{
    FolderState& state = Folders();
    std::lock_guard guard(state.lock);
    Configure(state);
    return state.environment.debuggerAttached;
}

kglEnvironment kglGetEnvironment()
{
    FolderState& state = Folders();
    std::lock_guard guard(state.lock);
    Configure(state);
    return state.environment;
}

const char16_t* kglGetFolder(int id)
{
    FolderState& state = Folders();
    std::unique_lock guard(state.lock);
    // An out-of-range id answers "" without building the table.
    if (id < 0 || id >= KGL_FOLDER_COUNT)
        return u"";
    Fill(state);
    // All other entries come from the table as built, while textures and images are looked up in
    // the settings file on every call.
    if (id != KGL_FOLDER_TEXTURES && id != KGL_FOLDER_IMAGES)
        return state.table[id];
    std::u16string fallback = DefaultFolder(state.environment, id);
    std::u16string settings = state.table[KGL_FOLDER_SETTINGS];
    // The settings file is read without the lock; fallback and settings were copied while it was
    // held.
    guard.unlock();

    char16_t value[260];
    // The default folder serves as the fallback when the file or key is missing; n is the length
    // of the value read.
    uint32_t n = kglGetPrivateProfileString(u"Directories", DirectoryKey(id), fallback.c_str(), value, 260,
                                            settings.c_str());
    std::u16string path(value, n);
    // Example: a stored value "Tex" becomes "Tex/" and is then resolved against the fallback,
    // giving root + "/Textures/Tex/". An absolute value is kept as it is.
    if (!EndsWithSeparator(path) && path.size() < 258)
        path += u'/';
    SetEntry(state.table[id], kglMakeAbsolutePath(path.c_str(), fallback.c_str()));
    return state.table[id];
}

void kglSetFolder(int id, const char16_t* path)
{
    if (!path)
        return;
    // The performance-log entry lives only in the table. A rebuild after kglSetEnvironment empties
    // it again.
    if (id == KGL_FOLDER_PERFLOG) {
        FolderState& state = Folders();
        std::lock_guard guard(state.lock);
        Fill(state);
        SetEntry(state.table[id], path);
        return;
    }
    // Any other id is ignored.
    if (id != KGL_FOLDER_TEXTURES && id != KGL_FOLDER_IMAGES)
        return;
    // The path is cut to 260 characters before a '/' is added.
    std::u16string value = std::u16string(path).substr(0, 260);
    if (!EndsWithSeparator(value) && value.size() < 258)
        value += u'/';
    std::u16string settings = kglGetFolder(KGL_FOLDER_SETTINGS);
    // The user's configuration folder may not exist yet on a first run.
    kglCreateFolders(settings.c_str(), true);
    // The table entry is not updated here; the next kglGetFolder for this id reads the new value
    // back from the file.
    kglWritePrivateProfileString(u"Directories", DirectoryKey(id), value.c_str(), settings.c_str());
}

const char16_t* kglGetDefaultFolder(int id)
{
    static std::u16string buffer;
    FolderState& state = Folders();
    std::lock_guard guard(state.lock);
    Configure(state);
    // An unknown id gives an empty string. The buffer is shared by every caller and is read after
    // the lock has been released.
    buffer = DefaultFolder(state.environment, id);
    return buffer.c_str();
}

const char16_t* kglMakeAbsolutePath(const char16_t* name, const char16_t* base)
{
    static std::u16string buffer;
    std::u16string_view text = name ? name : u"";
    // Example: name "img" with base "/d" gives "/d/img". A relative name with a null base gives an
    // empty string.
    if (IsAbsolute(text)) {
        buffer = text;
    } else if (!base) {
        buffer.clear();
    } else {
        buffer = base;
        if (!EndsWithSeparator(buffer) && buffer.size() < 258)
            buffer += u'/';
        buffer += text;
    }
    return buffer.c_str();
}

const char16_t* kglMakeRelativePath(const char16_t* path, const char16_t* prefix)
{
    static std::u16string buffer;
    std::u16string_view text = path ? path : u"";
    std::u16string_view start = prefix ? prefix : u"";
    // The prefix is removed only from an absolute path that starts with it. Example:
    // "/d/img/a.png" with prefix "/d/" gives "img/a.png". A null prefix leaves the path unchanged.
    buffer = IsAbsolute(text) && text.substr(0, start.size()) == start ? text.substr(start.size()) : text;
    return buffer.c_str();
}

void kglSplitPath(const char16_t* path, kglString& folder, kglString& name)
{
    std::u16string_view text = path ? path : u"";
    // Either separator counts, and the folder keeps it. Example: "a\\b/c.txt" gives folder "a\\b/"
    // and name "c.txt"; a path without a separator gives an empty folder.
    size_t slash = text.find_last_of(u"/\\");
    if (slash == std::u16string_view::npos) {
        folder.Set(u"");
        name.Set(text);
        return;
    }
    folder.Set(text.substr(0, slash + 1));
    name.Set(text.substr(slash + 1));
}
