// The entity switches the drawing plug-ins keep in their settings file as the "Entity" key, one
// character '1' or '0' per switch, so that the user's choice of what to import outlives the session.
#pragma once

struct kglPluginEntityOptions {
    static constexpr int kSwitchCount = 13;

    int polyline = 1;
    int arc = 1;
    int mesh = 1;  // kept and saved; the readers do not consult it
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

    // 1 when any of the thirteen switches is on.
    int AnyEntity() const;
    // The thirteen switches in the order of the "Entity" key.
    int* Flag(int position);
    // Reads the key of the section (every switch but extra on where it is missing); extra, when
    // given, is the switch after the thirteen.
    void LoadEntity(const char16_t* section, const char16_t* file, int* extra = nullptr);
    // Writes the key, thirteen characters or fourteen with extra; 1 when it was written.
    int SaveEntity(const char16_t* section, const char16_t* file, const int* extra = nullptr);
};

// The settings file of that name in the per-user configuration folder, kept in path.
class kglString;
const char16_t* kglPluginSettingsPath(kglString& path, const char16_t* name);
