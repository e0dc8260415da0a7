// The page canvas over a GDI device context: what the drawing pages, printing and metafile
// output hand the page drawing of nodes and leaf kinds inside the Win32 program.
#pragma once

// The scene's headers use std::min and std::max.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "scene/kglDrawGDIInfo.h"

class kglGdiCanvas final : public kglPageCanvas {
public:
    // The context stays the caller's.
    explicit kglGdiCanvas(HDC dc) : dc(dc) {}

    int MoveTo(int x, int y) override;
    int LineTo(int x, int y) override;
    kglGdiObject CreatePen(int width, uint32_t colour) override;
    kglGdiObject CreateSolidBrush(uint32_t colour) override;
    kglGdiObject CreateFontIndirect(const kglLogFont& font) override;
    kglGdiObject SelectObject(kglGdiObject object) override;
    int DeleteObject(kglGdiObject object) override;
    int Polygon(const int* points, int n) override;
    int Arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) override;
    int AngleArc(int x, int y, unsigned radius, float startDeg, float sweepDeg) override;
    int SetArcDirection(int direction) override;
    int GetArcDirection() override;
    uint32_t SetTextAlign(uint32_t align) override;
    int SetBkMode(int mode) override;
    int TextOut(int x, int y, const char16_t* text, int length) override;
    int GetTextExtentPoint32(const char16_t* text, int length, int* width, int* height) override;
    int GetDeviceCaps(int index) override;

private:
    HDC dc;
};
