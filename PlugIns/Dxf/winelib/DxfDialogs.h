// The Dxf plug-in's two option dialogs, modal over the host's main window. A dialog that
// cannot be shown counts as cancelled.
#pragma once

#include <windows.h>

#include <cstdint>

struct DxfImportOptions;

// "Import DXF File" over the options, the import transform and the welding: 1 OK, 0 cancel.
int DxfImportDialog(uintptr_t owner, DxfImportOptions* options);
// "Export DXF File" over the export options: 1 OK, 0 cancel.
int DxfExportDialog(uintptr_t owner);
