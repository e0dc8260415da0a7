// A page canvas for tests: records every move and line in device units, and every other
// operation by name with its integer arguments and text. Objects are numbered from 1 in the
// order they are made; texts measure charWidth units a character.
#pragma once

#include <string>
#include <vector>

#include "scene/kglDrawGDIInfo.h"

class kglRecordingCanvas final : public kglPageCanvas {
public:
    // Only MoveTo and LineTo add here, and each also logs a Call, so commands is a path-only view
    // of calls.
    struct Command {
        bool line;  // false: a move
        int x, y;
        bool operator==(const Command&) const = default;
    };
    // Every operation in order, moves and lines among them.
    struct Call {
        std::string op;
        std::vector<int> args;
        std::u16string text;
        bool operator==(const Call&) const = default;
    };

    int MoveTo(int x, int y) override
    {
        commands.push_back({false, x, y});
        Log("MoveTo", {x, y});
        return 1;
    }
    int LineTo(int x, int y) override
    {
        commands.push_back({true, x, y});
        Log("LineTo", {x, y});
        return 1;
    }
    // Colours are logged cast to int, so a colour with the top bit set shows negative. Pens,
    // brushes and fonts share one counter, numbered 1, 2, 3 in creation order.
    kglGdiObject CreatePen(int width, uint32_t colour) override { return Make("CreatePen", {width, int(colour)}); }
    kglGdiObject CreateSolidBrush(uint32_t colour) override { return Make("CreateSolidBrush", {int(colour)}); }
    kglGdiObject CreateFontIndirect(const kglLogFont& font) override
    {
        // A forced failure answers 0 without logging, recording the font or using up an object
        // number.
        if (failFonts)
            return 0;
        lastFont = font;
        return Make("CreateFontIndirect", {font.lfHeight, font.lfEscapement, font.lfOrientation});
    }
    kglGdiObject SelectObject(kglGdiObject object) override
    {
        Log("SelectObject", {int(object)});
        // Answers selectAnswer whatever object is selected, 0 unless a test sets it.
        return selectAnswer;
    }
    int DeleteObject(kglGdiObject object) override
    {
        Log("DeleteObject", {int(object)});
        return 1;
    }
    int Polygon(const int* points, int n) override
    {
        // n points give 2n logged values, as x, y pairs.
        Log("Polygon", std::vector<int>(points, points + 2 * n));
        return 1;
    }
    int Arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) override
    {
        Log("Arc", {left, top, right, bottom, xStart, yStart, xEnd, yEnd});
        return 1;
    }
    int AngleArc(int x, int y, unsigned radius, float startDeg, float sweepDeg) override
    {
        // Angles are truncated when logged, so a sweep of 90.7 degrees logs 90.
        Log("AngleArc", {x, y, int(radius), int(startDeg), int(sweepDeg)});
        return 1;
    }
    int SetArcDirection(int direction) override
    {
        Log("SetArcDirection", {direction});
        // The previous direction is answered, counterclockwise before the first call.
        int previous = arcDirection;
        arcDirection = direction;
        return previous;
    }
    int GetArcDirection() override { return arcDirection; }
    uint32_t SetTextAlign(uint32_t align) override
    {
        Log("SetTextAlign", {int(align)});
        // SetTextAlign answers 0 and SetBkMode answers 2 whatever was asked.
        return 0;
    }
    int SetBkMode(int mode) override
    {
        Log("SetBkMode", {mode});
        return 2;
    }
    int TextOut(int x, int y, const char16_t* text, int length) override
    {
        // The position goes in args and the text separately; length counts UTF-16 units.
        calls.push_back({"TextOut", {x, y}, std::u16string(text, size_t(length))});
        return 1;
    }
    // Five characters at charWidth 10 measure 50 wide and 20 high; the query itself is not logged.
    int GetTextExtentPoint32(const char16_t*, int length, int* width, int* height) override
    {
        *width = charWidth * length;
        *height = 2 * charWidth;
        return 1;
    }
    // 96 for every capability asked.
    int GetDeviceCaps(int) override { return 96; }

    // The calls of one operation, in order.
    std::vector<Call> CallsOf(const std::string& op) const
    {
        // The matching calls are copied out, so later drawing does not change the result.
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.op == op)
                out.push_back(c);
        return out;
    }

    std::vector<Command> commands;
    std::vector<Call> calls;
    int charWidth = 10;
    bool failFonts = false;
    kglGdiObject selectAnswer = 0;  // what SelectObject answers as the replaced object
    kglLogFont lastFont{};
    int arcDirection = KGL_AD_COUNTERCLOCKWISE;

private:
    void Log(const char* op, std::vector<int> args) { calls.push_back({op, std::move(args), {}}); }
    kglGdiObject Make(const char* op, std::vector<int> args)
    {
        Log(op, std::move(args));
        return ++objects;
    }
    kglGdiObject objects = 0;
};
