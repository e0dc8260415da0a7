// The persistent import options of the Dxf plug-in: the units a file is taken to be in and one
// switch per entity kind that gates the reader.
#pragma once

#include "PlugIns/kglPluginEntityOptions.h"

struct DxfImportOptions : kglPluginEntityOptions {
    int units = 3;
    int defaultUnits = 3;
    int solids3d = 0;  // the switch after the thirteen; AnyEntity does not count it

    // Reads "Entity" and "DXFUnits" of "DXF.ini" (the defaults where they are missing); 1.
    int Load();
    // Writes both keys; 1 when both were written.
    int Save();
    // The fourteen switches in the order of the "Entity" key.
    int* Flag(int position);
};

// The units list of the import dialog: its texts in list order and the world unit index each
// stands for. A unit outside the list selects no entry; no entry reads as 3 (millimetres).
inline constexpr int kDxfUnitCount = 10;
extern const char16_t* const kDxfUnitNames[kDxfUnitCount];
int DxfUnitsAtPosition(int position);
int DxfPositionOfUnits(int units);

// The settings file, in the per-user configuration folder.
const char16_t* DxfSettingsPath();
