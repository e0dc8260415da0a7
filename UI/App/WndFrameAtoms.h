// What the frame's messages from other instances and programs share: the text of the global
// atom a message carries, and whether the file it names can be opened for reading.
#pragma once

#include <windows.h>

#include "core/kglString.h"

kglString FrameAtomText(ATOM atom);
bool FrameCanRead(const kglString& path);
