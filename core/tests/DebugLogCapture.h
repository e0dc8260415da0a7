// Points the logs folder at a fresh temporary folder for one test and reads back what the
// debug log received there; the previous environment comes back afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/kglFolders.h"
#include "core/kglString.h"

class DebugLogCapture {
public:
    DebugLogCapture() : saved(kglGetEnvironment()) {
        const char* base = std::getenv("ORDALIS_TEST_TMP");
        std::filesystem::path parent =
            base ? base : std::filesystem::temp_directory_path().string();
        std::filesystem::create_directories(parent);
        std::string pattern = (parent / "debuglog-XXXXXX").string();
        folder = mkdtemp(pattern.data()) ? pattern : std::string();
        kglEnvironment env = saved;
        env.documents.SetUtf8((folder + "/").c_str());
        env.debuggerAttached = false;
        kglSetEnvironment(env);
    }
    ~DebugLogCapture() {
        kglSetEnvironment(saved);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    DebugLogCapture(const DebugLogCapture&) = delete;
    DebugLogCapture& operator=(const DebugLogCapture&) = delete;

    // Everything written to the debug log since the capture began.
    std::string Read() const {
        std::ifstream in(kglString(kglGetFolder(KGL_FOLDER_LOGS)).ToUtf8() + "debug.log",
                         std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    kglEnvironment saved;
    std::string folder;
};
