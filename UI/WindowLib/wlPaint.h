// The library's GDI painting helpers: 3D edges, the halftone drag frames used while docking,
// dotted lines, scaled fonts, a parent's background painted into a child, the enabled state
// of a window chain, and the description of a plain device-independent bitmap.
#pragma once

#include "UI/WindowLib/wlWindow.h"

// A pattern brush of a one-pixel checkerboard, made on first use and kept for the whole run.
HBRUSH wlHalftoneBrush();

// Draws an edge of type 0 flat, 1 thin sunken, 2 thin raised, 3 thick raised or 4 thick sunken
// inside rect and moves rect inward past it; other types draw nothing.
void wlDrawEdge(HDC dc, RECT* rect, unsigned type);
// Inverts the whole rectangle, or with a thickness the frame along its inside edges, with the
// halftone brush; a NULL DC draws on the screen.
void wlInvertDragRect(HDC dc, const wlRect* rect, const SIZE* thickness);
// Inverts the frame of rect and at once removes the one drawn at lastRect (none when it is
// empty).
void wlMoveDragRect(HDC dc, const RECT* rect, const SIZE* thickness, const wlRect* lastRect,
                    const SIZE* lastThickness);
void wlDrawDottedVLine(HDC dc, int x, int y1, int y2);
void wlDrawDottedHLine(HDC dc, int x1, int x2, int y);
// A new font like font (or the screen's current font) with its height times factor (unless
// factor is not positive or is 1) and the given weight (0 keeps it). The caller deletes it.
HFONT wlCreateScaledFont(HFONT font, float factor, int weight);
// Paints the part of the parent's background that lies behind child into the child's DC.
void wlPaintParentBackground(HWND child, HDC dc);
// 1 when the window and all its ancestors are enabled; a NULL window counts as enabled.
int wlIsWindowChainEnabled(HWND hwnd);
// The description of an uncompressed device-independent bitmap of the size and bits per pixel;
// a positive height puts the bottom row first, a negative one the top row.
BITMAPINFO wlDibInfo(int width, int height, WORD bitCount);

// Asks a parent whether its own background is transparent, so that its parent's shows through.
const UINT wlMsgTransparentBackground = WM_APP + 1;
