// Texts of a 3D view: its window title, the name of a display mode in the performance log and
// the width of the frame-rate bitmap.
#pragma once

#include <cstdint>
#include <string>

// Longest file name taken from the environment path, and longest title, terminator included.
inline constexpr size_t kViewTitleNameChars = 256;
inline constexpr size_t kViewTitleChars = 1024;

// The camera's name; in display mode 3 with an environment image path holding a backslash, the
// image's file name without its last extension after a spaced hyphen, framed by asterisks when
// no texture could be made from it. Never longer than kViewTitleChars - 1 characters.
std::u16string ViewTitleText(const char16_t* cameraName, const char16_t* environmentPath, int displayMode,
                             bool hasTexture);

// "Wireframe", "Shaded", "Zebra", "Environment", "Textured" for modes 0-4; null for others.
const char16_t* ViewDisplayModeName(int mode);

// The frame-rate bitmap is as wide as its text, rounded up to whole 16-pixel words.
int ViewFrameRateBitmapWidth(int textWidth);

// The input flags of a view: the mouse-and-key bits of mouse messages and the held keys.
enum ViewInputBit : uint32_t {
    ViewInputLeft = 1u << 0,
    ViewInputRight = 1u << 1,
    ViewInputShift = 1u << 2,
    ViewInputCtrl = 1u << 3,
    ViewInputAlt = 1u << 27,
    ViewInputZ = 1u << 28,
    ViewInputY = 1u << 29,
    ViewInputX = 1u << 30,
    ViewInputE = 1u << 31,
};
