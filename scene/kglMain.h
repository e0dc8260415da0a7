// The object factory that plug-ins, the solid-kernel bridge and the core reach through host
// service 18: the model tolerances, the default colour of new leaves, the legacy flag, factories
// of the scene's objects and forwards to the application. Plug-ins call its operations by
// position, so their order is fixed and nothing else is virtual.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "core/kglString.h"
#include "core/kglVector.h"

class kglGroup;
class kglLeaf;
class kglLeafTessImp;
class kglLKLD_PolyMesh;
class kglLorix;
class kglLX_EnumDListCB_IndexedTriMesh;
class kglModelingTool;
class kglNCurve;
class kglNode;
class kglNSurface;
class kglNURBS;
class kglNURBS_Swung;
class kglpsExport;
class kglpsImport;
class kglRend_TexMapInfo;
class kglRenderer;
class kglTess_Executive;
class kglTexInverseMap;
class kglTreeWalker;

class kglMain {
public:
    // Tolerances 0.001, 0.1 and 0.1, colour (0.8, 0.8, 0.8, 1), the legacy flag from the
    // settings file (section "Spp", key "LegacyUsage", default 0). Where the bridge is linked,
    // its importer starts the kernel session and the model partition is made in it: the
    // program's entry makes the object factory (kglGetMain) before anything asks the kernel.
    kglMain();
    kglMain(const kglMain&) = delete;
    kglMain& operator=(const kglMain&) = delete;
    ~kglMain();

    virtual kglLeaf* NewLeaf(int kind);
    virtual kglGroup* NewGroup();
    virtual double GetTolerance();
    // The NURBS, mesh, tessellation and texture objects belong to libraries above the scene
    // model, which lend their factories (kglMainFactories.h); null until one does.
    virtual kglNCurve* NewNCurve();
    virtual kglNURBS* NewNURBS();
    virtual kglNURBS_Swung* NewNURBSSwung();
    virtual kglNSurface* NewNSurface();
    virtual kglLKLD_PolyMesh* NewPolyMeshData();
    virtual kglLorix* GetLorix();
    virtual kglTess_Executive* NewTessExecutive();
    virtual kglLeafTessImp* NewLeafTess();
    // A display-list enumeration that collects an indexed triangle mesh into the lists.
    virtual kglLX_EnumDListCB_IndexedTriMesh* NewIndexedTriMeshCollector(
        kglFastMesh<float>* positions, kglFastMesh<float>* normals, kglFastMesh<float>* texCoords,
        uint32_t* vertexCount, kglFastMesh<uint32_t>* indices);
    virtual double* TolerancePtr();
    virtual double* Tolerance2Ptr();
    virtual double* Tolerance3Ptr();
    virtual kglRenderer* GetCurrentRenderer();
    // The current renderer's id, -1 when there is none.
    virtual int GetCurrentRendererId();
    virtual kglTexInverseMap* NewTexInverseMap();
    virtual kglRend_TexMapInfo* NewTexMapInfo();
    virtual kglTreeWalker* NewTreeWalker();
    virtual const char16_t* GetPellarFolder();
    virtual const char16_t* GetLanguageCode();
    // 1 with the path of the file in the current or the default language's folder, else 0.
    virtual int FindLanguageFile(const char16_t* name, kglString* path, int flag);
    // Stores 1 through the pointer when it is not null; answers the pointer.
    virtual int32_t* SetOne(int32_t* p);
    virtual int IsBatchMode();
    virtual char16_t* GetModelFileName();
    virtual intptr_t ShowImportBrowser();
    virtual const char16_t* LoadString(uint32_t id);
    virtual intptr_t RendererMessage(int rendererId, uint32_t message, intptr_t a, intptr_t b);
    // Ends the active tool and starts a new one of the tool id over the leaf (null: the tool
    // makes its own); the tool joins the history when it has a result. Null for an unknown id.
    virtual kglModelingTool* NewTool(int toolId, kglLeaf* leaf);
    // Where the modelling server puts new objects; answers 1.
    virtual int SetCurrentGroup(kglNode* node);
    virtual kglLeaf* GetCamera();

    int32_t legacy = 0;
    // The solid-kernel import and export objects, made by the constructor when the bridge is
    // linked (kglMainFactories.h), and the model's partition.
    kglpsImport* psImport = nullptr;
    kglpsExport* psExport = nullptr;
    int32_t partition = 0;
    double tolerance = 0.001;
    double tolerance2 = 0.1;
    double tolerance3 = 0.1;
    kglVector4 defaultColor{0.8, 0.8, 0.8, 1.0};
};

// The process's object factory, made at the first call.
kglMain* kglGetMain();
