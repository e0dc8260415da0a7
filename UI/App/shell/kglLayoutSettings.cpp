// Parsing of the layout lines. Layout values are read into 4096-character buffers.
#include "UI/App/shell/kglLayoutSettings.h"

#include <algorithm>
#include <cstdio>

#include "core/kglSettings.h"
#include "UI/App/shell/kglSettingsValues.h"

namespace {

// Layout text has room for 4096 characters, longer values are cut by the buffer size passed here.
constexpr uint32_t layoutBufferSize = 4096;

std::string ReadLayoutText(const char16_t* section, const char16_t* key, const char16_t* file) {
    return kglReadSettingText(section, key, file, layoutBufferSize);
}

// Every dock holds at least one of the six panels, so no side has more docks than panels.
int ReadCount(const char16_t* key, const char16_t* file) {
    // The count is forced into 0 to 6, so a negative count reads as 0 docks or views and one above
    // 6 reads as 6.
    return std::clamp(kglReadSettingInt(u"Docks", key, 0, file), 0, int(PANEL_COUNT));
}

}  // namespace

uint32_t ReadLayoutValue(const char16_t* section, const char16_t* key, const char16_t*, char16_t* buffer,
                         uint32_t size, const char16_t* file) {
    return kglGetPrivateProfileString(section, key, u"", buffer, size, file);
}

kglPanelPlacement kglReadPanelPlacement(const char16_t* key, const char16_t* file) {
    kglPanelPlacement placement;
    int32_t* v = placement.values;
    // sscanf stops at the first value that does not parse; "1 10 20 300 400" fills values 0-4 and
    // answers 5, so HasRect holds.
    int parsed = std::sscanf(ReadLayoutText(u"Windows", key, file).c_str(), "%d %d %d %d %d %d %d %d", &v[0],
                             &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]);
    // An empty line makes sscanf answer EOF, a negative number, so count is kept at zero or more.
    placement.count = std::max(parsed, 0);
    return placement;
}

std::vector<int> kglBrowserCommands(const kglPanelPlacement& browser) {
    // With fewer than five values only the browser's own command is asked for.
    if (!browser.HasRect()) return {40153};
    std::vector<int> commands;
    // Switches at values 5, 6 and 7 map to the three commands in this order, so switches 1, 0, 1
    // give {40153, 40154}.
    for (auto [index, command] : {std::pair{5, 40153}, {6, 40155}, {7, 40154}})
        if (browser.values[index]) commands.push_back(command);
    return commands;
}

kglDockLayout kglReadDockLayout(const char16_t* file) {
    kglDockLayout layout;
    // Side 2 reads its dock count from "DocksInSide_2", its dock 1 from "ViewsInDock_2_1", and
    // that dock's third panel from "Dock_2_1_2".
    for (int s = 0; s < kglDockLayout::sides; s++) {
        int docks = ReadCount(kglFormatWide(u"%s_%d", u"DocksInSide", s).c_str(), file);
        // Docks are sized before their views are read, so a dock whose lines are all skipped stays
        // as an empty entry and later docks keep their index.
        layout.docks[s].resize(docks);
        for (int d = 0; d < docks; d++) {
            int views = ReadCount(kglFormatWide(u"%s_%d_%d", u"ViewsInDock", s, d).c_str(), file);
            for (int v = 0; v < views; v++) {
                kglDockedPanel panel;
                std::string text = ReadLayoutText(u"Docks", kglFormatWide(u"%s_%d_%d_%d", u"Dock", s, d, v).c_str(), file);
                // Only the panel number is needed: "3 0.5" gives panel 3 with share 0.5, and width
                // and height stay 0.
                int parsed = std::sscanf(text.c_str(), "%d %lf %d %d", &panel.panel, &panel.share, &panel.width,
                                         &panel.height);
                // A line with no number, or a panel outside 0 to 5, is dropped, so later panels of
                // the dock move up.
                if (parsed < 1 || panel.panel < 0 || panel.panel >= PANEL_COUNT) continue;
                layout.docks[s][d].push_back(panel);
            }
        }
    }
    return layout;
}

std::vector<kglString> kglReadFoldedToolGroups(const char16_t* file) {
    std::vector<kglString> names;
    kglString text;
    text.SetUtf8(ReadLayoutText(u"Windows", u"ToolsClose", file).c_str());
    std::u16string_view rest = text.View();
    while (!rest.empty()) {
        // find answers npos when no backslash is left, and min then makes the whole rest the last
        // name.
        size_t end = std::min(rest.find(u'\\'), rest.size());
        // Leading or doubled backslashes give empty names, which are skipped: "A\\\\B\\" yields
        // "A" and "B".
        if (end > 0) {
            kglString name;
            name.Set(rest.substr(0, end));
            names.push_back(name);
        }
        // Past the last name end + 1 would run beyond the view, so min removes what is left and
        // ends the loop.
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return names;
}
