// The 22 colours of the user interface the user can change: the background gradient, the
// backgrounds of the tool bars, the tool page and the browser, the world's display colours and
// the snapping grids' colours, kept in section "UIColors" of the settings file.
#pragma once

#include <cstdint>

class App;
class kglWorld;

class UIColorSet {
public:
    static constexpr int count = 22;

    UIColorSet();
    // The colour (0xBBGGRR) and, when rgb is given, its red, green and blue divided by 255.
    uint32_t GetColor(int entry, double* rgb = nullptr) const;
    void SetColor(int entry, uint32_t colour);
    // Whether entries 2 to 4 replace the system's background of their windows; 2 for the others.
    int GetOverride(int entry) const;
    void SetOverride(int entry, int on);
    // Keys "Color%d" and "Override%d" of the section (null: "UIColors"); missing keys and keys
    // that are not a decimal colour (or override 0 or 1) keep the current values. Read does not
    // apply the colours: the caller does, once its windows exist.
    void Read(const char16_t* file, const char16_t* section = nullptr);
    void Write(const char16_t* file, const char16_t* section = nullptr) const;
    // Entry 2, 3 or 4 when its override byte is set, for the windows whose background it
    // replaces; null when they keep the system's.
    const uint32_t* GetPanelColour(int entry) const;
    // Entries 5 to 20 into the world's display colours, the object factory's and new leaves'
    // default colour and the colours of the snapping grids.
    void StoreWorldColors(kglWorld& world) const;
    // Pushes every colour to the windows of the application and to its world, then redraws the
    // main window.
    void Apply(App& app) const;

private:
    uint32_t colors[count];
    uint8_t overrides[count] = {};
};
