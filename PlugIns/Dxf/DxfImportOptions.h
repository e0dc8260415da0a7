// The persistent import options of the Dxf plug-in: the units a file is taken to be in and one
// switch per entity kind that gates the reader.
#pragma once

struct DxfImportOptions {
    int units = 3;
    int defaultUnits = 3;
    int polyline = 1;
    int arc = 1;
    int mesh = 1;  // kept and saved; the reader does not consult it
    int circle = 1;
    int face3d = 1;
    int solid = 1;
    int trace = 1;
    int blocks = 1;
    int line = 1;
    int ellipse = 1;
    int lwpolyline = 1;
    int spline = 1;
    int dimension = 1;
    int solids3d = 0;

    // Reads "Entity" and "DXFUnits" of "DXF.ini" (the defaults where they are missing); 1.
    int Load();
    // Writes both keys; 1 when both were written.
    int Save();
    // 1 when any switch from polyline to dimension is on (the solids do not count).
    int AnyEntity() const;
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
