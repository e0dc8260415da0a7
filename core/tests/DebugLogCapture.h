// Points the logs folder at a fresh test folder for one test and reads back what the debug log
// received there; the previous environment comes back afterwards.
#pragma once

#include <string>

#include "core/kglFolders.h"
#include "core/kglString.h"
#include "core/tests/kglTestFolder.h"

class DebugLogCapture {
public:
    DebugLogCapture() : saved(kglGetEnvironment())
    {
        kglEnvironment env = saved;
        env.documents.SetUtf8(folder.Path().c_str());
        env.debuggerAttached = false;
        kglSetEnvironment(env);
    }
    ~DebugLogCapture() { kglSetEnvironment(saved); }
    DebugLogCapture(const DebugLogCapture&) = delete;
    DebugLogCapture& operator=(const DebugLogCapture&) = delete;

    // Everything written to the debug log since the capture began.
    std::string Read() const
    {
        return kglTestFolder::Read(kglString(kglGetFolder(KGL_FOLDER_LOGS)).ToUtf8() + "debug.log");
    }

private:
    kglEnvironment saved;
    kglTestFolder folder;  // destroyed after the environment is restored
};
