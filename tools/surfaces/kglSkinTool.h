// What the skin tools share beyond the list tools: the skin kind and cross order, the
// per-section marks (and seams) kept at the list's length and saved with the model, and the
// surface of one segment built by the kind.
#pragma once

#include <cstdint>

#include "tools/surfaces/kglSurfaceListTool.h"

class kglLKLD_NurbsSurfDesc;
class kglNURBS;
struct kglStream;

class kglSkinTool : public kglSurfaceListTool {
public:
    // Interpolated through the sections, with the cross order, straight across and closed, with
    // the cross order and closed.
    enum Kind { LOFT, CROSS_ORDER, RING, CROSS_ORDER_RING, KIND_COUNT };
    enum Param { SECTIONS, KIND, ORDER, OPTIONS, SEAM, PARAM_COUNT };

    kglMTParameter params[PARAM_COUNT];
    int32_t kind[KIND_COUNT] = {1, 0, 0, 0};
    const char16_t* kindTexts[KIND_COUNT];
    int32_t kindStates[KIND_COUNT] = {1, 1, 1, 1};
    int32_t crossOrder = 2;
    // Per section: the older tools' direction flags, or the flips; and the seams.
    kglFastMesh<unsigned char> marks;
    kglFastMesh<double> seams;

protected:
    // The number of parameters, the prompt for the sections and whether the tool keeps a seam
    // per section.
    kglSkinTool(const kglSurfaceListToolClass& toolClass, int32_t paramCount, uint32_t sectionsPrompt, bool seamed);

    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;
    bool EntryInserted(uint32_t at) override;
    void EntryRemoved(uint32_t at) override;
    // The fit flag of the interpolating kinds.
    virtual int LoftFlags() const = 0;

    // The first steps of every recompute: the inputs followed (false when the recompute ends
    // there), the marks at the list's length and the result placed like the first section.
    bool Prepare(int index);
    int ChosenKind() const;
    // Greys the cross order for the kinds that do not use it, at every recompute.
    void ShowCrossOrder();
    // The surface through curves[0 .. n - 1] written into the description; false when the fit
    // or a list fails.
    bool SkinSegment(kglLKLD_NurbsSurfDesc& surface, kglNURBS* curves, uint32_t n);

    const bool seamed;

private:
    // The marks (and seams) as counted arrays; a load takes them only when all arrive.
    intptr_t Save(kglStream* stream) const;
    intptr_t Load(kglStream* stream);
};
