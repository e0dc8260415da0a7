// The crash report inside Wine, where the native side installs no signal handlers: the
// unhandled-exception filter walks the faulting thread's frames with dbghelp and hands the
// exception code and the frames to the native writer, then passes the exception on to the
// filter installed before it.
#pragma once

#include <windows.h>

// Prepares the writer (report path, texts, symbols, this system's version line) and installs
// kglCrashFilter, keeping the previous filter. Signal actions are left as they are.
void kglCrashFilterInstall();
// Puts the previous filter back.
void kglCrashFilterRemove();
// Appends the report and answers the previous filter's verdict, or EXCEPTION_CONTINUE_SEARCH.
LONG WINAPI kglCrashFilter(EXCEPTION_POINTERS* pointers);
