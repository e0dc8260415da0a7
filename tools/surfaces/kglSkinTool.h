// What the skin tools share: the list of section curves and the history's copy of it, the skin
// kind and cross order, the per-section marks kept at the list's length, the result leaf placed
// like the first section, and the surface of one segment built by the kind.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingTool.h"

class kglLKLD_NurbsSurf;
class kglLKLD_NurbsSurfDesc;
class kglLeaf;
class kglModelingServer;
class kglNode;
class kglNURBS;
struct kglStream;

class kglSkinTool : public kglMTAction {
public:
    // Interpolated through the sections, with the cross order, straight across and closed, with
    // the cross order and closed.
    enum Kind { LOFT, CROSS_ORDER, RING, CROSS_ORDER_RING, KIND_COUNT };
    enum Param { SECTIONS, KIND, ORDER, OPTIONS, SEAM, PARAM_COUNT };

    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override;
    void Release() override { delete this; }

    kglMTParameter params[PARAM_COUNT];
    kglModelingServer* server = nullptr;
    kglLKLD_NurbsSurf* data = nullptr;
    kglFastMesh<kglNode*> sections, inputs;
    int32_t kind[KIND_COUNT] = {1, 0, 0, 0};
    const char16_t* kindTexts[KIND_COUNT];
    int32_t kindStates[KIND_COUNT] = {1, 1, 1, 1};
    int32_t crossOrder = 2;
    // Per section: the older tools' direction flags, or the flips; and the seams.
    kglFastMesh<unsigned char> marks;
    kglFastMesh<double> seams;

protected:
    // The tool's id, its number of parameters, its prompt for the sections and whether it keeps
    // a seam per section.
    kglSkinTool(uint32_t toolId, int32_t paramCount, uint32_t sectionsPrompt, bool seamed);
    virtual ~kglSkinTool();

    virtual intptr_t Recompute(uint32_t message, int index) = 0;
    virtual kglSkinTool* Clone() const = 0;
    // The messages a version answers beyond the shared ones.
    virtual intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) { return DefaultProc(message, a, b); }
    // Whether the version stays out of the menus, names a leaf it makes, and the fit flag of the
    // interpolating kinds.
    virtual bool OutOfMenus() const { return true; }
    virtual bool NamesLeaf() const { return false; }
    virtual int LoftFlags() const = 0;

    // The first steps of every recompute: the inputs followed (false when parameter 0 is told
    // of an unchanged list, which ends the recompute), the marks at the list's length and the
    // result placed like the first section.
    bool Prepare(int index);
    int ChosenKind() const;
    // Greys the cross order for the kinds that do not use it, at every recompute.
    void ShowCrossOrder();
    // The surface through curves[0 .. n - 1] written into the description; false when the fit
    // or a list fails.
    bool SkinSegment(kglLKLD_NurbsSurfDesc& surface, kglNURBS* curves, uint32_t n);
    // Empties the result leaf.
    void EmptyLeaf();
    // The section list's current entry, -1 when it has none.
    int Current() const;
    void Redraw();

    const uint32_t toolId;
    const int32_t paramCount;
    const bool seamed;

private:
    intptr_t Attach(kglModelingServer* attachServer, kglLeaf* given);
    intptr_t Insert();
    // The marks (and seams) as counted arrays; a load takes them only when all arrive.
    intptr_t Save(kglStream* stream) const;
    intptr_t Load(kglStream* stream);
    intptr_t Remove();
    void InputDeleted(kglNode* node);
};
