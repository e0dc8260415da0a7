// The tessellation presets as the settings file keeps them: the world's three presets and its
// transparency switch (section "Tesselation", spelled so), and the custom detail level
// (section "Custom Tessellation") that the view-detail dialog reads and writes.
#pragma once

class kglWorld;

// Missing integer keys keep the world's current values; "Tolerance" (shaded) and "LinesTol"
// read as numbers with 0.01 when missing or unreadable; every preset passes kglTessInfo::Set,
// so a tolerance of 0 stores the floor. A non-zero "Transparent" sets display flag 0x80.
// The file defaults to the program's settings file.
void kglReadTessSettings(kglWorld* world, const char16_t* file = nullptr);

// Level 4 of the preset table from the settings: modes stay 2, 3 and 0, missing keys keep the
// current values, "Tolerance" is the shaded preset's.
void kglReadCustomTessLevel(const char16_t* file = nullptr);
// Level 4 into the settings; "Tolerance" written with six decimals. 1, or 0 when a write failed.
int kglWriteCustomTessLevel(const char16_t* file = nullptr);
