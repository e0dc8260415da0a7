// Handle counts of the test process, for tests that a window's rebuild gives back what it
// replaces: Wine answers GetGuiResources with 0, so the GDI objects are counted in the process's
// shared GDI handle table, which Wine keeps as Windows does.
#pragma once

#include <windows.h>
#include <ntgdi.h>

// The GDI objects the process holds now.
inline int WineGdiObjectCount()
{
    const auto* table = static_cast<const GDI_SHARED_MEMORY*>(NtCurrentTeb()->Peb->GdiSharedHandleTable);
    int count = 0;
    for (const GDI_HANDLE_ENTRY& entry : table->Handles)
        count += entry.Type != 0;
    return count;
}

inline BOOL CALLBACK WineCountWindow(HWND, LPARAM count)
{
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

// A window's descendants.
inline int WineDescendantCount(HWND window)
{
    int count = 0;
    EnumChildWindows(window, WineCountWindow, LPARAM(&count));
    return count;
}
