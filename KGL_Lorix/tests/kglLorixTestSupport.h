// Shared fixture of the display library's tests: the display object opened on software
// OpenGL with one in-memory view, current and cleared.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "KGL_Lorix/kglLorix.h"
#include "KGL_Lorix/kglMemoryPresentTarget.h"

class LorixTest : public ::testing::Test
{
protected:
    static constexpr unsigned Width = 64, Height = 48;

    void SetUp() override;
    void TearDown() override { lorix.Close(); }

    // Presents the current view and answers the pixel at (x, y), rows from the bottom.
    kglRGBA PixelAt(unsigned x, unsigned y);
    // Projection in window pixels (origin at the bottom left), identity model-view, square
    // points, so that a vertex at a pixel centre lights exactly that pixel.
    void UsePixelSpace();
    // A triangle of the given colour over the pixels around (x, y), drawn at once.
    void DrawTriangleAround(float x, float y, float r, float g, float b);
    // A second view of the given size, attached but not current.
    kglMemoryPresentTarget& AddView(unsigned width, unsigned height);

    kglLorix lorix;
    kglMemoryPresentTarget target{Width, Height};
    std::vector<std::unique_ptr<kglMemoryPresentTarget>> others;
};

// Colour components agree within the given number of steps of 1/255.
testing::AssertionResult ColourNear(kglRGBA actual, kglRGBA expected, int tolerance);
