// The window layout kept in the settings file: where each panel and dialog was and whether it
// showed ("Windows"), how the panels sit in the docks of the main frame ("Docks"), and the
// folded tool groups. Read once, after the main frame exists; the window side applies it.
#pragma once

#include <cstdint>
#include <vector>

#include "core/kglString.h"

// The layout keys' reader: the profile string with an empty default.
uint32_t ReadLayoutValue(const char16_t* section, const char16_t* key, const char16_t* defaultText,
                         char16_t* buffer, uint32_t size, const char16_t* file);

// A "Windows" line: shown, left, top, right, bottom and, for the browser, three switches.
struct kglPanelPlacement {
    int32_t values[8] = {};
    int count = 0;  // how many leading values parsed

    bool HasRect() const { return count >= 5; }
    bool Shown() const { return HasRect() && values[0] != 0; }
};

kglPanelPlacement kglReadPanelPlacement(const char16_t* key, const char16_t* file);
// The frame commands the browser's line asks for: its views by the three switches, the
// browser alone when the line holds no rectangle.
std::vector<int> kglBrowserCommands(const kglPanelPlacement& browser);

// The dialogs whose position the layout keeps, and the command that opens each.
struct kglLayoutDialog {
    const char16_t* key;
    int command;
};
inline constexpr kglLayoutDialog kglLayoutDialogs[] = {
    {u"GridSetup", 40030}, {u"Curvature", 40198}, {u"CurvaturePlot", 40253}, {u"RenderingOptions", 40054}};

// The six docking views of the main frame, in creation order.
enum kglPanel : int32_t {
    PANEL_BROWSER,
    PANEL_MATERIAL_EDITOR,
    PANEL_TOOL_PAGE,
    PANEL_TOOLS_TOOLBAR,
    PANEL_MODES_TOOLBAR,
    PANEL_SNAPS_TOOLBAR,
    PANEL_COUNT
};

struct kglDockedPanel {
    int32_t panel = 0;
    double share = 0;
    int32_t width = 0;   // non-zero replaces the panel's docked size
    int32_t height = 0;
};

// Side s (0-3) of the main frame, dock d: its panels in order.
struct kglDockLayout {
    static constexpr int sides = 4;
    std::vector<std::vector<kglDockedPanel>> docks[sides];
};

// Lines naming no panel are skipped; counts are bounded by what a frame can hold.
kglDockLayout kglReadDockLayout(const char16_t* file);

// The tool groups whose tool bar sections start folded ("ToolsClose", names split at '\').
std::vector<kglString> kglReadFoldedToolGroups(const char16_t* file);
