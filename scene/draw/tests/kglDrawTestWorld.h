// Fixtures of the world drawing tests: a world of test leaf kinds drawn through a recording
// display object, or through the display library opened on an offscreen view; and a clock the
// tests move by hand.
#pragma once

#include <gtest/gtest.h>

#include "KGL_Lorix/kglLorix.h"
#include "KGL_Lorix/kglMemoryPresentTarget.h"
#include "KGL_Lorix/kglRecordingLorix.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"
#include "scene/testing/kglTestLeafKinds.h"

// Registry indices of the test kinds used here.
enum : int { TEST_PARALLEL_CAMERA = 0, TEST_PERSPECTIVE_CAMERA = 1, TEST_SURFACE = 3, TEST_LIGHT = 5,
             TEST_DIMENSION = 9, TEST_GEOMETRY = kglTestKindIndex };

// The tick count while installed: `now`, moved by the test.
class kglFakeClock
{
public:
    explicit kglFakeClock(uint32_t start);
    ~kglFakeClock();
    kglFakeClock(const kglFakeClock&) = delete;
    kglFakeClock& operator=(const kglFakeClock&) = delete;

    static uint32_t now;
};

class kglDrawTestBase
{
protected:
    kglDrawTestBase() { kglInitTestLeafKinds(); }

    // A leaf of the kind at the registry index under the parent (the root for null).
    kglLeaf* AddLeaf(int index, kglNode* parent = nullptr);
    // A geometry leaf whose triangle spans the box.
    kglLeaf* AddGeometry(const kglVector4& lo, const kglVector4& hi, kglNode* parent = nullptr);
    static kglTestKernel& Kernel(kglLeaf* leaf) { return *static_cast<kglTestKernel*>(leaf->kernel); }

    kglWorld world;
};

// The world drawn through a recording display object.
class kglRecordedWorldTest : public ::testing::Test, public kglDrawTestBase
{
protected:
    void SetUp() override { kglSetLorix(&display); }
    void TearDown() override { kglSetLorix(nullptr); }

    kglRecordingLorix display;
};

// The world drawn through the display library on a 64 x 48 offscreen view.
class kglGLWorldTest : public ::testing::Test, public kglDrawTestBase
{
protected:
    static constexpr unsigned Width = 64, Height = 48;

    void SetUp() override;
    void TearDown() override;
    // The window pixel of a world point under the test camera's square [-2, 2] view.
    static float PixelX(double x) { return float((x + 2) / 4 * Width); }
    static float PixelY(double y) { return float((y + 2) / 4 * Height); }

    kglLorix lorix;
    kglMemoryPresentTarget target{Width, Height};
};
