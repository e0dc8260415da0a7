// The image kit's window side: PNG resources and GDI bitmaps handed to kglImage as bytes and
// pixels.
#pragma once

#include "UI/WindowLib/wlWin32.h"

// Makes the program's file (instance) the module of PNG resources asked for without one, and
// lets kglImage take the pixels of bitmaps.
void AppInstallImageHost(HINSTANCE program);
