// A renderer plug-in for the program's tests: renderer 77, at most 2000 by 2000 pixels, that
// renders nothing and appends one line per job it is sent to the file named by
// ORDALIS_TEST_RENDER_LOG: the message, the job's flags, mode, size and output name.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "PlugIns/kglPlugin.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglRendRecords.h"
#include "scene/kglRenderer.h"

namespace {

constexpr int kId = 77, kMaximum = 2000;
constexpr uint32_t kMaxWidth = 1, kMaxHeight = 2, kRender = 10, kRenderAnimation = 32, kMenuItems = 37;

// The test's names are plain ASCII.
std::string Narrow(const char16_t* text)
{
    std::string narrow;
    for (; text && *text; ++text)
        narrow += char(*text);
    return narrow;
}

void Log(uint32_t message, const kglRend_JobInfo& job)
{
    const char* path = getenv("ORDALIS_TEST_RENDER_LOG");
    FILE* log = path ? fopen(path, "a") : nullptr;
    if (!log)
        return;
    fprintf(log, "%u flags=%d mode=%d size=%dx%d name=%s\n", message, job.flags, job.mode, job.width, job.height,
            Narrow(job.outputFile).c_str());
    fclose(log);
}

class TestRenderer : public kglRenderer {
public:
    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t) override
    {
        switch (message) {
        case kMaxWidth:
        case kMaxHeight: return kMaximum;
        case RENDERER_MSG_ID: return kId;
        case RENDERER_MSG_START:
        case kMenuItems: return 1;
        case kRender:
        case kRenderAnimation:
            Log(message, *reinterpret_cast<const kglRend_JobInfo*>(a));
            return 1;
        default: return 0;
        }
    }
};

TestRenderer renderer;
void* renderers[] = {&renderer};

}  // namespace

intptr_t kglPluginDispatch(unsigned message, intptr_t p1, intptr_t)
{
    if (message != PLUGIN_MSG_RENDERERS)
        return 0;
    auto* list = reinterpret_cast<kglPluginList*>(p1);
    list->count = 1;
    list->items = renderers;
    return 1;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved)
{
    return kglPluginDllMain(module, reason, reserved);
}
