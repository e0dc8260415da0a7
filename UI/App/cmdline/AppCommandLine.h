// What the program's command line asks for: the switches, the list files they name and the
// environment file read before them, parsed natively so that the Win32 entry only converts paths.
#pragma once

#include <cstdint>
#include <functional>

#include "core/kglString.h"
#include "core/kglStringList.h"

// Run modes.
enum : int32_t { APP_RUN_NORMAL = 0, APP_RUN_RENDER_SERVER = 1, APP_RUN_BATCH = 2 };

// Maps a path given on the command line to the form the shell uses (a Unix path to a Windows
// one); the text is returned unchanged when it is not a Unix path.
using AppPathConverter = std::function<kglString(const kglString&)>;

struct AppCommandLine {
    int32_t runMode = APP_RUN_NORMAL;
    kglString inputFile;  // its buffer stays null until assigned
    int32_t inputCollapsed = 0;
    kglStringList inputList;
    kglString outputFile;
    kglStringList outputList;
    kglString timeLogFile;
    int32_t shutdownRequested = 0;
    int32_t loadMostRecent = 0;
    int32_t printVersion = 0;
    int32_t perfLogging = 0;
    kglString perfLogPath;  // empty: the default path
    char16_t renderServerClient[32] = {};
    int32_t renderServerClientId = 0;

    // Fills the members from the text behind the program's name and decides the run mode; paths
    // go through the converter when one is given.
    void ParseCommandLine(const char16_t* commandLine, const AppPathConverter& convert = {});
    // The number of inputs and of outputs that the run works through.
    uint32_t InputCount() const;
    uint32_t OutputCount() const;
};

// Reads a list file (one path a line, ANSI text): empty lines and '#' lines skipped, double
// quotes removed, trailing blanks cut. 1 when the list holds an entry afterwards, else 0.
int AppReadFileList(const char* path, kglStringList& list, const AppPathConverter& convert = {});

// Passes every non-empty line of the environment file to the setter (NAME=value lines); a
// missing file is no error. The number of lines passed.
int AppApplyEnvironmentFile(const char* path, const std::function<void(const char*)>& putenv);

// An output specification "name.ext<id>" split: the name without the suffix, its extension with
// the dot, and the filter id (-1 when none). Writable when name and extension are both there.
struct AppOutputSpec {
    kglString name;
    kglString extension;
    int filterId = -1;
    bool Writable() const { return !name.IsEmpty() && !extension.IsEmpty(); }
};
AppOutputSpec AppSplitOutput(const char16_t* spec);
