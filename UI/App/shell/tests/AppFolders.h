// A program installed in a fresh test folder: the environment points the program, the user's
// documents and local data into it for one test, and comes back afterwards.
#pragma once

#include <filesystem>
#include <string>

#include "core/kglFolders.h"
#include "core/tests/kglTestFolder.h"

class AppFolders {
public:
    AppFolders() : saved(kglGetEnvironment()) {
        kglEnvironment env;
        env.programPath.SetUtf8((root / "install/a/bin/Ordalis.exe").c_str());
        env.documents.SetUtf8((root / "documents").c_str());
        env.localData.SetUtf8((root / "local").c_str());
        env.tempFolder.SetUtf8((root / "tmp").c_str());
        kglSetEnvironment(env);
    }
    ~AppFolders() { kglSetEnvironment(saved); }
    AppFolders(const AppFolders&) = delete;
    AppFolders& operator=(const AppFolders&) = delete;

    // The folder of an id as a native path.
    static std::string Folder(int id) { return kglString(kglGetFolder(id)).ToUtf8(); }
    // Writes a file, making its folders first.
    static void Put(const std::string& path, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        kglTestFolder::Write(path, bytes);
    }
    static std::string SettingsText() { return kglTestFolder::Read(Folder(KGL_FOLDER_SETTINGS)); }

private:
    kglEnvironment saved;
    kglTestFolder root;  // destroyed after the environment is restored
};
