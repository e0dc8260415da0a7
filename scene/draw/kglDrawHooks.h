// What the drawing code takes from the process rather than from a world: the one display
// object, the tick count frames are timed by, and the state of keys the user interface
// reports. The host installs each; tests replace them.
#pragma once

#include <cstdint>

class kglLorix;

// The display object the world and the leaf kinds draw through; null until the host sets it.
kglLorix* kglGetLorix();
void kglSetLorix(kglLorix* display);

// Milliseconds of a monotonic clock, wrapping at 2^32. Null restores the system clock.
using kglTickCountProc = uint32_t (*)();
uint32_t kglTickCount();
void kglSetTickCountProc(kglTickCountProc proc);

// VK_OEM_3, the key that shows the shaded surfaces again as outlines while it is held.
inline constexpr int kglVK_OEM_3 = 0xC0;
// Non-zero while the virtual key is held down. Null (the default) reports every key up.
using kglKeyStateProc = int (*)(int virtualKey);
int kglIsKeyDown(int virtualKey);
void kglSetKeyStateProc(kglKeyStateProc proc);
