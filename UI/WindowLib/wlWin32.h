// windows.h for the window library, without the A/W macros that would rename the library's own
// operations of the same names (LoadString, LoadBitmap, GetClassName, RegisterClass, ...).
#pragma once

// Wide (W) names throughout, and std::min and std::max instead of the min and max macros.
#ifndef UNICODE
#define UNICODE
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#undef LoadString
#undef LoadBitmap
#undef LoadCursor
#undef LoadMenu
#undef GetClassName
#undef RegisterClass
