// The persistent import options of the Dwg plug-in: one switch per entity kind that gates the
// reader, kept in "DWG.ini".
#pragma once

struct DwgImportOptions {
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

    // Reads "Entity" (the defaults where it is missing); 1.
    int Load();
    // Writes "Entity" as thirteen characters; 1 when it was written.
    int Save();
    int AnyEntity() const;
    // The thirteen switches in the order of the "Entity" key.
    int* Flag(int position);
};

// The settings file, in the per-user configuration folder.
const char16_t* DwgSettingsPath();
