// A per-user configuration folder of the test's own for as long as the object lives, so that
// "DXF.ini" is read and written there and never in the user's folder.
#pragma once

#include <filesystem>
#include <string>

#include "core/kglFolders.h"
#include "core/tests/kglTestFolder.h"

class DxfTestConfig {
public:
    DxfTestConfig()
    {
        kglEnvironment environment = saved;
        environment.localData.SetUtf8(folder.Path().c_str());
        kglSetEnvironment(environment);
        config = kglString(kglGetFolder(KGL_FOLDER_USER_CONFIG)).ToUtf8();
        std::filesystem::create_directories(config);
    }
    ~DxfTestConfig() { kglSetEnvironment(saved); }
    DxfTestConfig(const DxfTestConfig&) = delete;
    DxfTestConfig& operator=(const DxfTestConfig&) = delete;

    // A file of the test's folder (outside the configuration folder).
    std::string operator/(const std::string& name) const { return folder / name; }
    void WriteSettings(const std::string& text) const { kglTestFolder::Write(config + "DXF.ini", text); }
    std::string ReadSettings() const { return kglTestFolder::Read(config + "DXF.ini"); }

private:
    kglTestFolder folder;
    const kglEnvironment saved = kglGetEnvironment();
    std::string config;
};
