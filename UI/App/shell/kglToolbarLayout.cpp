// The sizes of the tool bars' buttons and the rows of the mode and snap bars.
#include "UI/App/shell/kglToolbarLayout.h"

namespace {

// Image sides in pixels: the tool sizes feed the tool buttons and library panels, the mode sizes
// the mode and snap bars.
constexpr int32_t kBigToolImage = 36, kSmallToolImage = 18, kBigModeImage = 24, kSmallModeImage = 12;

// A library panel's image: the tool image, or twice it and 4 more with its own switch on.
int32_t PanelImage(int32_t toolImage, bool big) { return big ? 2 * toolImage + 4 : toolImage; }

// The snap bar's buttons that follow a bit of the world's snap flags.
constexpr uint16_t kFirstGridCommand = 40131, kSnap3DCommand = 40174, kSecondSnapCommand = 40175;
constexpr int32_t kGridSnapping = 0x1;

}  // namespace

// For example, big tool bar and libraries but small materials give {36, 40, 24, 30, 36, 76}, where
// 76 is 2 * 36 + 4.
kglButtonSizes kglChooseButtonSizes(bool bigToolbar, bool bigMaterials, bool bigLibraries)
{
    const int32_t tool = bigToolbar ? kBigToolImage : kSmallToolImage;
    const int32_t mode = bigToolbar ? kBigModeImage : kSmallModeImage;
    return {tool, tool + 4, mode, mode + 6, PanelImage(tool, bigMaterials), PanelImage(tool, bigLibraries)};
}

// An empty row has command 0 and is a gap; the first button of each radio group starts pressed.
const kglBarRow kglModeBarRows[kglModeBarRowCount] = {
    {640, 1379, 50003, KGL_BUTTON_RADIO, 1},   {722, 1380, 50004, KGL_BUTTON_RADIO, 0},
    {723, 1515, 50005, KGL_BUTTON_RADIO, 0},   {},
    {677, 1412, 40142, KGL_BUTTON_PUSH, 0},    {678, 1413, 40140, KGL_BUTTON_PUSH, 0},
    {679, 1414, 40143, KGL_BUTTON_TOGGLE, 0},  {},
    {788, 1681, 40305, KGL_BUTTON_TOGGLE, 0},  {789, 1682, 40306, KGL_BUTTON_TOGGLE, 0},
    {},
    {647, 1385, 40269, KGL_BUTTON_TOGGLE, 0},  {646, 1386, 40268, KGL_BUTTON_TOGGLE, 0},
    {},
    {779, 81, 50013, KGL_BUTTON_RADIO, 1},     {778, 82, 50014, KGL_BUTTON_RADIO, 0},
};

// The first field is the image's place in the strip, which is not the row order: image 4 sits
// tenth.
const kglBarRow kglSnapBarRows[kglSnapBarRowCount] = {
    {0, 1452, 40131, KGL_BUTTON_TOGGLE, 0},  {1, 1453, 40132, KGL_BUTTON_TOGGLE, 0},
    {2, 1454, 40133, KGL_BUTTON_TOGGLE, 0},  {3, 1455, 40134, KGL_BUTTON_TOGGLE, 0},
    {5, 1457, 40136, KGL_BUTTON_TOGGLE, 0},  {6, 1458, 40137, KGL_BUTTON_TOGGLE, 0},
    {7, 1459, 40138, KGL_BUTTON_TOGGLE, 0},  {11, 1567, 40169, KGL_BUTTON_TOGGLE, 0},
    {12, 1568, 40170, KGL_BUTTON_TOGGLE, 0}, {4, 1456, 40135, KGL_BUTTON_TOGGLE, 0},
    {8, 1460, 40167, KGL_BUTTON_TOGGLE, 0},  {9, 1461, 40168, KGL_BUTTON_TOGGLE, 0},
    {10, 1462, 40174, KGL_BUTTON_TOGGLE, 0}, {13, 1463, 40175, KGL_BUTTON_TOGGLE, 0},
};

bool kglSnapButtonPressed(uint16_t command, const kglSnapButtonState& state)
{
    // Commands 40131 to 40134 are the four grids: 40133 shows pressed only while flags has bit 0
    // and activeGrid is 2.
    if (command >= kFirstGridCommand && command < kFirstGridCommand + 4)
        return (state.flags & kGridSnapping) && state.activeGrid == command - kFirstGridCommand;
    // The two switch commands are not in the flag table, so they are answered from their own
    // fields.
    if (command == kSnap3DCommand)
        return state.snap3D;
    if (command == kSecondSnapCommand)
        return state.secondSnap;
    // For example, 40136 shows pressed while flags has 0x10.
    for (const kglSnapFlagCommand& button : kglSnapFlagCommands)
        if (button.command == command)
            return (state.flags & button.bit) != 0;
    // Every snap row's command is handled above, so this is reached only for commands outside the
    // snap bar.
    return false;
}
