// The resource module of the chosen language and the loaders through which every subsystem
// reaches its texts and the program's own bitmaps.
#pragma once

#include "UI/WindowLib/wlWin32.h"

#include "UI/App/shell/LanguageResources.h"

// Loads a library by its native path, which Wine's loader takes as a DOS path, or a bare name
// through the loader's search order; null when it cannot be loaded.
HMODULE AppLoadLibrary(const char16_t* path);

// Chooses the language, loads its resource module and, when that worked, installs the cached
// text loader reading from it. Null when no module could be loaded: the caller reports it with
// a fixed text and ends the program.
HMODULE AppLoadResourceModule(LanguageResources& resources);

// Makes the program's own file (instance) the source of kglLoadBitmap and of the tool bitmaps
// native code asks for by name.
void AppInstallBitmapLoaders(HINSTANCE instance);
// The font of the application's own windows: 10 pixels of a proportional sans-serif face.
HFONT AppCreateUIFont();

// A bitmap of the program's own file, by name or MAKEINTRESOURCE id.
HBITMAP kglLoadBitmap(const WCHAR* name);
