// The persistent import options of the Dwg plug-in: one switch per entity kind that gates the
// reader, kept in "DWG.ini".
#pragma once

#include "PlugIns/kglPluginEntityOptions.h"

struct DwgImportOptions : kglPluginEntityOptions {
    // Reads "Entity" (the defaults where it is missing); 1.
    int Load();
    // Writes "Entity" as thirteen characters; 1 when it was written.
    int Save();
};

// The settings file, in the per-user configuration folder.
const char16_t* DwgSettingsPath();
