// The steps every importing plug-in takes around its reader: the mesh welding it keeps, the
// name of the new group, whether it may show anything, and the selection after the load.
#pragma once

#include <cstdint>

class kglGroup;
class kglString;
class kglWorld;

// Mesh welding of the import, chosen in the import dialog, kept for the process.
struct kglPluginWelding {
    int weldVertices = 0;
    double weldTolerance = 0.01;
};

// The group name of an import of the file: "<name><suffix>" with the name past the last '/' or
// '\', or bare for a bare name.
void kglPluginImportGroupName(const char16_t* fileName, const char16_t* bare, const char16_t* suffix,
                              kglString* name);

// True when the host runs without windows, where no dialog or question may be shown.
bool kglPluginIsBatchMode();

// A load that selects what it reads (load flags of the world) selects the import's group.
void kglPluginSelectImported(kglWorld* world, uint32_t flags, kglGroup* group);
