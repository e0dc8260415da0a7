// The test installation's folders, made and removed over POSIX.
#include "UI/App/shell/testing/AppFolders.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "core/kglFileHelpers.h"

namespace {

// Put passes true because the path names a file whose folders must exist before it is written; the
// others pass false for a folder path.
void MakeFolders(const std::string& path, bool lastIsFile) {
    kglString wide;
    wide.SetUtf8(path.c_str());
    kglCreateFolders(wide.GetBuffer(), lastIsFile);
}

// Called for each entry; with FTW_DEPTH a folder's contents come first, so remove meets folders
// already emptied.
int RemoveEntry(const char* path, const struct stat*, int, FTW*) { return std::remove(path); }

}  // namespace

// The current environment is kept and put back by the destructor.
AppFolders::AppFolders() : saved(kglGetEnvironment()) {
    // ORDALIS_TEST_TMP chooses the parent folder; unset or empty means /tmp.
    const char* base = std::getenv("ORDALIS_TEST_TMP");
    std::string parent = base && *base ? base : "/tmp";
    // The parent is made first because mkdtemp only creates the last component.
    MakeFolders(parent + "/", false);
    std::string pattern = parent + "/app-XXXXXX";
    // mkdtemp replaces the six X's in place with a unique name and creates the folder.
    root = mkdtemp(pattern.data());
    kglEnvironment env;
    env.programPath.SetUtf8((root + "/install/a/bin/Ordalis.exe").c_str());
    env.documents.SetUtf8((root + "/documents").c_str());
    env.localData.SetUtf8((root + "/local").c_str());
    env.tempFolder.SetUtf8((root + "/tmp").c_str());
    // Every folder the code under test asks for now lies under root.
    kglSetEnvironment(env);
}

AppFolders::~AppFolders() {
    kglSetEnvironment(saved);
    // FTW_PHYS removes symbolic links without following them, so nothing outside root is deleted;
    // at most 16 descriptors stay open.
    nftw(root.c_str(), &RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

// Reads through the environment set by the constructor, so it answers paths under root.
std::string AppFolders::Folder(int id) { return kglString(kglGetFolder(id)).ToUtf8(); }

void AppFolders::Put(const std::string& path, const std::string& bytes) {
    MakeFolders(path, true);
    // Binary mode keeps the bytes unchanged.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string AppFolders::Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Put makes the target's folders before writing.
void AppFolders::Copy(const std::string& from, const std::string& to) { Put(to, Read(from)); }

void AppFolders::MakeFolder(const std::string& path) { MakeFolders(path, false); }
// F_OK tests existence only, not permissions.
bool AppFolders::Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

bool AppFolders::IsFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
