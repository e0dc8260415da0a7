// The Dwg plug-in's import dialog, modal over the host's main window. A dialog that cannot be
// shown counts as cancelled.
#pragma once

#include <windows.h>

#include <cstdint>

struct DwgImportOptions;

// "Import DWG File" over the options, the import transform and the welding: 1 OK, 0 cancel.
int DwgImportDialog(uintptr_t owner, DwgImportOptions* options);
