// The resource module carries resources only; this export lets a caller check which kind of
// module it loaded.
#include <windows.h>

extern "C" int WINAPI DrovaneModuleVersion() {
    return 1;
}
