// wlListBox: a system list box seen through its selection marks, for callers that read and set
// them by item without sending the messages themselves.
#pragma once

#include "UI/WindowLib/wlWin32.h"

class wlListBox {
public:
    explicit wlListBox(HWND window) : window(window) {}

    // 1 when the item is selected; 0 for an unselected or missing item.
    int GetSel(int item) const { return SendMessageW(window, LB_GETSEL, item, 0) > 0; }
    // Selects or deselects the item; -1 every item.
    void SetSel(int item, int selected) const { SendMessageW(window, LB_SETSEL, selected != 0, item); }

    HWND window;
};
