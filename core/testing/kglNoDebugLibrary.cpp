// A shared library built without debug information, so that the crash report must name its
// frames from the symbol table.
#include <cstdint>

extern "C" __attribute__((visibility("default"), noinline)) int kglNoDebugFunction(int x) {
    return x * 3 + 1;
}

namespace kglNoDebug {
__attribute__((visibility("default"), noinline)) int Twice(int x) { return 2 * x; }
}  // namespace kglNoDebug
