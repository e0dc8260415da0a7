// A tool test world that records what the tools draw, with the handle names views pick by.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "KGL_Lorix/kglRecordingLorix.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/history/kglMTMessage.h"
#include "scene/history/kglModelingTool.h"

template <class World>
class kglToolDrawFixture : public World {
protected:
    void SetUp() override
    {
        World::SetUp();
        kglSetLorix(&display);
        this->server.handles = 1;
    }
    void TearDown() override
    {
        kglSetLorix(nullptr);
        World::TearDown();
    }

    // The names of every primitive the tool draws.
    std::vector<std::vector<uintptr_t>> DrawnNames(kglModelingTool* tool)
    {
        display.ClearRecords();
        EXPECT_EQ(tool->Send(MT_MSG_DRAW, 1), 0);
        std::vector<std::vector<uintptr_t>> names;
        for (const auto& p : display.Primitives())
            names.push_back(p.names);
        return names;
    }

    static std::vector<uintptr_t> Handle(kglModelingTool* tool, uintptr_t param)
    {
        return {1, reinterpret_cast<uintptr_t>(tool), reinterpret_cast<uintptr_t>(tool->resultLeaf), param, 0};
    }

    kglRecordingLorix display;
};
