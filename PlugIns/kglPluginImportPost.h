// What every importing plug-in does to its new group once the file is read: scale by a factor
// or to a size, exchange Y and Z, mirror axes, and put each object's pivot at the centre of its
// own box. NURBS curves (kind 0), NURBS surfaces (1) and polygon meshes (8) take part; other
// kinds (dimensions among them) are left as read.
#pragma once

#include <cstdint>

class kglNode;
class kglWorld;

// The settings the import dialog chooses; kept from import to import, never saved.
struct kglImportTransform {
    int swapYZ = 0;
    int invertX = 0;
    int invertY = 0;
    int invertZ = 0;
    int scaleMode = 0;  // value is a factor
    int sizeMode = 0;   // value is the wanted largest extent
    float value = 1.0f;
    kglWorld* world = nullptr;  // the world of the import under way
};

// The importing plug-in's one record of these settings.
extern kglImportTransform kglImportSettings;

// The whole post-processing of an import group: 1, or 0 when a curve, surface or mesh leaf
// has no data. A size asked of a group without extent, and a factor that is no finite number,
// leave the scale at 1.
int kglPluginImportPost(kglNode* group);
// Swaps, mirrors and scales every point under node as the settings say.
int kglPluginTransformPoints(kglNode* node);
// Moves each leaf's points to be centred on its origin, its matrix taking the move back.
int kglPluginRecenter(kglNode* node);
