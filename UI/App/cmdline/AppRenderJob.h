// A render job as a render client hands it to a render-server run: the job file's "RENDER"
// section, the model extensions a job may name, and how a long input name is shown in an error.
#pragma once

#include <cstdint>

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
