// The skin tools built on the section workers: sections of several loops each, seams found or
// given, flips, caps on the first and last section, and the pieces of a section joined. The
// older version stays out of the menus for the models that hold it; the current one differs in
// how its interpolating kinds fit and names the leaf it makes.
#pragma once

#include "core/kglPtrMesh.h"
#include "tools/surfaces/kglSkinTool.h"

class kglNCurve;

class MT_SurfSkin_495 : public kglSkinTool {
public:
    static constexpr uint32_t kToolId = 209;
    enum Option { FLIP, CAP_FIRST, CAP_LAST, MANUAL_SEAMS, JOIN, OPTION_COUNT };

    MT_SurfSkin_495();

    int32_t options[OPTION_COUNT] = {0, 0, 0, 0, 1};
    const char16_t* optionTexts[OPTION_COUNT];
    int32_t optionStates[OPTION_COUNT] = {1, 1, 1, 1, 1};
    double seam = 0;
    kglFastMesh<unsigned char> closed;
    // The joined first loop of every section as it was given, over [0, 1]: the seams lie on it.
    kglPtrMesh<kglNCurve*> seamCurves;

protected:
    explicit MT_SurfSkin_495(const kglSurfaceListToolClass& toolClass);

    intptr_t Recompute(uint32_t message, int index) override;
    kglSurfaceListTool* Clone() const override { return new MT_SurfSkin_495; }
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;
    int LoftFlags() const override { return 0x20; }

private:
    // The per-section edits of the flip and seam at the list's current entry; false while the
    // seam is being dragged.
    bool TakeSectionEdits(uint32_t message, int index);
    // The surfaces through the sections into the emptied result leaf; false on any failure.
    bool Build();
    void SelectSection();
    void Draw();
};

class MT_SurfSkin_576 final : public MT_SurfSkin_495 {
public:
    static constexpr uint32_t kToolId = 222;

    MT_SurfSkin_576();

protected:
    kglSurfaceListTool* Clone() const override { return new MT_SurfSkin_576; }
    int LoftFlags() const override;
};
