// The leaf: the scene node that carries an object of a kind (curve, surface, mesh, light,
// camera, construction plane, dimension). It holds what every kind shares: the kernel that
// knows the kind, the layer, the construction-history links, colour and material values,
// per-renderer shader data, the instance link and a GUID; and it writes the "leaf" chunk.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "core/kglUuid.h"
#include "core/kglVector.h"
#include "scene/kglLeaf_RendererData.h"
#include "scene/kglNode.h"

class kglLayer;
class kglLeafKernel;
class kglModelingTool;
class kglDrawGDIInfo;

enum kglLeafFlag : uint32_t {
    LEAF_FLAG_HIDDEN = 0x1,
    LEAF_FLAG_GHOSTED = 0x2,        // stippled; left out of shaded passes, snapping and lights
    LEAF_FLAG_LEGACY_4 = 0x4,       // set from retired words of old files; only kept and saved
    LEAF_FLAG_LEGACY_8 = 0x8,
    LEAF_FLAG_BOX = 0x10,           // drawn as its bounding box (geometry only)
    LEAF_FLAG_NOT_PICKABLE = 0x20,
    LEAF_FLAG_CHANGED = 0x40,       // needed by the incremental draw pass
    LEAF_FLAG_MODIFIED = 0x100,     // the browser shows the modified overlay
    LEAF_FLAG_CONSUMED = 0x200,     // input of a tool that hides its inputs
    LEAF_FLAG_SHOWN_CONSUMED = 0x400,
    LEAF_FLAG_TRANSIENT = 0x800,    // saved without itself, hidden and ghosted
    LEAF_FLAG_UPDATE_PENDING = 0x1000,
};

// What every new leaf takes as its colour; the application's colour set keeps it equal to the
// world's colour 5.
extern kglVector4 kglDefaultLeafColor;

// The browser sets the modified overlay of a node's tree item through this (state 0x0100 on,
// 0 off, within the overlay mask 0x0F00); null until the browser installs it.
using kglBrowserItemStateProc = void (*)(uintptr_t item, uint32_t state, uint32_t stateMask);
void kglSetBrowserItemStateProc(kglBrowserItemStateProc proc);

class kglLeaf : public kglNode {
public:
    kglLeaf();
    // A leaf about to be read from a file, which brings its GUID: none is made for it here (the
    // read makes one if the file has no information chunk for the leaf).
    struct ReadFromFile {};
    explicit kglLeaf(ReadFromFile);
    ~kglLeaf() override;

    intptr_t Proc(uint32_t message, ...) override;
    // To the instance source's kernel when there is one, else to the own kernel; 0 without.
    virtual intptr_t KernelProc(uint32_t message, intptr_t a, intptr_t b);
    // 0 when hidden, consumed without being shown, or (checking the layer) on a hidden layer.
    virtual int IsVisible(int checkLayer);
    // Consumed (0x200) while the last tool using the leaf takes it as a consuming input.
    virtual void UpdateInputFlag();
    // The kernel the leaf's kernel messages go to: the instance source's when there is one.
    kglLeafKernel* ShownKernel() const;

    template <class A = intptr_t, class B = intptr_t>
    intptr_t SendKernel(uint32_t message, A a = 0, B b = 0)
    {
        return KernelProc(message, kglMsgArg(a), kglMsgArg(b));
    }

    kglLeaf_RendererData* LockRendererData() { return reinterpret_cast<kglLeaf_RendererData*>(Send(NODE_MSG_LOCK_RENDER_DATA)); }
    intptr_t FindRendererData(int32_t id) { return Send(NODE_MSG_FIND_RENDER_DATA, id); }
    kglLeaf_RendererData* GetRendererData(uint32_t i) { return reinterpret_cast<kglLeaf_RendererData*>(Send(NODE_MSG_GET_RENDER_DATA, i)); }
    intptr_t UnlockRendererData() { return Send(NODE_MSG_UNLOCK_RENDER_DATA); }
    intptr_t DependsOn(kglNode* node) { return Send(NODE_MSG_DEPENDS_ON, node); }
    intptr_t CollectInputs(kglFastMesh<kglLeaf*>* list) { return Send(NODE_MSG_COLLECT_INPUTS, list); }
    int32_t* GetClassPtr() { return reinterpret_cast<int32_t*>(Send(NODE_MSG_CLASS_PTR)); }
    kglLayer** GetLayerPtr() { return reinterpret_cast<kglLayer**>(Send(NODE_MSG_LAYER_PTR)); }

    // The colours the kinds draw in (scene/draw/kglDrawColors.cpp): the object colour (the
    // layer's when coloured by layer), the selected colour (the object colour for surfaces and
    // polygon meshes, else the world's selection colour) and the world's highlight colour.
    int GetDrawColors(kglVector4& object, kglVector4& second, kglVector4& third);
    // With flag, colour and the world's selection and highlight colours shaded by 0.2;
    // without, colour at half intensity and the other two as they are.
    int GetShadedColors(int flag, const kglVector4& colour, kglVector4& a, kglVector4& b, kglVector4& c);

    int32_t leafClass = -1;  // kglLeafClass of the kernel
    int32_t kindId = -1;
    kglLeafKernel* kernel = nullptr;  // owned; null for an instance
    kglLayer* layer = nullptr;        // the world's
    kglModelingTool* producer = nullptr;  // the history tool whose result this leaf is
    kglFastMesh<kglModelingTool*> consumers;  // the tools using the leaf as input
    int32_t editTool = -1;  // id of the tool editing a free leaf, cached from its kind; -1 not yet known
    kglSafeMesh<kglLeaf_RendererData> rendererData;
    uint32_t leafFlags = 0;  // kglLeafFlag
    int32_t colorByLayer = 1;
    kglVector4 color;
    double materialValue = 1.0;
    double reflection = 0;    // above 0, shaded display adds the environment at this opacity
    double transparency = 0;  // above 0, drawn in the transparent pass
    kglLeaf* instanceSource = nullptr;  // the leaf whose kernel this one shows
    kglFastMesh<kglLeaf*> instances;
    kglGuid guid;

private:
    intptr_t LeafProc(uint32_t message, kglNodeArgs& args);
    intptr_t SetWorldMsg(kglWorld* newWorld);
    kglNode* CloneMsg();
    intptr_t ResetMsg();
    intptr_t CollectMsg(kglFastMesh<kglNode*>* list, uint32_t flags);
    intptr_t BoundingBoxMsg(kglBBox* box);
    // Node message 9 and its parts (scene/draw/kglNodeDraw.cpp).
    intptr_t DrawMsg(uint32_t drawFlags, int32_t* counter);
    bool NotDrawn(uint32_t drawFlags) const;
    bool HiddenFromDrawing() const;
    // The kernel's box under the leaf's global matrix.
    kglBBox WorldBox();
    bool Culled();
    void DrawBoxInView(uint32_t drawFlags);
    void DrawKernel(uint32_t drawFlags);
    intptr_t DrawGdiMsg(kglDrawGDIInfo* info, int32_t* counter);
    intptr_t NotifyMsg(kglNodeArgs& args);
    intptr_t CopyFromMsg(kglLeaf* source, uint32_t flags);
    void CopyAppearance(const kglLeaf& source);
    intptr_t FindRendererDataMsg(int32_t id);
    intptr_t CollectInputsMsg(kglFastMesh<kglLeaf*>* list);
    intptr_t DependsOnMsg(kglNode* node);
    intptr_t SetModifiedMsg(int on);
    kglVector4* ColorPtr();
    void UnlinkReferences();

    intptr_t SaveMsg(kglStream* stream);
    int SaveInfo(kglStream* stream, uint32_t saveFlags);
    intptr_t LoadMsg(kglStream* stream);
    int LoadInfo(kglStream* stream, uint32_t build);
    int LoadRendererData(kglStream* stream);
    int LoadInfoTail(kglStream* stream, uint32_t build);
    void SetLegacyFlags(bool first, uint32_t firstFlag, bool second, uint32_t secondFlag);
    int LoadMaterial(kglStream* stream);
};

// What a kind does when its display data go out of date: the incremental draw pass redraws the
// leaf, and the world's handlers (tools and pages that follow the leaf) hear of it.
void kglLeafDisplayChanged(kglLeaf* leaf);

// The address of the node's flag word (kglLeafFlag), through which tools hide and show the
// leaves they consume; null for a null node or one without such a word.
uint32_t* kglNodeFlagsPtr(kglNode* node);

// The base of the curve and surface descriptors that multi-entity NURBS leaves hold.
class kglEntity {
public:
    virtual ~kglEntity() = default;
    virtual intptr_t Proc(uint32_t message, ...) { return 0; }
};
