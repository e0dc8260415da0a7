// The factories that libraries above the scene model lend the object factory. Each library
// fills its own entries when the program starts (a constant initialiser in that library, kept
// by the linker like the built-in leaf kinds), so kglMain makes their objects without the scene
// depending on them. An entry left empty makes kglMain answer null.
#pragma once

#include <cstdint>
#include <new>

class kglLeafTessImp;
class kglLKLD_PolyMesh;
class kglNCurve;
class kglNSurface;
class kglNURBS;
class kglNURBS_Swung;
class kglpsExport;
class kglpsImport;
class kglRend_TexMapInfo;
class kglTess_Executive;
class kglTexInverseMap;

struct kglMainFactories {
    kglNCurve* (*newNCurve)();
    kglNURBS* (*newNURBS)();
    kglNURBS_Swung* (*newNURBSSwung)();
    kglNSurface* (*newNSurface)();
    kglLKLD_PolyMesh* (*newPolyMeshData)();
    kglTess_Executive* (*newTessExecutive)();
    kglLeafTessImp* (*newLeafTess)();
    kglTexInverseMap* (*newTexInverseMap)();
    kglRend_TexMapInfo* (*newTexMapInfo)();
    // The bridge's exporter and importer, made once by the object factory's constructor.
    kglpsExport* (*newPsExport)();
    kglpsImport* (*newPsImport)();
    // Deletes what the two above made, from the object factory's destructor.
    void (*deletePs)(kglpsImport*, kglpsExport*);
    // The model's empty partition in the kernel session the importer started; 0 when there is
    // no session.
    int32_t (*newModelPartition)();
};

// The process's table; zero-initialised before any constructor runs, so the order in which the
// libraries fill it does not matter.
kglMainFactories& kglGetMainFactories();

// The usual entry: a default-made T, or null when memory runs out.
template <class T>
T* kglFactoryNew()
{
    return new (std::nothrow) T;
}
