// A page canvas for tests: records every move and line in device units.
#pragma once

#include <vector>

#include "scene/kglDrawGDIInfo.h"

class kglRecordingCanvas final : public kglPageCanvas {
public:
    struct Command {
        bool line;  // false: a move
        int x, y;
        bool operator==(const Command&) const = default;
    };

    int MoveTo(int x, int y) override
    {
        commands.push_back({false, x, y});
        return 1;
    }
    int LineTo(int x, int y) override
    {
        commands.push_back({true, x, y});
        return 1;
    }

    std::vector<Command> commands;
};
