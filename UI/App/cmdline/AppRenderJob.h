// A render job as a render client hands it to a render-server run: the job file's "RENDER"
// section, the model extensions a job may name, and how a long input name is shown in an error.
#pragma once

#include <cstdint>
#include <functional>

#include "core/kglString.h"

struct AppRenderJob {
    kglString input;
    kglString output;
    int32_t camera = 0;
    int32_t anim = 0;
    int32_t frameStart = 0;
    int32_t frameEnd = 0;
    int32_t frameRate = 0;
};

// Reads the job file (a native path); 0 when it cannot be opened for reading.
int AppReadRenderJob(const char16_t* path, AppRenderJob& job);

// The native model extensions: ".ord", ".qm" and ".qmm", in any case.
bool AppIsModelFileName(const kglString& name);

// A name of more than 32 characters as "..." and its last 29.
kglString AppShortJobName(const kglString& name);

// Where the job's image goes: an animation's "Output" as it stands; otherwise "Output" (base and
// extension split at its last dot) while exists answers false for the base, else base_001 to
// base_999 with the extension, the last name tried when every one is taken. exists gets a name
// without its extension and answers whether a file of it exists with or without one.
kglString AppRenderJobOutput(const AppRenderJob& job, const std::function<bool(const kglString& base)>& exists);
