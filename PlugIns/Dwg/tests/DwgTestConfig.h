// A per-user configuration folder of the test's own for as long as the object lives, so that
// "DWG.ini" is read and written there and never in the user's folder.
#pragma once

#include <filesystem>
#include <string>

#include "core/kglFolders.h"
#include "core/kglString.h"
#include "core/tests/kglTestFolder.h"

class DwgTestConfig {
public:
    DwgTestConfig()
    {
        kglEnvironment environment = saved;
        environment.localData.SetUtf8(folder.Path().c_str());
        kglSetEnvironment(environment);
        config = kglString(kglGetFolder(KGL_FOLDER_USER_CONFIG)).ToUtf8();
        std::filesystem::create_directories(config);
    }
    ~DwgTestConfig() { kglSetEnvironment(saved); }
    DwgTestConfig(const DwgTestConfig&) = delete;
    DwgTestConfig& operator=(const DwgTestConfig&) = delete;

    // A file of the test's folder (outside the configuration folder).
    std::string operator/(const std::string& name) const { return folder / name; }
    void WriteSettings(const std::string& text) const { kglTestFolder::Write(config + "DWG.ini", text); }
    std::string ReadSettings() const { return kglTestFolder::Read(config + "DWG.ini"); }

private:
    kglTestFolder folder;
    const kglEnvironment saved = kglGetEnvironment();
    std::string config;
};
