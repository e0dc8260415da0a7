// Registration of the library's own control classes, in the order the program relies on.
#include "UI/WindowLib/wlControlClasses.h"

// The background is a system colour index plus one cast to a brush, with 0 leaving none;
// RegisterClassW answers 0 on failure.
BOOL wlRegisterControlClass(HINSTANCE hInstance, const WCHAR* name, UINT style, int extraBytes,
                            const WCHAR* cursor, int background, WNDPROC proc) {
    WNDCLASSW wc = {};
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = extraBytes;
    wc.hInstance = hInstance;
    wc.hCursor = cursor ? LoadCursorW(nullptr, cursor) : nullptr;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(background));
    wc.lpszClassName = name;
    return RegisterClassW(&wc) != 0;
}

// The loop stops at the first failure, leaving the classes registered before it in place.
int wlRegisterControls(HINSTANCE hInstance) {
    if (!hInstance) return 0;
    BOOL (*const registrations[])(HINSTANCE) = {
        wlRegisterListboxXTextClass, wlRegisterButtonClass,      wlRegisterToolbarClass,
        wlRegisterXToolbarClass,     wlRegisterXToolbarTabClass, wlRegisterButtonGroupClass,
        wlRegisterColorClass,        wlRegisterCaptionBoxClass,  wlRegisterNumEditClass,
        wlRegisterLabelEditClass,
    };
    for (auto registration : registrations)
        if (!registration(hInstance)) return 0;
    return 1;
}
