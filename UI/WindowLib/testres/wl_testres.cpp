// The stand-in resource module of the window library tests: resources only, and one export by
// which a test can tell that it loaded this module.
#include <windows.h>

extern "C" int WINAPI wlTestResourceVersion() {
    return 1;
}
