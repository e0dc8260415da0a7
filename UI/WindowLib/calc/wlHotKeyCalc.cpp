// Modifier bits of a key message for a hot key.
#include "UI/WindowLib/calc/wlHotKeyCalc.h"

namespace {
const int kShiftKey = 16, kControlKey = 17, kMenuKey = 18;
}

int wlHotKeyModifiers(int key, bool shiftDown, bool ctrlDown, bool systemKey) {
    int bits = 0;
    if (shiftDown && key != kShiftKey) bits |= wlModShift;
    if (ctrlDown && key != kControlKey) bits |= wlModCtrl;
    if (systemKey && key != kMenuKey) bits |= wlModAlt;
    return bits;
}
