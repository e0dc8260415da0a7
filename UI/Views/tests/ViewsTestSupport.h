// Helpers of the views' Wine tests: a visible top-level window to hold a page.
#pragma once

#include "UI/WindowLib/tests/wlTestSupport.h"

class ViewsTestHost : public wlWindow {
public:
    const WCHAR* GetClassName() override { return L"viewsTestHost"; }
    DWORD GetStyle() override { return WS_POPUP | WS_VISIBLE; }
};
