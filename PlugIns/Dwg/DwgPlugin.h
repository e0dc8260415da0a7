// The Dwg plug-in's face to the host: its answers to the plug-in messages, its one file filter
// I_DWG that reads DWG drawings, and the hooks through which the Win32 side shows its dialog and
// texts.
#pragma once

#include <cstdint>

#include "PlugIns/Dwg/DwgImportOptions.h"
#include "PlugIns/kglPluginImportFrame.h"
#include "scene/kglFileFilter.h"

class kglGroup;
class kglString;

class I_DWG final : public kglFileFilter {
public:
    uintptr_t Do(uint32_t code, uintptr_t object, uintptr_t argument) override;

    int cancelled = 0;

private:
    int Import(kglGroup* root, const char16_t* fileName);
};

extern I_DWG dwgImportFilter;

// Made on attach (message 5), deleted on detach (6); null outside that time.
extern DwgImportOptions* dwgImportOptions;

// Mesh welding of the import, chosen in the import dialog, kept for the process.
extern kglPluginWelding dwgWelding;

// What only the Win32 side can do; each hook stays null in a native build, where nothing is
// shown and the plug-in's own strings are empty.
struct DwgUserInterface {
    // The modal import dialog 104 over the options and the import settings: 1 OK, 0 cancel.
    int (*importDialog)(uintptr_t owner, DwgImportOptions* options) = nullptr;
    // The warning box (caption "Ordalis") with the text given.
    void (*warn)(uintptr_t owner, const char16_t* text) = nullptr;
    // A text of the plug-in's own string table into buffer (size characters with the end).
    void (*loadString)(uint32_t id, char16_t* buffer, int size) = nullptr;
};
extern DwgUserInterface dwgUserInterface;

// The group name of an import of the file: "<name> (DWG)" with the name past the last '/' or
// '\', or "DWG" for a bare name.
void DwgImportGroupName(const char16_t* fileName, kglString* name);
