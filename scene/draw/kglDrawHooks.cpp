// The process-wide hooks of the drawing code.
#include "scene/draw/kglDrawHooks.h"

#include <chrono>

namespace {

// Zero-initialised at namespace scope, so kglGetLorix returns null until the host calls
// kglSetLorix.
kglLorix* display;
kglKeyStateProc keyState;

uint32_t SystemTicks()
{
    using namespace std::chrono;
    // The millisecond count is cut to 32 bits and wraps about every 49.7 days; differences of two
    // readings stay right across a wrap when taken in uint32_t.
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

kglTickCountProc tickCount = SystemTicks;

}  // namespace

kglLorix* kglGetLorix() { return display; }
void kglSetLorix(kglLorix* d) { display = d; }

uint32_t kglTickCount() { return tickCount(); }
void kglSetTickCountProc(kglTickCountProc proc) { tickCount = proc ? proc : SystemTicks; }

int kglIsKeyDown(int virtualKey) { return keyState ? keyState(virtualKey) : 0; }
void kglSetKeyStateProc(kglKeyStateProc proc) { keyState = proc; }
