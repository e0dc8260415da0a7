// The essentials window: a welcome page of six short help videos, opened from the Help menu. It
// keeps the frame disabled while it shows and remembers whether it should open at start.
#pragma once

#include "UI/WindowLib/wlWin32.h"

namespace WndEssentials {

// Registers the window class "QM_Essentials" on first use and opens the window over the frame.
HWND Open(HWND frame);

}  // namespace WndEssentials
