// The first skin tools: a surface per segment through the curves of the sections, each
// section's curves put end to end and turned by flags its picks set. Both versions stay out of
// the menus and serve models that hold them; they differ in how the interpolating kinds fit.
#pragma once

#include "tools/surfaces/kglSkinTool.h"

struct kglMTPickRecord;

class MT_SurfSkin : public kglSkinTool {
public:
    static constexpr uint32_t kToolId = 19;
    // Bits of a section's flags: its curves taken in reverse order; its first curve reversed.
    enum : unsigned char { CURVES_REVERSED = 1, FIRST_REVERSED = 2 };

    MT_SurfSkin();

protected:
    explicit MT_SurfSkin(const kglSurfaceListToolClass& toolClass);

    intptr_t Recompute(uint32_t message, int index) override;
    kglSurfaceListTool* Clone() const override { return new MT_SurfSkin; }
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;
    int LoftFlags() const override { return 0; }

private:
    // The flags of the picked section from the end of its curves the pick lies nearest.
    void Picked(const kglMTPickRecord& pick);
};

class MT_SurfSkin_463 final : public MT_SurfSkin {
public:
    static constexpr uint32_t kToolId = 195;

    MT_SurfSkin_463();

protected:
    kglSurfaceListTool* Clone() const override { return new MT_SurfSkin_463; }
    int LoftFlags() const override { return 0x20; }
};
