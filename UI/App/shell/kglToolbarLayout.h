// The application's tool bars without their windows: the button and image sizes that the "Big
// buttons" settings choose, the rows of the mode and snap bars, and which snap buttons show
// pressed for the world's snapping state.
#pragma once

#include <cstdint>

struct kglButtonSizes {
    int32_t toolImage;       // the modelling tools' buttons are 4 pixels larger each way
    int32_t toolButton;
    int32_t modeImage;       // the mode and snap bars' buttons are 6 pixels larger
    int32_t modeButton;
    int32_t materialsImage;  // the two library panels' images
    int32_t librariesImage;
};

kglButtonSizes kglChooseButtonSizes(bool bigToolbar, bool bigMaterials, bool bigLibraries);

// A button's behaviour, as its window's low style bits take it.
enum kglBarButtonKind : uint8_t { KGL_BUTTON_PUSH = 0, KGL_BUTTON_RADIO = 1, KGL_BUTTON_TOGGLE = 2 };

// One row of the mode or snap bar; a row without command is a gap between buttons.
struct kglBarRow {
    uint16_t image;    // mode bar: the bitmap resource; snap bar: the image of the strip
    uint16_t tipText;  // text id
    uint16_t command;
    uint8_t kind;      // kglBarButtonKind
    uint8_t pressed;   // when the bar is built

    bool IsGap() const { return command == 0; }
};

inline constexpr int kglModeBarRowCount = 16;
inline constexpr int kglSnapBarRowCount = 14;
extern const kglBarRow kglModeBarRows[kglModeBarRowCount];
extern const kglBarRow kglSnapBarRows[kglSnapBarRowCount];
// The bitmap of the snap bar's images, one image after the other.
inline constexpr uint16_t kglSnapStripBitmap = 701;

// The snap commands that each toggle one of the world's snap bits; some also rebuild the snap
// candidates.
struct kglSnapFlagCommand {
    uint16_t command;
    int32_t bit;
    bool rebuild;
};
inline constexpr kglSnapFlagCommand kglSnapFlagCommands[] = {
    {40135, 0x2, true},   {40136, 0x10, false}, {40137, 0x4, false}, {40138, 0x8, false},
    {40167, 0x20, false}, {40168, 0x40, true},  {40169, 0x80, true},  {40170, 0x100, true},
};

// The snapping state the snap buttons show.
struct kglSnapButtonState {
    int32_t flags;       // the world's snap flags; bit 0 grid snapping
    int32_t activeGrid;  // 0-3
    bool snap3D;
    bool secondSnap;
};

// Whether the snap bar's button of a command shows pressed: a grid's button while grid snapping
// is on and that grid is the active one, a flag's button while its bit is set, the two
// switches' buttons while they are on. False for any other command.
bool kglSnapButtonPressed(uint16_t command, const kglSnapButtonState& state);
