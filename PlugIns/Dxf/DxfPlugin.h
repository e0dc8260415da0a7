// The Dxf plug-in's face to the host: its answers to the plug-in messages, its two file
// filters (E_DXF writes DXF files, I_DXF reads them), the settings an import keeps from one to
// the next, and the hooks through which the Win32 side shows dialogs and texts.
#pragma once

#include <cstdint>

#include "PlugIns/Dxf/DxfExportOptions.h"
#include "PlugIns/Dxf/DxfImportOptions.h"
#include "PlugIns/kglPluginImportFrame.h"
#include "scene/kglFileFilter.h"

class kglGroup;
class kglNode;
class kglString;

class E_DXF final : public kglFileFilter {
public:
    uintptr_t Do(uint32_t code, uintptr_t object, uintptr_t argument) override;

    int selectionOnly = 0;
    int cancelled = 0;

    // Writes the leaves under the node that the options and the selection let through; 1
    // unless a group's child stopped the walk.
    int WriteNode(kglNode* node);

private:
    int Export(kglWorld* world, kglStream* stream);
};

class I_DXF final : public kglFileFilter {
public:
    uintptr_t Do(uint32_t code, uintptr_t object, uintptr_t argument) override;

    int cancelled = 0;

private:
    int Import(kglGroup* root, const char16_t* fileName);
};

extern E_DXF dxfExportFilter;
extern I_DXF dxfImportFilter;

// Made on attach (message 5), deleted on detach (6); null outside that time.
extern DxfImportOptions* dxfImportOptions;

// Mesh welding of the import, chosen in the import dialog, kept for the process.
extern kglPluginWelding dxfWelding;

// What only the Win32 side can do; each hook stays null in a native build, where nothing is
// shown and the plug-in's own strings are empty.
struct DxfUserInterface {
    // The modal import dialog 104 over the options and the import settings: 1 OK, 0 cancel.
    int (*importDialog)(uintptr_t owner, DxfImportOptions* options) = nullptr;
    // The modal export dialog 103 over dxfExportOptions: 1 OK, 0 cancel.
    int (*exportDialog)(uintptr_t owner) = nullptr;
    // A Yes/No question (exclamation icon, No the default): 1 for Yes.
    int (*askYesNo)(uintptr_t owner, const char16_t* text, const char16_t* caption) = nullptr;
    // A text of the plug-in's own string table into buffer (size characters with the end).
    void (*loadString)(uint32_t id, char16_t* buffer, int size) = nullptr;
};
extern DxfUserInterface dxfUserInterface;

// The group name of an import of the file: "<name> (DXF ASCII)" with the name past the last
// '/' or '\', or "DXF" for a bare name.
void DxfImportGroupName(const char16_t* fileName, kglString* name);

// The export sequence of the writer on the stream the host opened: 1 when every section was
// written, 0 when a write failed (the host then keeps the file it had).
int DxfExport(kglWorld* world, kglStream* stream);
