// Pixel arithmetic of the painting helpers: premultiplied alpha pixels, the halftone palette's
// entries, the frame blocks of an inverted drag rectangle and the corners of a turned blit.
#pragma once

#include <cstdint>

#include "UI/WindowLib/calc/wlGeometry.h"

// RGBA bytes (red, green, blue, alpha per pixel) to 32-bit pixels of blue, green, red, alpha in
// byte order, colours premultiplied by alpha, in input order.
void wlPremultiplyRgba(const unsigned char* rgba, int count, uint32_t* pixels);

// The 256 entries of the halftone palette as red, green, blue, flags bytes.
void wlHalftoneEntries(unsigned char entries[256][4]);

// The four blocks that together invert a frame of thickness (cx, cy) along the inside of r,
// without overlapping, as x, y, width, height in the rectangles' left, top, right, bottom.
void wlDragFrameBlocks(const wlRect& r, int cx, int cy, wlRect blocks[4]);

// Upper left, upper right and lower left corner of a width x height rectangle turned by degrees
// about (x, y), truncated to whole pixels.
void wlTurnedCorners(int x, int y, float degrees, int width, int height, wlPoint corners[3]);
