// WndPP_Params: the tool parameter page as the shell starts it: a window in its docking view
// that the model sees as a page that is never busy, until tools run in it.
#pragma once

#include "UI/WindowLib/wlWindow.h"
#include "scene/kglApplication.h"

class WndPP_Params : public wlWindow, public kglParamPage {
public:
    INT_PTR GetClassBrush() override { return COLOR_BTNFACE + 1; }
    const WCHAR* GetClassName() override { return L"qmParamPage"; }
    DWORD GetStyle() override { return WS_CHILD | WS_VISIBLE | WS_VSCROLL; }
};
