// A transform-tool document (kglTransformTestWorld.h) that starts tools of one class on its
// selection, views down the z axis, chooses options of their choices, and ends and releases
// them after each test.
#pragma once

#include <vector>

#include "scene/history/kglPickRay.h"
#include "tools/transform/kglTransformTool.h"
#include "tools/transform/tests/kglTransformTestWorld.h"

template <class Tool>
class StartedToolsTest : public TransformToolTest {
protected:
    void TearDown() override
    {
        for (Tool* tool : started) {
            tool->Send(MT_MSG_END);
            tool->Release();
        }
        TransformToolTest::TearDown();
    }
    // A tool attached to the selection; its answer to Attach in attached.
    Tool* StartTool(intptr_t* attached = nullptr)
    {
        auto* tool = new Tool;
        started.push_back(tool);
        const intptr_t answer = tool->Send(MT_MSG_ATTACH, &server, 0);
        if (attached)
            *attached = answer;
        else
            EXPECT_EQ(answer, 1);
        return tool;
    }
    // The option of the choice counted from 0 selected, every other cleared.
    template <int N>
    static void Choose(int32_t (&flags)[N], int option)
    {
        kglSelectChoiceOption(flags, N, option + 1);
    }
    // The ray through (x, y) looking down the z axis, at a pixel of its own.
    static kglPickRay RayAt(double x, double y)
    {
        static int pixel = 0;
        kglPickRay ray;
        ray.x = ++pixel;
        ray.y = 10;
        ray.origin = {x, y, 10, 1};
        ray.direction = {0, 0, -1, 0};
        return ray;
    }
    // The point of the leaf's description in world coordinates.
    static kglVector4 WorldPoint(kglLeaf* leaf, uint32_t index)
    {
        kglMatrix44 global;
        leaf->GetGlobalMatrix(&global, 1);
        kglVector4 p = Desc(leaf).mshPoints[index];
        global.TransformPointsInPlace(&p, 1);
        return p;
    }

    std::vector<Tool*> started;
};
