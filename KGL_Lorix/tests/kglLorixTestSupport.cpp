// The display library's test environment: software rendering on a surfaceless EGL display,
// the debug log on standard error, and the fixture behind most tests.
#include "KGL_Lorix/tests/kglLorixTestSupport.h"

#include <cstdlib>

#include "core/kglFolders.h"

namespace {

// Set up before the first test opens EGL: the driver is chosen when the display is first
// initialised.
class LorixEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("EGL_PLATFORM", "surfaceless", 1);
        kglEnvironment environment;
        environment.debuggerAttached = true;  // log lines to standard error, no log file
        kglSetEnvironment(environment);
    }
};

[[maybe_unused]] const auto* const registered = ::testing::AddGlobalTestEnvironment(new LorixEnvironment);

}  // namespace

// Leak reports from inside the Mesa driver (its shader compiler and dispatch tables keep
// process-lifetime allocations); nothing of the display library itself is suppressed.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libEGL_mesa.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:swrast_dri.so\n"
           "leak:libgallium\n"
           "leak:libLLVM\n"
           "leak:libglapi.so\n";
}

void LorixTest::SetUp()
{
    ASSERT_EQ(lorix.Open(kglLX_EngineOpenGL), 1);
    ASSERT_EQ(lorix.AttachView(&target), 1);
    ASSERT_EQ(lorix.SetCurrentView(&target), 1);
    lorix.ClearBuffers(kglLX_ClearColor | kglLX_ClearDepth, kglVector4(0, 0, 0, 1));
}

kglRGBA LorixTest::PixelAt(unsigned x, unsigned y)
{
    EXPECT_EQ(lorix.SwapBuffers(), 1);
    return target.Pixel(x, y);
}

kglMemoryPresentTarget& LorixTest::AddView(unsigned width, unsigned height)
{
    others.push_back(std::make_unique<kglMemoryPresentTarget>(width, height));
    EXPECT_EQ(lorix.AttachView(others.back().get()), 1);
    return *others.back();
}

testing::AssertionResult ColourNear(kglRGBA actual, kglRGBA expected, int tolerance)
{
    auto near = [tolerance](int a, int b) { return std::abs(a - b) <= tolerance; };
    if (near(actual.r, expected.r) && near(actual.g, expected.g) && near(actual.b, expected.b) &&
        near(actual.a, expected.a))
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "(" << int(actual.r) << "," << int(actual.g) << "," << int(actual.b) << "," << int(actual.a)
           << ") is not within " << tolerance << " of (" << int(expected.r) << "," << int(expected.g) << ","
           << int(expected.b) << "," << int(expected.a) << ")";
}
