// A program installed in a fresh test folder: the environment points the program, the user's
// documents and local data into it for one test, and comes back afterwards. Compiled natively,
// so that winelib tests can use it too (their std::filesystem takes paths as Windows ones).
#pragma once

#include <string>

#include "core/kglFolders.h"

class AppFolders {
public:
    AppFolders();
    ~AppFolders();
    AppFolders(const AppFolders&) = delete;
    AppFolders& operator=(const AppFolders&) = delete;

    // The folder of an id as a native path.
    static std::string Folder(int id);
    // Writes a file, making its folders first.
    static void Put(const std::string& path, const std::string& bytes);
    static std::string Read(const std::string& path);
    static void Copy(const std::string& from, const std::string& to);
    static void MakeFolder(const std::string& path);
    static bool Exists(const std::string& path);
    static bool IsFolder(const std::string& path);
    static std::string SettingsText() { return Read(Folder(KGL_FOLDER_SETTINGS)); }
    // What the debug log received during the test.
    static std::string DebugLog() { return Read(Folder(KGL_FOLDER_LOGS) + "debug.log"); }

private:
    kglEnvironment saved;
    std::string root;
};
