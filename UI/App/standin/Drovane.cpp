// The English resource module: resources only, and one export that names its language.
#include <windows.h>

extern "C" const char* WINAPI DrovaneLanguage() {
    return "en";
}
