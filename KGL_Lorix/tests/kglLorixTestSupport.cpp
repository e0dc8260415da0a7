// The display library's test environment: software rendering on a surfaceless EGL display,
// the debug log on standard error, and the fixture behind most tests.
#include "KGL_Lorix/tests/kglLorixTestSupport.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <cstring>

#include "core/kglFolders.h"

namespace {

// The driver allocates tables it keeps for the life of the process and frees nothing when the
// display ends and the driver module is unloaded; the leak checker would then report them from
// an unknown module. Pinned in memory, the driver's own data still points to them.
void PinDriverModules()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (std::strstr(info->dlpi_name, "_dri.so"))
                dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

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

        kglLorix lorix;
        lorix.Open(kglLX_EngineOpenGL);
        PinDriverModules();
        lorix.Close();
    }
};

[[maybe_unused]] const auto* const registered = ::testing::AddGlobalTestEnvironment(new LorixEnvironment);

}  // namespace

// The software driver keeps the drawing module it builds for feedback and selection modes past
// the destruction of its context, and fontconfig loses a few blocks while it parses its
// configuration files; the leak checker is told to pass over memory allocated inside either.
// Allocations of ours never have them on their stack.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:swrast_dri.so\nleak:libfontconfig.so\n";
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

void LorixTest::UsePixelSpace()
{
    lorix.MatrixMode(kglLX_Projection);
    lorix.LoadIdentity();
    lorix.SetOrtho(0, Width, 0, Height, -1, 1);
    lorix.MatrixMode(kglLX_ModelView);
    lorix.LoadIdentity();
    lorix.EnableService(kglLX_SquarePoints, 1);
}

void LorixTest::DrawTriangleAround(float x, float y, float r, float g, float b)
{
    lorix.VertexColor3(r, g, b);
    lorix.BeginPrimitive(kglLX_Triangles, 3);
    lorix.AddVertex2(x - 8, y - 6);
    lorix.AddVertex2(x + 8, y - 6);
    lorix.AddVertex2(x, y + 8);
    lorix.EndPrimitive();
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
